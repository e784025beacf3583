/*
 * Runs the delivery dialogs through their own buttons and edits, then checks what reached the
 * database, the counter, the ticket routine and the pole display. The forms are modal and open one
 * another, so a test queues its answers in a ScriptedResponder, in the order the dialogs and
 * questions come up, before the call that starts the chain. A queued lambda works on its form
 * while the call that opened it is still waiting. The forms live behind global pointers and are
 * made anew for each test.
 */
#include "scjzfrm.h"
#include "scqrfrm.h"
#include "scrxzfrm.h"
#include "scxxfrm.h"
#include "wlddscfrm.h"
#include "wmscfrm.h"

#include "DeliveryFixture.h"
#include "DeliverySendOut.h"
#include "GlobalVal.h"
#include "PoleDisplayPort.h"
#include "PrintService.h"
#include "SocatPtyPair.h"
#include "ScriptedResponder.h"
#include "jichengfrm.h"
#include "khxzfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using Kind = Dialogs::Kind;

class DeliveryFormsTest : public DeliveryTest
{
protected:
    void SetUp() override
    {
        DeliveryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Replaces the bwmscd print routine: each call notes its bill number and reports the
        // tickets as queued. The lambda holds this, so the routines have to be restored before the
        // fixture goes away.
        SetPrintRoutine(QStringLiteral("bwmscd"),
                        [this](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
                            tickets.append(in.eddh);
                            return TicketsQueued{};
                        });
        CreateForm(khxzfom);
        CreateForm(scqrfom);
        CreateForm(wlddscfom);
        CreateForm(jichengfom);
    }
    void TearDown() override
    {
        com_rest();
        // After an early return from SetUp the pointers may still be null, which delete accepts.
        // They are globals, so they are set back to null afterwards and do not dangle into the
        // next test.
        for (TForm* form : std::initializer_list<TForm*>{khxzfom, scqrfom, wlddscfom, jichengfom})
            delete form;
        khxzfom = nullptr;
        scqrfom = nullptr;
        wlddscfom = nullptr;
        jichengfom = nullptr;
        RestorePrintRoutines();
        DeliveryTest::TearDown();
    }

    // The courier picker, scripted: the row of the courier is chosen and confirmed.
    static std::function<int(TForm&)> pickCourier(int row)
    {
        // The row is captured by value, since the lambda runs after pickCourier has returned. The
        // cast is unchecked and relies on the callback being queued under scrxzfom. Row 0 is 小刘,
        // row 1 is 小张.
        return [row](TForm& form) {
            auto& picker = static_cast<Tscrxzfom&>(form);
            picker.DBGridEh1->selectRow(row);
            picker.bqd->click();
            return int(mrOk);
        };
    }

    RecordingCounter counter;
    QStringList tickets;
};

// The counter's sale from "送餐" to "送出确认": a customer typed in (added to kh), a courier picked, a 90 %
// discount, a reduction of 5, a surcharge and a remark word; the counter moves on, the pole display shows the
// change, the list shows the delivery and the reminder is no longer held back.
TEST_P(DeliveryFormsTest, ACounterSaleIsSentOutFromTheList)
{
    // The pseudo terminal takes the place of the pole display. Its path has to be in the settings,
    // and GintGuXinExport set, before opcom is clicked; the bytes sent are read back at the end.
    SocatPtyPair pty;
    ASSERT_TRUE(pty.ready()) << "socat pty pair";
    ASSERT_TRUE(
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("PoleDisplayDevice"), pty.pattern()));
    GintGuXinExport = 1;
    jichengfom->opcom->click();
    ASSERT_TRUE(InsertRecord(QStringLiteral("kw"), {QStringLiteral("SerialNumber"), QStringLiteral("Names")},
                             {QStringLiteral("001"), QStringLiteral("多放葱")}));
    // Two receipts are asked for, which is why the bill number is expected twice in tickets.
    GintReceiptNumber = 2;
    CounterLine chicken;
    chicken.number = 2;
    addLine(chicken);
    CounterLine soup;
    soup.product = QStringLiteral("10002");
    soup.name = QStringLiteral("酸辣汤");
    soup.price = QStringLiteral("30");
    addLine(soup);

    ScriptedResponder script;
    // Clicking bgz runs the whole chain, from the delivery information to the confirmation, before
    // it returns, so the row checks after it see the finished delivery.
    script.expectModal(QStringLiteral("wmscfom"), [&](TForm& form) {
        auto& list = static_cast<Twmscfom&>(form);
        EXPECT_TRUE(list.bgz->isVisibleTo(&list));
        EXPECT_EQ(list.txtkcdh->text(), QStringLiteral("00000011"));
        list.bgz->click();
        EXPECT_EQ(list.DBGridEh1->rowCount(), 1);
        EXPECT_EQ(list.DBGridEh1->item(0, 1)->text(), QStringLiteral("00000011"));
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("scxxfom"), [&](TForm& form) {
        auto& info = static_cast<Tscxxfom&>(form);
        // Two chickens at 10 and one soup at 30 make 50.
        EXPECT_EQ(info.txtss->text(), QStringLiteral("50"));
        EXPECT_EQ(info.d->rowCount(), 2);
        info.edkh->setText(QStringLiteral("李四"));
        info.eddh->setText(QStringLiteral("0571-1"));
        // Fifteen digits are typed; the customer row checked below keeps the first eleven,
        // 13800000000.
        info.edsj->setText(QStringLiteral("138000000001234"));
        info.eddz->setText(QStringLiteral("人民路8号"));
        info.bscr->click();
        info.bqd->click();
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("scrxzfom"), pickCourier(0));
    script.expect(Kind::Confirm, QStringLiteral("确定送餐信息正确吗?"));
    script.expectModal(QStringLiteral("scqrfom"), [&](TForm& form) {
        auto& confirm = static_cast<Tscqrfom&>(form);
        // The flag is up while the confirmation is open and has to be down once the list returns;
        // left up, it would go on holding back the reminder.
        EXPECT_TRUE(GboolCheckoutDialogOpen);
        EXPECT_EQ(confirm.edkh->text(), QStringLiteral("李四"));
        // Each figure takes the one before as its base: 90 % of 50 is 45, less 5 is 40, plus the
        // surcharge of 2 is 42.
        confirm.edzkl->setText(QStringLiteral("90"));
        confirm.bzdzk->click();
        EXPECT_EQ(confirm.edss->text(), QStringLiteral("45"));
        confirm.edyhje->setText(QStringLiteral("5"));
        confirm.bzdyh->click();
        EXPECT_EQ(confirm.edss->text(), QStringLiteral("40"));
        confirm.pcjz->setCurrentIndex(1);
        confirm.combjs->setCurrentIndex(0);
        confirm.combjsChange();
        EXPECT_EQ(confirm.edjsje->text(), QStringLiteral("2"));
        confirm.bjsxm->click();
        EXPECT_EQ(confirm.edss->text(), QStringLiteral("42"));
        confirm.pcjz->setCurrentIndex(2);
        // Choosing the same word twice leaves it once in the label. The label keeps a space after
        // the word; the order lines are expected without it.
        confirm.chooseRemark(0);
        confirm.chooseRemark(0);
        EXPECT_EQ(confirm.labzdbz->text(), QStringLiteral("多放葱 "));
        confirm.bqr->click();
        return int(mrOk);
    });
    // The buttons pressed above ask before they act, so these answers follow the order of the
    // clicks: discount, reduction, surcharge, send out.
    script.expect(Kind::Confirm, QStringLiteral("确定要整单折扣吗?"));
    script.expect(Kind::Confirm, QStringLiteral("确定要整单优惠吗?"));
    script.expect(Kind::Confirm, QStringLiteral("确定要添加加收项目吗?"));
    script.expect(Kind::Confirm, QStringLiteral("确定送出吗?"));
    ShowDeliveryList(&counter);

    EXPECT_FALSE(GboolCheckoutDialogOpen);
    EXPECT_EQ(rows(QStringLiteral("select SerialNumber, khNames, MobileTel from kh"), {},
                   {QStringLiteral("SerialNumber"), QStringLiteral("khNames"), QStringLiteral("MobileTel")}),
              QStringList{QStringLiteral("00001|李四|13800000000")});
    // The surcharge has become a line of its own, 99901, behind the two dishes, and carries the
    // same mark, courier and remark. Without the order by, the row order would be up to the
    // engine.
    EXPECT_EQ(rows(QStringLiteral("select ProductNo, bs3, ServicerName, OrderRemarks from xsmx order by zj"),
                   {},
                   {QStringLiteral("ProductNo"), QStringLiteral("bs3"), QStringLiteral("ServicerName"),
                    QStringLiteral("OrderRemarks")}),
              (QStringList{QStringLiteral("10001|送餐|小刘|多放葱"), QStringLiteral("10002|送餐|小刘|多放葱"),
                           QStringLiteral("99901|送餐|小刘|多放葱")}));
    // Compared as a number, so that 42 and 42.0000 count as equal.
    EXPECT_EQ(field(QStringLiteral("sc"), QStringLiteral("PaidIn"), QStringLiteral("OddNumbers = ?"),
                    {QStringLiteral("00000011")})
                  .toDouble(),
              42);
    EXPECT_EQ(tickets, QStringList(2, QStringLiteral("00000011")));
    // The last write has to be the new bill: 00000011 with daily number 00007 gives way to
    // 00000012 with 00008. In the totals written earlier, 52 is 50 plus the surcharge, and 42 is
    // the amount to pay.
    EXPECT_EQ(counter.writes.last(), QStringLiteral("bill:00000012|00008|0"));
    EXPECT_TRUE(counter.writes.contains(QStringLiteral("totals:52|42")))
        << counter.writes.join(u',').toStdString();
    // ESC "QA" 0.00 CR, then ESC "s" 4.
    const QByteArray change = QByteArray("\x1bQA0.00\r\x1bs4");
    EXPECT_EQ(pty.read(change.size()), change);
}

// The picker left without a choice leaves the customer as it was; a courier and a customer changed through
// "信息修改" reach the lines, the sc row and kh, and the list shows the new courier.
TEST_P(DeliveryFormsTest, TheDeliveryInformationIsChangedAndThePickerCancelled)
{
    // SendOutCounterSale is called directly, without the dialogs, so the test starts from a
    // delivery already sent out. The customer in kh has no address yet, which shows later that the
    // change reaches that row.
    addLine(CounterLine{});
    TCounterSendOut sale;
    sale.oddNumbers = QStringLiteral("00000011");
    sale.customer = QStringLiteral("李四");
    sale.tel = QStringLiteral("0571-1");
    sale.courierNo = QStringLiteral("0201");
    sale.courierName = QStringLiteral("小刘");
    sale.shownMoney = QStringLiteral("10");
    sale.shownPaidIn = QStringLiteral("10");
    ASSERT_TRUE(SendOutCounterSale(sale).ok());
    ASSERT_TRUE(InsertRecord(QStringLiteral("kh"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("khNames")},
                             {QStringLiteral("00001"), QStringLiteral("李四")}));

    ScriptedResponder script;
    script.expectModal(QStringLiteral("wmscfom"), [&](TForm& form) {
        auto& list = static_cast<Twmscfom&>(form);
        // With a null counter bgz is hidden; the first test passes one with open lines and finds
        // it visible.
        EXPECT_FALSE(list.bgz->isVisibleTo(&list));
        list.DBGridEh1->selectRow(0);
        list.btg->click();
        EXPECT_EQ(list.DBGridEh1->item(0, 6)->text(), QStringLiteral("小张"));
        list.suiButton1->click();
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("scxxfom"), [&](TForm& form) {
        auto& info = static_cast<Tscxxfom&>(form);
        EXPECT_EQ(info.edkh->text(), QStringLiteral("李四"));
        EXPECT_EQ(info.eddh->text(), QStringLiteral("0571-1"));
        EXPECT_EQ(info.edscr->text(), QStringLiteral("小刘"));
        // The customer picker opened here is cancelled by the script, and name and telephone have
        // to stay as they were loaded.
        info.bxzkh->click();
        EXPECT_EQ(info.edkh->text(), QStringLiteral("李四"));
        EXPECT_EQ(info.eddh->text(), QStringLiteral("0571-1"));
        info.bscr->click();
        // Both sc and kh are expected to hold this address without the blanks around it.
        info.eddz->setText(QStringLiteral("  新地址 "));
        info.bqd->click();
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("khxzfom"), [](TForm& form) {
        static_cast<Tkhxzfom&>(form).bfh->click();
        return int(mrCancel);
    });
    script.expectModal(QStringLiteral("scrxzfom"), pickCourier(1));
    script.expect(Kind::Confirm, QStringLiteral("确定送餐信息正确吗?"));
    // "送餐收款" hands the selected bill to the collection.
    script.expectModal(QStringLiteral("scjzfom"), [](TForm& form) {
        auto& collection = static_cast<Tscjzfom&>(form);
        EXPECT_FALSE(collection.txtjzdh->text().isEmpty());
        EXPECT_EQ(collection.FfrmTakeAwayForScjz, nullptr);
        return int(mrCancel);
    });
    ShowDeliveryList(nullptr);

    EXPECT_EQ(rows(QStringLiteral("select ServiceNo, ServiceName, Customer, Address from sc"), {},
                   {QStringLiteral("ServiceNo"), QStringLiteral("ServiceName"), QStringLiteral("Customer"),
                    QStringLiteral("Address")}),
              QStringList{QStringLiteral("0202|小张|李四|新地址")});
    EXPECT_EQ(field(QStringLiteral("xsmx"), QStringLiteral("ServicerName"), QStringLiteral("OddNumbers = ?"),
                    {QStringLiteral("00000011")}),
              QStringLiteral("小张"));
    EXPECT_EQ(field(QStringLiteral("kh"), QStringLiteral("Address"), QStringLiteral("khNames = ?"),
                    {QStringLiteral("李四")}),
              QStringLiteral("新地址"));
    // One row means that the existing customer was updated; adding the same name again would make
    // two.
    EXPECT_EQ(count(QStringLiteral("kh")), 1);
}

// The confirmation's refusals on the delivery information: too large an amount, no customer; "暂不送出" after
// two discounts takes both back and the reminder is no longer held back.
TEST_P(DeliveryFormsTest, RefusalsAndSendingOutLater)
{
    CounterLine big;
    big.price = QStringLiteral("2000001");
    addLine(big);
    // SetUp does not make scxxfom, so the test creates and deletes it itself. It is shown without
    // ShowModal, which lets bqdClick be called several times while the form stays open.
    CreateForm(scxxfom);
    scxxfom->txtdh->setText(QStringLiteral("00000011"));
    scxxfom->txtbz->setText(QStringLiteral("送餐"));
    ScriptedResponder script;
    scxxfom->show();
    script.expect(Kind::Information, QStringLiteral("消费金额过大无法结账！"));
    scxxfom->bqdClick();
    // The statement needs no condition because the bill has a single line. The form is then hidden
    // and shown again so that it works with the changed amount.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("update xsmx set Price = 50, Money = 50, PaidIn = 50, AfterDiscountPrice = 50")));
    scxxfom->hide();
    scxxfom->show();
    scxxfom->edkh->setText(QStringLiteral("   "));
    script.expect(Kind::Information, QStringLiteral("请先选择或录入订餐客户！"));
    scxxfom->bqdClick();
    scxxfom->edkh->setText(QStringLiteral("王五"));
    // A missing courier is asked about, not refused. The answer is no here, so the customer must
    // not be saved and kh has to stay empty.
    script.expect(Kind::Confirm, QStringLiteral("未选择送餐人,确定送餐信息正确吗?"), false);
    scxxfom->bqdClick();
    EXPECT_EQ(count(QStringLiteral("kh")), 0);
    delete scxxfom;
    scxxfom = nullptr;

    scqrfom->txtjzdh->setText(QStringLiteral("00000011"));
    scqrfom->FfrmTakeAwayForScqr = &counter;
    script.expectModal(QStringLiteral("scqrfom"), [](TForm& form) {
        auto& confirm = static_cast<Tscqrfom&>(form);
        // The edits take only their keys: the rate digits, the amounts digits and one point.
        const struct
        {
            QLineEdit* edit;
            const char* typed;
            const char* kept;
        } keys[] = {{confirm.edzkl, "9a.0-", "90"},
                    {confirm.edyhje, "1.2.5x", "1.25"},
                    {confirm.edjsje, "0.5.", "0.5"},
                    {confirm.edjsbl, "1%5", "15"}};
        // The text is sent as key events, so an edit can drop single keys; setText would put it in
        // at once. In "1.2.5x" the second point and the x are lost, which leaves 1.25.
        for (const auto& k : keys) {
            k.edit->clear();
            QTest::keyClicks(k.edit, QString::fromLatin1(k.typed));
            EXPECT_EQ(k.edit->text(), QString::fromLatin1(k.kept)) << k.typed;
            k.edit->clear();
        }
        // The second 90 applies on top of the first: 0.9 x 0.9 = 0.81. Each pass asks its own
        // question, so two answers are queued.
        for (int i = 0; i < 2; ++i) {
            confirm.edzkl->setText(QStringLiteral("90"));
            confirm.bzdzk->click();
        }
        EXPECT_EQ(confirm.labzk->text(), QStringLiteral("0.81"));
        confirm.bqx5->click();
        return int(mrCancel);
    });
    script.expect(Kind::Confirm, QStringLiteral("确定要整单折扣吗?"));
    script.expect(Kind::Confirm, QStringLiteral("确定要整单折扣吗?"));
    script.expect(Kind::Confirm, QStringLiteral("确定暂不送出吗?"));
    scqrfom->ShowModal();
    EXPECT_FALSE(GboolCheckoutDialogOpen);
    // Rate 100 and the price of 50 are back, and nothing follows the last bar because bs3 is
    // empty: the line is not marked as sent. Cutting .0000 lets number texts with and without
    // decimals compare alike.
    EXPECT_EQ(rows(QStringLiteral("select DiscountRate, AfterDiscountPrice, PaidIn, bs3 from xsmx"), {},
                   {QStringLiteral("DiscountRate"), QStringLiteral("AfterDiscountPrice"),
                    QStringLiteral("PaidIn"), QStringLiteral("bs3")})
                  .join(u',')
                  .replace(QStringLiteral(".0000"), QString()),
              QStringLiteral("100|50|50|"));
    EXPECT_EQ(counter.writes.last(), QStringLiteral("totals:50|50"));
}

// The online-order send-out: an accept goes at once and closes; a send-out asks, with the picked courier. Its
// remark and courier do not outlive the dialog.
TEST_P(DeliveryFormsTest, TheOnlineOrderSendOut)
{
    for (const QString& order : {QStringLiteral("WM001"), QStringLiteral("WM002")}) {
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("t_wm_order_records"),
                         {QStringLiteral("orderNum"), QStringLiteral("status"), QStringLiteral("payOff")},
                         {order, QStringLiteral("客户已确认"), QStringLiteral("未支付")}));
        ASSERT_TRUE(InsertRecord(QStringLiteral("t_wm_order_info"),
                                 {QStringLiteral("orderNum"), QStringLiteral("materialCode"),
                                  QStringLiteral("materialName"), QStringLiteral("materialNum"),
                                  QStringLiteral("materialPrice"), QStringLiteral("tcCode")},
                                 {order, QStringLiteral("10001"), QStringLiteral("宫保鸡丁"), 1,
                                  QStringLiteral("18"), QStringLiteral("")}));
    }
    ScriptedResponder script;
    wlddscfom->txtdh->setText(QStringLiteral("WM001"));
    wlddscfom->txtss->setText(QStringLiteral("18"));
    wlddscfom->txtscf->setText(QStringLiteral("0"));
    // Status 2 is the accept; 4, further down, is the send-out. The accept needs no click, so the
    // script just keeps the event loop running until the dialog has closed.
    wlddscfom->FstrStatus = QStringLiteral("2");
    wlddscfom->strZDREmarks = QStringLiteral("不要香菜");
    script.expectModal(QStringLiteral("wlddscfom"), [](TForm& form) {
        auto& dialog = static_cast<Twlddscfom&>(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        return int(mrOk);
    });
    script.expect(Kind::Information, QStringLiteral("网络订单接单完成!"));
    wlddscfom->ShowModal();
    // The dialog drops the remark when it ends, while the line of WM001 keeps it. The next order
    // uses the same form object and would otherwise inherit it.
    EXPECT_TRUE(wlddscfom->strZDREmarks.isEmpty());
    EXPECT_EQ(field(QStringLiteral("xsmx"), QStringLiteral("OrderRemarks"), QStringLiteral("bz8 = ?"),
                    {QStringLiteral("WM001")}),
              QStringLiteral("不要香菜"));
    // No courier was picked for the accept, so the line carries the cashier's name.
    EXPECT_EQ(field(QStringLiteral("xsmx"), QStringLiteral("ServicerName"), QStringLiteral("bz8 = ?"),
                    {QStringLiteral("WM001")}),
              QStringLiteral("王收银"));

    wlddscfom->txtdh->setText(QStringLiteral("WM002"));
    wlddscfom->FstrStatus = QStringLiteral("4");
    script.expectModal(QStringLiteral("wlddscfom"), [](TForm& form) {
        auto& dialog = static_cast<Twlddscfom&>(form);
        dialog.bscr->click();
        EXPECT_EQ(dialog.edscr->text(), QStringLiteral("小张"));
        dialog.bqd->click();
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("scrxzfom"), pickCourier(1));
    script.expect(Kind::Confirm, QStringLiteral("确定送餐信息正确吗?"));
    script.expect(Kind::Information, QStringLiteral("网络订单送餐完成!"));
    wlddscfom->ShowModal();
    // The courier's name and number and the picker's caller are reset, so a later order does not
    // start with 小张 already chosen.
    EXPECT_TRUE(wlddscfom->edscr->text().isEmpty());
    EXPECT_TRUE(wlddscfom->labfwybh->text().isEmpty());
    EXPECT_TRUE(GstrCourierPickerCaller.isEmpty());
    EXPECT_EQ(rows(QStringLiteral(
                       "select bz8, ServicerNo, ServicerName, OrderRemarks from xsmx where bz8 = 'WM002'"),
                   {},
                   {QStringLiteral("bz8"), QStringLiteral("ServicerNo"), QStringLiteral("ServicerName"),
                    QStringLiteral("OrderRemarks")}),
              QStringList{QStringLiteral("WM002|0202|小张|")});
    // Each order leaves one update row with its status, under the cashier for the accept and the
    // courier for the send-out.
    EXPECT_EQ(rows(QStringLiteral("select OddNumbers, Status, Names from t_wm_order_update order by zj"), {},
                   {QStringLiteral("OddNumbers"), QStringLiteral("Status"), QStringLiteral("Names")}),
              (QStringList{QStringLiteral("WM001|2|王收银"), QStringLiteral("WM002|4|小张")}));
}

// TEST_P just defines the cases; they run because this line instantiates them for the engines.
PELLAGO_ON_BOTH_ENGINES(DeliveryFormsTest);

} // namespace
