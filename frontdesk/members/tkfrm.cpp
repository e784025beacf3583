/*
 * Refunds money from a member's card. A card or number entry goes to QueryVipMember, which fills
 * the panel and, if the card may be refunded, records the member in m_vipNo, m_cardNo and
 * m_balance; b1Click checks the amount against the balance, runs the booking and prints the
 * receipt. Those three fields are the accepted member, and clearMember empties them together with
 * the display whenever the entry changes. Look-ups are turned away while a booking runs, so the
 * member on screen remains the one being booked.
 */
#include "tkfrm.h"

#include "GlobalVal.h"
#include "MemberCardChecks.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberLookup.h"
#include "MemberOperations.h"

#include <QGridLayout>

Ttkfom* tkfom = nullptr;

namespace {

template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The combo is not editable, so setCurrentText can select only one of these two entries; any other
// text leaves the selection as it was.
QComboBox* yesNo(QWidget* parent, const char* name)
{
    auto* combo = named(new QComboBox(parent), name);
    combo->addItems({QStringLiteral("否"), QStringLiteral("是")});
    return combo;
}

} // namespace

Ttkfom::Ttkfom(QWidget* parent)
    : TForm(parent), rbsk(named(new QRadioButton(QStringLiteral("刷卡退款"), this), "rbsk")),
      rbbh(named(new QRadioButton(QStringLiteral("按编号退款"), this), "rbbh")),
      labkh(named(new QLabel(QStringLiteral("刷卡>>>"), this), "labkh")),
      edkh(named(new QLineEdit(this), "edkh")),
      labbh(named(new QLabel(QStringLiteral("编号："), this), "labbh")),
      edbh(named(new QLineEdit(this), "edbh")), Panel2(named(new QWidget(this), "Panel2")),
      edkl(named(new QLineEdit(Panel2), "edkl")), edbhxx(named(new QLineEdit(Panel2), "edbhxx")),
      edxm(named(new QLineEdit(Panel2), "edxm")), combsfcz(yesNo(Panel2, "combsfcz")),
      edye(named(new QLineEdit(Panel2), "edye")), combsfjf(yesNo(Panel2, "combsfjf")),
      edjf(named(new QLineEdit(Panel2), "edjf")), combzk(named(new QComboBox(Panel2), "combzk")),
      edzkl(named(new QLineEdit(Panel2), "edzkl")), combsfxc(yesNo(Panel2, "combsfxc")),
      edcs(named(new QLineEdit(Panel2), "edcs")), edjfjs(named(new QLineEdit(Panel2), "edjfjs")),
      labelkh(named(new QLabel(this), "labelkh")), edtk(named(new QLineEdit(this), "edtk")),
      Combdyxp(CreateReceiptChoice(this)), b1(named(new QPushButton(QStringLiteral("退款"), this), "b1")),
      b2(named(new QPushButton(QStringLiteral("返回"), this), "b2")),
      bbhcx(named(new QPushButton(this), "bbhcx"))
{
    setObjectName(QStringLiteral("tkfom"));
    setWindowTitle(QStringLiteral("退款"));
    combzk->addItems({QStringLiteral("不能折扣"), QStringLiteral("固定折扣"), QStringLiteral("浮动折扣")});
    labelkh->hide();
    // Hidden but still in use: edbhEnter presses it with click(), which works on an invisible
    // button as long as it is enabled.
    bbhcx->hide();
    // Disabling the panel disables its children too, so the member's details can be read but not
    // edited.
    Panel2->setEnabled(false);

    auto* panel = new QGridLayout(Panel2);
    panel->addWidget(new QLabel(QStringLiteral("会员卡资料"), Panel2), 0, 0, 1, 4);
    const std::pair<const char*, QWidget*> fields[] = {
        {"卡类型", edkl},   {"编号", edbhxx},           {"姓名", edxm},     {"是否允许充值", combsfcz},
        {"卡内余额", edye}, {"是否允许积分", combsfjf}, {"卡内积分", edjf}, {"折扣形式分类", combzk},
        {"折扣率", edzkl},  {"是否为限次卡", combsfxc}, {"限用次数", edcs}, {"积分基数", edjfjs}};
    int row = 0;
    for (const auto& [caption, widget] : fields) {
        // Two fields to a row, each a caption and a widget. The sixth, at index 5, lands in grid
        // row 1 + 5 / 2 = 3, columns 2 and 3. The twelve fields end in row 6, which leaves row 7
        // for the two unit labels; a thirteenth would collide with them.
        panel->addWidget(new QLabel(QString::fromUtf8(caption), Panel2), 1 + row / 2, (row % 2) * 2);
        panel->addWidget(widget, 1 + row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    panel->addWidget(new QLabel(QStringLiteral("%"), Panel2), 7, 0);
    panel->addWidget(new QLabel(QStringLiteral("元积一分"), Panel2), 7, 1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(rbsk, 0, 0);
    layout->addWidget(rbbh, 0, 1);
    layout->addWidget(labkh, 1, 0);
    layout->addWidget(edkh, 1, 1);
    layout->addWidget(labbh, 2, 0);
    layout->addWidget(edbh, 2, 1);
    layout->addWidget(Panel2, 3, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("退款金额"), this), 4, 0);
    layout->addWidget(edtk, 4, 1);
    // The combo's parent goes into the layout, not the combo itself, so the combo must keep a
    // parent other than this form.
    layout->addWidget(Combdyxp->parentWidget(), 4, 2);
    layout->addWidget(b1, 5, 1);
    layout->addWidget(b2, 5, 2);

    InstallMemberKeyFilter(edkh, TMemberKeyFilter::CardAlnum, [this] { edkhEnter(); });
    InstallMemberKeyFilter(edbh, TMemberKeyFilter::MemberNo, [this] { edbhEnter(); });
    InstallMemberKeyFilter(edtk, TMemberKeyFilter::AmountOneDot, [this] { edtkEnter(); });
    for (QLineEdit* lookup : {edkh, edbh})
        connect(lookup, &QLineEdit::textEdited, this, [this] {
            // Only the user's typing emits textEdited, so the clear() calls elsewhere do not
            // trigger this.
            if (!m_vipNo.isEmpty())
                clearMember();
        });
    connect(rbsk, &QRadioButton::clicked, this, &Ttkfom::rbskClick);
    connect(rbbh, &QRadioButton::clicked, this, &Ttkfom::rbbhClick);
    connect(bbhcx, &QPushButton::clicked, this, &Ttkfom::bbhcxClick);
    connect(b1, &QPushButton::clicked, this, &Ttkfom::b1Click);
    connect(b2, &QPushButton::clicked, this, &Ttkfom::b2Click);
}

QLineEdit* Ttkfom::entry() const
{
    return rbbh->isChecked() ? edbh : edkh;
}

// The refund amount goes too, so a sum typed for one member cannot carry over to the next. The two
// entry edits are left to the callers, because this also runs while one of them is being typed in.
void Ttkfom::clearMember()
{
    for (QLineEdit* e : {edkl, edbhxx, edxm, edye, edjf, edzkl, edcs, edjfjs, edtk})
        e->clear();
    for (QComboBox* c : {combsfcz, combsfjf, combzk, combsfxc})
        c->setCurrentIndex(-1);
    labelkh->clear();
    m_cardNo.clear();
    m_vipNo.clear();
    m_balance = Currency();
}

void Ttkfom::FormShow()
{
    SetReceiptChoice(Combdyxp);
    // Checking the button in code emits no clicked signal, so the switch to card entry is spelled
    // out below as in rbskClick.
    rbsk->setChecked(true);
    labbh->hide();
    edbh->hide();
    labkh->show();
    edkh->show();
    clearMember();
    edkh->clear();
    edbh->clear();
    move(185, 125);
    edkh->setFocus();
    SettleMachineBookings(HTTPRIO1);
}

void Ttkfom::rbskClick()
{
    labbh->hide();
    edbh->hide();
    labkh->show();
    edkh->show();
    clearMember();
    edkh->clear();
    edbh->clear();
    edkh->setFocus();
}

void Ttkfom::rbbhClick()
{
    labkh->hide();
    edkh->hide();
    labbh->show();
    edbh->show();
    clearMember();
    edkh->clear();
    edbh->clear();
    edbh->setFocus();
}

// Looks up by whichever argument is not empty and returns true only when the member may be
// refunded. The old member is cleared first, so a failed look-up cannot leave someone else ready
// for a refund.
bool Ttkfom::QueryVipMember(const QString& cardNo, const QString& vipNo)
{
    clearMember();
    const TMemberLookup looked =
        ::QueryVipMember(HTTPRIO1, {TMemberCall::QueryOneVipMemberNew, cardNo, vipNo, QString()});
    if (!looked.message.isEmpty())
        MemberInfo(looked.message);
    // The order matters: the settling step runs only for a member that was found, and a false
    // result from it stops the look-up just as an unknown card does.
    if (!looked.found() || !SettleCardBookings(looked.member)) {
        entry()->clear();
        entry()->setFocus();
        return false;
    }
    const TVipMemberData& m = looked.member;
    edkl->setText(m.strTypeName);
    edbhxx->setText(m.strVipNo);
    edxm->setText(m.strVipName);
    combsfcz->setCurrentText(m.strValueCard);
    edye->setText(MemberNumberText(m.douSurplusMoney));
    combsfjf->setCurrentText(m.strCreditsCard);
    edjf->setText(MemberNumberText(m.douSurplusCredists));
    combzk->setCurrentText(m.strDiscountCard);
    // The rate is stored as a fraction and shown as a percentage: 0.85 appears as 85.
    edzkl->setText(MemberNumberText(m.douDiscountRate * 100));
    combsfxc->setCurrentText(m.strUsetimeCard);
    edcs->setText(QString::number(m.intLimitTime));
    edjfjs->setText(MemberNumberText(m.douCreditsRate));
    edtk->clear();
    // The panel is already filled here, so the refusal is announced with the member still in view
    // and everything is cleared afterwards.
    if (Result accepted = CheckMemberCard(m, TCardOperation::Refund); !accepted) {
        MemberInfo(accepted.message());
        clearMember();
        edkh->clear();
        edbh->clear();
        entry()->setFocus();
        return false;
    }
    m_vipNo = m.strVipNo;
    m_balance = m.douSurplusMoney;
    // A number that was swiped is kept as entered; the one from the service is used only for a
    // look-up by member number.
    m_cardNo = cardNo.isEmpty() ? m.strCardNo : cardNo;
    labelkh->setText(m_cardNo);
    edtk->setFocus();
    return true;
}

void Ttkfom::edkhEnter()
{
    if (bookingRunning()) // the member being booked stays the one shown
        return;
    const QString card = edkh->text().trimmed();
    if (!card.isEmpty())
        QueryVipMember(card, QString());
}

void Ttkfom::edbhEnter()
{
    if (!edbh->text().trimmed().isEmpty())
        bbhcx->click();
}

void Ttkfom::bbhcxClick()
{
    if (bookingRunning()) // the member being booked stays the one shown
        return;
    QueryVipMember(QString(), edbh->text().trimmed());
}

// Text that cannot be read counts as zero here, so it is passed over in silence like an empty
// amount; the message about it comes only from pressing the button.
void Ttkfom::edtkEnter()
{
    if (!ReadTypedAmount(edtk->text()).valueOr(Currency()).isZero())
        b1->click();
}

// The checks run from entry to member to amount, so the user is told of the earliest step still
// open. Nothing is booked before the confirmation.
void Ttkfom::b1Click()
{
    FboolTerminate = false;
    if (rbsk->isChecked() && edkh->text().trimmed().isEmpty()) {
        MemberInfo(QStringLiteral("请输入卡号后回车"));
        return;
    }
    if (rbbh->isChecked() && edbh->text().trimmed().isEmpty()) {
        MemberInfo(QStringLiteral("请输入编号后回车"));
        return;
    }
    if (edbhxx->text().isEmpty() || m_vipNo.isEmpty()) {
        MemberInfo(QStringLiteral("请先刷卡"));
        return;
    }
    if (edtk->text().trimmed().isEmpty()) {
        MemberInfo(QStringLiteral("请输入退款金额！"));
        edtk->setFocus();
        return;
    }
    const ResultOf<Currency> amount = ReadTypedAmount(edtk->text());
    if (!amount) {
        MemberInfo(amount.message());
        edtk->setFocus();
        return;
    }
    // The full balance may be refunded: with 30 on the card, 30 passes and 30.01 is refused. A
    // balance that cannot be read counts as zero, which refuses every positive amount.
    if (amount.value() > ReadTypedAmount(edye->text()).valueOr(Currency())) {
        MemberInfo(QStringLiteral("退款金额不能大于卡内余额！"));
        edtk->setFocus();
        return;
    }
    if (!MemberConfirm(QStringLiteral("确定退款吗?")))
        return;
    // Keeps a second press from starting another refund while this one is being booked.
    b1->setEnabled(false);
    // The card or the member number of the look-up, in the shape of the mode it was made in.
    const MoneyPlan plan = PlanRefund({.byCard = rbsk->isChecked(),
                                       .vipNo = m_vipNo,
                                       .cardNo = m_cardNo,
                                       .typeName = edkl->text(),
                                       .name = edxm->text(),
                                       .balance = m_balance,
                                       .amount = amount.value()});
    const BookingRun run = runBooking(
        plan.entry, [values = plan.cloudValues](const CancelCheck& c) { return RefundOnCloud(values, c); },
        [this] { return FboolTerminate; }, cloudCardLookup(HTTPRIO1));
    const BookingShown shown = ShowBookingRun(run, plan.failureText);
    // Turned on again before the outcome is examined, so none of the returns below can leave the
    // button dead.
    b1->setEnabled(true);
    if (shown == BookingShown::Ignored)
        return;
    // Nothing was booked and nothing is blocked, so the member and amount stay for another
    // attempt. Other results fall through and force a fresh look-up, because the balance held here
    // may be out of date.
    if (shown == BookingShown::Failed && run.followUp.completed.isEmpty() && !run.followUp.blocked())
        return;
    Result printed = Result::success();
    // The receipt is looked up through the keys of the run, so it is attempted only when the local
    // side reported no failure. A printing error is shown after the success message, because it
    // does not undo the refund.
    if (shown == BookingShown::Done && run.localFailure.isEmpty()) {
        printed = PrintMemberReceipt(MemberReceipt::Refund, run.keys, Combdyxp->currentIndex() == 1);
        MemberInfo(QStringLiteral("退款完成！"));
        if (!printed)
            MemberInfo(printed.message());
    }
    clearMember();
    edkh->clear();
    edbh->clear();
    entry()->setFocus();
}

void Ttkfom::b2Click()
{
    // The booking's predicate reads this flag, so it is set before the window closes.
    FboolTerminate = true;
    Close();
}
