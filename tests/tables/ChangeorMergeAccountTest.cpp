/*
 * Tests MoveDeskAccount, which carries an open bill over to a free table (Change) or joins it to
 * another open bill (Merge). The fixture writes three tables to zzgl and their lines to xsmx, and
 * keeps a record of each like the one a till would hand in. A test then calls the move and
 * compares the rows, the lines, the log in zzczjl, water.ini and the records with what it expects.
 * Refused and failed moves are checked against a snapshot taken before the call. The last two
 * tests add a second opener of the target, first ahead of the move and then at the same moment on
 * another thread.
 */
#include "ChangeorMergeAccount.h"

#include "Clock.h"
#include "DeskFixture.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "OpenAccount.h"
#include "OtherTill.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <latch>

namespace {

const QString Water = QStringLiteral("WaterNo");

// 0001 holds the open bill 00015 (water 5) with two open lines and one settled; 0002 is free and its
// settled bills reach water 7; 0003 holds the open bill 00031 of two guests.
class ChangeorMergeAccountTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so without
        // this test the statements below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The log's DateTime and the stamps in CheckOut.txt are compared with this instant; its
        // milliseconds are zero, hence the 000 at the end of the stamps.
        Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(19, 5, 9)));
        source = addDeskRecord(QStringLiteral("0001"), QStringLiteral("大厅一号"), DeskState::Occupied,
                               QStringLiteral("00015"), QStringLiteral("2024-03-02 18:05:09"));
        waiter(source, 5, QStringLiteral("0007"), QStringLiteral("小李"), QStringLiteral("生日"));
        // The argument after the quantity is 0 for an open line and 1 for a settled one. The two
        // open lines come to 38 × 1 + 2 × 3 = 44 for 1 + 3 = 4 dishes, the figures the log must
        // show.
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38", 1, 0, 5);
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("米饭"), "2", 3, 0, 5);
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("茶位"), "5", 4, 1, 5);
        // An earlier, settled bill of the same table. 0001 falls back to this number 00014 and
        // water 4 once its open bill has gone, and this line has to stay behind.
        addLine(QStringLiteral("0001"), QStringLiteral("00014"), QStringLiteral("可乐"), "6", 1, 1, 4);
        free = addDeskRecord(QStringLiteral("0002"), QStringLiteral("大厅二号"), DeskState::Free,
                             QStringLiteral("00027"));
        // One settled bill for each water number from 1 to 7, so that the next bill of 0002 is
        // water 8, number 00028.
        for (int w = 1; w <= 7; ++w)
            addLine(QStringLiteral("0002"), BillNumberOf(QStringLiteral("0002"), w), QStringLiteral("菜"),
                    "10", 1, 1, w);
        // Row and record are set to 7 separately, since the move is given the record but also
        // looks at the row; this table gets no waiter, so those fields stay empty.
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set WaterNo = 7 where SerialNumber = '0002'")));
        free.intWaterNo = 7;
        open = addDeskRecord(QStringLiteral("0003"), QStringLiteral("包间三号"), DeskState::Occupied,
                             QStringLiteral("00031"), QStringLiteral("2024-03-02 18:30:00"));
        // Must come before waiter(), which copies the record's guest number to the row; the other
        // way round the 2 would reach only the record.
        open.intGuestNumber = 2;
        waiter(open, 1, QStringLiteral("0009"), QStringLiteral("老赵"), QStringLiteral("靠窗"));
        addLine(QStringLiteral("0003"), QStringLiteral("00031"), QStringLiteral("鱼"), "58", 1, 0, 1);
    }
    // Gives the record and its row the same water number, waiter and guest remark, and writes the
    // record's guest number to the row. A failed assertion here leaves only this helper, not the
    // SetUp that called it.
    void waiter(TLstvData& desk, int waterNo, const QString& no, const QString& name, const QString& info)
    {
        desk.intWaterNo = waterNo;
        desk.strServicerNo = no;
        desk.strServicerName = name;
        desk.strGuestInfo = info;
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set WaterNo = ?, ServicerNo = ?, ServicerName = ?, "
                                           "GuestInfo = ?, GuestNumber = ? where SerialNumber = ?"),
                            {waterNo, no, name, info, desk.intGuestNumber, desk.strSerialNumber}));
    }
    std::unique_ptr<TQuery> deskRow(const QString& serial)
    {
        return query(QStringLiteral("select * from zzgl where SerialNumber = ?"), {serial});
    }
    // "table|bill|water" of each line, by key.
    QStringList lines()
    {
        // The desk name follows as a fourth part. It is empty on the lines SetUp adds, so a name
        // there shows that the move rewrote the line. Ordering by zj keeps a line at its place in
        // the list even when its table changes.
        QStringList list;
        auto rows =
            query(QStringLiteral("select SerialNumber, OddNumbers, WaterNo, DeskName from xsmx order by zj"));
        for (; !rows->eof(); rows->next())
            list << rows->fieldString(QStringLiteral("SerialNumber")) + u'|' +
                        rows->fieldString(QStringLiteral("OddNumbers")) + u'|' +
                        rows->fieldString(QStringLiteral("WaterNo")) + u'|' +
                        rows->fieldString(QStringLiteral("DeskName"));
        return list;
    }
    // "table flag bill water guests waiter" of a row.
    QString rowState(const QString& serial)
    {
        auto row = deskRow(serial);
        // An empty field keeps its separator: a row without waiter key and guest remark reads "0
        // 00014 4 0  小李 ", with two blanks before the name and one at the end. Expected strings
        // must carry the same blanks.
        return QStringList{
            row->fieldString(QStringLiteral("Flag")),       row->fieldString(QStringLiteral("OddNumbers")),
            row->fieldString(QStringLiteral("WaterNo")),    row->fieldString(QStringLiteral("GuestNumber")),
            row->fieldString(QStringLiteral("ServicerNo")), row->fieldString(QStringLiteral("ServicerName")),
            row->fieldString(QStringLiteral("GuestInfo"))}
            .join(u' ');
    }
    int logCount()
    {
        // A failed count gives -1, which cannot pass for an empty log.
        return GetFieldInteger(QStringLiteral("select count(*) as n from zzczjl"), {}, QStringLiteral("n"))
            .valueOr(-1);
    }
    // A table without a key reads as "absent", which no stored number can be mistaken for.
    QString waterFile(const QString& serial) { return ReadWaterIni(Water, serial, QStringLiteral("absent")); }
    // Takes the table's lock through the other till, under the given machine number. The call can
    // succeed and still answer false for a lock not granted, so both are asserted.
    void holdAs(OtherTill& till, const QString& serial, int machine)
    {
        ResultOf<bool> held = false;
        till.run([&] { held = TryLockDesk(serial, machine); });
        ASSERT_TRUE(held.ok() && held.value()) << held.message().toStdString();
    }

    // Nothing of a refused or failed move is left: rows, lines, log, records and water.ini as they were.
    struct Snapshot
    {
        QString sourceRow, targetRow;
        QStringList lines;
        int logs;
        QString sourceFile, targetFile;
    };
    Snapshot snapshot(const TLstvData& s, const TLstvData& t)
    {
        // The values are matched to the members by position alone. Most are strings, so a changed
        // order would compile and compare the wrong things.
        return {rowState(s.strSerialNumber),  rowState(t.strSerialNumber), lines(), logCount(),
                waterFile(s.strSerialNumber), waterFile(t.strSerialNumber)};
    }
    // Takes a second snapshot and compares it with the first, then compares flag and bill number
    // of both records with their copies. The caller has to make snapshot and copies before the
    // move, because the move works on the caller's own records.
    void expectUnchanged(const Snapshot& before, const TLstvData& s, const TLstvData& t,
                         const TLstvData& sBefore, const TLstvData& tBefore)
    {
        const Snapshot after = snapshot(s, t);
        EXPECT_EQ(after.sourceRow, before.sourceRow);
        EXPECT_EQ(after.targetRow, before.targetRow);
        EXPECT_EQ(after.lines, before.lines);
        EXPECT_EQ(after.logs, before.logs);
        EXPECT_EQ(after.sourceFile, before.sourceFile);
        EXPECT_EQ(after.targetFile, before.targetFile);
        EXPECT_EQ(s.intFlag, sBefore.intFlag);
        EXPECT_EQ(s.strOddNumbers, sBefore.strOddNumbers);
        EXPECT_EQ(t.intFlag, tBefore.intFlag);
        EXPECT_EQ(t.strOddNumbers, tBefore.strOddNumbers);
    }

    // Naming the struct here declares it in the surrounding namespace, so the definition below the
    // class is the same type.
    void changeAndCheck(const struct ChangeCase& c);

    // The records handed to MoveDeskAccount. A successful move updates them in place and a refused
    // one leaves them alone; they can be behind the rows when another till has written since.
    TLstvData source, free, open;
};

// What differs between the three change tests: the edition and the keys in water.ini. Rows, lines,
// log and records must come out the same in all of them.
struct ChangeCase
{
    bool file;             // the single-machine edition keeps water.ini
    const char* sourceKey; // 0001's key before, nullptr for none
    const char* sourceKeyAfter;
    const char* targetKeyAfter;
};

// Moves bill 00015 from 0001 to the free 0002 and checks each place the move writes to: both
// records, both rows, the lines, one log row and water.ini, and in the single-machine edition the
// trace file as well.
void ChangeorMergeAccountTest::changeAndCheck(const ChangeCase& c)
{
    {
        if (c.file) {
            GstrRunMode = QStringLiteral("s");
            // CheckOut.txt is read from this directory further down, so it has to exist before the
            // move.
            ASSERT_TRUE(QDir().mkpath(GstrDebugDir));
            if (c.sourceKey) {
                ASSERT_TRUE(WriteWaterIni(Water, QStringLiteral("0001"), QString::fromLatin1(c.sourceKey)));
            }
        } else {
            setNetworkEdition(QStringLiteral("001"));
            // A workstation number other than the machine's own 001 keeps the move away from
            // water.ini, so both keys must still be "absent" afterwards.
            GstrWorkstationNo = QStringLiteral("009");
        }
        auto moved = MoveDeskAccount(TDeskMoveMode::Change, source, free);
        ASSERT_TRUE(moved.ok()) << moved.message().toStdString();

        EXPECT_EQ(free.intFlag, DeskState::Occupied);
        EXPECT_EQ(free.strStatus, QStringLiteral("占用"));
        // The bill does not keep its number: 0002 stood at water 7, so it becomes water 7 + 1 = 8,
        // number 00028. Guests, waiter, remark and opening time come along from the source.
        EXPECT_EQ(free.intWaterNo, 8);
        EXPECT_EQ(free.strOddNumbers, QStringLiteral("00028"));
        EXPECT_EQ(free.intGuestNumber, 4);
        EXPECT_EQ(free.strServicerNo, QStringLiteral("0007"));
        EXPECT_EQ(free.strServicerName, QStringLiteral("小李"));
        EXPECT_EQ(free.strGuestInfo, QStringLiteral("生日"));
        EXPECT_EQ(free.strStartTime, QStringLiteral("2024-03-02 18:05:09"));
        EXPECT_EQ(source.intFlag, DeskState::Free);
        EXPECT_EQ(source.strStatus, QStringLiteral("空闲"));
        // The source steps back from water 5 to 4, which is its last settled bill 00014, so that 5
        // can be given out again.
        EXPECT_EQ(source.intWaterNo, 4);
        EXPECT_EQ(source.strOddNumbers, QStringLiteral("00014"));
        EXPECT_EQ(source.intGuestNumber, 0);
        EXPECT_TRUE(source.strServicerNo.isEmpty());
        EXPECT_TRUE(source.strStartTime.isEmpty());

        EXPECT_EQ(rowState(QStringLiteral("0002")), QStringLiteral("1 00028 8 4 0007 小李 生日"));
        EXPECT_EQ(deskRow(QStringLiteral("0002"))->fieldString(QStringLiteral("StartTime")),
                  QStringLiteral("2024-03-02 18:05:09"));
        // The row keeps the waiter's name while the waiter's key, the guest count and the remark
        // are cleared.
        EXPECT_EQ(rowState(QStringLiteral("0001")), QStringLiteral("0 00014 4 0  小李 "));
        // SetUp adds the lines of 0001 first, so they are the first four by key. The settled tea
        // line moves with the two open ones, as it belongs to the same bill.
        const QStringList movedLines = lines().mid(0, 4);
        EXPECT_EQ(movedLines, (QStringList{QStringLiteral("0002|00028|8|大厅二号"),
                                           QStringLiteral("0002|00028|8|大厅二号"),
                                           QStringLiteral("0002|00028|8|大厅二号"),
                                           QStringLiteral("0001|00014|4|")})); // another bill stays

        auto log = query(QStringLiteral("select * from zzczjl"));
        ASSERT_EQ(log->recordCount(), 1);
        EXPECT_EQ(log->fieldInteger(QStringLiteral("zj")), moved.value().logKey);
        // The log describes the bill as it was on the old table and adds the new table and number.
        // ServicerName holds the waiter's key and name joined by a bar.
        const std::pair<const char*, QString> columns[] = {
            {"Operation", QStringLiteral("换台")},
            {"DateTime", QStringLiteral("2024-03-02 19:05:09")},
            {"OlddeskNo", QStringLiteral("0001")},
            {"OldDeskName", QStringLiteral("大厅一号")},
            {"OldOddNumbers", QStringLiteral("00015")},
            {"GuestNumber", QStringLiteral("4")},
            {"ServicerName", QStringLiteral("0007|小李")},
            {"GuestInfo", QStringLiteral("生日")},
            {"NewDeskNo", QStringLiteral("0002")},
            {"NewDeskName", QStringLiteral("大厅二号")},
            {"NewOddNum", QStringLiteral("00028")},
            {"MachineNo", QStringLiteral("001")},
        };
        // Cutting at 19 characters leaves "2024-03-02 19:05:09" and drops any fraction of a second
        // a database may append. The other expected values are shorter, so the cut cannot hide a
        // difference in them.
        for (const auto& [column, value] : columns)
            EXPECT_EQ(log->fieldString(QString::fromLatin1(column)).left(19), value) << column;
        // The tea line moves too but is not counted here; with its 4 × 5 = 20 the log would show 8
        // dishes and 64.
        EXPECT_EQ(log->fieldDouble(QStringLiteral("DishNumber")), 4); // the open lines only
        EXPECT_EQ(log->fieldMoney(QStringLiteral("DishMoney")), *Currency::parse(QStringLiteral("44")));
        EXPECT_EQ(moved.value().sourceNo, QStringLiteral("0001"));
        EXPECT_EQ(moved.value().movedBill, QStringLiteral("00028"));

        EXPECT_EQ(waterFile(QStringLiteral("0001")), QString::fromLatin1(c.sourceKeyAfter));
        EXPECT_EQ(waterFile(QStringLiteral("0002")), QString::fromLatin1(c.targetKeyAfter));
        if (c.file) {
            QFile trace(GstrDebugDir + QStringLiteral("CheckOut.txt"));
            ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
            const QString stamp = QStringLiteral("2024-03-02:19:05:09-000");
            // The whole file is compared, so the order of the entries counts as well. The second
            // one pairs the target's old number 00027 with its new water number 8. Skipping empty
            // parts drops the piece after a final line end.
            EXPECT_EQ(
                QString::fromUtf8(trace.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                (QStringList{
                    QStringLiteral("Change----") + stamp + QStringLiteral("ONumorg:00015,water:5----01"),
                    QStringLiteral("Change----") + stamp + QStringLiteral("ONumorg:00027,water:8----02"),
                    QStringLiteral("Change----,ChangeSnwater:1----03")}));
            // Entries left from one run would upset the whole-file comparison of the next.
            QDir(GstrDebugDir).removeRecursively();
        }
    }
}

TEST_P(ChangeorMergeAccountTest, AChangeWithoutTheWaterFile)
{
    changeAndCheck({false, nullptr, "absent", "absent"});
}

// Key 5 of the source goes back to 4 and the target, which had no key, gets 8.
TEST_P(ChangeorMergeAccountTest, AChangeWithTheWaterFileGivesTheSourcesKeyBack)
{
    changeAndCheck({true, "5", "4", "8"});
}

// With no key to read, the source's new key follows from the water number 5 in its record, so 4 is
// written all the same.
TEST_P(ChangeorMergeAccountTest, AChangeWithTheWaterFileAndNoKeyForTheSource)
{
    changeAndCheck({true, nullptr, "4", "8"});
}

// The target keeps its bill 00031, water 1 and opening time, while the guests add up to 4 + 2 = 6.
// Waiter and remark are taken from the source and replace those of 0003.
TEST_P(ChangeorMergeAccountTest, AMergeJoinsTheBillToTheTargets)
{
    auto moved = MoveDeskAccount(TDeskMoveMode::Merge, source, open);
    ASSERT_TRUE(moved.ok()) << moved.message().toStdString();
    EXPECT_EQ(rowState(QStringLiteral("0003")), QStringLiteral("1 00031 1 6 0007 小李 生日"));
    EXPECT_EQ(deskRow(QStringLiteral("0003"))->fieldString(QStringLiteral("StartTime")),
              QStringLiteral("2024-03-02 18:30:00"));
    EXPECT_EQ(open.intGuestNumber, 6);
    EXPECT_EQ(open.strOddNumbers, QStringLiteral("00031"));
    EXPECT_EQ(rowState(QStringLiteral("0001")), QStringLiteral("0 00014 4 0  小李 "));
    EXPECT_EQ(source.strOddNumbers, QStringLiteral("00014"));
    const QStringList all = lines();
    // The exact match with the desk name finds the three moved lines only: the target's own line
    // is not rewritten and has no name, so it appears just in the wider match of four.
    EXPECT_EQ(all.count(QStringLiteral("0003|00031|1|包间三号")), 3); // and the target's own line
    EXPECT_EQ(all.filter(QStringLiteral("0003|00031|1")).size(), 4);
    EXPECT_EQ(all.filter(QStringLiteral("00015")), QStringList());
    auto log = query(QStringLiteral("select * from zzczjl"));
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->fieldInteger(QStringLiteral("zj")), moved.value().logKey);
    EXPECT_EQ(log->fieldString(QStringLiteral("Operation")), QStringLiteral("并台"));
    EXPECT_EQ(log->fieldString(QStringLiteral("NewOddNum")), QStringLiteral("00031"));
    // The log of a merge shows the joined count of guests, not the four who moved.
    EXPECT_EQ(log->fieldInteger(QStringLiteral("GuestNumber")), 6);
    EXPECT_EQ(moved.value().movedBill, QStringLiteral("00031"));
}

// Each case is stopped by one refusal, whose text must match, and is followed by a comparison of
// everything a move could have written.
TEST_P(ChangeorMergeAccountTest, RefusalsAreTestedOnTheRowsAndChangeNothing)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009");
    addDeskRecord(QStringLiteral("0004"), QStringLiteral("大厅四号"), DeskState::Free);
    addDeskRecord(QStringLiteral("0005"), QStringLiteral("大厅五号"), DeskState::Occupied,
                  QStringLiteral("00051"));
    OtherTill other;
    // 0004 is free and 0005 occupied, so they would suit a change and a merge; the other till's
    // lock is what gets them refused.
    holdAs(other, QStringLiteral("0004"), 2);
    holdAs(other, QStringLiteral("0005"), 2);
    struct Case
    {
        TDeskMoveMode mode;
        const char* source;
        const char* target;
        int sourceFlagOfRecord; // what the board last listed
        int targetFlagOfRecord;
        QString refusal;
    } cases[] = {
        {TDeskMoveMode::Change, "0001", "0003", 1, 0, DeskMoveMessages::TargetNotFree}, // the record is stale
        {TDeskMoveMode::Change, "0002", "0003", 1, 0, DeskMoveMessages::SourceNotOpen},
        {TDeskMoveMode::Merge, "0001", "0002", 1, 1, DeskMoveMessages::TargetNotOpen},
        {TDeskMoveMode::Change, "0001", "0004", 1, 0, DeskMoveMessages::TargetHeld},
        {TDeskMoveMode::Merge, "0001", "0005", 1, 1, DeskMoveMessages::TargetHeld},
        {TDeskMoveMode::Merge, "0005", "0001", 1, 1, DeskMoveMessages::SourceHeld},
        {TDeskMoveMode::Change, "0001", "0001", 1, 0, DeskMoveMessages::SameDesk},
        {TDeskMoveMode::Change, "0001", "0099", 1, 0, QStringLiteral("没有找到桌号为0099的桌帐")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + ">" + c.target);
        // Only key and flag are replaced. The bill number and the other fields stay those of 0001
        // and 0002, whichever tables the case names.
        TLstvData s = source;
        s.strSerialNumber = QString::fromLatin1(c.source);
        s.intFlag = c.sourceFlagOfRecord;
        TLstvData t = free;
        t.strSerialNumber = QString::fromLatin1(c.target);
        t.intFlag = c.targetFlagOfRecord;
        const TLstvData sBefore = s, tBefore = t;
        const Snapshot before = snapshot(s, t);
        auto moved = MoveDeskAccount(c.mode, s, t);
        ASSERT_FALSE(moved.ok());
        EXPECT_EQ(moved.message(), c.refusal);
        expectUnchanged(before, s, t, sBefore, tBefore);
    }
}

TEST_P(ChangeorMergeAccountTest, AFailureMovingTheLinesLeavesBothTablesAsTheyWere)
{
    ASSERT_TRUE(WriteWaterIni(Water, QStringLiteral("0001"), QStringLiteral("5")));
    const TLstvData sBefore = source, tBefore = free;
    // Has to be taken before the column is renamed, because lines() selects DeskName.
    const Snapshot before = snapshot(source, free);
    // The lines' update is the only statement of the move that names this column.
    ASSERT_TRUE(ExecSql(QStringLiteral("ALTER TABLE xsmx RENAME COLUMN DeskName TO DeskPlace")));
    auto moved = MoveDeskAccount(TDeskMoveMode::Change, source, free);
    ASSERT_FALSE(moved.ok());
    // The message must name the bill that was being moved, which tells this failure from the
    // refusals.
    EXPECT_TRUE(moved.message().contains(QStringLiteral("00015"))) << moved.message().toStdString();
    // The name has to be back before expectUnchanged reads the lines again.
    ASSERT_TRUE(ExecSql(QStringLiteral("ALTER TABLE xsmx RENAME COLUMN DeskPlace TO DeskName")));
    expectUnchanged(before, source, free, sBefore, tBefore);
}

TEST_P(ChangeorMergeAccountTest, ATargetOpenedByAnotherTillMeanwhileIsRefused)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009");
    // The board still shows 0002 free when the other till opens it on its own connection.
    OtherTill other;
    Result opened = Result::success();
    other.run([&] {
        // A copy, so that the opening updates this record and free goes on showing the table as
        // free.
        TLstvData theirs = free;
        TOpenAccountInput in;
        in.guestNumber = QStringLiteral("2");
        in.startTime = QStringLiteral("2024-03-02 19:00:00");
        opened = OpenDeskAccount(theirs, in);
    });
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
    const QStringList linesBefore = lines();
    auto moved = MoveDeskAccount(TDeskMoveMode::Change, source, free);
    EXPECT_EQ(moved.message(), DeskMoveMessages::TargetNotFree);
    // The opening itself took water 8 and 00028, the very number the move would have used. The
    // three blanks at the end are the empty waiter key, name and remark.
    EXPECT_EQ(rowState(QStringLiteral("0002")), QStringLiteral("1 00028 8 2   "));
    EXPECT_EQ(rowState(QStringLiteral("0001")), QStringLiteral("1 00015 5 4 0007 小李 生日"));
    EXPECT_EQ(lines(), linesBefore);
    EXPECT_EQ(logCount(), 1); // the other till's opening
    EXPECT_EQ(source.intFlag, DeskState::Occupied);
}

// Lets a move to 0002 and an opening of 0002 start together, several times over. One of them must
// win each round and the loser must leave nothing behind.
TEST_P(ChangeorMergeAccountTest, AChangeRacingAnOpeningOfTheTargetNeverBothWin)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009");
    constexpr int Rounds = 6;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        // Both tables go back to their starting numbers, so that in each round the two sides
        // compete for 00028 again.
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 1, OddNumbers = '00015', WaterNo = 5, "
                                           "GuestNumber = 4 where SerialNumber = '0001'")));
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 0, OddNumbers = '00027', WaterNo = 7 "
                                           "where SerialNumber = '0002'")));
        // Only lines moved in an earlier round carry 00028, as the settled bills of 0002 end at
        // 00027. DeskName is not reset here.
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set SerialNumber = '0001', OddNumbers = '00015', "
                                           "WaterNo = 5 where OddNumbers = '00028'")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from zzczjl")));
        TLstvData s = source, t = free, theirs = free;
        // Neither thread goes on until both have arrived, which brings the two calls as close
        // together as possible.
        std::latch start(2);
        ResultOf<TDeskMoveDone> moved = TDeskMoveDone{};
        Result opened = Result::success();
        QThread* change = QThread::create([&] {
            start.arrive_and_wait();
            moved = MoveDeskAccount(TDeskMoveMode::Change, s, t);
        });
        QThread* open = QThread::create([&] {
            start.arrive_and_wait();
            TOpenAccountInput in;
            in.guestNumber = QStringLiteral("2");
            opened = OpenDeskAccount(theirs, in);
        });
        change->start();
        open->start();
        // The limit turns a deadlock between the two sides into a failure. The results are read
        // only after both threads have ended, so they need no lock of their own.
        ASSERT_TRUE(change->wait(30000));
        ASSERT_TRUE(open->wait(30000));
        delete change;
        delete open;
        // Differing outcomes mean exactly one winner; two failures are as wrong as two successes.
        ASSERT_NE(moved.ok(), opened.ok())
            << moved.message().toStdString() << " / " << opened.message().toStdString();
        const QStringList all = lines();
        if (moved.ok()) {
            EXPECT_EQ(opened.message(), DeskHeldMessage());
            EXPECT_EQ(all.count(QStringLiteral("0002|00028|8|大厅二号")), 3);
            // Eight characters cover flag, bill number and the blanks after them. The rest is left
            // out because the reset at the start of a round does not restore all fields.
            EXPECT_EQ(rowState(QStringLiteral("0002")).left(8), QStringLiteral("1 00028 "));
        } else {
            EXPECT_EQ(moved.message(), DeskMoveMessages::TargetNotFree);
            // Matched without the desk name, since lines that were moved in an earlier round still
            // carry the name of 0002.
            EXPECT_EQ(all.filter(QStringLiteral("0001|00015|5")).size(), 3);
            EXPECT_EQ(rowState(QStringLiteral("0001")).left(8), QStringLiteral("1 00015 "));
        }
        // The winner's entry, be it a move or an opening; the loser must not log.
        EXPECT_EQ(logCount(), 1);
    }
}

// TEST_P bodies run only for an instantiated suite; without this line none of the tests above
// would.
PELLAGO_ON_BOTH_ENGINES(ChangeorMergeAccountTest);

} // namespace
