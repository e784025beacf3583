/*
 * Exercises the adjustments a cashier can make to a takeaway bill being sent out: a percentage
 * discount, a money reduction, the undoing of discounts, and a surcharge. The tests put counter
 * lines in xsmx, call the function under test with the adjustments made so far and, except for the
 * undo, a confirm callback, then compare the stored columns and the returned totals. The
 * adjustments so far live in the fixture's showing, which an applied discount or reduction
 * replaces, so successive calls build on one another. Rights and limits come from globals that
 * must be set before the call.
 */
#include "SendOutAdjustments.h"

#include "DeliveryFixture.h"
#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

// The helpers work on bill 00000011 alone, so the lines a test adds must carry that number to be
// seen by lines(), discount() and reduce().
class SendOutAdjustmentsTest : public DeliveryTest
{
protected:
    qint64 line(const QString& price, const QString& flag = QStringLiteral("点菜"),
                const QString& isDiscount = QStringLiteral("是"))
    {
        CounterLine l;
        l.price = price;
        l.flag = flag;
        l.isDiscount = isDiscount;
        // A gift keeps its price but collects nothing, which is what lets the share tests check
        // that a reduction does not push it below 0.
        if (flag == u"赠送")
            l.paidIn = QStringLiteral("0");
        return addLine(l);
    }
    // The callback captures this and reads answer when it is called, not when it is created, so a
    // test may change answer between calls. It records the question even when the reply is no.
    std::function<bool(const QString&)> confirm()
    {
        return [this](const QString& question) {
            questions.append(question);
            return answer;
        };
    }
    // Each open line as "DiscountRate|DiscountMoney|DiscountYHMoney|AfterDiscountPrice|PaidIn".
    QStringList lines()
    {
        // Ordering by zj fixes the row positions, so expected lists can be compared element by
        // element.
        QStringList all =
            rows(QStringLiteral("select DiscountRate, DiscountMoney, DiscountYHMoney, AfterDiscountPrice, "
                                "PaidIn from xsmx where OddNumbers = '00000011' order by zj"),
                 {},
                 {QStringLiteral("DiscountRate"), QStringLiteral("DiscountMoney"),
                  QStringLiteral("DiscountYHMoney"), QStringLiteral("AfterDiscountPrice"),
                  QStringLiteral("PaidIn")});
        for (QString& row : all) {
            QStringList parts = row.split(u'|');
            // Passing the rate through a double drops trailing zeros, so a column read as "80.00"
            // still compares equal to "80" whichever engine supplied it.
            parts[0] = QString::number(parts[0].toDouble());
            // The money columns are brought to two decimals for the same reason. Text that does
            // not parse becomes a default Currency, so this view cannot tell a missing amount from
            // zero, nor show fractions beyond two places.
            for (int i = 1; i < parts.size(); ++i)
                parts[i] = Currency::parse(parts[i]).value_or(Currency()).toString(2);
            row = parts.join(u'|');
        }
        return all;
    }
    std::string shown() { return lines().join(QStringLiteral(", ")).toStdString(); }
    // Does what a caller has to do with the result: pass in the current showing and adopt the
    // returned one, but only when the discount was applied. After a refusal or a declined question
    // showing stays as it was.
    ResultOf<TAdjustedTotals> discount(const QString& rate)
    {
        auto done = GiveSendOutDiscount(QStringLiteral("00000011"), showing, rate, confirm());
        // The result must be tested before value() is read, because a refusal carries a message
        // instead of totals.
        if (done && done.value().applied)
            showing = done.value().showing;
        return done;
    }
    ResultOf<TAdjustedTotals> reduce(const QString& amount)
    {
        auto done = GiveSendOutReduction(QStringLiteral("00000011"), showing, amount, confirm());
        if (done && done.value().applied)
            showing = done.value().showing;
        return done;
    }

    // Carried from one call to the next within a test. Its discount is a factor, 1 meaning none,
    // while the rate typed by the cashier is a percentage.
    TShowingAdjustments showing;
    QStringList questions;
    bool answer = true;
};

// The discount's edge cases: 100 % or empty keeps the rates; the cashier's lowest rate refuses below it; a
// rate outside 1-100 %; no right; a declined question writes nothing.
TEST_P(SendOutAdjustmentsTest, TheDiscountsRefusalsAndItsFullRate)
{
    line(QStringLiteral("30"));
    // Marked as not discountable, so it must keep its 30.00 when the whole bill is discounted.
    line(QStringLiteral("30"), QStringLiteral("点菜"), QStringLiteral("否"));
    line(QStringLiteral("40"));
    GdouMaxDiscount = 0.8;
    const QStringList untouched = lines();
    const struct
    {
        const char* rate;
        int right;
        // A factor like GdouMaxDiscount, so 0.8 means no lower than 80 %. The rows for 0 and 101
        // use 0 here to keep this limit from refusing them first.
        double lowest;
        bool answer;
        // An empty string means that no error is expected: the call succeeds but reports applied
        // as false. It is dereferenced below, so it must not be null.
        const char* refusal;
    } refused[] = {
        {"79", 1, 0.8, true,
         "     折扣率不能超过当前收款员允许的最大折扣，\n\r     请到系统后台人员设置--收款员设置中修改！"},
        {"0", 1, 0, true, "请输入1%到100%的折扣率！"},
        {"101", 1, 0, true, "请输入1%到100%的折扣率！"},
        {"90", 0, 0, true, "当前收款员没有折扣权限！"},
        {"90", 1, 0, false, ""},
    };
    // Each row sets the right, the limit and the reply again, so the rows do not depend on their
    // order.
    for (const auto& r : refused) {
        GintDiscount = r.right;
        GdouMaxDiscount = r.lowest;
        answer = r.answer;
        auto done = discount(QString::fromLatin1(r.rate));
        if (*r.refusal) {
            ASSERT_FALSE(done.ok()) << r.rate;
            EXPECT_EQ(done.message(), QString::fromUtf8(r.refusal));
        } else {
            ASSERT_TRUE(done.ok());
            EXPECT_FALSE(done.value().applied);
        }
        EXPECT_EQ(lines(), untouched) << r.rate;
        EXPECT_EQ(showing.discount, 1);
    }
    answer = true;
    GintDiscount = 1;
    GdouMaxDiscount = 0.8;
    // Neither input changes a line, yet both still ask for confirmation, as the question count at
    // the end shows.
    for (const char* full : {"", "100"}) {
        auto done = discount(QString::fromLatin1(full));
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        EXPECT_EQ(showing.discount, 1);
        EXPECT_EQ(lines(), untouched) << shown();
    }
    auto done = discount(QStringLiteral("80"));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    // 24 + 30 + 32: the lines of 30 and 40 drop to 80 %, and the line that takes no discount stays
    // whole.
    EXPECT_EQ(done.value().paidIn.toString(2), QStringLiteral("86.00"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("80|6.00|0.00|24.00|24.00"),
                                    QStringLiteral("100|0.00|0.00|30.00|30.00"),
                                    QStringLiteral("80|8.00|0.00|32.00|32.00")}))
        << shown();
    // One question for the declined 90, two for the empty and 100 rates, one for 80. The four
    // refused inputs add none, so the checks come before the question.
    EXPECT_EQ(questions.count(QStringLiteral("确定要整单折扣吗?")), 4);
}

// The showing's discounts compound and the cashier's lowest rate limits their product; its reductions
// together stay within the largest reduction. "暂不送出" then takes back both discounts, AfterDiscountPrice
// included, and leaves the reductions.
TEST_P(SendOutAdjustmentsTest, TheLimitsHoldForTheShowingAsAWhole)
{
    line(QStringLiteral("50"));
    line(QStringLiteral("50"));
    GdouMaxDiscount = 0.8;
    GdouMaxDiscountYH = 10;
    // Each 90 % applies to what the last one left: 50 becomes 45, then 40.50, and the factor 0.9 ×
    // 0.9 = 0.81 is still above the limit of 0.8.
    ASSERT_TRUE(discount(QStringLiteral("90")).ok());
    ASSERT_TRUE(discount(QStringLiteral("90")).ok());
    EXPECT_DOUBLE_EQ(showing.discount, 0.81);
    // A third would bring the product to 0.729. The typed 90 is allowed by itself, so this is
    // refused only because the earlier discounts count too.
    auto third = discount(QStringLiteral("90"));
    ASSERT_FALSE(third.ok());
    EXPECT_TRUE(third.message().contains(QStringLiteral("折扣率不能超过"))) << third.message().toStdString();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("81|9.50|0.00|40.50|40.50"),
                                    QStringLiteral("81|9.50|0.00|40.50|40.50")}))
        << shown();

    ASSERT_TRUE(reduce(QStringLiteral("6")).ok());
    // 6 is already given, and 6 + 5 = 11 exceeds the limit of 10. The 4 that follows reaches
    // exactly 10, which is still allowed.
    auto over = reduce(QStringLiteral("5"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.message(), QStringLiteral("优惠金额大于当前收款员允许的最大优惠金额！"));
    ASSERT_TRUE(reduce(QStringLiteral("4")).ok());
    EXPECT_EQ(showing.reduction.toString(2), QStringLiteral("10.00"));

    auto undone = UndoSendOutDiscounts(QStringLiteral("00000011"), showing);
    ASSERT_TRUE(undone.ok()) << undone.message().toStdString();
    // Read from the returned totals, since this call is made directly and the fixture's showing is
    // not updated.
    EXPECT_EQ(undone.value().showing.discount, 1);
    // Each line carries 3 from the first reduction and 2 from the second, so 50 - 5 = 45 remains
    // once the discounts are gone.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100|0.00|5.00|50.00|45.00"),
                                    QStringLiteral("100|0.00|5.00|50.00|45.00")}))
        << shown();
    EXPECT_EQ(undone.value().paidIn.toString(2), QStringLiteral("90.00"));
}

// The reduction's shares: in zj order, the rest to the first line with the largest PaidIn, a gift never below
// 0. Refused at 90 % of the amount to collect, at 0, without the right, and over a bill with nothing to
// collect.
TEST_P(SendOutAdjustmentsTest, TheReductionsShares)
{
    const struct
    {
        QStringList prices; // "赠送" marks a gift of 10
        const char* amount;
        // For 10, 10, 10 and an amount of 10, each share rounds to 3.33 and the missing 0.01 goes
        // to the first line. For 17.99 over two lines of 10, each half of 8.995 rounds up to 9.00,
        // so the rest is -0.01 and the first line gets 8.99. That amount is also just under the
        // refused 90 % of 20, which is 18.
        QStringList reductions;
    } cases[] = {
        {{QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("40")},
         "10",
         {QStringLiteral("3.00"), QStringLiteral("3.00"), QStringLiteral("4.00")}},
        {{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")},
         "10",
         {QStringLiteral("3.34"), QStringLiteral("3.33"), QStringLiteral("3.33")}},
        {{QStringLiteral("赠送"), QStringLiteral("30"), QStringLiteral("30")},
         "6",
         {QStringLiteral("0.00"), QStringLiteral("3.00"), QStringLiteral("3.00")}},
        {{QStringLiteral("10"), QStringLiteral("10")},
         "17.99",
         {QStringLiteral("8.99"), QStringLiteral("9.00")}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // The reductions of the previous case would otherwise count towards the largest reduction.
        showing = {};
        for (const QString& price : c.prices)
            price == u"赠送" ? line(QStringLiteral("10"), price) : line(price);
        auto done = reduce(QString::fromLatin1(c.amount));
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        QStringList reductions;
        for (const QString& row : lines())
            reductions.append(row.split(u'|')[2]);
        EXPECT_EQ(reductions, c.reductions) << c.amount << " " << shown();
        for (const QString& row : lines())
            EXPECT_FALSE(row.split(u'|')[4].startsWith(u'-')) << shown();
    }

    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    line(QStringLiteral("50"));
    line(QStringLiteral("50"));
    showing = {};
    // The bill comes to 100, so 90 is exactly the refused share. 101 is beyond that share as well
    // but reports the cashier's limit, which shows that the limit is checked first.
    const struct
    {
        const char* amount;
        int right;
        const char* refusal;
    } refused[] = {{"90", 1, "优惠金额太大，无法完成！"},
                   {"0", 1, "优惠金额必须大于零！"},
                   {"", 1, "优惠金额必须大于零！"},
                   {"5", 0, "当前收款员没有优惠权限！"},
                   {"101", 1, "优惠金额大于当前收款员允许的最大优惠金额！"}};
    for (const auto& r : refused) {
        GintDiscountYH = r.right;
        auto done = reduce(QString::fromLatin1(r.amount));
        ASSERT_FALSE(done.ok()) << r.amount;
        EXPECT_EQ(done.message(), QString::fromUtf8(r.refusal));
    }
    GintDiscountYH = 1;
    // With nothing to collect, 90 % of the amount is 0, so even a reduction of 1 is too large.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PaidIn = 0")));
    EXPECT_EQ(reduce(QStringLiteral("1")).message(), QStringLiteral("优惠金额太大，无法完成！"));
    // Also proves that none of the refusals above wrote a share.
    EXPECT_EQ(lines(), QStringList(2, QStringLiteral("100|0.00|0.00|50.00|0.00")));
}

// A surcharge goes on the bill sent out with that bill's water number; by rate it keeps its unrounded amount.
TEST_P(SendOutAdjustmentsTest, Surcharges)
{
    CounterLine l;
    l.price = QStringLiteral("33.33");
    // Set so that the surcharge line can be seen to take over this number.
    l.waterNo = 6;
    addLine(l);
    TSendOutSurcharge s;
    s.oddNumbers = QStringLiteral("00000011");
    s.tableNumber = QStringLiteral("0000");
    s.tableName = QStringLiteral("快餐");
    s.shownPaidIn = QStringLiteral("33.33");
    // An amount and a rate have separate messages for empty or zero input, while a missing item is
    // reported the same way in both modes.
    const struct
    {
        const char* item;
        const char* amount;
        bool byRate;
        const char* refusal;
    } refused[] = {{"", "5", false, "请先选择项目！"},           {"01|打包费", "", false, "请输入金额！"},
                   {"01|打包费", "0", false, "请输入金额！"},    {"", "15", true, "请先选择项目！"},
                   {"01|打包费", "0", true, "请输入正确比例！"}, {"01|打包费", "", true, "请输入正确比例！"}};
    for (const auto& r : refused) {
        s.itemText = QString::fromUtf8(r.item);
        s.amountText = QString::fromLatin1(r.amount);
        s.byRate = r.byRate;
        auto done = AddSendOutSurcharge(s, showing, confirm());
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.message(), QString::fromUtf8(r.refusal));
    }
    s.itemText = QStringLiteral("01|打包费");
    s.amountText = QStringLiteral("15");
    s.byRate = true;
    answer = false;
    ASSERT_FALSE(AddSendOutSurcharge(s, showing, confirm()).value().applied);
    // Only the original line exists, so declining inserted nothing.
    EXPECT_EQ(count(QStringLiteral("xsmx")), 1);
    answer = true;
    auto done = AddSendOutSurcharge(s, showing, confirm());
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    // 15 % of 33.33 is 4.9995. The line stores it unrounded, and the total 38.3295 is rounded only
    // when shown.
    EXPECT_EQ(done.value().paidIn.toString(2), QStringLiteral("38.33"));
    // One question was declined and one accepted. The six refused inputs did not reach the
    // callback.
    EXPECT_EQ(questions, QStringList(2, QStringLiteral("确定要添加加收项目吗?")));
    // Item 01 is stored under ProductNo 99901, and the rate becomes part of the product name.
    // StartTime is empty, hence the two adjacent bars, and the last bar belongs to OrderName
    // itself.
    EXPECT_EQ(rows(QStringLiteral("select * from xsmx where ProductNo = '99901'"), {},
                   {QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"), QStringLiteral("SerialNumber"),
                    QStringLiteral("DeskName"), QStringLiteral("ProductName"), QStringLiteral("PaidIn"),
                    QStringLiteral("LargeClass"), QStringLiteral("SmallClass"), QStringLiteral("Flag"),
                    QStringLiteral("Remarks"), QStringLiteral("PriceMode"), QStringLiteral("IsOrder"),
                    QStringLiteral("StartTime"), QStringLiteral("OrderName")}),
              QStringList{QStringLiteral(
                  "00000011|6|0000|快餐|打包费  (15%)|4.9995|加收|快餐外卖|加收|快餐外卖|售价|1||"
                  "0101|王收银")});
}

PELLAGO_ON_BOTH_ENGINES(SendOutAdjustmentsTest);

} // namespace
