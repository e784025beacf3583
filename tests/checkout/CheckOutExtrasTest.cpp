/*
 * Checks surcharges, signed credit and free orders against a real shop database. The code under
 * test works in two steps: a Prepare or Plan call checks the input and works out the amount, then
 * an Append or Apply call writes the row. The tests follow that order, compare the amount in
 * between, and read the rows back from xsmx for bill lines and fkd for payments. Refusals are
 * recognised by their exact message.
 */
#include "CheckOutExtras.h"
#include "CheckOutFixture.h"
#include "GlobalVal.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>

namespace {

// Adds two surcharge items to the checkout fixture. Code 02 goes in before 01, so a list that
// comes back as 01, 02 shows sorting and not insertion order.
class CheckOutExtrasTest : public CheckOutDbTest
{
protected:
    void SetUp() override
    {
        CheckOutDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [code, name, amount] : {std::tuple{"02", "包间费", "50"}, std::tuple{"01", "服务费", "10"}})
            ASSERT_TRUE(InsertRecord(QStringLiteral("jsxm"),
                                     {QStringLiteral("SerialNumber"), QStringLiteral("ProjectName"),
                                      QStringLiteral("DefautMoney")},
                                     {QString::fromLatin1(code), QString::fromUtf8(name), yuan(amount).toDbValue()}));
    }
    // Built anew from desk on each call, so a test must change desk before it asks for the bill.
    TCheckOutBill bill() const { return DineInBill(desk); }
};

TEST_P(CheckOutExtrasTest, SurchargeItemsAndTheirDefaultAmounts)
{
    auto items = SurchargeItems();
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items.value(), QStringList({QStringLiteral("01|服务费"), QStringLiteral("02|包间费")}));
    // Each fallback differs from the expected amount, so a failed lookup cannot pass: zero where
    // 10 is expected, 1 where zero is expected.
    EXPECT_EQ(SurchargeDefaultAmount(QStringLiteral("01|服务费")).valueOr(Currency()), yuan("10"));
    EXPECT_EQ(SurchargeDefaultAmount(QStringLiteral("09|无")).valueOr(yuan("1")), Currency());
    // The quotes must be taken as part of the code. Pasted into a query, the condition would match
    // the items on file and give their amount instead of zero.
    EXPECT_EQ(SurchargeDefaultAmount(QStringLiteral("0' or '1'='1")).valueOr(yuan("1")), Currency());
}

TEST_P(CheckOutExtrasTest, ASurchargeByAmountIsAnOrdinaryLine)
{
    auto line = PrepareSurchargeByAmount(DineInSurchargeSite(desk), QStringLiteral("01|服务费"), QStringLiteral("10"));
    ASSERT_TRUE(line.ok()) << line.message().toStdString();
    // Preparing only returns the line; this call stores it and returns the key by which the row is
    // read back.
    auto key = AppendSurchargeLine(line.value());
    ASSERT_TRUE(key.ok()) << key.message().toStdString();

    auto row = query(QStringLiteral("select * from xsmx where zj = ?"), {key.value()});
    const std::pair<const char*, QString> texts[] = {
        {"ProductNo", QStringLiteral("99901")},        {"ProductName", QStringLiteral("服务费")},
        {"Flag", QStringLiteral("加收")},              {"LargeClass", QStringLiteral("加收")},
        {"InClass", QStringLiteral("加收")},           {"SmallClass", QStringLiteral("加收")},
        {"IsDiscount", QStringLiteral("否")},          {"PriceMode", QStringLiteral("售价")},
        {"ServiceMark", QStringLiteral("正常")},       {"OddNumbers", QStringLiteral("B001")},
        {"SerialNumber", QStringLiteral("01")},        {"DeskName", QStringLiteral("一号桌")},
        {"StartTime", desk.strStartTime},              {"CashierName", QStringLiteral("张三")},
        {"ServicerName", QStringLiteral("小王")},      {"MachineNo", QStringLiteral("001")},
        {"GuestInfo", QStringLiteral("李先生")},       {"OrderMachine", QStringLiteral("001前台")},
        {"OrderName", QStringLiteral("001|张三")},     {"OrderTime", QStringLiteral("2026-12-26 12:30:00")},
        {"IsCommission", QStringLiteral("否")}};
    for (const auto& [column, value] : texts)
        EXPECT_EQ(row->fieldString(QString::fromLatin1(column)), value) << column;
    // With a quantity of 1 and a discount rate of 100, the price, the money and the paid amount
    // all equal the 10 entered.
    for (const char* column : {"Price", "Money", "AfterDiscountPrice", "PaidIn", "bf3"})
        EXPECT_EQ(row->fieldMoney(QString::fromLatin1(column)), yuan("10")) << column;
    // Null is tested apart from the amount, so that a column left unset is not mistaken for a
    // stored zero.
    for (const char* column : {"bf1", "bf2", "DiscountMoney", "DiscountYHMoney", "CostPrice"}) {
        EXPECT_FALSE(row->value(QString::fromLatin1(column)).isNull()) << column;
        EXPECT_EQ(row->fieldMoney(QString::fromLatin1(column)), Currency()) << column;
    }
    EXPECT_EQ(row->fieldInteger(QStringLiteral("Number")), 1);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("DiscountRate")), 100);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("Checkout")), 0);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("IsOrder")), 1);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("GuestNumber")), 4);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("WaterNo")), 7);
}

TEST_P(CheckOutExtrasTest, ASurchargeByPercentageOfTheDue)
{
    // 10 % of 235.5 is 23.55. The spaces around the entered 10 are dropped both from the
    // calculation and from the "(10%)" added to the name.
    auto line = PrepareSurchargeByPercentage(DineInSurchargeSite(desk), QStringLiteral("01|服务费"),
                                             QStringLiteral(" 10 "), yuan("235.5"));
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.value().douMoney, yuan("23.55"));
    EXPECT_EQ(line.value().douPaidIn, yuan("23.55"));
    EXPECT_EQ(line.value().strProductName, QStringLiteral("服务费  (10%)"));
}

TEST_P(CheckOutExtrasTest, SurchargeRefusals)
{
    // A blank item counts as none chosen, and an empty amount gets the same message as one that is
    // no number. A due of zero is refused like a missing percentage, as there is nothing to take a
    // share of.
    const TSurchargeSite site = DineInSurchargeSite(desk);
    EXPECT_EQ(PrepareSurchargeByAmount(site, QStringLiteral(" "), QStringLiteral("10")).message(),
              QStringLiteral("请先选择项目！"));
    EXPECT_EQ(PrepareSurchargeByAmount(site, QStringLiteral("01|服务费"), QString()).message(),
              QStringLiteral("请输入金额！"));
    EXPECT_EQ(PrepareSurchargeByAmount(site, QStringLiteral("01|服务费"), QStringLiteral("abc")).message(),
              QStringLiteral("请输入金额！"));
    EXPECT_EQ(PrepareSurchargeByPercentage(site, QStringLiteral("01|服务费"), QString(), yuan("80")).message(),
              QStringLiteral("请输入正确比例！"));
    EXPECT_EQ(PrepareSurchargeByPercentage(site, QStringLiteral("01|服务费"), QStringLiteral("10"), Currency()).message(),
              QStringLiteral("请输入正确比例！"));
    // None of the refused calls may have left a bill line behind.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx")), 0);
}

TEST_P(CheckOutExtrasTest, SignedCreditBooksTheRestForTheCustomer)
{
    // The folder has to exist before the credit is applied, because the log read at the end of
    // this test is written there.
    ASSERT_TRUE(QDir().mkpath(GstrDebugDir));
    addLine(QStringLiteral("P1"), "100", 1);
    addPayment(QStringLiteral("现金"), "30");
    // The bill is 100 and 30 is paid in cash, so 70 is left to sign for. Applying the plan books
    // that as a second payment and returns the new total paid, 30 + 70 = 100.
    auto plan = PlanSignedCredit(bill(), QStringLiteral("王五"));
    ASSERT_TRUE(plan.ok()) << plan.message().toStdString();
    EXPECT_EQ(plan.value().rest, yuan("70"));
    auto paid = ApplySignedCredit(bill(), DineInPaymentDefaults(desk), QStringLiteral("王五"), plan.value());
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid.value(), yuan("100"));
    EXPECT_EQ(paymentRows(), QStringList({QStringLiteral("现金 30 付款 0"), QStringLiteral("欠款 70 付款 0")}));
    EXPECT_EQ(text(QStringLiteral("select Customer from fkd where PaymentMethod = '欠款'")), QStringLiteral("王五"));
    QFile log(GstrDebugDir + QStringLiteral("CheckOut.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .startsWith(QStringLiteral("Fkd-Qiandan:----2026-12-26:12:30:00-000,Onum:B001----01")));
}

TEST_P(CheckOutExtrasTest, SignedCreditRefusalsAndARestWithinTheTolerance)
{
    addLine(QStringLiteral("P1"), "100", 1);
    // The right to sign is a global of the current cashier. It is set back to 1 below so that the
    // later calls get past this refusal and reach the next one.
    GintSigning = 0;
    EXPECT_EQ(PlanSignedCredit(bill(), QStringLiteral("王五")).message(), QStringLiteral("当前收款员没有签单权限！"));
    GintSigning = 1;
    EXPECT_EQ(PlanSignedCredit(bill(), QStringLiteral(" ")).message(), QStringLiteral("请选择签单客户！"));
    const qint64 cash = addPayment(QStringLiteral("现金"), "100");
    EXPECT_EQ(PlanSignedCredit(bill(), QStringLiteral("王五")).message(),
              QStringLiteral("付款金额已经足够，不需再签单结账！"));
    // Leaves 0.005 open. That is enough for the plan to be accepted, yet too little to book:
    // applying it succeeds and the cash row remains the only payment.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ?"),
                        {yuan("99.995").toDbValue(), cash}));
    auto plan = PlanSignedCredit(bill(), QStringLiteral("王五"));
    ASSERT_TRUE(plan.ok());
    ASSERT_TRUE(ApplySignedCredit(bill(), DineInPaymentDefaults(desk), QStringLiteral("王五"), plan.value()).ok());
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 99.995 付款 0")});
}

TEST_P(CheckOutExtrasTest, AFreeOrderBooksTheRest)
{
    // Set before bill() and the payment defaults are built from desk, so that the member number
    // can reach the stored row.
    desk.strMemberNo = QStringLiteral("V001");
    const qint64 line = addLine(QStringLiteral("P1"), "80", 1);
    addPayment(QStringLiteral("现金"), "30");
    auto rest = PlanFreeOrder(bill());
    // 80 due less 30 in cash leaves 50, which the free order row then carries as an ordinary
    // payment.
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(rest.value(), yuan("50"));
    auto key = AppendFreeOrderRow(bill(), DineInPaymentDefaults(desk), rest.value());
    ASSERT_TRUE(key.ok());
    auto row = query(QStringLiteral("select * from fkd where zj = ?"), {key.value()});
    EXPECT_EQ(row->fieldString(QStringLiteral("PaymentMethod")), QStringLiteral("免单"));
    EXPECT_EQ(row->fieldMoney(QStringLiteral("PaymentMoney")), yuan("50"));
    EXPECT_EQ(row->fieldString(QStringLiteral("Flag")), QStringLiteral("付款"));
    EXPECT_EQ(row->fieldString(QStringLiteral("Customer")), QStringLiteral("李先生"));
    EXPECT_EQ(row->fieldString(QStringLiteral("MemberNo")), QStringLiteral("V001"));
    EXPECT_EQ(row->fieldString(QStringLiteral("StartTime")), desk.strStartTime);
    EXPECT_EQ(row->fieldInteger(QStringLiteral("Checkout")), 0);

    // The row just added brings the payments to 30 + 50 = 80, so nothing is left to waive.
    EXPECT_EQ(PlanFreeOrder(bill()).message(), QStringLiteral("本单无需免单！"));
    // Raises the same line far above the payments, so this refusal is about the size of the bill
    // and not about a rest of zero.
    setLine(line, QStringLiteral("PaidIn"), yuan("999999.01").toDbValue());
    EXPECT_EQ(PlanFreeOrder(bill()).message(), QStringLiteral("本单消费金额太大，无法结账！"));
}

// The cases above are parameterised and run only once the suite is instantiated with its
// parameters.
PELLAGO_ON_BOTH_ENGINES(CheckOutExtrasTest);

} // namespace
