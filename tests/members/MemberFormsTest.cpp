#include "MemberForms.h"
#include "BillPrinterFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "MemberBooking.h"
#include "ScriptedResponder.h"
#include "SoapClient.h"
#include "VipMember.h"
#include "transferInfoService.h"
#include "qtbkfrm.h"
#include "qtczfrm.h"
#include "qtfhfrm.h"
#include "tkfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Dialogs::Kind;

const QString Gold = QStringLiteral("88000001"); // V0001: balance 1000, points 500

// The money forms as the program creates them, over a shop whose bill printer is a queue of the private CUPS
// scheduler and whose cloud is the stand-in.
class MemberFormsTest : public BillPrinterFixture
{
protected:
    // The base goes first, since it may skip or fail the test. The forms are created last, because
    // the script lambdas reach them through their global pointers and need them in place before a
    // Show function runs.
    void SetUp() override
    {
        BillPrinterFixture::SetUp();
        // A skip or fatal failure in the base only leaves the base's own SetUp, so it has to be
        // asked for here to stop the rest.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud(1500);
        GstrLoginUser = QStringLiteral("001");
        GstrMachineNo = QStringLiteral("001");
        GstrBranchNo = QStringLiteral("8800001");
        GintMemberTicket = 1;
        // The expected dates hang on this moment: a card issued on 2026-03-14 opens that day and
        // is valid until 2027-03-14.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
        CreateForm(qtczfom);
        CreateForm(tkfom);
        CreateForm(qtfhfom);
        CreateForm(qtbkfom);
    }
    // GoogleTest calls this after a skipped or failed SetUp too, when the forms may not have been
    // created; deleting a null pointer then does nothing.
    void TearDown() override
    {
        // The list holds copies of the pointers, so the globals still point at deleted forms after
        // the loop and are set to null one by one below.
        for (TForm* form : std::initializer_list<TForm*>{qtczfom, tkfom, qtfhfom, qtbkfom})
            delete form;
        qtczfom = nullptr;
        tkfom = nullptr;
        qtfhfom = nullptr;
        qtbkfom = nullptr;
        GintMemberTicket = 0;
        Clock::clearFixed();
        BillPrinterFixture::TearDown();
    }

    // Replaces the text key by key, so that the entry's filter sees each character, which setText
    // would bypass. Return makes a form act (look up, or go on to book); pass enter = false to
    // fill a field and leave the form waiting.
    static void type(QLineEdit* edit, const QString& text, bool enter = true)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // A failed query gives -1, which no expected row count can equal.
    int rows()
    {
        return GetFieldInteger(QStringLiteral("select count(*) as n from czjl"), {}, QStringLiteral("n"))
            .valueOr(-1);
    }
    QString column(const QString& name, qint64 nth = 0)
    {
        auto q = OpenQuery(QStringLiteral("select * from czjl order by zj"));
        if (!q || q.value()->recordCount() <= nth)
            return QStringLiteral("<none>");
        q.value()->moveTo(int(nth));
        return q.value()->fieldString(name);
    }
    // The stand-in's bookings of the card.
    QJsonArray bookings(const QString& card)
    {
        // The empty object changes no setting; the answer carries the state, with the bookings
        // listed by card number.
        auto state = HttpExchange(QStringLiteral("http://127.0.0.1:%1/control").arg(cloud.port()), "{}",
                                  "application/json", 5000);
        // A failed exchange gives an empty array, just as a card without bookings does. Tests that
        // index into the result assert its size first.
        if (!state)
            return {};
        return QJsonDocument::fromJson(state.value())
            .object()
            .value(QStringLiteral("bookings"))
            .toObject()
            .value(card)
            .toArray();
    }

    LocalCloud cloud;
};

// The top-up of 100 with a gift of 20: one call, two rows, one receipt with both; the next look-up shows it.
TEST_P(MemberFormsTest, ATopUpWithAGiftPrintsOneReceiptOfBothRows)
{
    ScriptedResponder script;
    // The lambda runs while the form is modal, and its return value closes the form with that
    // result.
    script.expectModal(QStringLiteral("qtczfom"), [&](TForm&) {
        Tqtczfom& f = *qtczfom;
        EXPECT_EQ(f.Combdyxp->currentIndex(), 1);
        EXPECT_FALSE(f.Combdyxp->parentWidget()->isEnabled());
        // No card has been looked up yet, so there is nothing to book and b1 is still off.
        EXPECT_FALSE(f.b1->isEnabled());
        type(f.edkh, Gold + QStringLiteral("#*")); // the signs outside the filter never arrive
        EXPECT_EQ(f.edxm->text(), QStringLiteral("王金华"));
        EXPECT_EQ(f.edyye->text(), QStringLiteral("1000"));
        // No Return here: it would go straight to the confirmation, before the gift is filled in.
        type(f.edczje, QStringLiteral("100"), false);
        f.chekzs->click();
        type(f.edzsje, QStringLiteral("20"), false);
        // The new balance is shown before anything is booked: 1000 + 100 + 20 = 1120.
        EXPECT_EQ(f.edxye->text(), QStringLiteral("1120"));
        QTest::keyClick(f.edzsje, Qt::Key_Return); // clicks b1
        // A finished top-up empties the form, so the card is looked up again to see the cloud's
        // own 1120.
        EXPECT_TRUE(f.edxm->text().isEmpty());
        type(f.edkh, Gold);
        EXPECT_EQ(f.edyye->text(), QStringLiteral("1120"));
        return int(mrOk);
    });
    // A gift brings a second question, about the gift taking no cash. A top-up without a gift asks
    // only the first.
    script.expect(Kind::Confirm, QStringLiteral("确定要充值<100元>,赠送<20元>吗?"))
        .expect(Kind::Confirm, QStringLiteral("赠送金额不收取现金，确定吗?"))
        .expect(Kind::Information, QStringLiteral("充值完成！"));
    ShowCardTopUp();
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("存款金额:100.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("存款金额:20.00"))) << text.toStdString();
    EXPECT_EQ(CupsTestQueues::completedJobs(queue), 1);
    EXPECT_EQ(rows(), 2);
    // The cloud sees one booking of the sum, 100 + 20 = 120, while the log keeps the two amounts
    // in separate rows.
    const QJsonArray booked = bookings(Gold);
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(booked[0].toObject().value(QStringLiteral("money")).toString(), QStringLiteral("120"));
}

// Each form refuses the cards its checks refuse, and the visible entry takes the focus again.
TEST_P(MemberFormsTest, RefusedCardsShowTheirTextsAndSendNothing)
{
    // One refused look-up. The form supplies the object name the script waits for, show opens it,
    // and lookUp runs inside the modal form, where the entry is visible and can take the focus.
    struct Case
    {
        const char* what;
        TForm* (*form)();
        void (*show)();
        std::function<QLineEdit*()> lookUp; // chooses the mode, types the entry; gives the entry
        QString text;
    };
    // The cards differ in what bars them: 88000007 (V0007) is lost, 88000006 (V0006) is disabled,
    // 88000008 holds points but no money, and 88000003 holds money but no points. The last is
    // refused only by the points return, and the refund test uses it as a good card.
    const QList<Case> cases = {
        {"top-up of a lost card", [] { return static_cast<TForm*>(qtczfom); }, ShowCardTopUp,
         [] {
             type(qtczfom->edkh, QStringLiteral("88000007"));
             return qtczfom->edkh;
         },
         QStringLiteral("此卡已经 挂失 不能充值!")},
        {"top-up of a disabled card by number", [] { return static_cast<TForm*>(qtczfom); }, ShowCardTopUp,
         [] {
             // The form opens in card mode; this switches it to look-up by number and must come
             // before typing into edbh.
             qtczfom->RadioButton1->click();
             type(qtczfom->edbh, QStringLiteral("V0006"));
             return qtczfom->edbh;
         },
         QStringLiteral("此卡已经禁用！")},
        {"top-up of a points card", [] { return static_cast<TForm*>(qtczfom); }, ShowCardTopUp,
         [] {
             type(qtczfom->edkh, QStringLiteral("88000008"));
             return qtczfom->edkh;
         },
         QStringLiteral("此卡不是储值卡,不能充值!")},
        {"refund of a points card", [] { return static_cast<TForm*>(tkfom); }, ShowCardRefund,
         [] {
             type(tkfom->edkh, QStringLiteral("88000008"));
             return tkfom->edkh;
         },
         QStringLiteral("此卡不是储值卡,不能退款!")},
        {"refund of a lost card by number", [] { return static_cast<TForm*>(tkfom); }, ShowCardRefund,
         [] {
             tkfom->rbbh->click();
             type(tkfom->edbh, QStringLiteral("V0007"));
             return tkfom->edbh;
         },
         QStringLiteral("此卡已经 挂失 不能退款!")},
        {"points return of a card without points", [] { return static_cast<TForm*>(qtfhfom); },
         ShowPointsReturn,
         [] {
             type(qtfhfom->edkh, QStringLiteral("88000003"));
             return qtfhfom->edkh;
         },
         QStringLiteral("此卡不是积分卡,不能返还!")},
        {"points return of a disabled card", [] { return static_cast<TForm*>(qtfhfom); }, ShowPointsReturn,
         [] {
             type(qtfhfom->edkh, QStringLiteral("88000006"));
             return qtfhfom->edkh;
         },
         QStringLiteral("此卡已经禁用！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own script, so a text expected of one form cannot be met by the next.
        ScriptedResponder script;
        script.expectModal(c.form()->objectName(), [&](TForm&) {
            QLineEdit* entry = c.lookUp();
            // The refused number is wiped and the focus is back, so the next card can be swiped
            // without a click.
            EXPECT_TRUE(entry->text().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), entry);
            return int(mrOk);
        });
        script.expect(Kind::Information, c.text);
        c.show();
    }
    // Checked after the loop, so one row from any of the cases is enough to fail.
    EXPECT_EQ(rows(), 0);
    for (const QString& card : {QStringLiteral("88000006"), QStringLiteral("88000007"),
                                QStringLiteral("88000008"), QStringLiteral("88000003")})
        EXPECT_TRUE(bookings(card).isEmpty());
}

// A refund after a look-up by number sends the number with an empty card, logs "h" + machine and prints; a
// failed look-up after a good one leaves nothing to refund.
TEST_P(MemberFormsTest, ARefundByNumberSendsTheNumberAndPrintsItsReceipt)
{
    ScriptedResponder script;
    script.expectModal(QStringLiteral("tkfom"), [&](TForm&) {
        Ttkfom& f = *tkfom;
        f.rbbh->click();
        type(f.edbh, QStringLiteral("V0003"));
        EXPECT_EQ(f.edye->text(), QStringLiteral("300"));
        EXPECT_EQ(QApplication::focusWidget(), f.edtk);
        // The field takes three decimals as typed, which the next line confirms; the refusal comes
        // from the check behind b1.
        type(f.edtk, QStringLiteral("0.125"), false);
        EXPECT_EQ(f.edtk->text(), QStringLiteral("0.125"));
        f.b1->click();
        // One hundredth above the balance of 300, the smallest amount that must be refused.
        type(f.edtk, QStringLiteral("300.01"), false);
        f.b1->click();
        // Return on a valid amount leads to the confirmation and the refund, and the form is then
        // emptied.
        type(f.edtk, QStringLiteral("30"));
        EXPECT_TRUE(f.edxm->text().isEmpty());
        // A good look-up, then a failed one: the earlier member is gone.
        type(f.edbh, QStringLiteral("V0003"));
        type(f.edbh, QStringLiteral("V9999"));
        EXPECT_TRUE(f.edbhxx->text().isEmpty());
        // Without Return no look-up runs, so the number stands in the entry with no member behind
        // it. With edbhxx empty as well, b1 must ask for a card instead of refunding 5; the single
        // row and booking below confirm it.
        type(f.edbh, QStringLiteral("V0003"), false);
        type(f.edtk, QStringLiteral("5"), false);
        f.edbh->setText(QStringLiteral("V0003"));
        f.edbhxx->clear();
        f.b1->click();
        return int(mrOk);
    });
    // These follow the lambda step by step: 0.125, 300.01, the question and success for 30, V9999,
    // and the last b1. Good look-ups raise no dialog.
    script.expect(Kind::Information, QStringLiteral("金额最多两位小数！"))
        .expect(Kind::Information, QStringLiteral("退款金额不能大于卡内余额！"))
        .expect(Kind::Confirm, QStringLiteral("确定退款吗?"))
        .expect(Kind::Information, QStringLiteral("退款完成！"))
        .expect(Kind::Information, QStringLiteral("会员卡不存在"))
        .expect(Kind::Information, QStringLiteral("请先刷卡"));
    ShowCardRefund();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column(QStringLiteral("MachineNo")), QStringLiteral("h001"));
    // The call carried no card number, so the one logged comes from the member that was looked up.
    EXPECT_EQ(column(QStringLiteral("CardNo")), QStringLiteral("88000003"));
    EXPECT_EQ(column(QStringLiteral("SerialNumber")), QStringLiteral("V0003"));
    const QJsonArray booked = bookings(QStringLiteral("88000003"));
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(booked[0].toObject().value(QStringLiteral("operation")).toString(), QStringLiteral("退款"));
    const QString text = printedText();
    // 300 - 30 = 270.
    EXPECT_TRUE(text.contains(QStringLiteral("退后余额:270.00"))) << text.toStdString();
}

// A bill printer that is not installed: the top-up is done and logged, and the cashier is told why nothing
// printed, after the success text.
TEST_P(MemberFormsTest, AReceiptThatCannotPrintIsToldAfterTheSuccess)
{
    // Set after SetUp, so only the printer is wrong and the booking itself runs as usual.
    GstrAccountPrinter = QStringLiteral("前台没有的打印机");
    ScriptedResponder script;
    script.expectModal(QStringLiteral("qtczfom"), [&](TForm&) {
        type(qtczfom->edkh, Gold);
        type(qtczfom->edczje, QStringLiteral("10"));
        return int(mrOk);
    });
    script.expect(Kind::Confirm, QStringLiteral("确定要充值<10元>吗?"))
        .expect(Kind::Information, QStringLiteral("充值完成！"))
        .expect(Kind::Information, QStringLiteral("小票打印失败："));
    ShowCardTopUp();
    // shownTexts holds the confirmation as well as the two messages, so the print failure is at
    // index 2. The assertion guards that index.
    ASSERT_EQ(script.shownTexts.size(), 3);
    EXPECT_TRUE(script.shownTexts[2].contains(QStringLiteral("前台没有的打印机")))
        << script.shownTexts[2].toStdString();
    EXPECT_EQ(rows(), 1);
    expectNothingPrinted();
}

// The cloud books and answers with a fault: the form says the top-up failed, the look-up right after finds it
// booked and logs it once, with its receipt.
TEST_P(MemberFormsTest, AFaultAfterTheTopUpIsCompletedByTheLookUpRightAfter)
{
    ASSERT_TRUE(cloud.control(R"({"failAfter":["vipMemberRechargeAndDonate"]})"));
    ScriptedResponder script;
    script.expectModal(QStringLiteral("qtczfom"), [&](TForm&) {
        type(qtczfom->edkh, Gold);
        type(qtczfom->edczje, QStringLiteral("50"));
        EXPECT_FALSE(qtczfom->b1->isEnabled());
        return int(mrOk);
    });
    script.expect(Kind::Confirm, QStringLiteral("确定要充值<50元>吗?"))
        .expect(Kind::Information, QStringLiteral("充值失败！"))
        .expect(Kind::Information, QStringLiteral("上次充值已在云端完成，本机已补记。"));
    ShowCardTopUp();
    EXPECT_EQ(rows(), 1);
    // Still one booking: the missing row was written from the look-up, without sending the top-up
    // again.
    EXPECT_EQ(bookings(Gold).size(), 1);
    EXPECT_TRUE(printedText().contains(QStringLiteral("存款金额:50.00")));
}

// The points return takes the member's own card from a look-up by number and logs the negative points.
TEST_P(MemberFormsTest, APointsReturnByNumberLogsTheMembersCard)
{
    ScriptedResponder script;
    script.expectModal(QStringLiteral("qtfhfom"), [&](TForm&) {
        Tqtfhfom& f = *qtfhfom;
        EXPECT_EQ(f.edkh->echoMode(), QLineEdit::Password);
        f.RadioButton1->click();
        type(f.edbh, QStringLiteral("V0001"));
        EXPECT_EQ(f.edyjf->text(), QStringLiteral("500"));
        // One point more than the 500 held: the form shows -1 and leaves the refusal to b1.
        type(f.edkcjf, QStringLiteral("501"), false);
        EXPECT_EQ(f.edxjf->text(), QStringLiteral("-1"));
        f.b1->click();
        type(f.edkcjf, QStringLiteral("50"));
        return int(mrOk);
    });
    script.expect(Kind::Information, QStringLiteral("积分不够!"))
        .expect(Kind::Confirm, QStringLiteral("确定要扣除积分<50>分吗?"))
        .expect(Kind::Information, QStringLiteral("积分返还成功！"));
    ShowPointsReturn();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column(QStringLiteral("CardNo")), Gold);
    EXPECT_EQ(column(QStringLiteral("Operate")), QStringLiteral("返还"));
    // Compared as a value through Currency, so that the way an engine writes decimals does not
    // matter.
    EXPECT_EQ(Currency::fromVariant(column(QStringLiteral("Integral"))).toText(), QStringLiteral("-50"));
    // A points return moves no money and prints no receipt.
    expectNothingPrinted();
}

// A card issued with a prestored amount and points prints its receipt; its password reaches no log.
TEST_P(MemberFormsTest, ACardIssuePrintsItsReceiptAndLogsNoPassword)
{
    // The card type must be in ka before the form opens, as it is picked by name below. Its rate
    // of 0.85 appears in the form as 85 and reaches the cloud as 0.85 again.
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("ka"),
        {QStringLiteral("CardType"), QStringLiteral("Recharge"), QStringLiteral("Discount"),
         QStringLiteral("DiscountRate"), QStringLiteral("Integral"), QStringLiteral("IntegralNumber"),
         QStringLiteral("LimitTime"), QStringLiteral("Time"), QStringLiteral("MemberPrice")},
        {QStringLiteral("金卡"), QStringLiteral("是"), QStringLiteral("固定折扣"), 0.85, QStringLiteral("是"),
         1, QStringLiteral("否"), 0, QStringLiteral("是")}));
    // The debug folder is set up so that a log can be written and then searched for the password.
    QDir(folder.path()).mkpath(QStringLiteral("debug"));
    GstrDebugDir = folder.file(QStringLiteral("debug/"));
    ScriptedResponder script;
    script.expectModal(QStringLiteral("qtbkfom"), [&](TForm&) {
        Tqtbkfom& f = *qtbkfom;
        EXPECT_EQ(f.dtyxq->date(), QDate(2027, 3, 14));
        f.edbh->setText(QStringLiteral("V0001")); // the number filter lets digits through only
        // setText sends no key, so the handler is called directly; V0001 belongs to a member and
        // is refused.
        f.edbhEnter();
        type(f.edbh, QStringLiteral("9001"));
        EXPECT_TRUE(f.edkh->isVisible());
        // Gold is already registered and is refused with edkh still shown; the free card after it
        // is accepted and hides the entry.
        type(f.edkh, Gold);
        type(f.edkh, QStringLiteral("99009001"));
        EXPECT_FALSE(f.edkh->isVisible());
        f.CheckBox1->click();
        type(f.edmm, QStringLiteral("secret99"));
        type(f.edmmqr, QStringLiteral("secret99"));
        f.combkl->setCurrentText(QStringLiteral("金卡"));
        EXPECT_EQ(f.edzkl->text(), QStringLiteral("85"));
        // The quote and the percent sign must reach the cloud and come back unchanged.
        f.edxm->setText(QStringLiteral("林'新%"));
        type(f.edyddh, QStringLiteral("13911112222"), false);
        // Three decimals stop the issue at bbk but keep the other fields, so correcting the amount
        // is enough for the second click.
        type(f.Edycje, QStringLiteral("50.125"), false);
        f.bbk->click();
        type(f.Edycje, QStringLiteral("50"), false);
        type(f.Edysjf, QStringLiteral("10"), false);
        f.bbk->click();
        return int(mrOk);
    });
    script.expect(Kind::Information, QStringLiteral("此编号已经存在"))
        .expect(Kind::Information, QStringLiteral("此卡已经被注册,请换卡!"))
        .expect(Kind::Information, QStringLiteral("金额最多两位小数！"))
        .expect(Kind::Information, QStringLiteral("办卡完成！"));
    ShowCardIssue();
    // The card as the cloud now holds it: the values the form sent.
    TTransferInfoService rio;
    const auto issued = LookUpVipMember(rio, QStringLiteral("99009001"), QString());
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    const TVipMemberData& m = issued.value();
    EXPECT_EQ(m.strVipNo, QStringLiteral("9001"));
    EXPECT_EQ(m.strVipName, QStringLiteral("林'新%"));
    EXPECT_EQ(m.douSurplusMoney.toText(), QStringLiteral("50"));
    EXPECT_EQ(m.douSurplusCredists.toText(), QStringLiteral("10"));
    EXPECT_EQ(m.intPasswordLimit, 1);
    EXPECT_EQ(m.strTypeName, QStringLiteral("金卡"));
    EXPECT_EQ(m.douDiscountRate, 0.85);
    EXPECT_EQ(m.intUseTime, 0);
    EXPECT_EQ(m.intValid, 1);
    EXPECT_EQ(m.strState, QStringLiteral("正常"));
    EXPECT_EQ(m.strValidUntil, QStringLiteral("2027-03-14"));
    EXPECT_EQ(m.strMobile, QStringLiteral("13911112222"));
    EXPECT_EQ(m.strOperatePerson, QStringLiteral("001"));
    EXPECT_TRUE(m.strBirthDate.isEmpty()); // no birthday reminder
    EXPECT_EQ(m.strOpenTime, QStringLiteral("2026-03-14"));
    EXPECT_EQ(m.strOpenStore, QStringLiteral("8800001"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column(QStringLiteral("Operate")), QStringLiteral("办卡"));
    EXPECT_EQ(column(QStringLiteral("CardNo")), QStringLiteral("99009001"));
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("存款金额:50.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("赠送积分:10"))) << text.toStdString();
    QFile log(GstrDebugDir + QStringLiteral("debug--xsmx.txt"));
    // The log is searched only if one was written; with no file there is nothing the password
    // could stand in.
    if (log.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("secret99")));
    }
    for (const QString& shown : script.shownTexts)
        EXPECT_FALSE(shown.contains(QStringLiteral("secret99")));
    // This global outlives the test, while the folder it names belongs to this fixture.
    GstrDebugDir.clear();
}

// Runs each TEST_P above once on either database engine.
PELLAGO_ON_BOTH_ENGINES(MemberFormsTest);

} // namespace
