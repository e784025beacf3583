/*
 * Tests ClearDesk, which frees a table, logs it and takes its water number back by one, and then
 * the small queries on a table's bills. The helper desk() writes a row and returns the matching
 * record; a test may alter the row or water.ini behind that record before it calls ClearDesk.
 * Success is checked in the row, the log, the record and the file, and a refusal must leave all
 * four as they stood at the call.
 */
#include "BoardOperations.h"

#include "Clock.h"
#include "DeskFixture.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "WaterNumbers.h"
#include "untDataBase.h"

namespace {

const QString Water = QStringLiteral("WaterNo");

class ClearDeskTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(21, 30, 0)));
    }

    // A table with its bill 00017 (water number 7) and the record the board holds for it.
    TLstvData desk(const QString& serial, int flag, int waterNo = 7)
    {
        // The bill number is the table's key followed by the water number: "0001" and 7 give
        // 00017.
        TLstvData data =
            addDeskRecord(serial, QStringLiteral("大厅") + serial, flag, serial + QString::number(waterNo),
                          QStringLiteral("2024-03-02 18:05:09"));
        // The function returns a value, so the fatal ASSERT form, which needs a void function,
        // cannot be used here. Conflict starts at 1 on a table that is not free, so that a later 0
        // proves the clearing.
        EXPECT_TRUE(
            ExecSql(QStringLiteral("UPDATE zzgl SET WaterNo = ?, ServicerNo = ?, ServicerName = ?, "
                                   "GuestInfo = ?, ScheduledTime = ?, Conflict = ? WHERE SerialNumber = ?"),
                    {waterNo, QStringLiteral("0007"), QStringLiteral("小李"), QStringLiteral("靠窗"),
                     flag == DeskState::Reserved ? QStringLiteral("2024-03-02 19:00:00") : QString(),
                     flag == DeskState::Free ? 0 : 1, serial}));
        // The record is filled by hand with what the row now holds, as if it had just been listed.
        data.intGuestNumber = 4;
        data.intWaterNo = waterNo;
        data.strServicerNo = QStringLiteral("0007");
        data.strServicerName = QStringLiteral("小李");
        data.strGuestInfo = QStringLiteral("靠窗");
        return data;
    }
    std::unique_ptr<TQuery> row(const QString& sql, const QString& value) { return query(sql, {value}); }
    int logRows(const QString& serial)
    {
        return row(QStringLiteral("SELECT * FROM zzczjl WHERE OlddeskNo = ? ORDER BY zj"), serial)
            ->recordCount();
    }
};

TEST_P(ClearDeskTest, FreesTheTableAndLogsIt)
{
    TLstvData data = desk(QStringLiteral("0001"), DeskState::Settled);
    ASSERT_TRUE(ClearDesk(data).ok());

    auto table = row(QStringLiteral("SELECT * FROM zzgl WHERE SerialNumber = ?"), QStringLiteral("0001"));
    EXPECT_EQ(table->fieldInteger(QStringLiteral("Flag")), DeskState::Free);
    EXPECT_EQ(table->fieldString(QStringLiteral("Status")), QStringLiteral("空闲"));
    EXPECT_EQ(table->fieldInteger(QStringLiteral("GuestNumber")), 0);
    EXPECT_EQ(table->fieldInteger(QStringLiteral("Conflict")), 0);
    for (const char* cleared : {"ServicerNo", "GuestInfo", "ScheduledTime"})
        EXPECT_EQ(table->fieldString(QString::fromLatin1(cleared)), QString()) << cleared;
    // The bill number, the opening time and the waiter's name stay.
    EXPECT_EQ(table->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("00017"));
    EXPECT_EQ(table->fieldString(QStringLiteral("StartTime")), QStringLiteral("2024-03-02 18:05:09"));
    EXPECT_EQ(table->fieldString(QStringLiteral("ServicerName")), QStringLiteral("小李"));

    // The log keeps the state from before the clearing: four guests and the waiter's key and name,
    // although the row has lost the count and the key by now.
    const std::pair<const char*, QString> logged[] = {
        {"Operation", QStringLiteral("清台")},
        {"DateTime", QStringLiteral("2024-03-02 21:30:00")},
        {"OldDeskName", QStringLiteral("大厅0001")},
        {"OldOddNumbers", QStringLiteral("00017")},
        {"GuestNumber", QStringLiteral("4")},
        {"ServicerName", QStringLiteral("0007|小李")},
        {"GuestInfo", QStringLiteral("靠窗")},
    };
    // A fatal failure inside the helper returns only from the helper; this wrapper stops the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(expectOneLogRow(QStringLiteral("0001"), logged));

    // The caller's record has to follow the row, including what stays: the bill number and the
    // waiter's name.
    EXPECT_EQ(data.intFlag, DeskState::Free);
    EXPECT_EQ(data.strStatus, QStringLiteral("空闲"));
    EXPECT_EQ(data.intGuestNumber, 0);
    EXPECT_TRUE(data.strServicerNo.isEmpty());
    EXPECT_TRUE(data.strGuestInfo.isEmpty());
    EXPECT_EQ(data.strOddNumbers, QStringLiteral("00017"));
    EXPECT_EQ(data.strServicerName, QStringLiteral("小李"));
}

// Where water.ini is in use, the larger of its value and the record's goes down by one: 9 and 7
// give 8, 3 and 7 give 6, and without a key the record's 7 gives 6.
TEST_P(ClearDeskTest, WaterNumberGoesBackByOne)
{
    struct Case
    {
        const char* file; // the table's value in water.ini; nullptr for none
        int recordWater;
        const char* edition;
        bool workstation;
        const char* fileAfter; // "absent" when the file has no key afterwards
    } cases[] = {
        {"7", 7, "s", false, "6"},
        {"9", 7, "s", false, "8"}, // the file is ahead: it keeps its lead
        {"3", 7, "s", false, "6"}, // the record is ahead
        {nullptr, 7, "s", false, "6"},
        {"7", 7, "n", false, "7"}, // another front desk: the file is neither read nor written
        {"7", 7, "n", true, "6"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A table of its own for each case, 0201, 0202 and so on, so that no key or row of an
        // earlier case is met again.
        const QString serial = QStringLiteral("02%1").arg(++n, 2, 10, QChar(u'0'));
        SCOPED_TRACE(n);
        TLstvData data = desk(serial, DeskState::Settled, c.recordWater);
        if (c.file) {
            ASSERT_TRUE(WriteWaterIni(Water, serial, QString::fromLatin1(c.file)));
        }
        GstrRunMode = QString::fromLatin1(c.edition);
        // In mode "n" the file is used only when the workstation number equals the machine number;
        // in mode "s" it is used though they differ.
        GstrWorkstationNo = c.workstation ? GstrMachineNo : QStringLiteral("002");
        ASSERT_TRUE(ClearDesk(data).ok());
        // The record goes by its own number alone: it ends at 6 even where the file ends at 8.
        EXPECT_EQ(data.intWaterNo, c.recordWater - 1);
        EXPECT_EQ(ReadWaterIni(Water, serial, QStringLiteral("absent")), QString::fromLatin1(c.fileAfter));
    }
}

TEST_P(ClearDeskTest, RefusedWithNothingWritten)
{
    // What another till did to the table since its record was read.
    enum Meanwhile
    {
        Nothing,
        AddedAnOpenLine,
        ClearedAndOpenedAgain,
        Cleared
    };
    // Apart from the first case the file holds 7 like the record, so the refusal comes from what
    // happened to the table.
    struct Case
    {
        const char* what;
        int flag;
        const char* file;
        Meanwhile meanwhile;
        QString message; // empty: any failure text
    } cases[] = {
        {"water file not a number", DeskState::Settled, "x7", Nothing, QString()},
        {"new open line on the occupied table", DeskState::Occupied, "7", AddedAnOpenLine,
         BoardMessages::SettleFirst},
        {"cleared and opened again", DeskState::Settled, "7", ClearedAndOpenedAgain, DeskHeldMessage()},
        {"cleared meanwhile", DeskState::Settled, "7", Cleared, DeskHeldMessage()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QStringLiteral("03%1").arg(++n, 2, 10, QChar(u'0'));
        TLstvData data = desk(serial, c.flag);
        ASSERT_TRUE(WriteWaterIni(Water, serial, QString::fromLatin1(c.file)));
        switch (c.meanwhile) {
        case Nothing:
            break;
        case AddedAnOpenLine:
            // Only the database changes in these branches; the record goes on showing the table as
            // it was before.
            addLine(serial, data.strOddNumbers, QStringLiteral("加菜"), "12", 1, 0);
            break;
        case ClearedAndOpenedAgain:
            // The table is occupied again under the next number: for 0303 the row says 03038 and
            // the record still 03037.
            ASSERT_TRUE(
                ExecSql(QStringLiteral("UPDATE zzgl SET Flag = 1, OddNumbers = ? WHERE SerialNumber = ?"),
                        {QString(serial + QStringLiteral("8")), serial}));
            break;
        case Cleared:
            ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET Flag = 0 WHERE SerialNumber = ?"), {serial}));
            break;
        }
        // Copied and read after the other till's change, since a refusal has to leave that change
        // in place too: the flag stays 1 after a new opening and 0 after a clearing.
        const TLstvData before = data;
        const int flagBefore = row(QStringLiteral("SELECT Flag FROM zzgl WHERE SerialNumber = ?"), serial)
                                   ->fieldInteger(QStringLiteral("Flag"));

        Result cleared = ClearDesk(data);
        ASSERT_FALSE(cleared.ok());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(cleared.message(), c.message);
        }
        EXPECT_EQ(logRows(serial), 0);
        EXPECT_EQ(row(QStringLiteral("SELECT Flag FROM zzgl WHERE SerialNumber = ?"), serial)
                      ->fieldInteger(QStringLiteral("Flag")),
                  flagBefore);
        EXPECT_EQ(data.intFlag, before.intFlag);
        EXPECT_EQ(data.intWaterNo, before.intWaterNo);
        // Even the unreadable "x7" has to be left as it is.
        EXPECT_EQ(ReadWaterIni(Water, serial, {}), QString::fromLatin1(c.file));
    }
}

TEST_P(ClearDeskTest, LineTestsAndTheLastSettledBill)
{
    // 00013 is added before 00012, so a search that simply took the settled line added last would
    // give the wrong bill.
    addLine(QStringLiteral("0001"), QStringLiteral("00013"), QStringLiteral("菜"), "10", 1, 1, 3);
    addLine(QStringLiteral("0001"), QStringLiteral("00012"), QStringLiteral("菜"), "10", 1, 1, 2);
    addLine(QStringLiteral("0001"), QStringLiteral("00014"), QStringLiteral("菜"), "10", 1, 0, 4);
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET PriceMode = ?, IsOrder = 0 WHERE OddNumbers = ?"),
                        {QStringLiteral("外卖订单"), QStringLiteral("00014")}));
    // These values sit on the lines of 00013 alone, so finding them in the result shows which bill
    // it was read from.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET PriceMode = ?, ReturnPut = '1' WHERE OddNumbers = ?"),
                        {QStringLiteral("堂食"), QStringLiteral("00013")}));

    auto bill = LastSettledBill(QStringLiteral("0001"));
    ASSERT_TRUE(bill.ok()) << bill.message().toStdString();
    ASSERT_TRUE(bill.value().has_value());
    EXPECT_EQ(bill.value()->OddNumbers, QStringLiteral("00013")); // the open bill 00014 is no settled one
    EXPECT_EQ(bill.value()->PriceMode, QStringLiteral("堂食"));
    EXPECT_EQ(bill.value()->ReturnPut, QStringLiteral("1"));
    auto none = LastSettledBill(QStringLiteral("0002"));
    // A table without lines is a success with an empty value, not an error.
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());

    for (const char* mode : {"预订订单", "外卖订单", "自助订单"})
        EXPECT_TRUE(IsOnlineOrderPriceMode(QString::fromUtf8(mode))) << mode;
    EXPECT_FALSE(IsOnlineOrderPriceMode(QStringLiteral("堂食")));

    // The fallback is the opposite of the expected answer, so a failed query fails the test as
    // well.
    EXPECT_TRUE(BillHasOpenLines(QStringLiteral("00014")).valueOr(false));
    EXPECT_FALSE(BillHasOpenLines(QStringLiteral("00013")).valueOr(true));
    EXPECT_TRUE(BillHasUnsentLines(QStringLiteral("00014")).valueOr(false));
    EXPECT_FALSE(BillHasUnsentLines(QStringLiteral("00013")).valueOr(true));
    // A table without a bill number picks up no other table's lines.
    addLine(QStringLiteral("0009"), QString(), QStringLiteral("菜"), "10", 1, 0);
    // An empty number must answer no, although the line just added is open and has an empty bill
    // number too.
    EXPECT_FALSE(BillHasOpenLines(QString()).valueOr(true));
}

PELLAGO_ON_BOTH_ENGINES(ClearDeskTest);

} // namespace
