#include "zzfjzfrm.h"

#include "AdminCheck.h"
#include "AntiCheckout.h"
#include "Clock.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "LocalCloud.h"
#include "ScriptedResponder.h"
#include "SettledSales.h"
#include "UwnSelectOrder.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString Bill = QStringLiteral("00072");
const QString Desk = QStringLiteral("0007");
// The dialog gets the label with its prefix and shows it without: 0007|七号桌.
const QString Label = QStringLiteral("桌账:0007|七号桌");
const QString Confirm = QStringLiteral("确定要对此桌帐进行反结账操作吗?");
const QString MemberQuestion = QStringLiteral("上笔交易已经使用会员卡,确定要反结账吗?");
const QString Done = QStringLiteral("整桌反结账完成！");
// Only the start of the message; the reason follows after the space.
const QString Failed = QStringLiteral("整桌反结账失败: ");

// What an anti-checkout may change, read back from the database.
struct Snapshot
{
    double stock0101 = 0;
    double stock0102 = 0;
    int payments = 0;
    int settledLines = 0;
    // Counts the lines whose ReturnPut is '1', the mark of an uploaded line.
    int uploadedLines = 0;
    int deskFlag = 0;
    QString deskBill;
    // -1 when the log table cannot be read, as after it has been dropped.
    int logRows = 0;
    int memberLog = 0;
    QString paidIn; // of the lines, in line order
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest uses this to print both sides of a failed comparison; without it a Snapshot would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    return out << "stock " << s.stock0101 << "/" << s.stock0102 << " payments " << s.payments << " settled "
               << s.settledLines << " uploaded " << s.uploadedLines << " desk " << s.deskFlag << " "
               << s.deskBill.toStdString() << " log " << s.logRows << " card log " << s.memberLog << " paid "
               << s.paidIn.toStdString();
}

// Table 0007 with its settled bill 00072 (a discounted dish, a returned dish, a gift), its payments and an
// administrator; the cloud stand-in keeps the demo store.
class AntiCheckoutTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud(3000);
        // Globals outlive a test, and the warehouse test changes the first two, so each test
        // starts from the same values.
        GintIsWarehouses = 0;
        GstrOutboundWarehouse.clear();
        GboolUploading = false;
        GstrCashierNo = QStringLiteral("001");
        GstrCashierName = QStringLiteral("张三");
        // Level 2 is what the dialog accepts; a level 1 operator is refused in a later test. The
        // password is stored as its digest, the form the dialog compares.
        ASSERT_TRUE(InsertRecord(QStringLiteral("czy"),
                                 {QStringLiteral("LoginName"), QStringLiteral("UserName"),
                                  QStringLiteral("Pwd"), QStringLiteral("Level")},
                                 {QStringLiteral("admin"), QStringLiteral("王经理"),
                                  AdminPasswordDigest(QStringLiteral("admin123")), 2}));
        CreateForm(zzfjzfom);
        CreateForm(frmSelectOrder);
    }

    void TearDown() override
    {
        // The picker goes first. While it is open it is a child of the dialog, and Qt deletes
        // children with their parent, so the other order could delete it twice after a test that
        // stopped midway.
        delete frmSelectOrder;
        frmSelectOrder = nullptr;
        delete zzfjzfom;
        zzfjzfom = nullptr;
        DeskDbTest::TearDown();
    }

    // Inserts one settled line. returnPut is the upload mark, '1' for uploaded. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void line(const QString& bill, const char* product, const char* name, const char* price, double number,
              int discountRate, const char* paidIn, const QString& returnPut, const QString& memberNo,
              const QString& startTime = QStringLiteral("2024-03-01 11:30:00"), int waterNo = 2,
              const QString& priceMode = QStringLiteral("点菜"))
    {
        // The price must be a readable amount, since the parse result is used unchecked.
        const Currency unit = *Currency::parse(QString::fromLatin1(price));
        // Names and values are matched by position, so a column added to one list needs its value
        // at the same place in the other. DiscountMoney is 1 on purpose of contrast: reopening has
        // to bring it to zero.
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                 {QStringLiteral("SerialNumber"),
                                  QStringLiteral("OddNumbers"),
                                  QStringLiteral("WaterNo"),
                                  QStringLiteral("ProductNo"),
                                  QStringLiteral("ProductName"),
                                  QStringLiteral("Price"),
                                  QStringLiteral("Number"),
                                  QStringLiteral("Money"),
                                  QStringLiteral("DiscountRate"),
                                  QStringLiteral("DiscountMoney"),
                                  QStringLiteral("AfterDiscountPrice"),
                                  QStringLiteral("PaidIn"),
                                  QStringLiteral("Checkout"),
                                  QStringLiteral("CheckoutTime"),
                                  QStringLiteral("MethodPayment"),
                                  QStringLiteral("StartTime"),
                                  QStringLiteral("ServicerNo"),
                                  QStringLiteral("ServicerName"),
                                  QStringLiteral("GuestNumber"),
                                  QStringLiteral("MemberNo"),
                                  QStringLiteral("ReturnPut"),
                                  QStringLiteral("PriceMode"),
                                  QStringLiteral("IsOrder")},
                                 {Desk,
                                  bill,
                                  waterNo,
                                  QString::fromLatin1(product),
                                  QString::fromUtf8(name),
                                  unit.toDbValue(),
                                  number,
                                  unit.times(number).toDbValue(),
                                  discountRate,
                                  QStringLiteral("1"),
                                  unit.toDbValue(),
                                  QString::fromLatin1(paidIn),
                                  1,
                                  QStringLiteral("2024-03-01 12:00:00"),
                                  QStringLiteral("现金"),
                                  startTime,
                                  QStringLiteral("008"),
                                  QStringLiteral("李四"),
                                  4,
                                  memberNo,
                                  returnPut,
                                  priceMode,
                                  1}));
    }

    // The bill as a settlement leaves it; uploaded gives the lines' mark, member a card number and card-log
    // row.
    void seed(bool uploaded, bool member)
    {
        // Some tests seed several times, so every row of the last round has to go. The operators
        // in czy stay, with the administrator from SetUp among them.
        for (const char* table : {"xsmx", "fkd", "czjl", "qxfjzjl", "sp", "zzgl"})
            ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        addDesk(Desk, QStringLiteral("七号桌"), DeskState::Settled, Bill,
                QStringLiteral("2024-03-01 11:30:00"));
        // The same water number as the default of line(), so table and lines agree.
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET WaterNo = 2 WHERE SerialNumber = ?"), {Desk}));
        // Both dishes start with a stock of 10. The gift 0103 gets no row here, so reopening also
        // meets a product without stock.
        for (const char* product : {"0101", "0102"})
            ASSERT_TRUE(InsertRecord(QStringLiteral("sp"),
                                     {QStringLiteral("ProductNo"), QStringLiteral("Stock")},
                                     {QString::fromLatin1(product), 10}));
        const QString mark = uploaded ? QStringLiteral("1") : QStringLiteral("0");
        const QString card = member ? QStringLiteral("V0001") : QString();
        // 2 x 10 at 90 percent is 18, the returned dish counts -5 and the gift 0, which makes 13
        // for the bill.
        line(Bill, "0101", "宫保鸡丁", "10", 2, 90, "18", mark, card);
        line(Bill, "0102", "鱼香肉丝", "5", -1, 100, "-5", mark, card);
        line(Bill, "0103", "可乐(赠)", "3", 1, 100, "0", mark, card);
        // Two payments of 6.5 cover the 13. They carry the same upload mark as the lines.
        for (const char* method : {"现金", "微信"})
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("fkd"),
                {QStringLiteral("DeskNo"), QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
                 QStringLiteral("PaymentMoney"), QStringLiteral("Checkout"), QStringLiteral("ReturnPut")},
                {Desk, Bill, QString::fromUtf8(method), QStringLiteral("6.5"), 1, mark}));
        if (member) {
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("czjl"),
                {QStringLiteral("OddNumbers"), QStringLiteral("Operate"), QStringLiteral("SerialNumber")},
                {Bill, QStringLiteral("消费"), QStringLiteral("V0001")}));
        }
        // A fresh record drops what an earlier reopening wrote into it. Water number, servicer and
        // guests are left unset, so finding them later shows that the dialog filled them in.
        desk = TLstvData{};
        desk.strSerialNumber = Desk;
        desk.strDeskName = QStringLiteral("七号桌");
        desk.intFlag = DeskState::Settled;
        desk.strOddNumbers = Bill;
    }

    Snapshot snapshot()
    {
        Snapshot s;
        auto stock = [&](const char* product) {
            auto q = query(QStringLiteral("SELECT Stock FROM sp WHERE ProductNo = ?"),
                           {QString::fromLatin1(product)});
            return q->fieldDouble(QStringLiteral("Stock"));
        };
        auto count = [&](const QString& sql) {
            // A failed query gives -1, which no real count can be, so it is not mistaken for an
            // empty table.
            return GetFieldInteger(sql, {Bill}, QStringLiteral("n")).valueOr(-1);
        };
        s.stock0101 = stock("0101");
        s.stock0102 = stock("0102");
        s.payments = count(QStringLiteral("SELECT count(*) AS n FROM fkd WHERE OddNumbers = ?"));
        s.settledLines =
            count(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND Checkout = 1"));
        s.uploadedLines =
            count(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND ReturnPut = '1'"));
        s.logRows = count(QStringLiteral("SELECT count(*) AS n FROM qxfjzjl WHERE OddNumbers = ?"));
        s.memberLog = count(QStringLiteral("SELECT count(*) AS n FROM czjl WHERE OddNumbers = ?"));
        auto row = query(QStringLiteral("SELECT Flag, OddNumbers FROM zzgl WHERE SerialNumber = ?"), {Desk});
        s.deskFlag = row->fieldInteger(QStringLiteral("Flag"));
        s.deskBill = row->fieldString(QStringLiteral("OddNumbers"));
        // Ordered by zj, because the joined text is compared line by line and SQL promises no
        // order by itself.
        auto lines =
            query(QStringLiteral("SELECT PaidIn FROM xsmx WHERE OddNumbers = ? ORDER BY zj"), {Bill});
        QStringList paid;
        for (lines->first(); !lines->eof(); lines->next())
            paid << lines->fieldMoney(QStringLiteral("PaidIn")).toText();
        s.paidIn = paid.join(u' ');
        return s;
    }

    // The settled bill as seeded.
    Snapshot settled(bool uploaded, bool member) const
    {
        // The values follow the member order of Snapshot; a new member there needs its value at
        // the same place here and in reopened().
        return {10,
                10,
                2,
                3,
                uploaded ? 3 : 0,
                DeskState::Settled,
                Bill,
                0,
                member ? 1 : 0,
                QStringLiteral("18 -5 0")};
    }
    // The bill reopened: stock back (2 up, the returned dish 1 down), no payments, open lines at full price
    // (the gift free), the table occupied with the bill, one log row, no card-log row.
    static Snapshot reopened()
    {
        // 10 + 2 = 12 and 10 - 1 = 9 in stock; 2 x 10 without the discount is 20.
        return {12, 9, 0, 0, 0, DeskState::Occupied, Bill, 1, 0, QStringLiteral("20 -5 0")};
    }

    // Shows the dialog as the board does; inside, the administrator signs in and "反结账" is clicked.
    void reopen(const QString& login = QStringLiteral("admin"),
                const QString& password = QStringLiteral("admin123"))
    {
        // The handler runs inside ShowModal further down, once the dialog is up, so everything it
        // uses has to be set before that call.
        script.expectModal(QStringLiteral("zzfjzfom"), [&](TForm&) {
            zzfjzfom->edczybh->setText(login);
            zzfjzfom->edczymm->setText(password);
            zzfjzfom->btfjzClick();
            // Read while the dialog is still in the handler's hands: a finished reopening has
            // already hidden it, a refused one has not.
            stillOpen = zzfjzfom->isVisible();
            return zzfjzfom->ModalResult;
        });
        // Queued behind the dialog's own entry because the boxes come up while it is open.
        for (const Box& b : boxes)
            script.expect(b.kind, b.text, b.answer);
        boxes.clear();
        // The label and the table record are the dialog's input and must be in place before it is
        // shown, as it fills its fields from them.
        zzfjzfom->FstrDeskLabel = Label;
        zzfjzfom->FLstvDataforZzfjz = &desk;
        zzfjzfom->ShowModal();
        zzfjzfom->FLstvDataforZzfjz = nullptr;
    }

    // The boxes the next reopen() expects, in order.
    struct Box
    {
        Dialogs::Kind kind;
        QString text;
        bool answer;
    };
    void box(Dialogs::Kind kind, const QString& text, bool answer = true)
    {
        boxes.append({kind, text, answer});
    }

    LocalCloud cloud;
    ScriptedResponder script;
    QList<Box> boxes;
    TLstvData desk;
    // Set by the last reopen(): whether the dialog was still visible after the button's work.
    bool stillOpen = false;
};

// The order matters: the value is the index into the table of reasons in CloudOutcomesByBill.
enum class Cloud
{
    Ok,
    Refused,
    Garbled,
    Unreachable
};
const char* controlOf(Cloud c)
{
    switch (c) {
    case Cloud::Ok:
        return R"({"reset":true})";
    case Cloud::Refused:
        // The reply is a string holding JSON, hence the escaped quotes inside the raw literal. The
        // message in it is the text the cashier gets to see as the reason.
        return R"({"reset":true,"reply":{"storePayCheckOutNew":"{\"result\":\"1\",\"message\":\"单据已结算\"}"}})";
    case Cloud::Garbled:
        return R"({"reset":true,"reply":{"storePayCheckOutNew":"<<not json"}})";
    case Cloud::Unreachable:
        return R"({"reset":true,"fail":["storePayCheckOutNew","connect"]})";
    }
    return "";
}

// Every cloud outcome against a bill never uploaded, an uploaded one and an uploaded member bill: what is
// shown and what changed. Whatever the cloud does, a refused withdrawal leaves the bill as it was.
TEST_P(AntiCheckoutTest, CloudOutcomesByBill)
{
    struct Case
    {
        Cloud cloud;
        bool uploaded;
        bool member;
        QStringList shown;
        bool changed;
    };
    // Indexed by Cloud. The first entry is never shown, since a success uses Done.
    const QString reason[] = {QString(), QStringLiteral("单据已结算"), QStringLiteral("服务器返回数据错误！"),
                              QStringLiteral("服务器连接失败！")};
    QList<Case> cases;
    // Four outcomes times three bills give twelve cases. What is shown depends on both, so the
    // expected boxes are worked out along with them.
    for (Cloud c : {Cloud::Ok, Cloud::Refused, Cloud::Garbled, Cloud::Unreachable}) {
        const bool ok = c == Cloud::Ok;
        // For a refusal this gives 整桌反结账失败: 单据已结算.
        const QString outcome = ok ? Done : Failed + reason[int(c)];
        // Never uploaded: the cloud is not asked.
        cases.append({c, false, false, {Confirm}, true});
        cases.append({c, true, false, {Confirm, outcome}, ok});
        // For a member bill the connection is tried before any question, so an unreachable cloud
        // ends it with a single notice. With the other outcomes the member question comes ahead of
        // the usual one.
        if (c == Cloud::Unreachable)
            cases.append(
                {c, true, true, {QStringLiteral("服务器连接失败，无法对当前订单进行反结账")}, false});
        else
            cases.append({c, true, true, {MemberQuestion, Confirm, outcome}, ok});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(controlOf(c.cloud)) + (c.uploaded ? " uploaded" : "") +
                     (c.member ? " member" : ""));
        seed(c.uploaded, c.member);
        ASSERT_TRUE(cloud.control(controlOf(c.cloud)));
        const int before = StandInUploads(cloud, QStringLiteral("storePayCheckOutNew"));
        script.shownTexts.clear();
        // The two questions are confirmations, all other texts plain notices. box() answers yes
        // unless told otherwise.
        for (const QString& text : c.shown)
            box(text == Confirm || text == MemberQuestion ? Dialogs::Kind::Confirm
                                                          : Dialogs::Kind::Information,
                text);
        reopen();
        EXPECT_EQ(script.shownTexts, c.shown);
        EXPECT_EQ(snapshot(), c.changed ? reopened() : settled(c.uploaded, c.member));
        // The dialog closes only after a reopening; after a failure it stays for another try.
        EXPECT_EQ(stillOpen, !c.changed);
        // A refused, garbled or dropped call is not counted as an upload, and a bill never
        // uploaded makes none at all.
        EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storePayCheckOutNew")) - before,
                  c.uploaded && c.cloud == Cloud::Ok ? 1 : 0);
        // The record in memory has to follow the database, as the board works with it. 李四 and 4
        // are what line() gave the bill's lines.
        if (c.changed) {
            EXPECT_EQ(desk.intFlag, DeskState::Occupied);
            EXPECT_EQ(desk.strOddNumbers, Bill);
            EXPECT_EQ(desk.intWaterNo, 2);
            EXPECT_EQ(desk.strServicerName, QStringLiteral("李四"));
            EXPECT_EQ(desk.intGuestNumber, 4);
        }
    }
}

// A slow withdrawal is waited for with the window responsive: "取消" meanwhile is answered and changes
// nothing.
TEST_P(AntiCheckoutTest, ASlowWithdrawalIsWaitedFor)
{
    seed(true, false);
    ASSERT_TRUE(cloud.control(R"({"reset":true,"slow":{"storePayCheckOutNew":400}})"));
    QString progress;
    // Queued before the dialog is shown, the call runs when events are next processed, which is
    // during the wait for the cloud. There it reads the progress text and presses cancel; a wait
    // that blocked the event loop would leave the text unread.
    QMetaObject::invokeMethod(
        zzfjzfom,
        [&] {
            progress = zzfjzfom->lblmessage->text();
            zzfjzfom->btqxClick();
        },
        Qt::QueuedConnection);
    box(Dialogs::Kind::Confirm, Confirm);
    // The answer to the cancel press; it comes between the question and the result because the
    // withdrawal is still under way.
    box(Dialogs::Kind::Information, QStringLiteral("正在反结账请稍等！"));
    box(Dialogs::Kind::Information, Done);
    reopen();
    EXPECT_EQ(progress, QStringLiteral("正在反结账，请稍后..."));
    EXPECT_TRUE(zzfjzfom->lblmessage->text().isEmpty());
    // The press during the wait must not count as a cancel, since the reopening went through.
    EXPECT_FALSE(zzfjzfom->FboolCancel);
    EXPECT_EQ(snapshot(), reopened());
}

// The reopened lines and the log row in detail.
TEST_P(AntiCheckoutTest, ReopenedLinesAndTheLogRow)
{
    seed(false, false);
    box(Dialogs::Kind::Confirm, Confirm);
    reopen();
    auto lines =
        query(QStringLiteral("SELECT ReturnPut, Checkout, CheckoutTime, DiscountRate, DiscountMoney, "
                             "AfterDiscountPrice, Price, MethodPayment FROM xsmx WHERE OddNumbers = ?"),
              {Bill});
    for (lines->first(); !lines->eof(); lines->next()) {
        EXPECT_EQ(lines->fieldString(QStringLiteral("ReturnPut")), QStringLiteral("0"));
        EXPECT_EQ(lines->fieldInteger(QStringLiteral("Checkout")), 0);
        EXPECT_EQ(lines->fieldString(QStringLiteral("CheckoutTime")), QString());
        // 100 is the full price; one of the seeded lines had 90.
        EXPECT_EQ(lines->fieldDouble(QStringLiteral("DiscountRate")), 100);
        EXPECT_EQ(lines->fieldMoney(QStringLiteral("DiscountMoney")), Currency());
        EXPECT_EQ(lines->fieldMoney(QStringLiteral("AfterDiscountPrice")),
                  lines->fieldMoney(QStringLiteral("Price")));
        EXPECT_EQ(lines->fieldString(QStringLiteral("MethodPayment")), QString());
    }
    auto log = query(QStringLiteral("SELECT * FROM qxfjzjl"));
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->fieldString(QStringLiteral("Operation")), QStringLiteral("整桌反结账"));
    EXPECT_EQ(log->fieldString(QStringLiteral("DeskAccountNo")), Desk);
    EXPECT_EQ(log->fieldString(QStringLiteral("DeskAccountName")), QStringLiteral("七号桌"));
    // The log keeps the bill as it was settled: 2 - 1 + 1 = 2 pieces and 18 - 5 + 0 = 13 in money.
    // The reopened lines would add up to 15.
    EXPECT_EQ(log->fieldDouble(QStringLiteral("OrderNumber")), 2);
    EXPECT_EQ(log->fieldMoney(QStringLiteral("OrderMoney")).toText(), QStringLiteral("13"));
    // Two people are recorded: the cashier at the till and the administrator who signed in for
    // this one step.
    EXPECT_EQ(log->fieldString(QStringLiteral("CashierName")), QStringLiteral("张三"));
    EXPECT_EQ(log->fieldString(QStringLiteral("OperatorNo")), QStringLiteral("admin"));
    EXPECT_EQ(log->fieldString(QStringLiteral("OperatorName")), QStringLiteral("王经理"));
    EXPECT_EQ(zzfjzfom->txtzz->text(), QStringLiteral("0007|七号桌"));
}

// A member bill not yet uploaded is refused; the member question's Cancel leaves the bill settled.
TEST_P(AntiCheckoutTest, MemberBillsNotUploadedOrDeclinedStaySettled)
{
    seed(false, true);
    // The only box: the refusal comes before any question is asked.
    box(Dialogs::Kind::Information,
        QStringLiteral("使用会员卡的订单未上传到后台管理系统暂不能反结账，请稍后再试！"));
    reopen();
    EXPECT_EQ(snapshot(), settled(false, true));

    seed(true, true);
    box(Dialogs::Kind::Confirm, MemberQuestion, false);
    reopen();
    EXPECT_EQ(snapshot(), settled(true, true));
    // Declining closes the dialog although nothing changed, unlike a failure, which keeps it open.
    EXPECT_FALSE(stillOpen);
    EXPECT_FALSE(zzfjzfom->FboolCancel); // the board refresh runs
}

// A database failure in the local steps after the withdrawal: nothing of them stays, the bill is marked for
// the upload again, the reason is shown, and "反结账" can be pressed again.
TEST_P(AntiCheckoutTest, AFailedLocalStepUndoesItAllAndMarksTheBillForUpload)
{
    seed(true, false);
    // Without its log table the local write fails, while the cloud has already accepted the
    // withdrawal by then.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE qxfjzjl")));
    box(Dialogs::Kind::Confirm, Confirm);
    // The cloud's success is reported first, then the failure of the local steps. The expected
    // text of the second box is only its beginning; the full one is compared at the end.
    box(Dialogs::Kind::Information, Done);
    box(Dialogs::Kind::Information, Failed);
    reopen();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(zzfjzfom->btfjz->isEnabled());
    Snapshot expected = settled(true, false);
    // The one lasting change: the cloud no longer has the bill, so its lines may not keep the mark
    // of uploaded ones.
    expected.uploadedLines = 0;
    expected.logRows = -1; // the table is gone
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(desk.intFlag, DeskState::Settled);
    EXPECT_EQ(script.shownTexts.last(), Failed + QStringLiteral("反结账写入数据库失败"));
}

// The warehouse column is checked before the cloud is asked; a column that exists changes with Stock.
TEST_P(AntiCheckoutTest, TheWarehouseColumnIsCheckedFirst)
{
    GintIsWarehouses = 1;
    // There is no column kc02. The second code is not a column name at all, but put into an update
    // after kc it would read as two assignments, so it must be refused as unknown too.
    for (const char* code : {"02", "01 = 0, Stock"}) {
        SCOPED_TRACE(code);
        seed(true, false);
        GstrOutboundWarehouse = QString::fromLatin1(code);
        // Only the end of the message, which leaves the part that names the warehouse open.
        box(Dialogs::Kind::Information, QStringLiteral("的库存，无法反结账！"));
        reopen();
        EXPECT_EQ(snapshot(), settled(true, false));
        EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storePayCheckOutNew")), 0);
    }
    GstrOutboundWarehouse = QStringLiteral("01");
    seed(true, false);
    // A value other than Stock's 10 shows that each column is changed from its own amount.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE sp SET kc01 = 5")));
    box(Dialogs::Kind::Confirm, Confirm);
    box(Dialogs::Kind::Information, Done);
    reopen();
    EXPECT_EQ(snapshot(), reopened());
    auto kc = query(QStringLiteral("SELECT ProductNo, kc01 FROM sp ORDER BY ProductNo"));
    ASSERT_EQ(kc->recordCount(), 2);
    // 5 + 2 = 7 for the dish sold, and 5 - 1 = 4 for the one returned; the snapshot has already
    // checked the same steps in Stock.
    EXPECT_EQ(kc->fieldDouble(QStringLiteral("kc01")), 7);
    kc->next();
    EXPECT_EQ(kc->fieldDouble(QStringLiteral("kc01")), 4);
}

// Missing inputs, a wrong password, another level and two matching rows are refused and change nothing.
TEST_P(AntiCheckoutTest, TheAdministratorMustBeExactlyOne)
{
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("czy"),
        {QStringLiteral("LoginName"), QStringLiteral("UserName"), QStringLiteral("Pwd"),
         QStringLiteral("Level")},
        {QStringLiteral("cashier"), QStringLiteral("收银"), AdminPasswordDigest(QStringLiteral("pw")), 1}));
    // Two operators share login, password and level, so the sign-in finds two rows and cannot tell
    // who is meant.
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("czy"),
        {QStringLiteral("LoginName"), QStringLiteral("UserName"), QStringLiteral("Pwd"),
         QStringLiteral("Level")},
        {QStringLiteral("twice"), QStringLiteral("甲"), AdminPasswordDigest(QStringLiteral("pw")), 2}));
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("czy"),
        {QStringLiteral("LoginName"), QStringLiteral("UserName"), QStringLiteral("Pwd"),
         QStringLiteral("Level")},
        {QStringLiteral("twice"), QStringLiteral("乙"), AdminPasswordDigest(QStringLiteral("pw")), 2}));
    // A password of one blank counts as missing. The last three cases share one message, so the
    // text does not tell whether the password, the level or the number of matches was the reason.
    const struct
    {
        const char* login;
        const char* password;
        const char* shown;
    } cases[] = {{"", "admin123", "请输入管理员登录名!"},
                 {"admin", " ", "请输入密码或口令!"},
                 {"admin", "wrong", "管理员登录名或口令错误！"},
                 {"cashier", "pw", "管理员登录名或口令错误！"},
                 {"twice", "pw", "管理员登录名或口令错误！"}};
    // Seeded once for all cases: none may change anything, so one comparison after the loop covers
    // them all.
    seed(false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        // No confirmation is expected, because the sign-in is checked before the question.
        box(Dialogs::Kind::Information, QString::fromUtf8(c.shown));
        reopen(QString::fromUtf8(c.login), QString::fromUtf8(c.password));
        EXPECT_TRUE(stillOpen);
    }
    EXPECT_EQ(snapshot(), settled(false, false));
}

// The dialog holds the upload flag while shown and gives it back; "反结账" is usable at every show, and
// "取消" leaves everything as it was.
TEST_P(AntiCheckoutTest, TheUploadWaitsWhileTheDialogIsShown)
{
    seed(false, false);
    // Both starting values are needed: a dialog that simply cleared the flag on closing would pass
    // with false but fail with true.
    for (bool before : {false, true}) {
        GboolUploading = before;
        // Left disabled on purpose, so that only the showing itself can enable it.
        zzfjzfom->btfjz->setEnabled(false);
        bool held = false;
        bool enabled = false;
        script.expectModal(QStringLiteral("zzfjzfom"), [&](TForm&) {
            held = GboolUploading;
            enabled = zzfjzfom->btfjz->isEnabled();
            zzfjzfom->btqxClick();
            return zzfjzfom->ModalResult;
        });
        zzfjzfom->FstrDeskLabel = Label;
        zzfjzfom->FLstvDataforZzfjz = &desk;
        zzfjzfom->ShowModal();
        EXPECT_TRUE(held);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(zzfjzfom->FboolCancel);
        EXPECT_EQ(GboolUploading, before);
    }
    EXPECT_EQ(snapshot(), settled(false, false));
    EXPECT_EQ(zzfjzfom->labdh->text(), Bill);
    // 2 - 1 + 1 pieces and 18 - 5 + 0 in money, summed over the bill's three lines.
    EXPECT_EQ(zzfjzfom->txtdcsl->text(), QStringLiteral("2"));
    EXPECT_EQ(zzfjzfom->txthjje->text(), QStringLiteral("13"));
}

// The upload race: the five-minute upload that comes while the dialog is shown sends nothing, so the bill
// read as not uploaded is reopened without ever reaching the cloud.
TEST_P(AntiCheckoutTest, TheUploadTimerSendsNothingWhileTheDialogIsShown)
{
    seed(false, false);
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("clwldd"), QStringLiteral("0"));
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("AutoTarvik"), QStringLiteral("0"));
    GboolClosing = false;
    CreateForm(frmmain);
    // The main form's launcher is replaced by one that starts nothing and returns 0, so no other
    // program runs during the test.
    frmmain->Companions.launcher = [](const QString&, const QStringList&) {
        return std::optional<qint64>(0);
    };
    GboolUploadDone = false;
    script.expectModal(QStringLiteral("zzfjzfom"), [&](TForm&) {
        // Called from inside the dialog's handler, while the dialog holds GboolUploading; that
        // flag is what turns the upload away.
        frmmain->tmrUpdateXsmxTimer();
        EXPECT_TRUE(GboolUploadDone); // no pass was started
        zzfjzfom->edczybh->setText(QStringLiteral("admin"));
        zzfjzfom->edczymm->setText(QStringLiteral("admin123"));
        zzfjzfom->btfjzClick();
        return zzfjzfom->ModalResult;
    });
    // The confirmation alone, with no result box after it, is the course of a bill that was never
    // uploaded.
    script.expect(Dialogs::Kind::Confirm, Confirm);
    zzfjzfom->FstrDeskLabel = Label;
    zzfjzfom->FLstvDataforZzfjz = &desk;
    zzfjzfom->ShowModal();
    EXPECT_FALSE(GboolUploading);
    EXPECT_EQ(snapshot(), reopened());
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 0);
    // The fixture knows nothing of the main form, so it is deleted here and its pointer cleared.
    delete frmmain;
    frmmain = nullptr;
}

// The bill picker lists the table's settled bills started within the last 24 hours; its confirmation hands
// the chosen bill to the dialog, which then reopens that one; online orders are refused.
TEST_P(AntiCheckoutTest, TheBillPickerListsTheLastDay)
{
    seed(false, false);
    // Only the lines go; the table's row with its current bill stays and decides what the dialog
    // shows first.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM xsmx")));
    // With the clock at 10:00 on 2 March, the last 24 hours begin at 10:00 on 1 March. Bill 00061
    // started one second earlier and must be missing from the list.
    Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    line(QStringLiteral("00061"), "0101", "宫保鸡丁", "10", 1, 100, "10", QStringLiteral("0"), {},
         QStringLiteral("2024-03-01 09:59:59"), 1);
    line(QStringLiteral("00062"), "0101", "宫保鸡丁", "10", 1, 100, "10", QStringLiteral("0"), {},
         QStringLiteral("2024-03-01 19:00:00"), 1);
    line(QStringLiteral("00062"), "0102", "鱼香肉丝", "5", 2, 100, "10", QStringLiteral("0"), {},
         QStringLiteral("2024-03-01 19:00:00"), 1);
    // Only the price mode 外卖订单 makes this an online order. The list still has it; the refusal
    // comes when it is chosen.
    line(QStringLiteral("00063"), "0101", "宫保鸡丁", "10", 3, 100, "30", QStringLiteral("0"), {},
         QStringLiteral("2024-03-01 21:00:00"), 2, QStringLiteral("外卖订单"));
    line(Bill, "0101", "宫保鸡丁", "10", 2, 90, "18", QStringLiteral("0"), {},
         QStringLiteral("2024-03-02 08:00:00"), 3);
    auto rows = SettledBillsOfLastDay(Desk, Clock::now());
    ASSERT_TRUE(rows.ok());
    QStringList listed;
    // One entry for each bill, its lines summed: 00062 has 1 + 2 = 3 pieces and 10 + 10 = 20 in
    // money.
    for (const TSettledBillRow& r : rows.value())
        listed << r.oddNumbers + u' ' + r.numbers.toText() + u' ' + r.paidIns.toText();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("00062 3 20"), QStringLiteral("00063 3 30"),
                                   QStringLiteral("00072 2 18")}));

    // The dialog shows the last bill; the picker gives it the older one.
    script.expectModal(QStringLiteral("zzfjzfom"), [&](TForm&) {
        EXPECT_EQ(zzfjzfom->labdh->text(), Bill);
        zzfjzfom->suiImageButton1Click();
        // The picker opens without blocking, so the handler can go on and operate it.
        EXPECT_TRUE(frmSelectOrder->isVisible());
        EXPECT_EQ(frmSelectOrder->parent(), zzfjzfom);
        EXPECT_EQ(frmSelectOrder->grid->rowCount(), 3);
        // Row 1 is 00063, the second in the list; the dialog has to keep its own bill after the
        // refusal.
        frmSelectOrder->grid->selectRow(1);
        frmSelectOrder->btnOkClick(); // the take-away order
        EXPECT_EQ(zzfjzfom->labdh->text(), Bill);
        frmSelectOrder->grid->selectRow(0);
        // Confirming hides the picker and passes 00062 on, and the dialog's totals change with it.
        frmSelectOrder->btnOkClick();
        EXPECT_FALSE(frmSelectOrder->isVisible());
        EXPECT_EQ(zzfjzfom->labdh->text(), QStringLiteral("00062"));
        EXPECT_EQ(zzfjzfom->txtdcsl->text(), QStringLiteral("3"));
        EXPECT_EQ(zzfjzfom->txthjje->text(), QStringLiteral("20"));
        zzfjzfom->edczybh->setText(QStringLiteral("admin"));
        zzfjzfom->edczymm->setText(QStringLiteral("admin123"));
        zzfjzfom->btfjzClick();
        return zzfjzfom->ModalResult;
    });
    // The refusal inside the picker comes up before the dialog's own question, so it is scripted
    // first.
    script.expect(Dialogs::Kind::Information, QStringLiteral("网络订单不能反结账！"));
    script.expect(Dialogs::Kind::Confirm, Confirm);
    zzfjzfom->FstrDeskLabel = Label;
    zzfjzfom->FLstvDataforZzfjz = &desk;
    zzfjzfom->ShowModal();
    auto open = query(QStringLiteral("SELECT OddNumbers FROM xsmx WHERE Checkout = 0 ORDER BY OddNumbers"));
    QStringList reopenedBills;
    for (open->first(); !open->eof(); open->next())
        reopenedBills << open->fieldString(QStringLiteral("OddNumbers"));
    // The same number twice, one for each line of 00062; no other bill was opened.
    EXPECT_EQ(reopenedBills, (QStringList{QStringLiteral("00062"), QStringLiteral("00062")}));
    EXPECT_EQ(desk.strOddNumbers, QStringLiteral("00062"));
    EXPECT_EQ(desk.intWaterNo, 2); // the table's water number stays
    // Once the dialog is closed the picker has no parent again, so deleting the dialog cannot take
    // it along.
    EXPECT_EQ(frmSelectOrder->parent(), nullptr);
}

// Without this instantiation GoogleTest would have no parameters to run the TEST_P bodies with.
PELLAGO_ON_BOTH_ENGINES(AntiCheckoutTest);

} // namespace
