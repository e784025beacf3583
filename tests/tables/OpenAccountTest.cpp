/*
 * Checks how a restaurant table is opened, both through OpenDeskAccount and through the dialog a
 * cashier uses. The fixtures put a table in the database with a matching in-memory record, run an
 * opening, then compare the record with what was stored: table row, log, reservations and water
 * number entry. Results depend on global settings (run mode, workstation number, editing flag) and
 * on a fixed clock, so the fixture setup has to run before an input is built. Dialog tests queue
 * their scripted answers before the form is shown, because ShowModal runs them while it blocks.
 */
#include "OpenAccount.h"
#include "wnOpenAccount.h"

#include "Clock.h"
#include "DeskFixture.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <latch>

namespace {

// Passed to both the reading and the writing helper, so a number seeded by a test is found again
// by waterFile().
const QString Water = QStringLiteral("WaterNo");

// Provides tables, bill lines and input for the opening tests. The derived reservation fixture
// builds on the same helpers.
class OpenAccountTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A skip or fatal assertion in the base setup returns only from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The dialog tests expect this flag to be true while the form is open and false
        // afterwards, so a value left by an earlier test must not leak in.
        GboolUploading = false;
        // With the time fixed, start time, log time and trace stamps can be compared as exact
        // text. 18:05:09 also lies between the 18:00 schedule and the 18:30 retention time used
        // for reserved tables.
        Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(18, 5, 9)));
        // The waiter is stored under four digits while tests enter "7", so finding the name proves
        // that the number was padded to "0007" before the lookup.
        ASSERT_TRUE(InsertRecord(QStringLiteral("fwy"), {QStringLiteral("JobNo"), QStringLiteral("User")},
                                 {QStringLiteral("0007"), QStringLiteral("小李")}));
    }

    // A table row and its record, as the board would hold it.
    TLstvData desk(const QString& serial, int flag = DeskState::Free)
    {
        // The table starts with a bill number such as "0001old", which lets a test tell a replaced
        // number from one left alone.
        TLstvData data =
            addDeskRecord(serial, QStringLiteral("大厅") + serial, flag, QStringLiteral("%1old").arg(serial));
        // Differs from the name of waiter 0007, so a test can see whether the lookup replaced the
        // name or kept it.
        data.strServicerName = QStringLiteral("老王");
        return data;
    }
    // Adds one bill line under the given water number. Checkout 0 makes the line an open one,
    // which the numbering rule must ignore.
    void settle(const QString& serial, int waterNo, int checkout = 1)
    {
        addLine(serial, BillNumberOf(serial, waterNo), QStringLiteral("菜"), "10", 1, checkout, waterNo);
    }
    TOpenAccountInput input(const QString& guests = QStringLiteral("4"), const QString& servicer = {})
    {
        TOpenAccountInput in;
        in.guestNumber = guests;
        in.servicerNo = servicer;
        // The surrounding spaces are deliberate: the stored text is expected to be trimmed.
        in.guestInfo = QStringLiteral(" 生日 ");
        in.startTime = Clock::nowText();
        return in;
    }
    // Only the value is bound as a parameter; table and column are joined into the SQL, so pass
    // fixed names. The sort by zj matters to statuses(), whose callers compare rows by position.
    std::unique_ptr<TQuery> row(const QString& table, const QString& where, const QString& value)
    {
        return query(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + where +
                         QStringLiteral(" = ? order by zj"),
                     {value});
    }
    // The default "absent" tells a missing entry apart from a stored number.
    QString waterFile(const QString& serial) { return ReadWaterIni(Water, serial, QStringLiteral("absent")); }
};

// The next number is one more than the larger of the highest settled number and the file's number,
// where this machine uses the file. Seven settled bills with 9 in the file give 10; with 3 in the
// file they give 8. A network machine that is not the workstation ignores the 9 and gets 8.
TEST_P(OpenAccountTest, WaterNumberRule)
{
    struct Case
    {
        int settledUpTo; // settled bills 1..n
        int openWater;   // an open bill of that water number, 0 for none
        // Null means that no entry is written before the opening, and spaces around a number are
        // tolerated.
        const char* file;
        const char* edition;
        bool workstation; // this machine is the workstation loaded at login
        int expected;
        // The entry expected afterwards; "absent" means the opening must not have created one.
        const char* fileAfter;
    } cases[] = {
        {7, 0, "9", "s", false, 10, "10"},
        {7, 0, "9", "n", false, 8, "9"}, // another front desk: the file is neither read nor written
        {7, 0, "9", "n", true, 10, "10"},
        {0, 0, nullptr, "s", false, 1, "1"},
        {7, 0, nullptr, "s", false, 8, "8"},
        {7, 0, " 3 ", "s", false, 8, "8"},
        {0, 20, nullptr, "s", false, 1, "1"}, // open lines do not count
        {0, 0, nullptr, "n", false, 1, "absent"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh serial per case (0101, 0102 and so on) keeps the bills and file entry of one
        // case from affecting the next.
        const QString serial = QStringLiteral("01%1").arg(++n, 2, 10, QChar(u'0'));
        TLstvData data = desk(serial);
        for (int w = 1; w <= c.settledUpTo; ++w)
            settle(serial, w);
        if (c.openWater)
            settle(serial, c.openWater, 0);
        // Skipping the write for null leaves the entry truly missing instead of storing an empty
        // text.
        if (c.file) {
            ASSERT_TRUE(WriteWaterIni(Water, serial, QString::fromLatin1(c.file)));
        }
        GstrRunMode = QString::fromLatin1(c.edition);
        // The machine counts as the workstation when both numbers are equal; "002" stands for some
        // other machine.
        GstrWorkstationNo = c.workstation ? GstrMachineNo : QStringLiteral("002");

        Result opened = OpenDeskAccount(data, input());
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        EXPECT_EQ(data.intWaterNo, c.expected) << n;
        EXPECT_EQ(data.strOddNumbers, serial + QString::number(c.expected)) << n;
        // The row is read back from the database because the record alone would not show that the
        // number was saved.
        auto stored = row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), serial);
        EXPECT_EQ(stored->fieldInteger(QStringLiteral("WaterNo")), c.expected) << n;
        EXPECT_EQ(stored->fieldString(QStringLiteral("OddNumbers")), data.strOddNumbers) << n;
        EXPECT_EQ(waterFile(serial), QString::fromLatin1(c.fileAfter).trimmed()) << n;
    }
    // The water number is appended without padding, so the length of a bill number varies: 12
    // gives "000112" and 3 gives "00013".
    EXPECT_EQ(BillNumberOf(QStringLiteral("0001"), 12), QStringLiteral("000112"));
    EXPECT_EQ(BillNumberOf(QStringLiteral("0001"), 3), QStringLiteral("00013"));
}

// Follows one opening through the four places it leaves marks: the record, the table row, the log
// and the trace file.
TEST_P(OpenAccountTest, OpensTheTableLogsItAndTracesIt)
{
    // The trace file is expected in this directory. mkpath also succeeds if the directory already
    // exists.
    ASSERT_TRUE(QDir().mkpath(GstrDebugDir));
    TLstvData data = desk(QStringLiteral("0001"));
    ASSERT_TRUE(OpenDeskAccount(data, input(QStringLiteral("4"), QStringLiteral("7"))).ok());

    EXPECT_EQ(data.intFlag, 1);
    EXPECT_EQ(data.strStatus, QStringLiteral("占用"));
    EXPECT_EQ(data.intGuestNumber, 4);
    EXPECT_EQ(data.strGuestInfo, QStringLiteral("生日"));
    EXPECT_EQ(data.strServicerNo, QStringLiteral("0007"));
    EXPECT_EQ(data.strServicerName, QStringLiteral("小李"));
    EXPECT_EQ(data.strStartTime, QStringLiteral("2024-03-02 18:05:09"));
    EXPECT_EQ(data.strOddNumbers, QStringLiteral("00011"));

    auto table = row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), QStringLiteral("0001"));
    const std::pair<const char*, QString> columns[] = {
        {"Flag", QStringLiteral("1")},
        {"Status", QStringLiteral("占用")},
        {"GuestNumber", QStringLiteral("4")},
        {"WaterNo", QStringLiteral("1")},
        {"OddNumbers", QStringLiteral("00011")},
        {"ServicerNo", QStringLiteral("0007")},
        {"ServicerName", QStringLiteral("小李")},
        {"GuestInfo", QStringLiteral("生日")},
        {"StartTime", QStringLiteral("2024-03-02 18:05:09")},
    };
    for (const auto& [column, value] : columns)
        EXPECT_EQ(table->fieldString(QString::fromLatin1(column)), value) << column;
    EXPECT_EQ(table->fieldDouble(QStringLiteral("CurDiscounted")), 1);
    EXPECT_TRUE(table->fieldMoney(QStringLiteral("CurDiscountYHed")).isZero());

    // Despite its column name, OldOddNumbers holds the new bill number "00011" here, not the
    // earlier "0001old". Waiter number and name share one column, joined by a bar.
    const std::pair<const char*, QString> logged[] = {
        {"Operation", QStringLiteral("开台")},
        {"DateTime", QStringLiteral("2024-03-02 18:05:09")},
        {"OldDeskName", QStringLiteral("大厅0001")},
        {"OldOddNumbers", QStringLiteral("00011")},
        {"GuestNumber", QStringLiteral("4")},
        {"ServicerName", QStringLiteral("0007|小李")},
        {"GuestInfo", QStringLiteral("生日")},
    };
    ASSERT_NO_FATAL_FAILURE(expectOneLogRow(QStringLiteral("0001"), logged));

    QFile trace(GstrDebugDir + QStringLiteral("CheckOut.txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as an extra line.
    const QStringList lines =
        QString::fromUtf8(trace.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The milliseconds are 000 because the fixed time was set without any.
    const QString stamp = QStringLiteral("2024-03-02:18:05:09-000");
    // The whole text is compared, including the uneven dashes and the missing step 04. Step 06
    // still shows the old bill number and water 0 although step 05 has already worked out 1; the
    // new values appear in step 08.
    const QStringList expected = {
        QStringLiteral("Open----") + stamp + QStringLiteral("----01"),
        QStringLiteral("Open----") + stamp + QStringLiteral("----02"),
        QStringLiteral("Open----") + stamp + QStringLiteral("-----03"),
        QStringLiteral("Open----------") + stamp + QStringLiteral(",water:1,Snwater:1,----05"),
        QStringLiteral("Open----") + stamp + QStringLiteral("ONum:0001old,water:0----06"),
        QStringLiteral("Open----") + stamp + QStringLiteral("----07"),
        QStringLiteral("Open----") + stamp + QStringLiteral(",water:1,num:00011----08"),
    };
    EXPECT_EQ(lines, expected);
}

// An empty guest count becomes 1, but a typed "0" stays 0. Leading zeros are accepted, so "0999"
// is 999, while a leading space is refused as not a number and 1000 exceeds the limit.
TEST_P(OpenAccountTest, GuestsAndWaiter)
{
    struct Case
    {
        const char* guests;
        const char* servicer;
        const char* refusal; // empty: opened
        int expectedGuests;
        const char* servicerNo;
        const char* servicerName;
    } cases[] = {
        {"", "", "", 1, "", ""},
        {"0", "", "", 0, "", ""},
        {"0999", "7", "", 999, "0007", "小李"},
        {"2", "8", "", 2, "0008", "老王"}, // no such waiter: the name stays
        {"1a", "7", "1a不是数字", 0, "", ""},
        {" 3", "", " 3不是数字", 0, "", ""},
        {"1000", "", "人数最大数量为999", 0, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString serial = QStringLiteral("02%1").arg(++n, 2, 10, QChar(u'0'));
        TLstvData data = desk(serial);
        // Copy taken before the call, since the opening changes the record in place and a refusal
        // must leave it as it was.
        const TLstvData before = data;
        Result opened =
            OpenDeskAccount(data, input(QString::fromUtf8(c.guests), QString::fromUtf8(c.servicer)));
        // A successful result carries an empty message, so this one comparison covers both opened
        // and refused cases.
        EXPECT_EQ(opened.message(), QString::fromUtf8(c.refusal)) << c.guests;
        if (!opened.ok()) {
            EXPECT_EQ(data.intFlag, before.intFlag);
            EXPECT_EQ(data.strServicerName, before.strServicerName);
            // A refusal must leave the table free in the database and write no log row.
            EXPECT_EQ(row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), serial)
                          ->fieldInteger(QStringLiteral("Flag")),
                      0);
            EXPECT_TRUE(row(QStringLiteral("zzczjl"), QStringLiteral("OlddeskNo"), serial)->isEmpty());
            continue;
        }
        EXPECT_EQ(data.intGuestNumber, c.expectedGuests) << c.guests;
        EXPECT_EQ(data.strServicerNo, QString::fromUtf8(c.servicerNo)) << c.servicer;
        // An empty waiter number clears the name, whereas an unknown number such as 8 keeps the
        // previous one.
        EXPECT_EQ(data.strServicerName, QString::fromUtf8(c.servicerName)) << c.servicer;
        // The bar is logged even without a waiter, so the column then holds just "|".
        EXPECT_EQ(row(QStringLiteral("zzczjl"), QStringLiteral("OlddeskNo"), serial)
                      ->fieldString(QStringLiteral("ServicerName")),
                  QString::fromUtf8(c.servicerNo) + u'|' + QString::fromUtf8(c.servicerName));
    }
}

// A reserved table with two pending reservations, of which the record shows the first. The second,
// a day later, reveals an opening that marks too many.
class ReservedTableTest : public OpenAccountTest
{
protected:
    void SetUp() override
    {
        OpenAccountTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Must come first: reservation() and the statements below take the serial from this
        // record.
        data = desk(QStringLiteral("0003"), DeskState::Reserved);
        data.strScheduledTime = QStringLiteral("2024-03-02 18:00:00");
        data.strRetentionTime = QStringLiteral("2024-03-02 18:30:00");
        // The times were set on the record alone, so the row needs them too.
        ASSERT_TRUE(ExecSql(
            QStringLiteral("update zzgl set ScheduledTime = ?, RetentionTime = ? where SerialNumber = ?"),
            {data.strScheduledTime, data.strRetentionTime, data.strSerialNumber}));
        reservation(data.strScheduledTime, data.strRetentionTime);
        reservation(QStringLiteral("2024-03-03 18:00:00"), QStringLiteral("2024-03-03 18:30:00"));
        // The table has no settled bills, so the next number comes from this entry: 5 leads to 6.
        // An opening that fails has to leave 5 behind.
        ASSERT_TRUE(WriteWaterIni(Water, data.strSerialNumber, QStringLiteral("5")));
        in = input();
        in.reserved = true;
        // The trailing space checks that the reservation is still matched when the entered time is
        // not trimmed.
        in.scheduledTime = data.strScheduledTime + u' ';
        in.retentionTime = data.strRetentionTime;
    }
    void reservation(const QString& scheduled, const QString& retention)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("ydjl"),
                                 {QStringLiteral("DeskNo"), QStringLiteral("ScheduledTime"),
                                  QStringLiteral("RetentionTime"), QStringLiteral("Status")},
                                 {data.strSerialNumber, scheduled, retention, QStringLiteral("预订中")}));
    }
    // Today's reservation comes first in the list and tomorrow's second.
    QStringList statuses()
    {
        QStringList list;
        auto rows = row(QStringLiteral("ydjl"), QStringLiteral("DeskNo"), data.strSerialNumber);
        for (rows->first(); !rows->eof(); rows->next())
            list.append(rows->fieldString(QStringLiteral("Status")));
        return list;
    }
    // Nothing of the opening may be left behind.
    void expectUntouched(const TLstvData& before)
    {
        // Reads the database afresh, since an unchanged record would not reveal a half-written
        // opening.
        auto table = row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), data.strSerialNumber);
        EXPECT_EQ(table->fieldInteger(QStringLiteral("Flag")), DeskState::Reserved);
        EXPECT_EQ(table->fieldString(QStringLiteral("OddNumbers")), before.strOddNumbers);
        EXPECT_EQ(statuses(), (QStringList{QStringLiteral("预订中"), QStringLiteral("预订中")}));
        EXPECT_EQ(data.intFlag, before.intFlag);
        EXPECT_EQ(data.strOddNumbers, before.strOddNumbers);
        EXPECT_EQ(data.strServicerName, before.strServicerName);
        EXPECT_EQ(waterFile(data.strSerialNumber), QStringLiteral("5"));
    }

    TLstvData data;
    TOpenAccountInput in;
};

// Only the reservation with the matching times turns to arrived; the one for the next day stays
// pending.
TEST_P(ReservedTableTest, TheGuestsOfTheShownReservationArrive)
{
    ASSERT_TRUE(OpenDeskAccount(data, in).ok());
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("客人已到"), QStringLiteral("预订中")}));
    auto table = row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), data.strSerialNumber);
    EXPECT_EQ(table->fieldString(QStringLiteral("ScheduledTime")), QStringLiteral("2024-03-02 18:00:00"));
    EXPECT_EQ(data.intWaterNo, 6);
    EXPECT_EQ(waterFile(data.strSerialNumber), QStringLiteral("6"));
}

TEST_P(ReservedTableTest, AFailureHalfWayLeavesNothingWritten)
{
    // With the log table gone, the opening fails after its other statements have run. Table row,
    // reservations, record and water number entry must then all show their earlier values.
    const TLstvData before = data;
    // The log row is the last statement of the opening.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE zzczjl")));
    EXPECT_FALSE(OpenDeskAccount(data, in).ok());
    expectUntouched(before);
}

TEST_P(ReservedTableTest, RefusedBeforeAnythingIsWritten)
{
    const TLstvData before = data;
    // A file number that is not an integer refuses the opening; it is not treated as missing or
    // zero.
    ASSERT_TRUE(WriteWaterIni(Water, data.strSerialNumber, QStringLiteral("x5")));
    Result opened = OpenDeskAccount(data, in);
    EXPECT_TRUE(opened.message().contains(QStringLiteral("不是整数"))) << opened.message().toStdString();
    // Restores the seeded number, because expectUntouched() compares the entry with "5".
    ASSERT_TRUE(WriteWaterIni(Water, data.strSerialNumber, QStringLiteral("5")));
    expectUntouched(before);

    // Another till opened the table since the board was drawn.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update zzgl set Flag = 1 where SerialNumber = ?"), {data.strSerialNumber}));
    // The record still says reserved while the row says occupied, so this refusal proves that the
    // opening checks the database and not just its own record.
    EXPECT_EQ(OpenDeskAccount(data, in).message(), DeskHeldMessage());
    // expectUntouched() cannot be used here, as the row's flag was changed on purpose.
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("预订中"), QStringLiteral("预订中")}));
    EXPECT_EQ(data.intFlag, before.intFlag);
}

TEST_P(OpenAccountTest, TwoTillsOpeningOneTableNeverBothOpenIt)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009"); // neither keeps water.ini
    // Both threads start from copies of this record, like two tills whose boards show the same
    // free table.
    const TLstvData free = desk(QStringLiteral("0005"));
    settle(QStringLiteral("0005"), 3);
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        // Resetting the flag is enough to make the table available again. No bill is settled
        // between rounds, so the winner gets water number 4 in each.
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 0 where SerialNumber = ?"),
                            {free.strSerialNumber}));
        // Holds both threads until the second arrives, so that the two openings start close
        // together and can collide.
        std::latch start(2);
        TLstvData records[2] = {free, free};
        Result results[2] = {Result::success(), Result::success()};
        QThread* tills[2];
        for (int till = 0; till < 2; ++till) {
            // The loop variable is captured by value because it changes while the thread runs. The
            // latch, records and results are captured by reference and so must outlive both
            // threads.
            tills[till] = QThread::create([&, till] {
                start.arrive_and_wait();
                results[till] = OpenDeskAccount(records[till], input());
            });
            tills[till]->start();
        }
        for (QThread* till : tills) {
            // Joining comes before the results are read, and a thread object may be deleted only
            // once its thread has finished.
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        // Unequal outcomes mean that exactly one opening succeeded; two successes or two failures
        // both fail here.
        ASSERT_NE(results[0].ok(), results[1].ok())
            << results[0].message().toStdString() << " / " << results[1].message().toStdString();
        // The loser must get the ordinary "table is held" message, not a database error caused by
        // the collision.
        EXPECT_EQ((results[0].ok() ? results[1] : results[0]).message(), DeskHeldMessage());
        EXPECT_EQ((results[0].ok() ? records[0] : records[1]).strOddNumbers, QStringLiteral("00054"));
    }
    // Eight rounds leave eight log rows, so the losing attempts logged nothing.
    EXPECT_EQ(row(QStringLiteral("zzczjl"), QStringLiteral("OlddeskNo"), free.strSerialNumber)->recordCount(),
              Rounds);
}

TEST_P(OpenAccountTest, TheDialogAsACashierUsesIt)
{
    TLstvData data = desk(QStringLiteral("0001"));
    TfrmOpenAccount form;
    form.create();
    // The form writes its result through this pointer, so the record has to outlive the form.
    form.FLstvData = &data;
    ScriptedResponder script;
    // The handler runs inside ShowModal and acts as the cashier. Widgets are looked up by object
    // name, so renaming one in the form breaks the test.
    script.expectModal(QStringLiteral("frmOpenAccount"), [&](TForm& f) {
        // The flag is set while the form is open; the main window's upload tick starts no pass
        // while it is true.
        EXPECT_TRUE(GboolUploading);
        auto* guests = f.findChild<QLineEdit*>(QStringLiteral("edtGuestNumber"));
        auto* servicer = f.findChild<QLineEdit*>(QStringLiteral("edtServicerNo"));
        auto* info = f.findChild<QLineEdit*>(QStringLiteral("edtGuestInfo"));
        EXPECT_EQ(guests->text(), QStringLiteral("1"));
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lblDesknames"))->text(),
                  QStringLiteral("0001|大厅0001"));
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lblStartTimeValue"))->text(),
                  QStringLiteral("2024-03-02 18:05:09"));
        EXPECT_TRUE(f.findChild<QLabel*>(QStringLiteral("Label1"))->isHidden());
        guests->clear();
        guests->setFocus();
        for (const char* key : {"b1", "b2"})
            f.findChild<QPushButton*>(QString::fromLatin1(key))->click();
        // Delivers queued events before the text is compared, so that the input from both button
        // clicks has arrived.
        QCoreApplication::processEvents();
        QTest::keyClick(guests, Qt::Key_A); // letters cannot be typed
        EXPECT_EQ(guests->text(), QStringLiteral("12"));
        // The box goes from "12" to "123" and then "1234", which exceeds 999: the message queued
        // below is shown and the text falls back to "1".
        QTest::keyClicks(guests, QStringLiteral("34")); // over 999: back to 1
        EXPECT_EQ(guests->text(), QStringLiteral("1"));
        QTest::keyClicks(guests, QStringLiteral("3"));
        QTest::keyClick(guests, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), servicer);
        // The quote must not end up in the waiter number, which is expected to be "0007" at the
        // end.
        QTest::keyClicks(servicer, QStringLiteral("7'"));
        QTest::keyClick(servicer, Qt::Key_Return);
        info->setText(QStringLiteral("靠窗"));
        // Text set by code bypasses the key filter, but these typed characters must be rejected
        // and leave it unchanged.
        QTest::keyClicks(info, QStringLiteral(",{}"));
        EXPECT_EQ(info->text(), QStringLiteral("靠窗"));
        QTest::keyClick(info, Qt::Key_Return); // opens the table
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // Queued before ShowModal because the box appears while the handler above is still typing.
    script.expect(Dialogs::Kind::Information, QStringLiteral("人数最大数量为999"));
    form.ShowModal();
    EXPECT_TRUE(form.Fboolresult);
    EXPECT_FALSE(GboolUploading);
    EXPECT_EQ(data.intFlag, DeskState::Occupied);
    EXPECT_EQ(data.intGuestNumber, 3); // the reset "1" was selected, so the next digit replaced it
    EXPECT_EQ(data.strServicerNo, QStringLiteral("0007"));
    EXPECT_EQ(data.strGuestInfo, QStringLiteral("靠窗"));
}

TEST_P(OpenAccountTest, TheDialogRefusesAndCancels)
{
    TLstvData data = desk(QStringLiteral("0002"), DeskState::Reserved);
    // These values are set on the record only, so seeing them in the dialog shows that it fills
    // its fields from the record.
    data.strScheduledTime = QStringLiteral("2024-03-02 18:00:00");
    data.strRetentionTime = QStringLiteral("2024-03-02 18:30:00");
    data.strServicerNo = QStringLiteral("0007");
    data.strGuestInfo = QStringLiteral("王先生");
    const TLstvData before = data;
    TfrmOpenAccount form;
    form.create();
    form.FLstvData = &data;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmOpenAccount"), [&](TForm& f) {
        auto* guests = f.findChild<QLineEdit*>(QStringLiteral("edtGuestNumber"));
        EXPECT_EQ(guests->text(), QStringLiteral("1")); // a reservation of 0 guests shows 1
        EXPECT_FALSE(f.findChild<QLabel*>(QStringLiteral("lblRetentionTime"))->isHidden());
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lblScheduleTimeValue"))->text(),
                  before.strScheduledTime);
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("edtServicerNo"))->text(), QStringLiteral("0007"));
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("edtGuestInfo"))->text(), QStringLiteral("王先生"));
        // Setting the text directly gets a letter past the key filter, so the check made on
        // opening has to catch it.
        guests->setText(QStringLiteral("2x")); // pasted
        f.findChild<QPushButton*>(QStringLiteral("btnOpenDesk"))->click();
        EXPECT_TRUE(f.isVisible());
        // After a refusal the form stays open with the bad text selected, ready to be typed over.
        EXPECT_EQ(guests->selectedText(), QStringLiteral("2x"));
        guests->setFocus();
        QTest::keyClick(guests, Qt::Key_Escape); // cancels
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Information, QStringLiteral("2x不是数字"));
    form.ShowModal();
    EXPECT_EQ(script.shownCaptions, QStringList{QStringLiteral("提示")});
    // Cancelling reports no opening, yet still clears the editing flag, just as a successful
    // opening does.
    EXPECT_FALSE(form.Fboolresult);
    EXPECT_FALSE(GboolUploading);
    EXPECT_EQ(data.intFlag, DeskState::Reserved);
    EXPECT_EQ(data.strOddNumbers, before.strOddNumbers);
    EXPECT_EQ(row(QStringLiteral("zzgl"), QStringLiteral("SerialNumber"), QStringLiteral("0002"))
                  ->fieldInteger(QStringLiteral("Flag")),
              DeskState::Reserved);
}

PELLAGO_ON_BOTH_ENGINES(OpenAccountTest);
// The derived fixture is a test suite of its own, so instantiating its base does not run its
// tests.
PELLAGO_ON_BOTH_ENGINES(ReservedTableTest);

} // namespace
