/*
 * Drives the delivery collection dialog as a cashier would and checks what it leaves in the
 * payment rows, the sale lines and the delivery record. A test sends out a bill with sendOut,
 * queues the expected boxes through the scripted responder and works the dialog's controls while
 * it is open modally, mostly by way of collect. Many tests place lines or rows of a second machine
 * under the same bill number, since the collection must keep to its own machine. The card tests
 * start a local cloud first and read the member's balance from it afterwards. Settings are
 * globals, partly reset in TearDown.
 */
#include "scjzfrm.h"
#include "wmscfrm.h"

#include "DeliveryFixture.h"
#include "DineInSettlement.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "MemberTab.h"
#include "PrintService.h"
#include "ScriptedResponder.h"
#include "VipMember.h"
#include "dhkxzfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "wnok.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using Kind = Dialogs::Kind;

// The delivery collection over a bill sent out by this machine "001"; machine "002" may hold lines and rows
// of the same bill number.
class DeliveryCollectionTest : public DeliveryTest
{
protected:
    void SetUp() override
    {
        DeliveryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests choose methods by their text in the dialog's combo box, so these three have to
        // exist before it opens.
        ASSERT_TRUE(
            ExecSql(QStringLiteral("insert into fkfs (PaymentMethod, ReceptionUse) values (?, 1), (?, 1), "
                                   "(?, 1)"),
                    {QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("欠款")}));
        // These are the defaults for the suite; a test that needs the input check or the bill
        // tickets changes them after SetUp.
        GintCheckInputAmount = 0;
        Gintjzddy = 1;
        GintOpenAccountBox = 0;
        SetPrintRoutine(QStringLiteral("bkcjzd"),
                        [this](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
                            // Only the bill number is kept, so a bill printed twice shows up as
                            // the same number twice.
                            tickets.append(in.eddh);
                            return TicketsQueued{};
                        });
    }
    void TearDown() override
    {
        RestorePrintRoutines();
        GintCheckInputAmount = 0;
        Gintjzddy = 0;
        // The card tests switch this right on; it is taken back here so that it does not reach the
        // next test.
        GintBrushCard = 0;
        DeliveryTest::TearDown();
    }

    // A delivery of the bill on the machine: its lines (10 each) and its record "未收".
    void sendOut(const QString& machine, int lines, const QString& odd = QStringLiteral("00000011"))
    {
        // With zero lines only the sc record is written, which lets a test add a line of its own,
        // such as one with nothing due.
        for (int n = 0; n < lines; ++n) {
            CounterLine line;
            line.odd = odd;
            line.machine = machine;
            line.bs3 = QStringLiteral("送餐");
            addLine(line);
        }
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("sc"),
            {QStringLiteral("OddNumbers"), QStringLiteral("MachineNo"), QStringLiteral("PaymentStatus")},
            {odd, machine, QStringLiteral("未收")}));
    }

    // The cashier at the dialog: what action does with it, answering the boxes in order, then the window is
    // left.
    void collect(const std::function<void(Tscjzfom&)>& action, const QList<std::pair<Kind, QString>>& boxes,
                 const QString& odd = QStringLiteral("00000011"))
    {
        // The dialog blocks inside ShowDeliveryCollection, so everything that happens in it must
        // be queued beforehand. The handler may hold references to the arguments because it runs
        // before collect returns.
        responder.expectModal(QStringLiteral("scjzfom"), [&](TForm& form) {
            action(static_cast<Tscjzfom&>(form));
            return int(mrOk);
        });
        // These answers are queued after the dialog itself, in the order in which the boxes will
        // appear; a box raised by the action needs its entry here or an expectation set within the
        // action.
        for (const auto& [kind, text] : boxes)
            responder.expect(kind, text);
        // The two amounts are passed as "0" on purpose: the tests still expect the real due in the
        // dialog, so it must come from the lines.
        ShowDeliveryCollection(odd, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("00007"),
                               &counter);
    }

    // Amounts as the cashier reads them: PostgreSQL gives "50.0000".
    QStringList shown(const QString& sql, const QStringList& fields)
    {
        QStringList all = rows(sql, {}, fields);
        // The first pattern cuts the zeros at the end of a decimal part, the second a point left
        // bare: "50.0000" becomes "50." and then "50", "12.50" becomes "12.5". A whole number such
        // as "100" has no point and stays as it is. The lookahead applies this to each field
        // between the bars, not just the last.
        for (QString& row : all)
            row.replace(QRegularExpression(QStringLiteral("(\\.\\d*?)0+(?=\\||$)")), QStringLiteral("\\1"))
                .replace(QRegularExpression(QStringLiteral("\\.(?=\\||$)")), QString());
        return all;
    }

    // Adds one payment row through the dialog and does not settle; the row stays open until bjz is
    // clicked.
    static void pay(Tscjzfom& dialog, const QString& method, const QString& amount)
    {
        dialog.Combfkfs->setCurrentText(method);
        dialog.edje->setText(amount);
        dialog.btjfk->click();
    }

    // The next one-button notice shows text.
    void expectNotice(const QString& text)
    {
        // The text is captured by value because the handler runs only when the notice opens, after
        // this method has returned.
        responder.expectModal(QStringLiteral("dhkqdfom"), [text](TForm& form) {
            EXPECT_EQ(static_cast<Tdhkqdfom&>(form).dh->text(), text);
            return int(mrOk);
        });
    }

    // The responder, the recording counter and the tickets belong to the fixture, so a test starts
    // with nothing expected and nothing recorded.
    ScriptedResponder responder;
    RecordingCounter counter;
    QStringList tickets;
};

// Two machines sent out lines of one bill number: this one collects only its own 20, counts only its own
// rows as paid, settles only its lines and rows and marks only its delivery record.
TEST_P(DeliveryCollectionTest, EachWorkstationCollectsItsOwnRowsOfABill)
{
    sendOut(QStringLiteral("001"), 2);
    sendOut(QStringLiteral("002"), 1);
    // The other till's open payment of the same bill counts for nothing here.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, "
                               "MachineNo) values ('00000011', '现金', 30, '付款', 0, '002')")));

    collect(
        [](Tscjzfom& dialog) {
            // The other machine's line would make this 30, and its open payment of 30 would make
            // the paid amount below 30 instead of 0.
            EXPECT_EQ(dialog.edys->text(), QStringLiteral("20"));
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("20"));
            EXPECT_EQ(dialog.edyfje->text(), QStringLiteral("0"));
            pay(dialog, QStringLiteral("现金"), QStringLiteral("50"));
            // Whatever the amount box holds after the payment is overwritten, so the rows below
            // come from the 50 alone.
            dialog.edje->setText(QStringLiteral("0"));
            dialog.bjz->click();
        },
        {{Kind::Confirm, SettlementText::CollectQuestion}});

    // The change is booked as a row of its own with a negative amount, so the two rows add up to
    // the 20 due: 50 - 30.
    EXPECT_EQ(
        shown(QStringLiteral("select PaymentMethod, PaymentMoney, Flag, Checkout, Remarks from fkd where "
                             "MachineNo = '001' order by zj"),
              {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag"),
               QStringLiteral("Checkout"), QStringLiteral("Remarks")}),
        (QStringList{QStringLiteral("现金|50|付款|1|快餐外卖"), QStringLiteral("现金|-30|找零|1|快餐外卖")}));
    EXPECT_EQ(
        count(QStringLiteral("xsmx"), QStringLiteral("MachineNo = '001' and Checkout = 1 and IsOrder = 1 and "
                                                     "GuestNumber = 1 and MethodPayment = '现金;'")),
        2);
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("MachineNo = '002' and Checkout = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("fkd"), QStringLiteral("MachineNo = '002' and Checkout = 0")), 1);
    EXPECT_EQ(rows(QStringLiteral("select MachineNo, PaymentStatus from sc order by MachineNo"), {},
                   {QStringLiteral("MachineNo"), QStringLiteral("PaymentStatus")}),
              (QStringList{QStringLiteral("001|已收"), QStringLiteral("002|未收")}));
    // Stock went with the send-out.
    EXPECT_EQ(field(QStringLiteral("sp"), QStringLiteral("Stock"), QStringLiteral("ProductNo = ?"),
                    {QStringLiteral("10001")}),
              QStringLiteral("50"));
    // The customer display gets the money handed over and the change as a positive figure.
    EXPECT_EQ(counter.writes, QStringList{QStringLiteral("sale:上笔 付款:50 找零:30")});
}

// An online order paid in advance: its settled prepayment of this machine counts as paid, so nothing more is
// asked or booked; the order's settlement is reported once, and a second collection of the stale list
// changes nothing.
TEST_P(DeliveryCollectionTest, APrepaidOnlineOrderIsCollectedOnce)
{
    // Two lines carry the same online order number, which is what makes the single report further
    // down worth checking.
    sendOut(QStringLiteral("001"), 2);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PriceMode = ?, bz8 = ?"),
                        {QStringLiteral("外卖订单"), QStringLiteral("WM2024050101")}));
    ASSERT_TRUE(
        ExecSql(QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, "
                               "MachineNo) values ('00000011', '微信', 20, '付款', 1, '001')")));
    // The input check is on, yet an amount of zero has to pass here because the prepayment of 20
    // covers the due.
    GintCheckInputAmount = 1;
    Gintjzddy = 0;
    // Two receipts are asked for, and the recorder is expected to hold the bill number twice.
    GintReceiptNumber = 2;

    collect(
        [](Tscjzfom& dialog) {
            EXPECT_EQ(dialog.edyfje->text(), QStringLiteral("20"));
            EXPECT_EQ(dialog.edzl->text(), QStringLiteral("0"));
            dialog.bjz->click();
        },
        {{Kind::Confirm, SettlementText::CollectQuestion}});

    // The prepayment stays the only payment row: no second payment and no change row is booked
    // next to it.
    EXPECT_EQ(count(QStringLiteral("fkd")), 1);
    EXPECT_EQ(field(QStringLiteral("fkd"), QStringLiteral("Flag"), QStringLiteral("zj > 0"), {}),
              QStringLiteral("付款"));
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 1")), 2);
    EXPECT_EQ(rows(QStringLiteral("select OddNumbers, Status, Flag from t_wm_order_update order by zj"), {},
                   {QStringLiteral("OddNumbers"), QStringLiteral("Status"), QStringLiteral("Flag")}),
              QStringList{QStringLiteral("WM2024050101|5|dd")});
    EXPECT_EQ(tickets, (QStringList{QStringLiteral("00000011"), QStringLiteral("00000011")}));
    EXPECT_EQ(counter.writes, QStringList{QStringLiteral("sale:上笔 付款:20 找零:0")});

    // The list was not reloaded: collecting again is refused and writes nothing.
    collect(
        [](Tscjzfom& dialog) { dialog.bjz->click(); },
        {{Kind::Confirm, SettlementText::CollectQuestion}, {Kind::Information, SettlementText::BillChanged}});
    // The second try gets through the question and is stopped after it, so these counts show that
    // the refusal comes before any write.
    EXPECT_EQ(count(QStringLiteral("fkd")), 1);
    EXPECT_EQ(count(QStringLiteral("t_wm_order_update")), 1);
    EXPECT_EQ(field(QStringLiteral("fkd"), QStringLiteral("Flag"), QStringLiteral("zj > 0"), {}),
              QStringLiteral("付款"));
}

// The refusals of the collection, each leaving the bill open: no method, nothing entered with the input check
// on (also for nothing due), a "欠款" shortfall without a customer.
TEST_P(DeliveryCollectionTest, RefusalsLeaveTheDeliveryOpen)
{
    // One refusal: how many lines are sent out, whether the input check is on, what is chosen and
    // typed, and the message that must follow.
    struct Case
    {
        const char* name;
        int lines;
        int inputCheck;
        QString method;
        QString typed;
        QString text;
    };
    const Case cases[] = {
        {"no method", 1, 0, QString(), QStringLiteral("5"), QStringLiteral("请选择付款方式！")},
        {"nothing entered", 1, 1, QStringLiteral("现金"), QStringLiteral("0"),
         QStringLiteral("付款金额不足!")},
        {"nothing due", 0, 1, QStringLiteral("现金"), QStringLiteral("0"), QStringLiteral("付款金额不足!")},
        {"credit", 1, 0, QStringLiteral("欠款"), QStringLiteral("0"), QStringLiteral("请选择签单客户！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from sc")));
        sendOut(QStringLiteral("001"), c.lines);
        // The due of zero needs a line that exists but costs nothing; with no line at all the test
        // would be about an empty bill instead.
        if (c.lines == 0) {
            ASSERT_TRUE(
                ExecSql(QStringLiteral("insert into xsmx (OddNumbers, MachineNo, Checkout, Money, PaidIn, "
                                       "Number, bs3) values ('00000011', '001', 0, 0, 0, 1, '送餐')")));
        }
        GintCheckInputAmount = c.inputCheck;
        // Signing is allowed for the credit case, so the refusal can only come from the customer
        // who was not chosen. It is the last case, so the ones before it run without this change.
        if (c.method == FkdText::Credit)
            GintSigning = 1;
        collect(
            [&](Tscjzfom& dialog) {
                // Index -1 is Qt's state for no selection; the dialog may have preselected a
                // method when it opened.
                if (c.method.isEmpty())
                    dialog.Combfkfs->setCurrentIndex(-1);
                else
                    dialog.Combfkfs->setCurrentText(c.method);
                dialog.edje->setText(c.typed);
                dialog.bjz->click();
            },
            {{Kind::Confirm, SettlementText::CollectQuestion}, {Kind::Information, c.text}});
        // The payment rows are not deleted between the cases, so a row booked by any refusal would
        // also spoil the later ones.
        EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 1")), 0);
        EXPECT_EQ(count(QStringLiteral("fkd")), 0);
        EXPECT_EQ(field(QStringLiteral("sc"), QStringLiteral("PaymentStatus"),
                        QStringLiteral("MachineNo = '001'"), {}),
                  QStringLiteral("未收"));
    }
    // The right to sign is not among the settings that TearDown resets, so it is put back here.
    GintSigning = 0;
}

// "暂不收款" puts a discounted, flavoured line back at Number x (bf3 + bf2) and drops this machine's open
// rows only.
TEST_P(DeliveryCollectionTest, LeavingRestoresListPricesWithTheFlavour)
{
    sendOut(QStringLiteral("001"), 1);
    // The line starts at 80 percent: 10 becomes 8 and two portions cost 16, without the flavour of
    // 1.5.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set Number = 2, bf3 = 10, bf2 = 1.5, Price = 8, Money = 16, "
                               "PaidIn = 16, DiscountRate = 80")));
    ASSERT_TRUE(
        ExecSql(QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, "
                               "MachineNo) values ('00000011', '现金', 5, '付款', 0, '002')")));
    collect(
        [](Tscjzfom& dialog) {
            // This open payment must vanish on leaving, while the other machine's row inserted
            // above has to survive.
            pay(dialog, QStringLiteral("现金"), QStringLiteral("5"));
            dialog.bqx->click();
        },
        {{Kind::Confirm, CollectionText::CancelQuestion}});
    // Money and PaidIn come back as 2 x (10 + 1.5) = 23, while Price returns to the plain 10
    // without the flavour.
    EXPECT_EQ(shown(QStringLiteral("select Price, Money, PaidIn, DiscountRate from xsmx"),
                    {QStringLiteral("Price"), QStringLiteral("Money"), QStringLiteral("PaidIn"),
                     QStringLiteral("DiscountRate")}),
              QStringList{QStringLiteral("10|23|23|100")});
    EXPECT_EQ(rows(QStringLiteral("select MachineNo from fkd"), {}, {QStringLiteral("MachineNo")}),
              QStringList{QStringLiteral("002")});
}

// A reduction on the discount tab lowers the due; the invoice mark goes on the rows this collection settles,
// not on the settled row of this machine the list already held.
TEST_P(DeliveryCollectionTest, TheReductionAndTheInvoiceMarkOfTheCollection)
{
    sendOut(QStringLiteral("001"), 2);
    // This row is already settled, so it counts as paid but must not receive the invoice mark.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, "
                               "MachineNo) values ('00000011', '微信', 5, '付款', 1, '001')")));
    collect(
        [](Tscjzfom& dialog) {
            dialog.pcjz->setCurrentIndex(CollectionTab::Discount);
            dialog.edyhje->setText(QStringLiteral("5"));
            dialog.bzdyh->click();
            EXPECT_EQ(dialog.pcjz->currentIndex(), 0);
            // The 20 of the two lines less the reduction of 5 leave 15; with 5 already paid, the
            // cash of 10 below completes it exactly.
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("15"));
            EXPECT_EQ(dialog.edyfje->text(), QStringLiteral("5"));
            // The box is ticked before the cash row is added, but the mark shows only in the flag
            // of that row, not in the older one.
            dialog.checkfp->setChecked(true);
            pay(dialog, QStringLiteral("现金"), QStringLiteral("10"));
            dialog.bjz->click();
        },
        {{Kind::Confirm, QStringLiteral("确定要整单优惠吗?")},
         {Kind::Modal, QStringLiteral("dhkqdfom")},
         {Kind::Confirm, SettlementText::CollectQuestion}});
    EXPECT_EQ(
        shown(QStringLiteral("select PaymentMethod, PaymentMoney, Flag from fkd order by zj"),
              {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag")}),
        (QStringList{QStringLiteral("微信|5|付款"), QStringLiteral("现金|10|付款(发票已开)")}));
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 1")), 2);
    // The display total joins the earlier 5 and the new 10.
    EXPECT_EQ(counter.writes, QStringList{QStringLiteral("sale:上笔 付款:15 找零:0")});
}

// A reduction after the card paid the whole due lowers the card's row: the card money is never paid out as cash
// change.
TEST_P(DeliveryCollectionTest, AReductionAfterTheCardPaidLowersTheCardRow)
{
    LocalCloud cloud;
    // The card reading and the balance query both go to this cloud, so the test ends here if it
    // did not start.
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    GintIntegralToMoney = 0;
    // The member price equals the sale price of 10, so the only thing that lowers the due is the
    // card's discount.
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set MemberPrice = 10")));
    sendOut(QStringLiteral("001"), 2);

    collect(
        [this](Tscjzfom& dialog) {
            // F2 opens the member tab only because the swipe right was switched on above.
            QTest::keyClick(dialog.edje, Qt::Key_F2);
            ASSERT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Member);
            TMemberTab& tab = *dialog.memberTab;
            QTest::keyClicks(tab.Edsk, QStringLiteral("88000001"));
            QTest::keyClick(tab.Edsk, Qt::Key_Return);
            tab.bskqr->click();
            // The card's 0.85 turns two lines of 10 into 8.5 each, 17 together, and the card pays
            // all of it.
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("17"));
            dialog.pcjz->setCurrentIndex(CollectionTab::Discount);
            dialog.edyhje->setText(QStringLiteral("5"));
            dialog.bzdyh->click();
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("12"));
            // The filter on a positive amount leaves out card rows that carry no money, such as
            // the points-only row in the test of a partial card payment. The row written as 17 now
            // has to read 12.
            EXPECT_EQ(shown(QStringLiteral("select PaymentMoney from fkd where PaymentMethod like '会员卡%' and "
                                           "PaymentMoney > 0"),
                            {QStringLiteral("PaymentMoney")}),
                      QStringList{QStringLiteral("12")});
            dialog.edje->setText(QStringLiteral("0"));
            dialog.bjz->click();
        },
        {{Kind::Confirm, MemberText::ConfirmQuestion},
         {Kind::Confirm, QStringLiteral("确定要整单优惠吗?")},
         {Kind::Modal, QStringLiteral("dhkqdfom")},
         {Kind::Confirm, SettlementText::CollectQuestion}});

    // Left at 17, the row would exceed the due by 5 and call for a change row.
    EXPECT_EQ(count(QStringLiteral("fkd"), QStringLiteral("Flag = '找零'")), 0);
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 1")), 2);
    TTransferInfoService rio;
    auto member = LookUpVipMember(rio, QString(), QStringLiteral("V0001"));
    ASSERT_TRUE(member.ok()) << member.message().toStdString();
    // The balance is down by the lowered 12, not by 17: the card is charged what its row says when
    // the bill is settled. The partial payment test ends at 990 after a card row of 10, which fits
    // the same starting balance of 1000.
    EXPECT_EQ(member.value().douSurplusMoney.toText(), QStringLiteral("988"));
}

// While the collection runs (here: at its question) the dialog takes no other input: a second collect, an
// added payment or "暂不收款" reach nothing, and the bill is collected once.
TEST_P(DeliveryCollectionTest, NothingReachesTheDialogWhileTheCollectionRuns)
{
    sendOut(QStringLiteral("001"), 1);
    // With the question form created, the question arrives as a modal window of its own, and its
    // handler can act on the dialog behind it while the collection is still waiting for the
    // answer.
    CreateForm(dhkxzfom);
    responder.expectModal(QStringLiteral("scjzfom"), [](TForm& form) {
        auto& dialog = static_cast<Tscjzfom&>(form);
        pay(dialog, QStringLiteral("现金"), QStringLiteral("10"));
        // This click does not return until the question below has been answered, so the second
        // handler runs inside the first.
        dialog.bjz->click();
        return int(mrOk);
    });
    responder.expectModal(QStringLiteral("dhkxzfom"), [](TForm& question) {
        EXPECT_EQ(static_cast<Tdhkxzfom&>(question).dh->text(), SettlementText::CollectQuestion);
        // The collection dialog is reached through its global pointer, since the handler is given
        // only the question form.
        Tscjzfom& dialog = *scjzfom;
        EXPECT_FALSE(dialog.bjz->isEnabled());
        EXPECT_FALSE(dialog.pcjz->isEnabled());
        // In Qt, click() on a disabled button does nothing, so these clicks stand for a cashier
        // pressing on during the question. Setting the text still works on a disabled field, which
        // is why the check is that no row of 5 appears.
        dialog.bjz->click();
        dialog.edje->setText(QStringLiteral("5"));
        dialog.btjfk->click();
        dialog.bqx->click();
        // The handler stands in for the cashier's answer: the result 1 lets the collection go
        // ahead.
        GintConfirmResult = 1;
        return int(mrOk);
    });
    ShowDeliveryCollection(QStringLiteral("00000011"), QStringLiteral("10"), QStringLiteral("10"),
                           QStringLiteral("00007"), &counter);
    // The form was created by this test, so it is deleted here and the pointer cleared; later
    // tests must not find a dangling question form.
    delete dhkxzfom;
    dhkxzfom = nullptr;
    // A single settled row of 10 rules out the added 5 as well as a second booking.
    EXPECT_EQ(shown(QStringLiteral("select PaymentMoney, Checkout from fkd order by zj"),
                    {QStringLiteral("PaymentMoney"), QStringLiteral("Checkout")}),
              QStringList{QStringLiteral("10|1")});
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 1")), 1);
}

// The amount takes digits and one "."; Enter adds it as a payment row; F3, F2 and F1 choose the tabs (the
// member tab without the swipe right says so and goes back to the payment tab).
TEST_P(DeliveryCollectionTest, TheKeysOfTheAmount)
{
    sendOut(QStringLiteral("001"), 2);
    collect(
        [this](Tscjzfom& dialog) {
            // The box may hold a suggested amount, and the typed keys would be appended to it.
            dialog.edje->clear();
            QTest::keyClicks(dialog.edje, QStringLiteral("1a2.5.0"));
            // The "a" and the second point are dropped and the other keys kept, so "1a2.5.0"
            // leaves "12.50".
            EXPECT_EQ(dialog.edje->text(), QStringLiteral("12.50"));
            QTest::keyClick(dialog.edje, Qt::Key_Return);
            // Enter books the row at once with Checkout 0, so it is in the table before the bill
            // is settled.
            EXPECT_EQ(shown(QStringLiteral("select PaymentMoney, Checkout from fkd"),
                            {QStringLiteral("PaymentMoney"), QStringLiteral("Checkout")}),
                      QStringList{QStringLiteral("12.5|0")});
            EXPECT_EQ(dialog.edyfje->text(), QStringLiteral("12.5"));
            QTest::keyClick(dialog.edje, Qt::Key_F3);
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Discount);
            QTest::keyClick(dialog.edje, Qt::Key_F1);
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Payment);
            GintBrushCard = 0;
            // The key press opens the notice before it returns, so the expectation must come
            // first.
            expectNotice(QStringLiteral("当前收款员没有刷卡权限！"));
            QTest::keyClick(dialog.edje, Qt::Key_F2);
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Payment);
        },
        {});
}

// The member card pays part of a delivery: cash 7 first, then the gold card's fixed discount on this
// machine's lines and its payment of the rest; the collection charges this machine's card rows once. The
// other machine's line of the bill keeps its price and its open card row is not charged.
TEST_P(DeliveryCollectionTest, AMemberCardPaysPartOfTheDeliveryAndIsChargedOnce)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    GintIntegralToMoney = 0;
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set MemberPrice = 10")));
    sendOut(QStringLiteral("001"), 2);
    sendOut(QStringLiteral("002"), 1);
    // The other machine's row names the same member on purpose: charging it by mistake would lower
    // the very balance checked at the end.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, MemberNo, "
                       "MemberDiscount, MemberIntegral, MachineNo) values ('00000011', ?, 5, '付款', 0, "
                       "'V0001', 1, 0, '002')"),
        {QStringLiteral("会员卡(金卡)")}));

    collect(
        [this](Tscjzfom& dialog) {
            // The cash comes first, so the card has to work out the rest from the discounted due:
            // 17 - 7 = 10.
            pay(dialog, QStringLiteral("现金"), QStringLiteral("7"));
            QTest::keyClick(dialog.edje, Qt::Key_F2);
            ASSERT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Member);
            TMemberTab& tab = *dialog.memberTab;
            // The card entry is visible until a card is accepted, and it is hidden once the
            // member's number is shown.
            EXPECT_FALSE(tab.pask->isHidden());
            QTest::keyClicks(tab.Edsk, QStringLiteral("88000001"));
            QTest::keyClick(tab.Edsk, Qt::Key_Return);
            EXPECT_EQ(tab.Edhybh->text(), QStringLiteral("V0001"));
            EXPECT_TRUE(tab.pask->isHidden());
            tab.bskqr->click();
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Payment);
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("17"));
            EXPECT_EQ(dialog.edyfje->text(), QStringLiteral("17"));
            // The cash row has no member and a discount of 1. The card writes two rows, one with
            // the 10 it pays and one with 0 that only carries points.
            EXPECT_EQ(
                shown(QStringLiteral("select PaymentMethod, PaymentMoney, DeskNo, MemberNo, MemberDiscount, "
                                     "Checkout from fkd where MachineNo = '001' order by zj"),
                      {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"),
                       QStringLiteral("DeskNo"), QStringLiteral("MemberNo"), QStringLiteral("MemberDiscount"),
                       QStringLiteral("Checkout")}),
                (QStringList{QStringLiteral("现金|7|||1|0"), QStringLiteral("会员卡(金卡)|10||V0001|0.85|0"),
                             QStringLiteral("会员卡(金卡)|0||V0001|0.85|0")}));
            dialog.edje->setText(QStringLiteral("0"));
            dialog.bjz->click();
        },
        {{Kind::Confirm, MemberText::ConfirmQuestion}, {Kind::Confirm, SettlementText::CollectQuestion}});

    // All three rows of this machine are settled together, the one without money included.
    EXPECT_EQ(count(QStringLiteral("fkd"), QStringLiteral("MachineNo = '001' and Checkout = 1")), 3);
    EXPECT_EQ(count(QStringLiteral("fkd"), QStringLiteral("MachineNo = '001' and Checkout = 0")), 0);
    // An open row with no charge mark shows that the collection left the other machine's card
    // payment alone; coalesce lets null and an empty mark both pass.
    EXPECT_EQ(count(QStringLiteral("fkd"), QStringLiteral("MachineNo = '002' and Checkout = 0 and "
                                                          "coalesce(CardCharge, '') = ''")),
              1);
    // The discount of 85 percent stays on the two lines after settling, while the other machine's
    // line keeps its 10 at 100.
    EXPECT_EQ(shown(QStringLiteral("select MachineNo, PaidIn, DiscountRate, Checkout from xsmx order by zj"),
                    {QStringLiteral("MachineNo"), QStringLiteral("PaidIn"), QStringLiteral("DiscountRate"),
                     QStringLiteral("Checkout")}),
              (QStringList{QStringLiteral("001|8.5|85|1"), QStringLiteral("001|8.5|85|1"),
                           QStringLiteral("002|10|100|0")}));
    EXPECT_EQ(counter.writes, QStringList{QStringLiteral("sale:上笔 付款:17 找零:0")});
    TTransferInfoService rio;
    auto member = LookUpVipMember(rio, QString(), QStringLiteral("V0001"));
    ASSERT_TRUE(member.ok()) << member.message().toStdString();
    // One charge of 10 leaves 990; a second charge would give 980, and taking in the other
    // machine's 5 would give 985.
    EXPECT_EQ(member.value().douSurplusMoney.toText(), QStringLiteral("990"));
    // The points-only row earned 7 points.
    EXPECT_EQ(member.value().douSurplusCredists.toText(), QStringLiteral("507"));
}

// Leaving after the gold card's confirm drops this machine's open rows and takes the card's discount off this
// machine's lines only; the other machine's line and open card row stay as they were.
TEST_P(DeliveryCollectionTest, LeavingAfterTheMemberConfirmTouchesOnlyThisMachine)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    GintIntegralToMoney = 0;
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set MemberPrice = 10")));
    sendOut(QStringLiteral("001"), 1);
    sendOut(QStringLiteral("002"), 1);
    ASSERT_TRUE(ExecSql(
        QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, MemberNo, "
                       "MemberDiscount, MemberIntegral, MachineNo) values ('00000011', ?, 9, '付款', 0, "
                       "'V0002', 0.9, 0, '002')"),
        {QStringLiteral("会员卡(银卡)")}));
    // The other machine's line already bears its own card discount, 9 of 10. Leaving without
    // regard to the machine would set it back to 10 at 100 percent, so this state makes the
    // mistake visible.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set DiscountRate = 90, DiscountMoney = 1, PaidIn = 9 where "
                               "MachineNo = '002'")));
    collect(
        [this](Tscjzfom& dialog) {
            QTest::keyClick(dialog.edje, Qt::Key_F2);
            TMemberTab& tab = *dialog.memberTab;
            QTest::keyClicks(tab.Edsk, QStringLiteral("88000001"));
            QTest::keyClick(tab.Edsk, Qt::Key_Return);
            tab.bskqr->click();
            // One line of 10 at 0.85; the discount is therefore on the line before the dialog is
            // left.
            EXPECT_EQ(dialog.edss->text(), QStringLiteral("8.5"));
            // Closing the window directly raises no question, unlike the button in the list price
            // test, so the member confirm is the only box queued.
            dialog.Close();
        },
        {{Kind::Confirm, MemberText::ConfirmQuestion}});
    // This machine's line is back at its full price, and the other keeps exactly what was set
    // above.
    EXPECT_EQ(shown(QStringLiteral("select MachineNo, PaidIn, DiscountRate from xsmx order by zj"),
                    {QStringLiteral("MachineNo"), QStringLiteral("PaidIn"), QStringLiteral("DiscountRate")}),
              (QStringList{QStringLiteral("001|10|100"), QStringLiteral("002|9|90")}));
    EXPECT_EQ(rows(QStringLiteral("select MachineNo from fkd"), {}, {QStringLiteral("MachineNo")}),
              QStringList{QStringLiteral("002")});
}

// The member tab's ways that differ for the delivery: its messages through the one-button notice, Backspace
// in the empty card entry back to the payment tab even with a reduction typed, Esc empties the card entry and
// asks to leave through "暂不收款", F3 in the password entry does nothing, the password compared trimmed.
TEST_P(DeliveryCollectionTest, TheMemberTabOfTheDelivery)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    sendOut(QStringLiteral("001"), 1);
    collect(
        [this](Tscjzfom& dialog) {
            TMemberTab& tab = *dialog.memberTab;
            QTest::keyClick(dialog.edje, Qt::Key_F2);
            // The notices in this test are expected step by step inside the action, just before
            // the key or click that raises them, because they depend on what was typed.
            expectNotice(MemberText::SwipeFirst);
            tab.bskqr->click();
            // Confirming without a card must stop at the notice and book nothing.
            EXPECT_EQ(count(QStringLiteral("fkd")), 0);

            // The typed reduction is there to show that it does not hold the cashier on the member
            // tab.
            dialog.edyhje->setText(QStringLiteral("5"));
            QTest::keyClick(tab.Edsk, Qt::Key_Backspace);
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Payment);

            QTest::keyClick(dialog.edje, Qt::Key_F2);
            QTest::keyClicks(tab.Edsk, QStringLiteral("12"));
            // The question is answered with no, so the dialog stays open and the steps after it
            // can go on; the card entry is emptied all the same.
            responder.expect(Kind::Confirm, CollectionText::CancelQuestion, false);
            QTest::keyClick(tab.Edsk, Qt::Key_Escape);
            EXPECT_TRUE(tab.Edsk->text().isEmpty());
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Payment);

            QTest::keyClick(dialog.edje, Qt::Key_F2);
            // This card asks for a password, unlike the gold card of the other tests, so the
            // password panel appears after Enter.
            QTest::keyClicks(tab.Edsk, QStringLiteral("88000002"));
            QTest::keyClick(tab.Edsk, Qt::Key_Return);
            ASSERT_FALSE(tab.pamm->isHidden());
            QTest::keyClick(tab.edmm, Qt::Key_F3);
            EXPECT_EQ(dialog.pcjz->currentIndex(), CollectionTab::Member);
            expectNotice(MemberText::WrongPassword);
            QTest::keyClicks(tab.edmm, QStringLiteral("2469"));
            QTest::keyClick(tab.edmm, Qt::Key_Return);
            // The panel stays open after the wrong password, so the cashier can try again without
            // a new swipe.
            EXPECT_FALSE(tab.pamm->isHidden());
            // The entry is not cleared by the test. That the second try is accepted shows that the
            // wrong text was removed first and that the blanks around the right one do not count.
            QTest::keyClicks(tab.edmm, QStringLiteral(" 2468 "));
            QTest::keyClick(tab.edmm, Qt::Key_Return);
            EXPECT_TRUE(tab.pask->isHidden());
            EXPECT_EQ(tab.Edhybh->text(), QStringLiteral("V0002"));
        },
        {});
    // Reading a card and giving its password writes nothing by itself; payment rows start with the
    // confirm button, which is not pressed again here.
    EXPECT_EQ(count(QStringLiteral("fkd")), 0);
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("Checkout = 0")), 1);
}

// Instantiates the suite for the engines, without which none of the tests above would run. Amounts
// are compared through shown because the engines return decimals differently.
PELLAGO_ON_BOTH_ENGINES(DeliveryCollectionTest);

} // namespace
