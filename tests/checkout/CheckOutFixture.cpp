/*
 * Prepares the database and the program's global settings for checkout tests, and supplies helpers
 * that add bill lines, products and payments and read results back. SetUp fills the in-memory desk
 * and writes matching values to the table record. The helpers for lines and payments take the
 * table and bill numbers from desk, so SetUp has to run before them. A failed statement becomes a
 * test failure in each helper, and the single-value readers return a marker or zero when there is
 * no row.
 */
#include "CheckOutFixture.h"

#include "Clock.h"
#include "GlobalVal.h"

void CheckOutDbTest::SetUp()
{
    ShopDbTest::SetUp();
    // An ASSERT in the base set-up only leaves that function, so its outcome is checked here;
    // everything below needs the open database.
    if (IsSkipped() || HasFatalFailure())
        return;
    GstrRunMode = QStringLiteral("s");
    GstrMachineNo = QStringLiteral("001");
    // Machine and cashier are kept twice, in the globals and in GSystenInfo. Both copies get the
    // same values, so code reading either one sees the same cashier.
    GSystenInfo.strgcode = GstrMachineNo;
    GSystenInfo.strCashierNo = QStringLiteral("001");
    GSystenInfo.strCashierName = QStringLiteral("张三");
    GstrCashierNo = GSystenInfo.strCashierNo;
    GstrCashierName = GSystenInfo.strCashierName;
    GintAccurate = 0;
    GintCalculationMethod = 0;
    GSystenInfo.int_g_jqd = 0;
    GSystenInfo.int_g_jsff = 0;
    GintSigning = 1;
    GstrAccountWidth = QStringLiteral("80");
    // The clock stands 90 minutes after the desk's start time of 11:00, so results that depend on
    // the time are the same in each run.
    Clock::setFixed(QDateTime(QDate(2026, 12, 26), QTime(12, 30, 0)));

    const char* methods[] = {"现金", "微信", "代金券", "免单", "欠款"};
    for (const char* m : methods)
        ASSERT_TRUE(InsertRecord(QStringLiteral("fkfs"),
                                 {QStringLiteral("PaymentMethod"), QStringLiteral("ReceptionUse")},
                                 {QString::fromUtf8(m), 1}));
    desk.strSerialNumber = QStringLiteral("01");
    desk.strDeskName = QStringLiteral("一号桌");
    desk.strOddNumbers = QStringLiteral("B001");
    desk.strStartTime = QStringLiteral("2026-12-26 11:00:00");
    desk.intFlag = DeskState::Occupied;
    desk.strStatus = DeskState::statusText(DeskState::Occupied);
    desk.intGuestNumber = 4;
    desk.intWaterNo = 7;
    desk.strGuestInfo = QStringLiteral("李先生");
    desk.strServicerNo = QStringLiteral("09");
    desk.strServicerName = QStringLiteral("小王");
    // The record repeats the values of desk. Guest count 4 and water number 7 are written as
    // literals and must change together with the fields above; the discount 0.9 and the reduction
    // 5 are put only into the record here.
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Flag"),
                              QStringLiteral("Status"), QStringLiteral("OddNumbers"), QStringLiteral("StartTime"),
                              QStringLiteral("GuestNumber"), QStringLiteral("Conflict"),
                              QStringLiteral("CurDiscounted"), QStringLiteral("CurDiscountYHed"),
                              QStringLiteral("WaterNo")},
                             {desk.strSerialNumber, desk.strDeskName, desk.intFlag, desk.strStatus,
                              desk.strOddNumbers, desk.strStartTime, 4, 0, 0.9, 5, 7}));
    // The recorder captures this fixture, so it must be gone before the fixture is; TearDown sees
    // to that. It reports one queued ticket, which callers take as success.
    SetPrintRoutine(QStringLiteral("bfkd"), [this](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
        tickets.append(in);
        return TicketsQueued{1, {}};
    });
}

void CheckOutDbTest::TearDown()
{
    RestorePrintRoutines();
    Clock::clearFixed();
    ShopDbTest::TearDown();
}

// Money is price times number, and what PaidIn lacks of it goes to DiscountMoney while
// DiscountRate stays 100. Price "40", number 2 and paidIn "72" give Money 80, DiscountMoney 8 and
// PaidIn 72. Returns the new zj, or 0 after a recorded failure.
qint64 CheckOutDbTest::addLine(const QString& product, const char* price, double number, const char* paidIn)
{
    const Currency unit = yuan(price);
    const Currency lineMoney = unit.times(number);
    const Currency paid = paidIn ? yuan(paidIn) : lineMoney;
    auto key = InsertReturningKey(
        QStringLiteral("insert into xsmx (SerialNumber, OddNumbers, WaterNo, ProductNo, ProductName, Price, Number, "
                       "Money, DiscountRate, DiscountMoney, DiscountYHMoney, PaidIn, IsDiscount, Checkout, IsOrder, "
                       "GuestInfo, MachineNo, bf2, bf3, bz5) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                       "returning zj"),
        {desk.strSerialNumber, desk.strOddNumbers, 7, product, product, unit.toDbValue(), number,
         lineMoney.toDbValue(), 100, (lineMoney - paid).toDbValue(), Currency().toDbValue(), paid.toDbValue(),
         QStringLiteral("是"), 0, 1, QStringLiteral("李先生"), QStringLiteral("001"), Currency().toDbValue(),
         unit.toDbValue(), QStringLiteral("20261226120000000")});
    EXPECT_TRUE(key.ok()) << key.message().toStdString();
    return key.valueOr(0);
}

// The column name is joined into the statement because SQL cannot bind an identifier; value and
// key are bound.
void CheckOutDbTest::setLine(qint64 zj, const QString& column, const QVariant& value)
{
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set ") + column + QStringLiteral(" = ? where zj = ?"), {value, zj}));
}

void CheckOutDbTest::addProduct(const QString& productNo, double stock)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("sp"),
                             {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Stock"),
                              QStringLiteral("kc01")},
                             {productNo, productNo, stock, stock}));
}

// The row is written with Checkout 0 and the flag 付款, which makes it an open payment. Returns its
// zj, or 0 after a recorded failure.
qint64 CheckOutDbTest::addPayment(const QString& method, const char* amount, const QString& memberNo,
                                  double memberDiscount)
{
    auto key = InsertReturningKey(
        QStringLiteral("insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, MemberNo, "
                       "MemberDiscount, MemberIntegral) values (?,?,?,?,?,?,?,?,?) returning zj"),
        {desk.strSerialNumber, desk.strOddNumbers, method, yuan(amount).toDbValue(), QStringLiteral("付款"), 0,
         memberNo, memberDiscount, 0});
    EXPECT_TRUE(key.ok()) << key.message().toStdString();
    return key.valueOr(0);
}

// A function that returns a value cannot use ASSERT, so a failed statement is recorded and a
// default TQuery comes back instead of a null pointer.
std::unique_ptr<TQuery> CheckOutDbTest::query(const QString& sql, const SqlParams& params)
{
    auto opened = OpenQuery(sql, params);
    EXPECT_TRUE(opened.ok()) << opened.message().toStdString();
    return opened ? std::move(opened.value()) : std::make_unique<TQuery>();
}

// Reads the first column of the first row. No row gives zero, so a test that must tell a missing
// row from a zero amount needs another check.
Currency CheckOutDbTest::money(const QString& sql, const SqlParams& params)
{
    auto q = query(sql, params);
    return q->isEmpty() ? Currency() : Currency::fromVariant(q->value(q->fieldNames().value(0)));
}

// No row gives -1, which a count query cannot return.
int CheckOutDbTest::integer(const QString& sql, const SqlParams& params)
{
    auto q = query(sql, params);
    return q->isEmpty() ? -1 : q->fieldInteger(q->fieldNames().value(0));
}

QString CheckOutDbTest::text(const QString& sql, const SqlParams& params)
{
    auto q = query(sql, params);
    return q->isEmpty() ? QStringLiteral("<none>") : q->fieldString(q->fieldNames().value(0));
}

// Sorting by zj gives a fixed order, so tests can compare the whole list at once.
QStringList CheckOutDbTest::paymentRows()
{
    auto q = query(QStringLiteral("select PaymentMethod, PaymentMoney, Flag, Checkout from fkd where OddNumbers = ? "
                                  "order by zj"),
                   {desk.strOddNumbers});
    QStringList rows;
    for (q->first(); !q->eof(); q->next())
        rows.append(q->fieldString(QStringLiteral("PaymentMethod")) + u' ' +
                    q->fieldMoney(QStringLiteral("PaymentMoney")).toText() + u' ' +
                    q->fieldString(QStringLiteral("Flag")) +
                    u' ' + QString::number(q->fieldInteger(QStringLiteral("Checkout"))));
    return rows;
}
