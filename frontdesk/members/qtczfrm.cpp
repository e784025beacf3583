/*
 * Tops up one member's card, with an optional gift amount, and prints the receipt. A card or
 * member number goes through QueryVipMember, which shows the member and unlocks the amounts;
 * b1Click then plans, confirms and runs the booking. m_vipNo and m_cardNo name the member to be
 * booked and are set only after the card has passed its check. waitForMember clears them and locks
 * the amounts, and nearly every path that ends or abandons an entry leads back to it.
 * FboolTerminate is the cancel flag that a running booking asks for.
 */
#include "qtczfrm.h"

#include "GlobalVal.h"
#include "MemberCardChecks.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberLookup.h"
#include "MemberOperations.h"

#include <QGridLayout>

Tqtczfom* qtczfom = nullptr;

namespace {

// Returns the pointer with its own type, so a widget can be created and named within one member
// initialiser.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A text that cannot be read counts as a default Currency, which suits the running preview.
// b1Click reads the amounts again itself and stops on such a text.
Currency amountOf(const QLineEdit* edit)
{
    return ReadTypedAmount(edit->text()).valueOr(Currency());
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. GroupBox1 must
// therefore be declared before the edits that take it as their parent.
Tqtczfom::Tqtczfom(QWidget* parent)
    : TForm(parent),
      RadioButton1(named(new QRadioButton(QStringLiteral("按编号充值"), this), "RadioButton1")),
      RadioButton2(named(new QRadioButton(QStringLiteral("刷卡充值"), this), "RadioButton2")),
      Label1(named(new QLabel(QStringLiteral("编号:"), this), "Label1")),
      edbh(named(new QLineEdit(this), "edbh")),
      Label2(named(new QLabel(QStringLiteral("刷卡>>>"), this), "Label2")),
      edkh(named(new QLineEdit(this), "edkh")),
      GroupBox1(named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1")),
      edxm(named(new QLineEdit(GroupBox1), "edxm")), edbhxx(named(new QLineEdit(GroupBox1), "edbhxx")),
      combxb(named(new QComboBox(GroupBox1), "combxb")), edzt(named(new QLineEdit(GroupBox1), "edzt")),
      edyxq(named(new QLineEdit(GroupBox1), "edyxq")), edkl(named(new QLineEdit(GroupBox1), "edkl")),
      edsfzxx(named(new QLineEdit(GroupBox1), "edsfzxx")), edyye(named(new QLineEdit(this), "edyye")),
      edxye(named(new QLineEdit(this), "edxye")), edczje(named(new QLineEdit(this), "edczje")),
      chekzs(named(new QCheckBox(QStringLiteral("赠送金额"), this), "chekzs")),
      edzsje(named(new QLineEdit(this), "edzsje")), cbbpaymode(named(new QComboBox(this), "cbbpaymode")),
      Combdyxp(CreateReceiptChoice(this)), b1(named(new QPushButton(QStringLiteral("充值"), this), "b1")),
      b2(named(new QPushButton(QStringLiteral("取消"), this), "b2")),
      b3(named(new QPushButton(QStringLiteral("返回"), this), "b3"))
{
    setObjectName(QStringLiteral("qtczfom"));
    setWindowTitle(QStringLiteral("会员卡充值"));
    RadioButton1->setToolTip(QStringLiteral("输入编号后按回车"));
    RadioButton2->setToolTip(QStringLiteral("直接刷卡"));
    cbbpaymode->addItems({QStringLiteral("现金"), QStringLiteral("刷卡")});
    edyye->setReadOnly(true);
    edxye->setReadOnly(true);
    LayOutMemberGroup(GroupBox1, memberFields());
    auto* layout = new QGridLayout(this);
    layout->addWidget(RadioButton1, 0, 0);
    layout->addWidget(RadioButton2, 0, 1);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(edbh, 1, 1);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(edkh, 2, 1);
    layout->addWidget(GroupBox1, 3, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("原余额"), this), 4, 0);
    layout->addWidget(edyye, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("现余额"), this), 4, 2);
    layout->addWidget(edxye, 4, 3);
    layout->addWidget(new QLabel(QStringLiteral("充值"), this), 5, 0);
    layout->addWidget(edczje, 5, 1);
    layout->addWidget(chekzs, 5, 2);
    layout->addWidget(edzsje, 5, 3);
    layout->addWidget(new QLabel(QStringLiteral("充值方式"), this), 6, 0);
    layout->addWidget(cbbpaymode, 6, 1);
    // The grid takes the widget around the receipt choice, so whatever stands beside the choice
    // moves with it.
    layout->addWidget(Combdyxp->parentWidget(), 6, 2, 1, 2);
    layout->addWidget(b1, 7, 1);
    layout->addWidget(b2, 7, 2);
    layout->addWidget(b3, 7, 3);

    InstallMemberKeyFilter(edkh, TMemberKeyFilter::Card, [this] { edkhEnter(); });
    InstallMemberKeyFilter(edbh, TMemberKeyFilter::Any, [this] { edbhEnter(); });
    // click() has no effect on a disabled button, so the key starts no top-up before a member has
    // been accepted.
    InstallMemberKeyFilter(edczje, TMemberKeyFilter::Amount, [this] { b1->click(); });
    InstallMemberKeyFilter(edzsje, TMemberKeyFilter::Amount, [this] { b1->click(); });
    // textEdited comes only from the operator's typing, not from setText. The resets in
    // waitForMember therefore do not set off these handlers.
    connect(edczje, &QLineEdit::textEdited, this, &Tqtczfom::edczjeKeyUp);
    connect(edzsje, &QLineEdit::textEdited, this, &Tqtczfom::edzsjeKeyUp);
    // A changed entry after a look-up no longer names the member shown.
    for (QLineEdit* lookup : {edkh, edbh})
        connect(lookup, &QLineEdit::textEdited, this, [this] {
            if (!edxm->text().isEmpty() || !m_vipNo.isEmpty())
                waitForMember();
        });
    connect(RadioButton1, &QRadioButton::clicked, this, &Tqtczfom::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tqtczfom::RadioButton2Click);
    connect(chekzs, &QCheckBox::clicked, this, &Tqtczfom::chekzsClick);
    connect(b1, &QPushButton::clicked, this, &Tqtczfom::b1Click);
    connect(b2, &QPushButton::clicked, this, &Tqtczfom::b2Click);
    connect(b3, &QPushButton::clicked, this, &Tqtczfom::b3Click);
}

// The visible entry of the chosen mode, which is cleared and focused again once a booking ends.
QLineEdit* Tqtczfom::entry() const
{
    return RadioButton1->isChecked() ? edbh : edkh;
}

MemberGroupFields Tqtczfom::memberFields() const
{
    // The fields are matched by position, so this order must follow the members of
    // MemberGroupFields.
    return {edxm, edbhxx, combxb, edzt, edyxq, edkl, edsfzxx};
}

void Tqtczfom::clearMember()
{
    ClearMemberGroup(memberFields());
    edyye->clear();
    edxye->clear();
    m_vipNo.clear();
    m_cardNo.clear();
}

// Back to waiting for a member: nothing shown, nothing to book.
void Tqtczfom::waitForMember()
{
    clearMember();
    edczje->setText(QStringLiteral("0"));
    edczje->setEnabled(false);
    chekzs->setChecked(false);
    chekzs->setEnabled(false);
    edzsje->setText(QStringLiteral("0"));
    edzsje->setEnabled(false);
    edyye->setEnabled(false);
    edxye->setEnabled(false);
    b1->setEnabled(false);
    b2->setEnabled(false);
}

void Tqtczfom::FormShow()
{
    cbbpaymode->setCurrentIndex(0);
    RadioButton2->setChecked(true);
    SetReceiptChoice(Combdyxp);
    // setChecked does not emit clicked, so RadioButton2Click does not run here and the card mode
    // has to be set up by hand.
    ShowEntryMode(Label2, edkh, Label1, edbh);
    edbh->clear();
    waitForMember();
    edkh->setFocus();
    SettleMachineBookings(HTTPRIO1);
}

void Tqtczfom::FormClose()
{
    // A booking still running sees the flag at its next cancel check.
    FboolTerminate = true;
    edkh->clear();
    edbh->clear();
    waitForMember();
}

// Changing the mode drops the member already found, so the next booking needs a new look-up.
void Tqtczfom::RadioButton1Click()
{
    ShowEntryMode(Label1, edbh, Label2, edkh);
    waitForMember();
    edbh->setFocus();
}

void Tqtczfom::RadioButton2Click()
{
    ShowEntryMode(Label2, edkh, Label1, edbh);
    waitForMember();
    edkh->setFocus();
}

// Callers pass either a card or a member number and leave the other empty. The form is reset
// first, so a failed look-up leaves no earlier member to book; true means that the amounts are
// unlocked.
bool Tqtczfom::QueryVipMember(const QString& cardNo, const QString& vipNo)
{
    waitForMember();
    // The leading :: is needed: without it the name would find this method instead of the free
    // function.
    const TMemberLookup looked =
        ::QueryVipMember(HTTPRIO1, {TMemberCall::QueryOneVipMember, cardNo, vipNo, QString()});
    // A message may come with a member that was found, so it is shown before the outcome is
    // tested.
    if (!looked.message.isEmpty())
        MemberInfo(looked.message);
    // Bookings are settled only for a member that was found. If that does not succeed, the look-up
    // ends before any balance is shown.
    if (!looked.found() || !SettleCardBookings(looked.member))
        return false;
    const TVipMemberData& m = looked.member;
    ShowMemberGroup(memberFields(), m);
    edyye->setText(MemberNumberText(m.douSurplusMoney));
    edxye->setText(MemberNumberText(m.douSurplusMoney));
    // The data is already on screen when a refusal is reported, so the operator sees which member
    // it concerns; after that it is removed again.
    if (Result accepted = CheckMemberCard(m, TCardOperation::TopUp); !accepted) {
        MemberInfo(accepted.message());
        waitForMember();
        return false;
    }
    m_vipNo = m.strVipNo;
    // The swiped card is kept as read. After a look-up by number, the card number comes from the
    // member's record.
    m_cardNo = cardNo.isEmpty() ? m.strCardNo : cardNo;
    chekzs->setEnabled(true);
    edczje->setEnabled(true);
    edyye->setEnabled(true);
    edxye->setEnabled(true);
    b1->setEnabled(true);
    b2->setEnabled(true);
    edczje->setFocus();
    edczje->selectAll();
    return true;
}

void Tqtczfom::edkhEnter()
{
    const QString card = EntryToLookUp(edkh);
    if (card.isEmpty())
        return;
    // After a failure the entry is emptied and focused, ready for another swipe.
    if (!QueryVipMember(card, QString())) {
        edkh->clear();
        edkh->setFocus();
    }
}

void Tqtczfom::edbhEnter()
{
    const QString vipNo = EntryToLookUp(edbh);
    if (vipNo.isEmpty())
        return;
    if (!QueryVipMember(QString(), vipNo)) {
        // The visible entry takes the focus again, never the hidden card edit.
        edbh->clear();
        edbh->setFocus();
    }
}

// Only a preview. With 100 before, a top-up of 50 and a ticked gift of 10 it shows 160; without
// the tick the gift is left out and it shows 150.
void Tqtczfom::showBalanceAfter()
{
    const Currency before = amountOf(edyye);
    const Currency gift = chekzs->isChecked() ? amountOf(edzsje) : Currency();
    edxye->setText(MemberNumberText(before + amountOf(edczje) + gift));
}

void Tqtczfom::edczjeKeyUp()
{
    // An emptied amount puts the old balance back without calculating.
    if (edczje->text().isEmpty()) {
        edxye->setText(edyye->text().trimmed());
        return;
    }
    showBalanceAfter();
}

void Tqtczfom::edzsjeKeyUp()
{
    showBalanceAfter();
}

void Tqtczfom::chekzsClick()
{
    // Ticking needs no new preview, because the gift is still 0 until something is typed.
    // Unticking sets it back to 0 and recalculates.
    if (chekzs->isChecked()) {
        edzsje->setEnabled(true);
        edzsje->setFocus();
        edzsje->selectAll();
        return;
    }
    edzsje->setText(QStringLiteral("0"));
    edzsje->setEnabled(false);
    showBalanceAfter();
    // A disabled edit cannot take the focus.
    if (edczje->isEnabled())
        edczje->setFocus();
}

// The order matters: amounts are read and planned before the operator is asked, and nothing is
// booked until the questions are confirmed.
void Tqtczfom::b1Click()
{
    if (edxm->text().isEmpty() || m_vipNo.isEmpty()) {
        MemberInfo(QStringLiteral("请先输入编号或刷卡查询会员！"));
        return;
    }
    // A blank amount becomes a visible 0, so the same text can be read here and quoted in the
    // question.
    if (edczje->text().trimmed().isEmpty())
        edczje->setText(QStringLiteral("0"));
    if (edzsje->text().trimmed().isEmpty())
        edzsje->setText(QStringLiteral("0"));
    const ResultOf<Currency> e = ReadTypedAmount(edczje->text());
    const ResultOf<Currency> d = ReadTypedAmount(edzsje->text());
    // The focus goes to the top-up if that is unreadable, otherwise to the gift.
    if (!e || !d) {
        MemberInfo(TooManyDecimalsText());
        (e ? edzsje : edczje)->setFocus();
        return;
    }
    // The plan gets the balance as shown and both amounts. A refusal ends here, with the member
    // kept and the top-up selected for correction.
    const ResultOf<MoneyPlan> plan = PlanTopUp({.vipNo = m_vipNo,
                                                .cardNo = m_cardNo,
                                                .typeName = edkl->text(),
                                                .name = edxm->text(),
                                                .balanceBefore = edyye->text(),
                                                .topUp = e.value(),
                                                .giftOn = chekzs->isChecked(),
                                                .gift = d.value(),
                                                .paymentMethod = cbbpaymode->currentText()});
    if (!plan) {
        MemberInfo(plan.message());
        edczje->setFocus();
        edczje->selectAll();
        return;
    }
    // With 100 and a ticked gift of 20 the operator reads "确定要充值<100元>,赠送<20元>吗?".
    QString question = QStringLiteral("确定要充值<") + edczje->text() + QStringLiteral("元>");
    if (chekzs->isChecked())
        question += QStringLiteral(",赠送<") + edzsje->text() + QStringLiteral("元>");
    if (!MemberConfirm(question + QStringLiteral("吗?")))
        return;
    if (chekzs->isChecked() && !MemberConfirm(QStringLiteral("赠送金额不收取现金，确定吗?")))
        return;
    // Disabled before the run, so neither a second click nor Enter in an amount can start the same
    // top-up again.
    b1->setEnabled(false);
    // An earlier cancel or close leaves the flag set, and the new run would then see itself as
    // cancelled.
    FboolTerminate = false;
    const QStringList values = plan.value().cloudValues;
    // The cloud call holds its own copy of the values and reads nothing from the form, so a reset
    // during the run cannot change what is sent.
    const BookingRun run = runBooking(
        plan.value().entry,
        [values](const CancelCheck& cancelled) { return RechargeOnCloud(values, cancelled); },
        [this] { return FboolTerminate; }, cloudCardLookup(HTTPRIO1));
    // This text alone tells a top-up with a gift from a plain one. If PlanTopUp words it
    // differently, the retry rule below changes too.
    const bool combined = plan.value().failureText == u"赠送失败";
    switch (ShowBookingRun(run, plan.value().failureText)) {
    case BookingShown::Ignored:
        return;
    case BookingShown::Refused:
        waitForMember();
        entry()->clear();
        entry()->setFocus();
        return;
    case BookingShown::Failed:
        // If the follow-up completed something or is blocked, the member must be looked up anew.
        // Otherwise only a plain top-up may be tried again at once, and only while a member is
        // still set, since a cancel during the run may have cleared it.
        if (!run.followUp.completed.isEmpty() || run.followUp.blocked()) {
            waitForMember();
            entry()->clear();
            entry()->setFocus();
        } else if (!combined && !m_vipNo.isEmpty()) {
            b1->setEnabled(true);
        }
        return;
    case BookingShown::Done:
        break;
    }
    // The receipt is printed from the keys of the run, so it is skipped when the local part
    // failed. The success value then merely keeps the print message below from appearing.
    const Result printed = run.localFailure.isEmpty() ? PrintMemberReceipt(MemberReceipt::TopUp, run.keys,
                                                                           Combdyxp->currentIndex() == 1)
                                                      : Result::success();
    if (run.localFailure.isEmpty())
        MemberInfo(QStringLiteral("充值完成！"));
    // A printing failure is reported separately and does not undo the top-up.
    if (!printed)
        MemberInfo(printed.message());
    // The shown balance is now out of date, so another top-up has to start with a new look-up.
    waitForMember();
    entry()->clear();
    entry()->setFocus();
}

void Tqtczfom::b2Click()
{
    CancelMemberEntry(
        FboolTerminate, QStringLiteral("确定要取消充值吗?"), [this] { waitForMember(); }, entry());
}

void Tqtczfom::b3Click()
{
    // Set before closing, so that a running booking is told to stop.
    FboolTerminate = true;
    Close();
}
