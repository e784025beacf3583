/*
 * Prepares the shop database and the global settings for the table tests, and writes and reads the
 * rows they need. SetUp starts from the single-machine edition, so a test that needs locks calls
 * setNetworkEdition afterwards. The add helpers use ASSERT, which ends the helper but not the
 * calling test.
 */
#include "DeskFixture.h"

#include "Clock.h"
#include "GlobalVal.h"

void DeskDbTest::SetUp()
{
    ShopDbTest::SetUp();
    GstrRunMode = QStringLiteral("s");
    GstrMachineNo = QStringLiteral("001");
    // The machine number is held in two globals, which setNetworkEdition also changes together.
    GSystenInfo.strgcode = GstrMachineNo;
    GstrWorkstationNo.clear();
    GintAccurate = 0;
    GintCalculationMethod = 0;
}

void DeskDbTest::TearDown()
{
    Clock::clearFixed();
    ShopDbTest::TearDown();
}

void DeskDbTest::addDesk(const QString& serial, const QString& name, int flag, const QString& oddNumbers,
                         const QString& startTime, const QString& deskClass)
{
    // Columns and values are matched by position. A missing opening time is stored as NULL, not as
    // an empty text, and an occupied table gets four guests.
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("zzgl"),
                     {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Class"),
                      QStringLiteral("Flag"), QStringLiteral("Status"), QStringLiteral("OddNumbers"),
                      QStringLiteral("StartTime"), QStringLiteral("GuestNumber"), QStringLiteral("Conflict"),
                      QStringLiteral("CurDiscounted")},
                     {serial, name, deskClass, flag, DeskState::statusText(flag), oddNumbers,
                      startTime.isEmpty() ? QVariant() : QVariant(startTime), flag == 1 ? 4 : 0, 0, 1.0}))
        << serial.toStdString();
}

TLstvData DeskDbTest::addDeskRecord(const QString& serial, const QString& name, int flag,
                                    const QString& oddNumbers, const QString& startTime)
{
    addDesk(serial, name, flag, oddNumbers, startTime);
    // The record is filled from the arguments and not read back, so it must repeat the rules of
    // addDesk, such as four guests for an occupied table.
    TLstvData data;
    data.strSerialNumber = serial;
    data.strDeskName = name;
    data.intFlag = flag;
    data.strStatus = DeskState::statusText(flag);
    data.strOddNumbers = oddNumbers;
    data.intGuestNumber = flag == DeskState::Occupied ? 4 : 0;
    data.strStartTime = startTime;
    return data;
}

void DeskDbTest::addLine(const QString& serial, const QString& oddNumbers, const QString& product,
                         const char* price, double number, int checkout, int waterNo)
{
    const Currency unit = *Currency::parse(QString::fromLatin1(price));
    // The line's money is price times number, so "2.50" with 3 gives 7.50 in both Money and
    // PaidIn. The price must parse, as the result is used unchecked.
    const Currency money = unit.times(number);
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("xsmx"),
                     {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"),
                      QStringLiteral("ProductName"), QStringLiteral("Price"), QStringLiteral("Number"),
                      QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("Checkout"),
                      QStringLiteral("IsOrder")},
                     {serial, oddNumbers, waterNo, product, unit.toDbValue(), number, money.toDbValue(),
                      money.toDbValue(), checkout, 1}));
}

void DeskDbTest::setNetworkEdition(const QString& machineNo)
{
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = machineNo;
    GSystenInfo.strgcode = machineNo;
}

std::unique_ptr<TQuery> DeskDbTest::query(const QString& sql, const SqlParams& params)
{
    auto opened = OpenQuery(sql, params);
    EXPECT_TRUE(opened.ok()) << opened.message().toStdString();
    // A failed query still returns an object, so callers can use the pointer without a null check.
    return opened ? std::move(opened.value()) : std::make_unique<TQuery>();
}

void DeskDbTest::expectOneLogRow(const QString& serial, ColumnTexts columns)
{
    auto log = query(QStringLiteral("SELECT * FROM zzczjl WHERE OlddeskNo = ? ORDER BY zj"), {serial});
    // Reading fields makes sense only with a row present, so a wrong count ends the helper here.
    ASSERT_EQ(log->recordCount(), 1);
    const std::pair<const char*, QString> alone[] = {
        {"NewDeskNo", QString()},
        {"NewOddNum", QString()},
        {"DishNo", QString()},
        {"MachineNo", QStringLiteral("001")},
        {"Remarks", QString()},
    };
    // Both lists are compared with the same row. A column named in the fixed list must therefore
    // not be passed in with another value, or one of the two checks fails.
    for (const ColumnTexts texts : {columns, ColumnTexts(alone)})
        for (const auto& [column, value] : texts)
            EXPECT_EQ(log->fieldString(QString::fromLatin1(column)), value) << column;
    EXPECT_EQ(log->fieldDouble(QStringLiteral("DishNumber")), 0);
    EXPECT_TRUE(log->fieldMoney(QStringLiteral("DishMoney")).isZero());
}
