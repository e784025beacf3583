/*
 * Checks how debts of signed credit are paid off, in part, whole or several at once, and how they
 * are searched and ticked. The fixture's debt helper writes an fkd row and, once per bill, a sale
 * line. The tests then call the settling functions with a fixed time and compare the bill's rows
 * as joined text together with its lines' MethodPayment. The last test takes the same path through
 * the window, with scripted answers to its dialogs.
 */
#include "CheckOutFixture.h"
#include "CreditBills.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "SalesUpload.h"
#include "ScriptedResponder.h"
#include "wnQkCheckOut.h"
#include "xsjzfrm.h"

#include <QDir>
#include <QFile>

namespace {

// Debts of signed credit, uploaded already, each with one uploaded line of its bill.
class CreditBillsTest : public CheckOutDbTest
{
protected:
    // The form is a global created by the window test. It is deleted before the base fixture is
    // taken down and set to null, so the next TearDown does not delete it twice; in the other
    // tests the pointer is null and delete does nothing.
    void TearDown() override
    {
        delete frmQkCheckOut;
        frmQkCheckOut = nullptr;
        CheckOutDbTest::TearDown();
    }

    // Returns the new row's key, which the partial settlement needs. The checks are EXPECT and not
    // ASSERT because ASSERT cannot be used in a function that returns a value; after a failure the
    // key is 0.
    qint64 debt(const QString& bill, const QString& customer, const char* amount,
                const QString& paymentTime = QStringLiteral("2026-12-26 10:00:00"))
    {
        TfkdData row;
        row.strDeskNo = QStringLiteral("01");
        row.strOddNumbers = bill;
        row.strPaymentMethod = FkdText::Credit;
        row.douPaymentMoney = yuan(amount);
        row.strPaymentTime = paymentTime;
        row.intCheckout = 1;
        row.strCustomer = customer;
        row.strStartTime = QStringLiteral("2026-12-26 09:00:00");
        // Cashier 007 and machine 002 let the tests see whose numbers a repayment row carries.
        row.strCashierNo = QStringLiteral("007");
        row.strCashierName = QStringLiteral("李四");
        row.strMachineNo = QStringLiteral("002");
        row.strRemarks = QStringLiteral("签单");
        // Marks the row as uploaded. Settling has to clear this again, or the repayment would not
        // go out with the next upload.
        row.strReturnPut = QStringLiteral("1");
        auto key = AppendFkdRow(row);
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        // Several debts may share a bill, but the bill gets one line. That lets a test see whether
        // the lines are updated once per bill or once per debt.
        if (integer(QStringLiteral("select count(*) from xsmx where OddNumbers = ?"), {bill}) == 0) {
            EXPECT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                     {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"),
                                      QStringLiteral("ProductName"), QStringLiteral("Checkout"),
                                      QStringLiteral("MethodPayment"), QStringLiteral("ReturnPut")},
                                     {QStringLiteral("01"), bill, QStringLiteral("宫保鸡丁"), 1,
                                      QStringLiteral("欠款;"), QStringLiteral("1")}));
        }
        return key.valueOr(0);
    }

    // A condition for the single day 2026-12-26, the day on which debt places its rows unless told
    // otherwise.
    static TCreditCondition today(TCreditSearch search = TCreditSearch::All, const QString& text = {})
    {
        auto c = CreditCondition({QDate(2026, 12, 26), QDate(2026, 12, 26), search, text});
        EXPECT_TRUE(c.ok()) << c.message().toStdString();
        return c.valueOr(TCreditCondition{});
    }

    // One string per payment row in key order, with fields joined by bars and cashier and machine
    // by a slash. An empty field shows as two bars in a row, and a cleared ReturnPut as a bar at
    // the end.
    QStringList rowsOf(const QString& bill)
    {
        auto q = query(QStringLiteral("select PaymentMethod, PaymentMoney, Flag, Checkout, Remarks, PaymentTime, "
                                      "ArrearsPaymentTime, CashierNo, MachineNo, ReturnPut from fkd "
                                      "where OddNumbers = ? order by zj"),
                       {bill});
        QStringList rows;
        for (q->first(); !q->eof(); q->next())
            rows << QStringList{q->fieldString(QStringLiteral("PaymentMethod")),
                                q->fieldMoney(QStringLiteral("PaymentMoney")).toText(),
                                q->fieldString(QStringLiteral("Flag")),
                                q->fieldString(QStringLiteral("Checkout")),
                                q->fieldString(QStringLiteral("Remarks")),
                                q->fieldString(QStringLiteral("PaymentTime")),
                                q->fieldString(QStringLiteral("ArrearsPaymentTime")),
                                q->fieldString(QStringLiteral("CashierNo")) + u'/' + q->fieldString(QStringLiteral("MachineNo")),
                                q->fieldString(QStringLiteral("ReturnPut"))}
                        .join(u'|');
        return rows;
    }

    QString methodOfLines(const QString& bill)
    {
        return text(QStringLiteral("select MethodPayment from xsmx where OddNumbers = ?"), {bill});
    }

    // The day after the debts, passed in instead of read from the clock, so that the settlement
    // dates in the expected texts are fixed.
    const QDateTime now{QDate(2026, 12, 27), QTime(15, 0, 0)};
};

TEST_P(CreditBillsTest, PartOfADebtLowersItAndTheRestSettlesIt)
{
    const qint64 zj = debt(QStringLiteral("1001"), QStringLiteral("王先生"), "100");
    auto part = SettleCreditPart(zj, QStringLiteral("现金"), yuan("30"), now);
    ASSERT_TRUE(part.ok()) << part.message().toStdString();
    EXPECT_EQ(part.value(), TCreditPart::Part);
    // 100 - 30 leaves 70 on the debt row, which keeps its method, time and remark. The 30 becomes
    // a new row with the cashier and machine of the debt. Both have lost their upload mark.
    EXPECT_EQ(rowsOf(QStringLiteral("1001")),
              (QStringList{QStringLiteral("欠款|70|付款|1|签单|2026-12-26 10:00:00||007/002|"),
                           QStringLiteral("欠款收款:现金|30|付款|1|结款日期:2026-12-27|2026-12-27 15:00:00|"
                                          "2026-12-27 15:00:00|007/002|")}));
    // The lines keep their method while a part of the debt is open; they change when the rest is
    // paid.
    EXPECT_EQ(methodOfLines(QStringLiteral("1001")), QStringLiteral("欠款;"));

    // 70 is exactly what is left, so no further row is added: the debt row itself becomes the
    // repayment and its remark gets the settlement date.
    auto rest = SettleCreditPart(zj, QStringLiteral("微信"), yuan("70"), now);
    ASSERT_TRUE(rest.ok()) << rest.message().toStdString();
    EXPECT_EQ(rest.value(), TCreditPart::Whole);
    EXPECT_EQ(rowsOf(QStringLiteral("1001")).value(0),
              QStringLiteral("欠款收款:微信|70|付款|1|签单 结款日期:2026-12-27|2026-12-27 15:00:00||007/002|"));
    EXPECT_EQ(methodOfLines(QStringLiteral("1001")), QStringLiteral("欠款;欠款收款:微信;"));
    // The repayment goes to the cloud with the next upload.
    auto waiting = WaitingSalesBills(10);
    ASSERT_TRUE(waiting.ok());
    EXPECT_TRUE(waiting.value().contains(QStringLiteral("1001")));

    // The row is no longer a 欠款 row, so the same key is refused even for an amount of 1 and cannot
    // be paid twice.
    auto again = SettleCreditPart(zj, QStringLiteral("现金"), yuan("1"), now);
    EXPECT_EQ(again.message(), QStringLiteral("此欠款单已经结帐！"));
}

TEST_P(CreditBillsTest, PayingMoreThanTheDebtSettlesItKeepingItsAmount)
{
    const qint64 zj = debt(QStringLiteral("1001"), QStringLiteral("王先生"), "100");
    auto whole = SettleCreditPart(zj, QStringLiteral("现金"), yuan("120"), now);
    ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
    EXPECT_EQ(whole.value(), TCreditPart::Whole);
    // The row keeps 100 although 120 was offered, and the bill has no second row, so the extra 20
    // is not recorded as a payment.
    EXPECT_EQ(rowsOf(QStringLiteral("1001")),
              QStringList{QStringLiteral("欠款收款:现金|100|付款|1|签单 结款日期:2026-12-27|2026-12-27 15:00:00||007/002|")});
}

TEST_P(CreditBillsTest, TickedDebtsAreSettledTogetherAndEachBillsLinesOnce)
{
    // 11001 ends in 1001, so a bill number compared by its ending would mix up the two. Bill 1001
    // has two debts that share one line.
    debt(QStringLiteral("11001"), QStringLiteral("王先生"), "50");
    debt(QStringLiteral("1001"), QStringLiteral("李先生"), "20", QStringLiteral("2026-12-26 10:30:00"));
    debt(QStringLiteral("1001"), QStringLiteral("李先生"), "5", QStringLiteral("2026-12-26 10:40:00"));
    const qint64 untouched = debt(QStringLiteral("2002"), QStringLiteral("赵先生"), "9");
    const TCreditCondition condition = today();
    ASSERT_TRUE(SetCreditTicks(condition, true).ok());
    // Ticks all four and then flips one off, which leaves three: 50 + 20 + 5 = 75.
    ASSERT_TRUE(FlipCreditTick(untouched).ok());
    EXPECT_EQ(TickedCreditCount(condition).valueOr(-1), 3);
    EXPECT_EQ(TickedCreditTotal(condition).valueOr(Currency()), yuan("75"));

    ASSERT_TRUE(SettleTickedCredits(condition, QStringLiteral("现金"), now).ok());
    // Settling by ticks keeps the former payment time of each debt in ArrearsPaymentTime, while
    // PaymentTime moves to the settlement.
    EXPECT_EQ(rowsOf(QStringLiteral("1001")),
              (QStringList{QStringLiteral("欠款收款:现金|20|付款|1|签单 结款日期:2026-12-27|2026-12-27 15:00:00|"
                                          "2026-12-26 10:30:00|007/002|"),
                           QStringLiteral("欠款收款:现金|5|付款|1|签单 结款日期:2026-12-27|2026-12-27 15:00:00|"
                                          "2026-12-26 10:40:00|007/002|")}));
    // Two debts of this bill were settled, yet the method is added once. Adding it per debt would
    // repeat 欠款收款:现金 in the text.
    EXPECT_EQ(methodOfLines(QStringLiteral("1001")), QStringLiteral("欠款;欠款收款:现金;"));
    EXPECT_EQ(methodOfLines(QStringLiteral("11001")), QStringLiteral("欠款;欠款收款:现金;"));
    EXPECT_EQ(methodOfLines(QStringLiteral("2002")), QStringLiteral("欠款;"));
    auto left = CreditRows(condition);
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left.value().size(), 1);
    EXPECT_EQ(left.value()[0].OddNumbers, QStringLiteral("2002"));

    ASSERT_TRUE(ClearCreditTicks().ok());
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where IsSelected = 1 and PaymentMethod = ?"),
                      {FkdText::Credit}),
              0);
}

TEST_P(CreditBillsTest, TheConditionIsCheckedAndSearchesLiterally)
{
    // The names are chosen to trouble a query: a quote that would end a string literal, and a
    // percent sign that LIKE takes as a wildcard. Bill 1004 lies one second before the day
    // searched and must not turn up in the results.
    debt(QStringLiteral("1001"), QStringLiteral("O'Neil"), "10");
    debt(QStringLiteral("1002"), QStringLiteral("王先生"), "10");
    debt(QStringLiteral("1003"), QStringLiteral("100%客户"), "10");
    debt(QStringLiteral("1004"), QStringLiteral("王先生"), "10", QStringLiteral("2026-12-25 23:59:59"));

    EXPECT_EQ(CreditCondition({QDate(2026, 12, 27), QDate(2026, 12, 26), TCreditSearch::All, {}}).message(),
              QStringLiteral("日期范围有误"));
    // Spaces alone count as no text, so a search by customer is refused instead of matching
    // everyone.
    EXPECT_EQ(CreditCondition({QDate(2026, 12, 26), QDate(2026, 12, 26), TCreditSearch::Customer, QStringLiteral("  ")})
                  .message(),
              QStringLiteral("请输入查询内容"));

    struct Case
    {
        TCreditSearch search;
        const char* text;
        QStringList bills;
    };
    // Customer names match whatever the case of the letters. "%" finds just the name that contains
    // it, and "_" finds none, where as a wildcard it would match any name. Bill numbers match on a
    // part, so "03" finds 1003.
    const Case cases[] = {
        {TCreditSearch::All, "", {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}},
        {TCreditSearch::Customer, "o'nEIL", {QStringLiteral("1001")}},
        {TCreditSearch::Customer, "%", {QStringLiteral("1003")}},
        {TCreditSearch::Customer, "_", {}},
        {TCreditSearch::Bill, "100", {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}},
        {TCreditSearch::Bill, "03", {QStringLiteral("1003")}},
    };
    for (const Case& c : cases) {
        auto rows = CreditRows(today(c.search, QString::fromUtf8(c.text)));
        ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
        QStringList bills;
        for (const TCreditRow& r : rows.value())
            bills << r.OddNumbers;
        EXPECT_EQ(bills, c.bills) << c.text;
    }
}

TEST_P(CreditBillsTest, OnlyTheWorkstationSettlesInTheNetworkEdition)
{
    // The three steps change one thing at a time: another machine in mode "n" is refused, the
    // workstation itself is allowed, and in mode "s" the machine number does not matter.
    GstrWorkstationNo = QStringLiteral("001");
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = QStringLiteral("002");
    EXPECT_EQ(CanSettleCreditsHere().message(), QStringLiteral("欠款结算001号机上使用！"));
    GstrMachineNo = QStringLiteral("001");
    EXPECT_TRUE(CanSettleCreditsHere().ok());
    GstrRunMode = QStringLiteral("s");
    GstrMachineNo = QStringLiteral("002");
    EXPECT_TRUE(CanSettleCreditsHere().ok());
}

TEST_P(CreditBillsTest, TheWindowQueriesTicksSettlesAndExports)
{
    debt(QStringLiteral("1001"), QStringLiteral("王先生"), "100");
    debt(QStringLiteral("1002"), QStringLiteral("李先生"), "40");
    // Ticks are stored in the table and so survive a closed window. All are set here to show that
    // opening the window clears them; otherwise an old selection could be settled by accident.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set IsSelected = 1")));
    // The window shows its confirmation through this global form, so the form has to exist before
    // a settlement is started.
    CreateForm(frmQkCheckOut);
    Txsjzfom window;
    window.create();
    window.show();
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where IsSelected = 1")), 0);
    // Credit is not offered as a way to pay, since a debt cannot be settled by another debt.
    EXPECT_EQ(window.Combfkfs->findText(QStringLiteral("欠款")), -1);

    ScriptedResponder responder;
    // Three clicks, three different refusals: no payment method, no query yet, nothing ticked.
    // Each dialog is scripted before the click that opens it, because the click does not return
    // until it has been answered.
    responder.expect(Dialogs::Kind::Information, QStringLiteral("请选择付款方式"));
    window.btnSettleAllClick();
    window.Combfkfs->setCurrentIndex(window.Combfkfs->findText(QStringLiteral("现金")));
    responder.expect(Dialogs::Kind::Information, QStringLiteral("请先查询"));
    window.btnSettleAllClick();
    window.btnQueryClick();
    ASSERT_EQ(window.rows().size(), 2);
    responder.expect(Dialogs::Kind::Information, QStringLiteral("请勾选订单！"));
    window.btnSettleAllClick();

    // Clicking the second row ticks bill 1002 and shows its one sale line in the lower grid. The
    // total of 40 in the confirmation below depends on this tick.
    window.grdCellClick(1);
    EXPECT_EQ(window.DBGridEh2->rowCount(), 1);
    const QString exported = QDir(folder.path()).filePath(QStringLiteral("欠款单.xlsx"));
    responder.expectInput(Dialogs::Kind::SaveFile, exported);
    responder.expect(Dialogs::Kind::Information, QStringLiteral("导出完成!"));
    window.btnExportClick();
    EXPECT_TRUE(QFile::exists(exported));

    // Stands in for the cashier in the modal form: it checks the total, presses OK and hands back
    // the form's result, on which the window decides whether to go on. The cast relies on the form
    // being the one created above.
    responder.expectModal(QStringLiteral("frmQkCheckOut"), [](TForm& form) {
        auto& confirm = static_cast<TfrmQkCheckOut&>(form);
        EXPECT_EQ(confirm.edtMoneys->text(), QStringLiteral("40"));
        confirm.btnOkClick();
        return confirm.ModalResult;
    });
    responder.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结算此欠款吗?"));
    responder.expect(Dialogs::Kind::Information, QStringLiteral("结帐完成"));
    window.btnSettleAllClick();
    ASSERT_EQ(window.rows().size(), 1);
    EXPECT_EQ(methodOfLines(QStringLiteral("1002")), QStringLiteral("欠款;欠款收款:现金;"));

    // Bill 1001 is the one row left, so the partial payment applies to it and takes over the
    // method chosen earlier.
    window.btnPartialClick();
    EXPECT_TRUE(window.RzPanel2->isVisible());
    EXPECT_EQ(window.Eddh->text(), QStringLiteral("1001"));
    EXPECT_EQ(window.edfkfs->text(), QStringLiteral("现金"));
    // An amount of 0 is refused and the panel stays open, so the next amount can be typed without
    // starting again.
    window.edfkje->setText(QStringLiteral("0"));
    responder.expect(Dialogs::Kind::Information, QStringLiteral("请输入部分付款金额！！"));
    window.btnPartialOkClick();
    window.edfkje->setText(QStringLiteral("30"));
    responder.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要部分结算此欠款单吗?"));
    responder.expect(Dialogs::Kind::Information, QStringLiteral("部分结帐完成!"));
    window.btnPartialOkClick();
    EXPECT_FALSE(window.RzPanel2->isVisible());
    // The debt stays in the list with 100 - 30 = 70; after a partial payment the rows are read
    // again but the bill is not removed.
    ASSERT_EQ(window.rows().size(), 1);
    EXPECT_EQ(window.rows()[0].PaymentMoney, yuan("70"));
}

// Instantiates the suite for the database engines, so the searches and updates above have to give
// the same results on both.
PELLAGO_ON_BOTH_ENGINES(CreditBillsTest);

} // namespace
