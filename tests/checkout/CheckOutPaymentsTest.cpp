/*
 * Tests how payments enter and leave a bill that is being checked out, from the first typed amount
 * to abandoning the checkout. A case seeds sale lines in xsmx and payment rows in fkd, calls the
 * function under test, then reads the tables back with SQL rather than relying on the returned
 * totals alone. Column Checkout separates settled rows (1), which must survive, from open ones
 * (0), which may be merged, removed or dropped. Cancelling and closing also change the table row
 * in zzgl and the in-memory desk, so both sides are compared.
 */
#include "CheckOutFixture.h"
#include "CheckOutPayments.h"
#include "GlobalVal.h"

namespace {

// GoogleTest builds a new object for each case, so the prompt counter starts at 0 and the
// administrator agrees unless a case says otherwise.
class CheckOutPaymentsTest : public CheckOutDbTest
{
protected:
    // Built from desk on every call, so a change a test makes to desk reaches the next call.
    TCheckOutBill bill() const { return DineInBill(desk); }
    ResultOf<TPaymentAdded> add(const QString& method, const QString& typed)
    {
        // The callback stands in for the administrator's password question. It reads adminAnswer
        // only when it is called, so a test can change the answer between two adds, and the
        // counter shows whether the question was asked at all.
        return AddPayment(bill(), DineInPaymentDefaults(desk), method, typed, [this] {
            ++adminPrompts;
            return adminAnswer;
        });
    }
    int adminPrompts = 0;
    bool adminAnswer = true;
};

TEST_P(CheckOutPaymentsTest, ThePaymentListAndTheReceptionMethods)
{
    // Each row probes one filter. Settled change (b) is left out, while a 找零 row that is still
    // open (d) is listed; e belongs to another desk and f to another bill. That leaves a, c and d.
    ASSERT_TRUE(ExecSql(QStringLiteral("insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, Flag, "
                                       "Checkout) "
                                       "values ('01', 'B001', 'a', 1, '付款', 1), ('01', 'B001', 'b', 2, '找零', 1), "
                                       "('01', 'B001', 'c', 3, '部分付款', 1), ('01', 'B001', 'd', 4, '找零', 0), "
                                       "('02', 'B001', 'e', 5, '付款', 0), ('01', 'B002', 'f', 6, '付款', 0)")));
    auto list = PaymentList(QStringLiteral("01"), QStringLiteral("B001"));
    ASSERT_TRUE(list.ok());
    QStringList methods;
    for (const TPaymentRow& row : list.value())
        methods.append(row.PaymentMethod);
    EXPECT_EQ(methods, QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));

    // The padded name must come back trimmed, and 后台 must be left out because its ReceptionUse is
    // 0. The other five names are expected ahead of the inserted one.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("insert into fkfs (PaymentMethod, ReceptionUse) values (' 支付宝 ', 1), ('后台', 0)")));
    auto methodsShown = ReceptionMethods();
    ASSERT_TRUE(methodsShown.ok());
    EXPECT_EQ(methodsShown.value(), QStringList({QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("代金券"),
                                                 QStringLiteral("免单"), QStringLiteral("欠款"), QStringLiteral("支付宝")}));
}

TEST_P(CheckOutPaymentsTest, OneOpenRowPerMethodAddsUp)
{
    // The line is worth 200 so that two payments of 50 still leave money owed.
    addLine(QStringLiteral("P1"), "200", 1);
    ASSERT_TRUE(add(QStringLiteral("现金"), QStringLiteral("50")).ok());
    // The spaces around the method must not open a second row: the name is matched trimmed, and 50
    // + 50 becomes one row of 100.
    auto second = add(QStringLiteral(" 现金 "), QStringLiteral("50"));
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.value().added);
    EXPECT_EQ(second.value().totals.Paid, yuan("100"));
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});

    auto row = query(QStringLiteral("select * from fkd"));
    // The row also copies the desk's customer and start time and the cashier. Without a member
    // card the factor is 1.0, and ReturnPut has to be a real NULL, not an empty value.
    EXPECT_EQ(row->fieldString(QStringLiteral("DeskNo")), QStringLiteral("01"));
    EXPECT_EQ(row->fieldString(QStringLiteral("Customer")), QStringLiteral("李先生"));
    EXPECT_EQ(row->fieldString(QStringLiteral("StartTime")), desk.strStartTime);
    EXPECT_EQ(row->fieldString(QStringLiteral("CashierNo")), QStringLiteral("001"));
    EXPECT_EQ(row->fieldDouble(QStringLiteral("MemberDiscount")), 1.0);
    EXPECT_TRUE(row->value(QStringLiteral("ReturnPut")).isNull());
    EXPECT_EQ(row->fieldString(QStringLiteral("PaymentTime")), QString());
}

TEST_P(CheckOutPaymentsTest, RefusalsAndAmountsThatAddNothing)
{
    const qint64 line = addLine(QStringLiteral("P1"), "80", 1);
    EXPECT_EQ(add(QString(), QStringLiteral("10")).message(), QStringLiteral("请选择付款方式！"));
    // The two amounts bracket the limit: 10000000 is refused and 9999999 is still taken.
    EXPECT_EQ(add(QStringLiteral("现金"), QStringLiteral("10000000")).message(), QStringLiteral("付款金额过大，无法完成！"));
    ASSERT_TRUE(add(QStringLiteral("现金"), QStringLiteral("9999999")).ok());
    // Clears the accepted 9999999, so that the empty table at the end speaks for the attempts that
    // follow.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    // Zero, empty and non-numeric input is not an error: the result is ok but added is false. A
    // caller has to look at both.
    for (const char* typed : {"0", "", "abc"}) {
        auto none = add(QStringLiteral("现金"), QString::fromLatin1(typed));
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none.value().added);
    }
    // Here the size of the bill is the reason to refuse, not the typed amount, which is only 10.
    // Writing PaidIn directly gives the line a value just above 999999.
    setLine(line, QStringLiteral("PaidIn"), yuan("999999.01").toDbValue());
    EXPECT_EQ(add(QStringLiteral("现金"), QStringLiteral("10")).message(), QStringLiteral("本单消费金额太大，无法结账！"));
    EXPECT_TRUE(paymentRows().isEmpty());

    // This check on the entry is stricter than AddPayment, which took 9999999 above: 2000000
    // already fails here, and so does half a unit over 999999.
    EXPECT_TRUE(TypedAmountAccepted(QStringLiteral("999999")));
    EXPECT_FALSE(TypedAmountAccepted(QStringLiteral("2000000")));
    EXPECT_FALSE(TypedAmountAccepted(QStringLiteral("999999.5")));
}

TEST_P(CheckOutPaymentsTest, AFreeOrderTakesWhatIsOwedOnlyWithTheAdministrator)
{
    addLine(QStringLiteral("P1"), "80", 1);
    // 80 less 30 in cash leaves 50 owed, the amount the free order has to take.
    addPayment(QStringLiteral("现金"), "30");
    adminAnswer = false;
    // A refusal by the administrator is a normal outcome, ok with added false, so no error message
    // is due.
    auto refused = add(QStringLiteral("免单"), QStringLiteral("5"));
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused.value().added);
    EXPECT_EQ(adminPrompts, 1);

    adminAnswer = true;
    auto added = add(QStringLiteral("免单"), QStringLiteral("5"));
    ASSERT_TRUE(added.ok());
    EXPECT_TRUE(added.value().added);
    // The typed 5 is ignored: 免单 is booked with the 50 still owed.
    EXPECT_EQ(paymentRows(), QStringList({QStringLiteral("现金 30 付款 0"), QStringLiteral("免单 50 付款 0")}));

    // The bill is now covered, so nothing is added. The prompt count stays at 2, which shows that
    // the owed amount is checked before the administrator is disturbed.
    auto nothingOwed = add(QStringLiteral("免单"), QStringLiteral("5"));
    ASSERT_TRUE(nothingOwed.ok());
    EXPECT_FALSE(nothingOwed.value().added);
    EXPECT_EQ(adminPrompts, 2);
}

TEST_P(CheckOutPaymentsTest, RemovingAMemberRowTakesItsDiscountOffTheLines)
{
    // A price of 100 with 90 paid in and a rate of 90: the state a member factor of 0.9 leaves
    // behind.
    const qint64 discounted = addLine(QStringLiteral("P1"), "100", 1, "90");
    setLine(discounted, QStringLiteral("DiscountRate"), 90);
    const qint64 plain = addLine(QStringLiteral("P2"), "50", 1, "50");
    // A line marked 否 takes no discount, so removing the member must not divide its 50 by 0.9.
    setLine(plain, QStringLiteral("IsDiscount"), QStringLiteral("否"));
    const qint64 member = addPayment(QStringLiteral("会员卡(金卡)"), "20", QStringLiteral("V001"), 0.9);
    const qint64 settled = addPayment(QStringLiteral("现金"), "10");
    // Settling the cash row gives the test a payment that must be refused for removal.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set Checkout = 1 where zj = ?"), {settled}));

    EXPECT_EQ(CanRemovePayment(settled).message(), QStringLiteral("已经结算项目，不能清除！"));
    // RemovePayment repeats the check itself, so a caller that skipped CanRemovePayment still
    // cannot delete a settled row.
    EXPECT_EQ(RemovePayment(rio, bill(), settled).message(), QStringLiteral("已经结算项目，不能清除！"));
    ASSERT_TRUE(CanRemovePayment(member).ok());
    auto totals = RemovePayment(rio, bill(), member);
    ASSERT_TRUE(totals.ok()) << totals.message().toStdString();
    // Taking the factor off gives 90 / 0.9 = 100 for the first line; with the untouched 50 the due
    // is 150.
    EXPECT_EQ(totals.value().Due, yuan("150"));
    EXPECT_EQ(integer(QStringLiteral("select DiscountRate from xsmx where zj = ?"), {discounted}), 100);
    EXPECT_EQ(money(QStringLiteral("select PaidIn from xsmx where zj = ?"), {discounted}), yuan("100"));
    EXPECT_EQ(money(QStringLiteral("select DiscountMoney from xsmx where zj = ?"), {discounted}), Currency());
    EXPECT_EQ(money(QStringLiteral("select PaidIn from xsmx where zj = ?"), {plain}), yuan("50"));
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 10 付款 1")});
}

TEST_P(CheckOutPaymentsTest, CancelRestoresTheLinesAndDropsTheOpenRowsInOneGo)
{
    // The dish gets a value in each column a discount can touch, so that a column the cancel
    // forgets shows up below.
    const qint64 dish = addLine(QStringLiteral("P1"), "30", 2, "50");
    setLine(dish, QStringLiteral("DiscountRate"), 90);
    setLine(dish, QStringLiteral("DiscountYHMoney"), yuan("4").toDbValue());
    setLine(dish, QStringLiteral("bf2"), yuan("1.5").toDbValue());
    setLine(dish, QStringLiteral("Price"), yuan("27").toDbValue());
    // A gift line is recognised by the (赠) in its name. It has a price of 20 but nothing paid in,
    // and cancelling must not start charging for it.
    const qint64 gift = addLine(QStringLiteral("P2"), "20", 1, "0");
    setLine(gift, QStringLiteral("ProductName"), QStringLiteral("可乐(赠)"));
    addPayment(QStringLiteral("现金"), "30");
    const qint64 settled = addPayment(QStringLiteral("微信"), "5");
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set Checkout = 1 where zj = ?"), {settled}));
    // Only the in-memory desk is set to 0.9 here; the cancel has to reset this copy as well as the
    // row in zzgl.
    desk.douCurDiscounted = 0.9;

    auto left = CancelCheckOut(rio, desk);
    ASSERT_TRUE(left.ok()) << left.message().toStdString();
    EXPECT_TRUE(left.value().notice.isEmpty());
    auto lines = query(QStringLiteral("select * from xsmx order by zj"));
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("Price")), yuan("30"));
    // bf2 is added per unit and survives the cancel: (30 + 1.5) * 2 = 63. AfterDiscountPrice stays
    // at the bare 30.
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("Money")), yuan("63"));
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("PaidIn")), yuan("63"));
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("AfterDiscountPrice")), yuan("30"));
    EXPECT_EQ(lines->fieldInteger(QStringLiteral("DiscountRate")), 100);
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("DiscountMoney")), Currency());
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("DiscountYHMoney")), Currency());
    // Moves on to the gift, which comes second because the query sorts by zj.
    lines->next();
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("Money")), yuan("20"));
    EXPECT_EQ(lines->fieldMoney(QStringLiteral("PaidIn")), Currency());
    // The open cash row is gone, while the settled 微信 row is kept.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("微信 5 付款 1")});
    auto table = query(QStringLiteral("select CurDiscounted, CurDiscountYHed from zzgl"));
    EXPECT_EQ(table->fieldDouble(QStringLiteral("CurDiscounted")), 1.0);
    EXPECT_EQ(table->fieldMoney(QStringLiteral("CurDiscountYHed")), Currency());
    EXPECT_EQ(desk.douCurDiscounted, 1.0);
}

TEST_P(CheckOutPaymentsTest, CancelReleasesOnlyThisTillsLock)
{
    // The lock in Conflict is tested under this run mode, so it has to be set before the cancel.
    GstrRunMode = QStringLiteral("n");
    for (int holder : {1, 2}) {
        SCOPED_TRACE(holder);
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Conflict = ?"), {holder}));
        ASSERT_TRUE(CancelCheckOut(rio, desk).ok());
        // A lock held by 1 is released to 0, while one held by 2 is left alone. The cancel itself
        // succeeds either way.
        EXPECT_EQ(integer(QStringLiteral("select Conflict from zzgl")), holder == 1 ? 0 : 2);
    }
}

TEST_P(CheckOutPaymentsTest, ClosingDropsTheOpenRowsAndTheirMemberDiscount)
{
    // A rate of 81 is two discounts in one: 90 from the bill and 0.9 from the member, 90 * 0.9 =
    // 81.
    const qint64 line = addLine(QStringLiteral("P1"), "100", 1, "81");
    setLine(line, QStringLiteral("DiscountRate"), 81);
    addPayment(QStringLiteral("会员卡(金卡)"), "20", QStringLiteral("V001"), 0.9);
    addPayment(QStringLiteral("现金"), "10");
    // Puts the table into the checkout state in the database; the next line does the same for the
    // desk in memory, since the close has to move both back.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 4, Status = '结账'")));
    desk.intFlag = 4;

    auto closed = CloseCheckOut(rio, desk);
    ASSERT_TRUE(closed.ok()) << closed.message().toStdString();
    EXPECT_TRUE(paymentRows().isEmpty());
    // The member's factor comes off; the discount the bill had before the member stays.
    EXPECT_EQ(integer(QStringLiteral("select DiscountRate from xsmx")), 90);
    // 81 / 0.9 = 90, so only the member's share is given back and not the full 100.
    EXPECT_EQ(money(QStringLiteral("select PaidIn from xsmx")), yuan("90"));
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 1);
    EXPECT_EQ(text(QStringLiteral("select Status from zzgl")), QStringLiteral("占用"));
    EXPECT_EQ(desk.intFlag, 1);

    // Nothing left open: the table stays as it is.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Checkout = 1")));
    // Flag is put back to 4 so that an unwanted reset would show: the close still returns ok, but
    // with the only line settled it must not touch the table.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 4, Status = '结账'")));
    ASSERT_TRUE(CloseCheckOut(rio, desk).ok());
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 4);
}

// TEST_P cases run only once their suite is instantiated, so a new suite of this kind needs its
// own line like this.
PELLAGO_ON_BOTH_ENGINES(CheckOutPaymentsTest);

} // namespace
