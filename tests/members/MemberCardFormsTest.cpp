/*
 * Drives the card status forms, the card look-up form and two menus through their own widgets and
 * checks what the user is told, which czjl rows appear and what state the cloud then holds. A test
 * queues the dialogs it expects in the script, then types or clicks, so an expectation has to
 * stand before the action that raises it. Orders sent with cloud.control make a cloud call fail or
 * return a fixed text, and they stay until replaced or reset. The forms are globals created afresh
 * for each test, and the member found by a look-up is shared through GVipMember.
 */
#include "BookingJournal.h"
#include "CardStatusForm.h"
#include "Clock.h"
#include "CloudShopDb.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "MemberForms.h"
#include "MemberLookup.h"
#include "ScriptedResponder.h"
#include "hyczfrm.h"
#include "qtbkfrm.h"
#include "qtckfrm.h"
#include "qtczfrm.h"
#include "qtfhfrm.h"
#include "tkfrm.h"
#include "untDataBase.h"
#include "untSet.h"
#include "wnfree.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// SetUp installs this as the fixed clock, so code that asks Clock gets the same time on each run.
const QDateTime Moment(QDate(2026, 3, 14), QTime(10, 5, 7));

// A czjl row as "Operate CardNo SerialNumber UName CardType PreviousBalance PostBalance NewCard MachineNo".
QString rowText(TQuery& r)
{
    // The fields are joined with single spaces and the end is trimmed, so an empty NewCard and
    // MachineNo leave nothing behind: a loss row ends in "300 300". An empty field in the middle
    // would still show as a double space and break the comparison.
    QStringList out;
    for (const char* text : {"Operate", "CardNo", "SerialNumber", "UName", "CardType"})
        out << r.fieldString(QString::fromLatin1(text));
    out << r.fieldMoney(QStringLiteral("PreviousBalance")).toText()
        << r.fieldMoney(QStringLiteral("PostBalance")).toText() << r.fieldString(QStringLiteral("NewCard"))
        << r.fieldString(QStringLiteral("MachineNo"));
    return out.join(u' ').trimmed();
}

// Fixture for the form tests. It owns the five forms it creates, and the helpers below let a test
// act as the cashier and then read back the cloud and the journal table.
class MemberCardFormsTest : public CloudShopDbTest
{
protected:
    int cloudTimeoutMs() const override { return 1500; }

    void SetUp() override
    {
        // The base fixture comes first. A fatal failure inside it only returns from the base
        // method, so the check that follows is needed to stop here before forms are created on an
        // unfinished setup.
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
        GstrLoginUser = QStringLiteral("001");
        GstrMachineNo = QStringLiteral("001");
        Clock::setFixed(Moment);
        // GVipMember outlives a single test, so a member left by an earlier one would otherwise be
        // visible to the new forms.
        ClearVipMember();
        CreateForm(zxfom);
        CreateForm(gsfom);
        CreateForm(jgfom);
        CreateForm(hkfom);
        CreateForm(qtckfom);
    }
    void TearDown() override
    {
        // The forms go before the base TearDown, while what the base fixture set up is still
        // there. After a setup that stopped early the pointers are null, and deleting null does
        // nothing.
        for (TForm* form : std::initializer_list<TForm*>{zxfom, gsfom, jgfom, hkfom, qtckfom})
            delete form;
        // Without the resets, a later SetUp that returns early would leave the old addresses in
        // place and TearDown would delete them a second time.
        zxfom = nullptr;
        gsfom = nullptr;
        jgfom = nullptr;
        hkfom = nullptr;
        qtckfom = nullptr;
        Clock::clearFixed();
        ClearVipMember();
        CloudShopDbTest::TearDown();
    }

    static void enter(QLineEdit* edit, const QString& text)
    {
        // setText replaces the whole entry without key events, so a key filter does not see these
        // characters. That is how a text such as "V9'%" gets into an entry; a test of the filter
        // has to type with keyClicks instead. The Return key then starts the look-up.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Shows the form in the mode, then enters the text into that mode's entry.
    static void lookUp(TCardStatusForm* form, bool byNumber, const QString& text)
    {
        // The form has to be shown before the entry is chosen, because isVisible is false for a
        // child of a hidden form. Without byNumber the visible entry decides: zxfom is given a
        // card number in edkh, gsfom a mobile number in edsfz.
        form->show();
        if (byNumber)
            form->RadioButton1->click();
        QLineEdit* entry = byNumber ? form->edbh : (form->edkh->isVisible() ? form->edkh : form->edsfz);
        enter(entry, text);
    }

    // The card as the cloud has it now.
    TVipMemberData cloudCard(const QString& cardNo, const QString& vipNo = {})
    {
        // Uses a client of its own, apart from the forms. Only the member is returned, so a
        // look-up that finds nothing shows up as empty fields in the caller's comparison. It
        // depends on queryOnevipMemberNew, so an order that makes this call fail must be lifted
        // first.
        TTransferInfoService rio;
        return LookUpMember(rio, {TMemberCall::QueryOneVipMemberNew, cardNo, vipNo, {}}).member;
    }
    QStringList rows()
    {
        // The order by zj matters, because callers take the last entry as the row just written.
        QStringList out;
        auto q = OpenQuery(QStringLiteral("select * from czjl order by zj"));
        EXPECT_TRUE(q.ok()) << q.message().toStdString();
        // The method returns a value, so a fatal ASSERT cannot be used. The failed EXPECT marks
        // the test, and the early return avoids touching a query that does not exist.
        if (!q.ok())
            return out;
        for (; !q.value()->eof(); q.value()->next())
            out << rowText(*q.value());
        return out;
    }

    // Holds the dialogs a test expects, with the answer to give, and records the captions and
    // texts that were shown.
    ScriptedResponder script;
};

// The cases share one cloud and one set of forms, so their order counts. Card 88000007 must be
// refused as already lost before "undo by number" turns it back to 正常.
TEST_P(MemberCardFormsTest, EachStateChangeChecksTheCardConfirmsAndLogsItsRow)
{
    struct Case
    {
        const char* what;
        // The pointers are copied from the globals when the table is built, which works because
        // SetUp has already created the forms.
        TCardStatusForm* form;
        bool byNumber;
        // May be a mobile number, a member number or a card number, depending on the form and
        // byNumber.
        QString entry;
        QString refusal; // at the look-up; empty: accepted
        QString atClick; // refused at the click
        QString confirm;
        // The answer given to the confirmation. With false, no result message and no row are
        // expected.
        bool confirmed;
        QString done;
        QString row; // the row written; empty: none
        // The card number used to read the cloud afterwards, whatever kind of entry found the
        // member.
        QString card;
        QString stateAfter;
    };
    const QString none;
    // The expected rows carry the same balance twice, for example "300 300", because a change of
    // state moves no money. Card 88000006 is refused as disabled although its state reads 正常:
    // being enabled and the state are separate properties.
    const QList<Case> cases = {
        {"loss by mobile", gsfom, false, QStringLiteral("13900000003"), none, none,
         QStringLiteral("确定要挂失<张储>的卡吗?"), true, QStringLiteral("挂失成功！"),
         QStringLiteral("挂失 88000003 V0003 张储 储值卡 300 300"), QStringLiteral("88000003"),
         QStringLiteral("挂失")},
        {"loss of a lost card", gsfom, false, QStringLiteral("13900000007"),
         QStringLiteral("此卡已经 挂失 不能再挂失!"), none, none, false, none, none,
         QStringLiteral("88000007"), QStringLiteral("挂失")},
        {"loss declined", gsfom, true, QStringLiteral("V0002"), none, none,
         QStringLiteral("确定要挂失<李银>的卡吗?"), false, none, none, QStringLiteral("88000002"),
         QStringLiteral("正常")},
        {"undo by number", jgfom, true, QStringLiteral("V0007"), none, none,
         QStringLiteral("确定要解挂<周挂失>的卡吗?"), true, QStringLiteral("解挂成功！"),
         QStringLiteral("解挂 88000007 V0007 周挂失 储值卡 100 100"), QStringLiteral("88000007"),
         QStringLiteral("正常")},
        {"undo of a usable card", jgfom, false, QStringLiteral("13900000001"),
         QStringLiteral("此卡未挂失,不能解挂!"), none, none, false, none, none, QStringLiteral("88000001"),
         QStringLiteral("正常")},
        {"loss of a disabled card", gsfom, false, QStringLiteral("13900000006"),
         QStringLiteral("此卡已经禁用！"), none, none, false, none, none, QStringLiteral("88000006"),
         QStringLiteral("正常")},
        {"undo of a disabled card", jgfom, false, QStringLiteral("13900000006"),
         QStringLiteral("此卡已经禁用！"), none, none, false, none, none, QStringLiteral("88000006"),
         QStringLiteral("正常")},
        {"cancel of a disabled card", zxfom, false, QStringLiteral("88000006"),
         QStringLiteral("此卡已经禁用！"), none, none, false, none, none, QStringLiteral("88000006"),
         QStringLiteral("正常")},
        {"cancel of a card with money", zxfom, true, QStringLiteral("V0001"), none,
         QStringLiteral("卡内还有存款，不能注销！"), none, false, none, none, QStringLiteral("88000001"),
         QStringLiteral("正常")},
        {"cancel at balance 0 by card", zxfom, false, QStringLiteral("88000011"), none, none,
         QStringLiteral("确定要注销<冯零>的卡吗?"), true, QStringLiteral("注销成功！"),
         QStringLiteral("注销 88000011 V0011 冯零 储值卡 0 0"), QStringLiteral("88000011"),
         QStringLiteral("注销")},
        {"cancel by number carries the card", zxfom, true, QStringLiteral("V0008"), none, none,
         QStringLiteral("确定要注销<吴积分>的卡吗?"), true, QStringLiteral("注销成功！"),
         QStringLiteral("注销 88000008 V0008 吴积分 积分卡 0 0"), QStringLiteral("88000008"),
         QStringLiteral("注销")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = rows();
        // A refusal appears as soon as Return is pressed in the entry, so it has to be queued
        // before the look-up.
        if (!c.refusal.isEmpty())
            script.expect(Dialogs::Kind::Information, c.refusal);
        lookUp(c.form, c.byNumber, c.entry);
        // The button is the visible result of the check: enabled for an accepted card, disabled
        // after a refusal.
        EXPECT_EQ(c.form->b1->isEnabled(), c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            // The form shows the mobile number of the member found, also when the look-up went by
            // card or member number.
            EXPECT_EQ(c.form->edsfzxx->text(), cloudCard(c.card).strMobile);
            // A refusal at the click takes the place of the confirmation. V0001 passes the look-up
            // for cancelling and is stopped only here, because the card still holds money.
            if (!c.atClick.isEmpty())
                script.expect(Dialogs::Kind::Information, c.atClick);
            else
                script.expect(Dialogs::Kind::Confirm, c.confirm, c.confirmed);
            if (!c.done.isEmpty())
                script.expect(Dialogs::Kind::Information, c.done);
            c.form->b1->click();
        }
        const QStringList after = rows();
        // This check is fatal because last() below needs a row. The count also proves that
        // refused, declined and stopped cases wrote nothing.
        ASSERT_EQ(after.size(), before.size() + (c.row.isEmpty() ? 0 : 1));
        if (!c.row.isEmpty()) {
            EXPECT_EQ(after.last(), c.row);
            EXPECT_FALSE(c.form->b1->isEnabled()); // back to no member
            EXPECT_TRUE(c.form->edxm->text().isEmpty());
        }
        // The state is read from the cloud, not from the form, so a declined loss for V0002 is
        // shown to have left the card at 正常.
        EXPECT_EQ(cloudCard(c.card).strState, c.stateAfter);
        // Hidden again so that the next case using this form starts with a fresh show.
        c.form->hide();
    }
    // The two counts agree only if each dialog shown carried this one caption.
    EXPECT_TRUE(script.shownCaptions.count(QStringLiteral("系统信息")) == script.shownCaptions.size());
}

// A replacement takes two entries: first the member, whose card must be lost, then the new card
// number. The entry for the new card appears only once the first step has succeeded.
TEST_P(MemberCardFormsTest, AReplacementTakesOnlyAnUnknownNewCardAndLogsIt)
{
    hkfom->show();
    EXPECT_TRUE(hkfom->edsfz->isVisible());
    EXPECT_FALSE(hkfom->edxkh->isVisible());
    // V0003 has a card in normal state here, so the first step is refused and edxkh stays hidden.
    script.expect(Dialogs::Kind::Information, QStringLiteral("此卡未挂失,不能换卡!"));
    enter(hkfom->edsfz, QStringLiteral("13900000003"));
    EXPECT_FALSE(hkfom->edxkh->isVisible());

    hkfom->RadioButton1->click();
    enter(hkfom->edbh, QStringLiteral("V0007"));
    ASSERT_TRUE(hkfom->edxkh->isVisible());
    // Finding the member is not enough to send: b1 waits for an accepted new card, while b2 is
    // already usable.
    EXPECT_FALSE(hkfom->b1->isEnabled());
    EXPECT_TRUE(hkfom->b2->isEnabled());
    // 88000001 belongs to V0001. The refused number is removed from the entry, and the form stays
    // at the second step.
    script.expect(Dialogs::Kind::Information, QStringLiteral("新卡号已经存在,请更换！"));
    enter(hkfom->edxkh, QStringLiteral("88000001"));
    EXPECT_TRUE(hkfom->edxkh->text().isEmpty());
    // A new card while the cloud cannot be reached is refused the same way.
    ASSERT_TRUE(cloud.control(R"({"fail":["queryOnevipMemberNew"]})"));
    script.expect(Dialogs::Kind::Information, QStringLiteral("新卡号已经存在,请更换！"));
    enter(hkfom->edxkh, QStringLiteral("NEW0007"));
    // The failure order is lifted before the same number is tried again, so the cloud can now
    // answer that NEW0007 is unknown, which is what the form needs to accept it.
    ASSERT_TRUE(cloud.control(R"({"reset":true})"));
    EXPECT_FALSE(hkfom->b1->isEnabled());

    enter(hkfom->edxkh, QStringLiteral("NEW0007"));
    EXPECT_FALSE(hkfom->edxkh->isVisible());
    ASSERT_TRUE(hkfom->b1->isEnabled());
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要更换<周挂失>的卡吗?"))
        .expect(Dialogs::Kind::Information, QStringLiteral("换卡成功！"));
    hkfom->b1->click();
    // CardNo and NewCard both hold the new number, so it stands at both ends of the text.
    // Comparing the complete list also shows that the refused attempts above logged nothing.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("换卡 NEW0007 V0007 周挂失 储值卡 100 100 NEW0007")});
    // The member number has moved to the new card, and the state went from 挂失 to 正常 with it.
    const TVipMemberData moved = cloudCard(QStringLiteral("NEW0007"));
    EXPECT_EQ(moved.strVipNo, QStringLiteral("V0007"));
    EXPECT_EQ(moved.strState, QStringLiteral("正常"));
    EXPECT_FALSE(hkfom->b1->isEnabled());
}

// A look-up that fails after a good one leaves nothing to send; an edit of the entry clears the member too.
TEST_P(MemberCardFormsTest, NoOperationGoesOutForAnEarlierMember)
{
    lookUp(gsfom, true, QStringLiteral("V0003"));
    ASSERT_TRUE(gsfom->b1->isEnabled());
    script.expect(Dialogs::Kind::Information, QStringLiteral("会员卡不存在"));
    // No such member exists, so the cloud refuses it. The point is that V0003, found just before,
    // must not stay behind in the form or in GVipMember.
    enter(gsfom->edbh, QStringLiteral("V9'%"));
    EXPECT_FALSE(gsfom->b1->isEnabled());
    EXPECT_TRUE(gsfom->edxm->text().isEmpty());
    EXPECT_TRUE(GVipMember.strVipNo.isEmpty());
    // The handler is called directly because click() on a disabled button does nothing and would
    // not test the handler's own guard.
    gsfom->b1Click(); // nothing is asked, nothing sent
    EXPECT_EQ(cloudCard(QStringLiteral("88000003")).strState, QStringLiteral("正常"));

    enter(gsfom->edbh, QStringLiteral("V0003"));
    ASSERT_TRUE(gsfom->b1->isEnabled());
    // One more key turns the entry into "V00034" without Return. The details shown no longer match
    // the entry, so the member is dropped at once and not at the next look-up.
    QTest::keyClick(gsfom->edbh, Qt::Key_4);
    EXPECT_FALSE(gsfom->b1->isEnabled());
    EXPECT_TRUE(gsfom->edbhxx->text().isEmpty());
    // A failed call says nothing and leaves no member either.
    enter(gsfom->edbh, QStringLiteral("V0003"));
    ASSERT_TRUE(cloud.control(R"({"fail":["queryOnevipMemberNew"]})"));
    // No dialog is queued, since a call that fails is silent. V0003 was on the form before, and
    // V0002 must not be offered in its place.
    enter(gsfom->edbh, QStringLiteral("V0002"));
    EXPECT_FALSE(gsfom->b1->isEnabled());
    EXPECT_TRUE(rows().isEmpty());
}

// When a change gets no answer, the form reads the card again and lets its state decide between
// success and failure. The two halves differ in whether the cloud made the change.
TEST_P(MemberCardFormsTest, AChangeWithoutAReplyIsLookedUpOnce)
{
    // The cloud made the change but its answer was lost: the look-up shows it, so it is logged once.
    ASSERT_TRUE(cloud.control(R"({"failAfter":["lossCardNo"]})"));
    lookUp(gsfom, true, QStringLiteral("V0003"));
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要挂失<张储>的卡吗?"))
        .expect(Dialogs::Kind::Information, QStringLiteral("挂失成功！"));
    // The card now reads 挂失, so the lost answer counts as a success and is logged with one row.
    gsfom->b1->click();
    EXPECT_EQ(rows().size(), 1);

    // The call never reached the cloud: the look-up shows the old state, so it failed and the member stays.
    ASSERT_TRUE(cloud.control(R"({"reset":true,"fail":["lossCardNo"]})"));
    enter(gsfom->edbh, QStringLiteral("V0002"));
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要挂失<李银>的卡吗?"))
        .expect(Dialogs::Kind::Information, QStringLiteral("挂失失败！"));
    gsfom->b1->click();
    // Still the one row from the first half: the failed loss for V0002 added none.
    EXPECT_EQ(rows().size(), 1);
    // After a failure the member and the button stay, so the cashier can try again without a new
    // look-up.
    EXPECT_TRUE(gsfom->b1->isEnabled());
    EXPECT_EQ(gsfom->edxm->text(), QStringLiteral("李银"));
    EXPECT_EQ(cloudCard(QStringLiteral("88000002")).strState, QStringLiteral("正常"));
}

TEST_P(MemberCardFormsTest, AReplacementWithoutAReplyIsLookedUpOnce)
{
    ASSERT_TRUE(cloud.control(R"({"failAfter":["changeCardNo"]})"));
    lookUp(hkfom, true, QStringLiteral("V0007"));
    enter(hkfom->edxkh, QStringLiteral("NEW0077"));
    ASSERT_TRUE(hkfom->b1->isEnabled());
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要更换<周挂失>的卡吗?"))
        .expect(Dialogs::Kind::Information, QStringLiteral("换卡成功！"));
    // As with the loss, the answer is lost after the cloud has acted. The look-up finds the new
    // card in place, so the form reports success and writes a single row.
    hkfom->b1->click();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("换卡 NEW0077 V0007 周挂失 储值卡 100 100 NEW0077")});
}

TEST_P(MemberCardFormsTest, ACardWithAnUndecidedBookingIsNotTaken)
{
    BookingEntry entry;
    // The booking belongs to machine 002 while the test runs as 001, so the card is held at other
    // tills too.
    entry.machineNo = QStringLiteral("002");
    entry.cashier = QStringLiteral("002");
    entry.cardNo = QStringLiteral("88000003");
    entry.vipNo = QStringLiteral("V0003");
    entry.kind = BookingKind::TopUp;
    entry.amount = Currency::fromYuan(100);
    // A balance of 250 would mean the top-up of 100 was not booked, and 350 that it was. At 300
    // neither can be concluded, so the booking stays open.
    entry.before = Currency::fromYuan(250); // the card shows 300: neither before nor after
    entry.after = Currency::fromYuan(350);
    entry.waiting = false;
    entry.createTime = QStringLiteral("2026-03-14 09:00:00");
    ASSERT_TRUE(BookingJournal::open(entry).ok());

    script.expect(Dialogs::Kind::Information, QStringLiteral("此卡有未确认的充值"));
    lookUp(gsfom, true, QStringLiteral("V0003"));
    EXPECT_FALSE(gsfom->b1->isEnabled());

    // The look-up form shows the card all the same, and offers the administrator's closing.
    qtckfom->show();
    // Closing is not offered until a look-up has found a card that is held by a booking.
    EXPECT_FALSE(qtckfom->bwqr->isEnabled());
    script.expect(Dialogs::Kind::Information, QStringLiteral("此卡有未确认的充值"));
    enter(qtckfom->edkh, QStringLiteral("88000003"));
    EXPECT_EQ(qtckfom->edye->text(), QStringLiteral("300"));
    ASSERT_TRUE(qtckfom->bwqr->isEnabled());

    // The administrator says it was not booked: the card is free again.
    CreateForm(frmfree);
    // Answers the authorisation form in the administrator's place: the flag is set and the form
    // closes with mrOk.
    script.expectModal(QStringLiteral("frmfree"), [](TForm&) {
        GboolAdminAuthorised = true;
        return int(mrOk);
    });
    // Answering no means the top-up was not completed in the cloud, so the booking is closed
    // without it.
    script.expect(Dialogs::Kind::Question, QStringLiteral("是否已在云端完成？"), false);
    qtckfom->bwqr->click();
    EXPECT_FALSE(qtckfom->bwqr->isEnabled());
    delete frmfree;
    frmfree = nullptr;
    // The same entry that was refused above is now accepted, which shows that the hold is gone.
    enter(gsfom->edbh, QStringLiteral("V0003"));
    EXPECT_TRUE(gsfom->b1->isEnabled());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(MemberCardFormsTest, TheLookUpFormShowsTheSwipedCard)
{
    qtckfom->show();
    // Typed key by key so the filter sees each character: "@", the space and "-" are dropped and
    // 88000001 remains.
    QTest::keyClicks(qtckfom->edkh, QStringLiteral("8800@0 0-01"));
    EXPECT_EQ(qtckfom->edkh->text(), QStringLiteral("88000001")); // the filter keeps the rest out
    QTest::keyClick(qtckfom->edkh, Qt::Key_Return);
    // The fields are joined in this order into one text, so a single comparison covers the whole
    // display.
    const QStringList shown = {qtckfom->edbhxx->text(),
                               qtckfom->edxm->text(),
                               qtckfom->edkl->text(),
                               qtckfom->edye->text(),
                               qtckfom->edjf->text(),
                               qtckfom->combsfcz->currentText(),
                               qtckfom->combsfjf->currentText(),
                               qtckfom->combzk->currentText(),
                               qtckfom->edzkl->text(),
                               qtckfom->combsfxc->currentText(),
                               qtckfom->edcs->text(),
                               qtckfom->edjfjs->text()};
    EXPECT_EQ(shown.join(u' '), QStringLiteral("V0001 王金华 金卡 1000 500 是 是 固定折扣 85 否 0 1"));
    EXPECT_TRUE(qtckfom->edkh->text().isEmpty());

    // A lost card is shown like any other; an unknown card keeps the display; an empty entry does nothing.
    enter(qtckfom->edkh, QStringLiteral("88000007"));
    EXPECT_EQ(qtckfom->edxm->text(), QStringLiteral("周挂失"));
    script.expect(Dialogs::Kind::Information, QStringLiteral("会员卡不存在"));
    enter(qtckfom->edkh, QStringLiteral("99999999"));
    EXPECT_EQ(qtckfom->edxm->text(), QStringLiteral("周挂失"));
    // Only spaces: no dialog is queued for this, and the display is left as it was.
    enter(qtckfom->edkh, QStringLiteral("   "));
    // No rows at all: no earlier member stays.
    ASSERT_TRUE(cloud.control(
        R"({"reply":{"queryOnevipMember":"{\"result\":\"0\",\"message\":\"\",\"data\":[]}"}})"));
    script.expect(Dialogs::Kind::Information, QStringLiteral("无此会员！"));
    enter(qtckfom->edkh, QStringLiteral("88000001"));
    // An answer without rows clears the display, unlike the refusal above, which left 周挂失 in
    // place.
    EXPECT_TRUE(qtckfom->edxm->text().isEmpty());
    // Unreadable: the full-width colon.
    ASSERT_TRUE(cloud.control(R"({"reply":{"queryOnevipMember":"oops"}})"));
    // The form builds this text itself; the message from QueryVipMember has a plain colon after
    // 查询失败.
    script.expect(Dialogs::Kind::Information, QStringLiteral("查询失败：oops"));
    enter(qtckfom->edkh, QStringLiteral("88000001"));
}

TEST_P(MemberCardFormsTest, TheMenuAndTheSettingsHubOpenTheMemberForms)
{
    // The menu also opens these four forms, which SetUp does not create.
    CreateForm(qtbkfom);
    CreateForm(qtczfom);
    CreateForm(qtfhfom);
    CreateForm(tkfom);
    Thyczfom* menu = nullptr;
    CreateForm(menu);
    // CreateForm filled only the local pointer, so the global is set by hand and cleared again
    // before the menu is deleted.
    hyczfom = menu;
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("会员管理"));
    EXPECT_EQ(menu->combk->currentText(), QStringLiteral("800"));
    EXPECT_EQ(menu->combg->currentText(), QStringLiteral("600"));
    const struct
    {
        QPushButton* button;
        const char* form;
    } opens[] = {{menu->bhybk, "qtbkfom"},    {menu->bhycz, "qtczfom"},    {menu->bhycx, "qtckfom"},
                 {menu->bjffh, "qtfhfom"},    {menu->suiButton3, "tkfom"}, {menu->suiButton4, "hkfom"},
                 {menu->suiButton5, "zxfom"}, {menu->suiButton6, "gsfom"}, {menu->suiButton7, "jgfom"}};
    for (const auto& o : opens) {
        // Each modal form is matched by its name and closed at once with mrCancel, so only the
        // opening is tested.
        script.expectModal(QString::fromLatin1(o.form), [](TForm&) { return int(mrCancel); });
        o.button->click();
    }

    TfrmSet* hub = nullptr;
    CreateForm(hub);
    // Without a route the hub button reports that the function is not open instead of failing.
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    hub->bhycx->click(); // no route yet
    EXPECT_EQ(script.shownTexts.count(FunctionNotOpenText), 1);
    TSettingsHubRoutes memberRoutes;
    memberRoutes.ShowMemberLookup = [] { ShowMemberLookup(); };
    memberRoutes.ShowCardTopUp = [] { ShowCardTopUp(); };
    memberRoutes.ShowCardIssue = [] { ShowCardIssue(); };
    memberRoutes.ShowPointsReturn = [] { ShowPointsReturn(); };
    // Set after the hub was created, so the buttons must look up their route at the click.
    SetSettingsHubRoutes(std::move(memberRoutes));
    const struct
    {
        QPushButton* button;
        const char* form;
    } hubOpens[] = {
        {hub->bhycx, "qtckfom"}, {hub->bhycz, "qtczfom"}, {hub->bhybk, "qtbkfom"}, {hub->bjffh, "qtfhfom"}};
    for (const auto& o : hubOpens) {
        script.expectModal(QString::fromLatin1(o.form), [](TForm&) { return int(mrCancel); });
        o.button->click();
    }
    // The routes are shared by the process, so they are emptied to keep later tests from
    // inheriting them.
    SetSettingsHubRoutes({});
    delete hub;
    hyczfom = nullptr;
    delete menu;
    for (TForm* form : std::initializer_list<TForm*>{qtbkfom, qtczfom, qtfhfom, tkfom})
        delete form;
    qtbkfom = nullptr;
    qtczfom = nullptr;
    qtfhfom = nullptr;
    tkfom = nullptr;
}

// TEST_P bodies run only once they are instantiated; this does it for both database engines.
PELLAGO_ON_BOTH_ENGINES(MemberCardFormsTest);

} // namespace
