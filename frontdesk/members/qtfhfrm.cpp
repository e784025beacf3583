/*
 * Looks up a member by card or number, takes points off and books the deduction. Either entry
 * field leads to Downdata, which fills the form and the m_ fields only once the card has passed
 * its checks; b1Click then builds a plan from those fields and runs it as a booking. A non-empty
 * m_vipNo marks an accepted member, and editing the entry, switching mode or closing drops it
 * through clearMember. FboolTerminate is the shared stop signal: the closing paths set it and the
 * running booking polls it.
 */
#include "qtfhfrm.h"

#include "MemberCardChecks.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberLookup.h"
#include "MemberOperations.h"

#include <QGridLayout>

Tqtfhfom* qtfhfom = nullptr;

namespace {

// Hands back the pointer it was given, so a widget can be created, named and stored within one
// initialiser.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Empty or unparsable text counts as zero, so callers that must tell "nothing typed" from 0 have
// to test the text themselves, as b1Click does.
Currency points(const QLineEdit* edit)
{
    return Currency::parse(edit->text().trimmed()).value_or(Currency());
}

} // namespace

Tqtfhfom::Tqtfhfom(QWidget* parent)
    : TForm(parent),
      RadioButton1(named(new QRadioButton(QStringLiteral("按编号返还"), this), "RadioButton1")),
      RadioButton2(named(new QRadioButton(QStringLiteral("刷卡返还"), this), "RadioButton2")),
      Label1(named(new QLabel(QStringLiteral("编号:"), this), "Label1")),
      edbh(named(new QLineEdit(this), "edbh")),
      Label2(named(new QLabel(QStringLiteral("刷卡>>>"), this), "Label2")),
      edkh(named(new QLineEdit(this), "edkh")),
      GroupBox1(named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1")),
      edxm(named(new QLineEdit(GroupBox1), "edxm")), edbhxx(named(new QLineEdit(GroupBox1), "edbhxx")),
      combxb(named(new QComboBox(GroupBox1), "combxb")), edzt(named(new QLineEdit(GroupBox1), "edzt")),
      edyxq(named(new QLineEdit(GroupBox1), "edyxq")), edkl(named(new QLineEdit(GroupBox1), "edkl")),
      edsfzxx(named(new QLineEdit(GroupBox1), "edsfzxx")), edyjf(named(new QLineEdit(this), "edyjf")),
      edxjf(named(new QLineEdit(this), "edxjf")), edkcjf(named(new QLineEdit(this), "edkcjf")),
      b1(named(new QPushButton(QStringLiteral("确定"), this), "b1")),
      b2(named(new QPushButton(QStringLiteral("取消"), this), "b2")),
      b3(named(new QPushButton(QStringLiteral("返回"), this), "b3"))
{
    setObjectName(QStringLiteral("qtfhfom"));
    setWindowTitle(QStringLiteral("返还"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    RadioButton1->setToolTip(QStringLiteral("输入编号后按回车"));
    RadioButton2->setToolTip(QStringLiteral("直接刷卡"));
    edkh->setEchoMode(QLineEdit::Password);
    edyjf->setReadOnly(true);
    edxjf->setReadOnly(true);
    LayOutMemberGroup(GroupBox1, memberFields());
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("提示:此功能用于返还奖品后扣除卡内积分"), this), 0, 0, 1, 4);
    layout->addWidget(RadioButton1, 1, 0);
    layout->addWidget(RadioButton2, 1, 1);
    layout->addWidget(Label1, 2, 0);
    layout->addWidget(edbh, 2, 1);
    layout->addWidget(Label2, 3, 0);
    layout->addWidget(edkh, 3, 1);
    layout->addWidget(GroupBox1, 4, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("原积分"), this), 5, 0);
    layout->addWidget(edyjf, 5, 1);
    layout->addWidget(new QLabel(QStringLiteral("现积分"), this), 5, 2);
    layout->addWidget(edxjf, 5, 3);
    layout->addWidget(new QLabel(QStringLiteral("扣除"), this), 6, 0);
    layout->addWidget(edkcjf, 6, 1);
    layout->addWidget(new QLabel(QStringLiteral("积分"), this), 6, 2);
    layout->addWidget(b1, 7, 1);
    layout->addWidget(b2, 7, 2);
    layout->addWidget(b3, 7, 3);

    InstallMemberKeyFilter(edbh, TMemberKeyFilter::Any, [this] { edbhEnter(); });
    InstallMemberKeyFilter(edkh, TMemberKeyFilter::Card, [this] { edkhEnter(); });
    // The callback goes through click(), which does nothing while b1 is disabled, so the keyboard
    // obeys the same lock as the mouse.
    InstallMemberKeyFilter(edkcjf, TMemberKeyFilter::Number, [this] { b1->click(); });
    connect(edkcjf, &QLineEdit::textEdited, this, &Tqtfhfom::edkcjfKeyUp);
    for (QLineEdit* lookup : {edkh, edbh})
        connect(lookup, &QLineEdit::textEdited, this, [this] {
            // textEdited fires for the user's typing but not for setText or clear, so the form can
            // empty these edits itself without coming back here. Once the entry is altered it no
            // longer matches the member shown, and that member is dropped.
            if (!m_vipNo.isEmpty())
                clearMember();
        });
    connect(RadioButton1, &QRadioButton::clicked, this, &Tqtfhfom::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tqtfhfom::RadioButton2Click);
    connect(b1, &QPushButton::clicked, this, &Tqtfhfom::b1Click);
    connect(b2, &QPushButton::clicked, this, &Tqtfhfom::b2Click);
    connect(b3, &QPushButton::clicked, this, &Tqtfhfom::b3Click);
}

QLineEdit* Tqtfhfom::entry() const
{
    return RadioButton1->isChecked() ? edbh : edkh;
}

MemberGroupFields Tqtfhfom::memberFields() const
{
    return {edxm, edbhxx, combxb, edzt, edyxq, edkl, edsfzxx};
}

// Returns the form to "no member": the amount and both buttons are locked until Downdata accepts
// someone. The entry edits edbh and edkh are left alone, because this also runs while the user is
// typing in them.
void Tqtfhfom::clearMember()
{
    ClearMemberGroup(memberFields());
    for (QLineEdit* e : {edyjf, edxjf, edkcjf})
        e->clear();
    edkcjf->setEnabled(false);
    b1->setEnabled(false);
    b2->setEnabled(false);
    m_vipNo.clear();
    m_cardNo.clear();
    m_balance = Currency();
    m_points = Currency();
}

void Tqtfhfom::FormShow()
{
    // setChecked emits no clicked signal, so RadioButton2Click does not run and its steps are
    // repeated here.
    RadioButton2->setChecked(true);
    ShowEntryMode(Label2, edkh, Label1, edbh);
    edbh->clear();
    clearMember();
    edkh->setFocus();
    SettleMachineBookings(HTTPRIO1);
}

void Tqtfhfom::FormClose()
{
    // A booking still running reads this through the predicate passed in b1Click. Clearing the
    // member as well keeps b1Click from enabling the button again afterwards.
    FboolTerminate = true;
    clearMember();
    entry()->clear();
}

void Tqtfhfom::RadioButton1Click()
{
    ShowEntryMode(Label1, edbh, Label2, edkh);
    clearMember();
    edbh->setFocus();
}

void Tqtfhfom::RadioButton2Click()
{
    ShowEntryMode(Label2, edkh, Label1, edbh);
    clearMember();
    edkh->setFocus();
}

// Takes a card number or a member number, with the other one empty. The member fields are set only
// at the end, so each early return leaves the form without an accepted member.
void Tqtfhfom::Downdata(const QString& astrCardNo, const QString& astrCardVip)
{
    // The earlier member goes first: nothing may go out with it for the new entry.
    clearMember();
    const TMemberLookup looked =
        ::QueryVipMember(HTTPRIO1, {TMemberCall::QueryOneVipMember, astrCardNo, astrCardVip, QString()});
    if (!looked.message.isEmpty())
        MemberInfo(looked.message);
    if (!looked.found()) {
        // When the service was not reached the entry stays, so the same card can be tried again
        // without another swipe.
        if (looked.outcome != TMemberLookupOutcome::NotReached)
            edkh->clear();
        return;
    }
    // Earlier bookings of this card are settled before its data is shown or checked; if that does
    // not succeed, no new deduction can start.
    if (!SettleCardBookings(looked.member)) {
        edkh->clear();
        return;
    }
    const TVipMemberData& m = looked.member;
    // Filled before the check, so the member's details are still on the form when a refusal is
    // announced; the refusal then empties them again.
    ShowMemberGroup(memberFields(), m);
    if (Result accepted = CheckMemberCard(m, TCardOperation::PointsReturn); !accepted) {
        MemberInfo(accepted.message());
        clearMember();
        edkh->clear();
        return;
    }
    m_vipNo = m.strVipNo;
    m_cardNo = m.strCardNo;
    m_balance = m.douSurplusMoney;
    m_points = m.douSurplusCredists;
    edyjf->setText(MemberNumberText(m.douSurplusCredists));
    edxjf->setText(MemberNumberText(m.douSurplusCredists));
    edkcjf->setEnabled(true);
    edkcjf->setFocus();
    b1->setEnabled(true);
    b2->setEnabled(true);
}

void Tqtfhfom::edbhEnter()
{
    const QString vipNo = EntryToLookUp(edbh);
    if (!vipNo.isEmpty())
        Downdata(QString(), vipNo);
}

void Tqtfhfom::edkhEnter()
{
    const QString card = EntryToLookUp(edkh);
    if (!card.isEmpty())
        Downdata(card, QString());
}

// Previews the points left after the deduction. With 120 in edyjf, typing 30 shows 90 and typing
// 150 shows -30; the negative result is allowed here and is what b1Click tests to refuse the
// deduction.
void Tqtfhfom::edkcjfKeyUp()
{
    if (edkcjf->text().isEmpty()) {
        edxjf->setText(edyjf->text());
        return;
    }
    if (edyjf->text().isEmpty())
        edyjf->setText(QStringLiteral("0"));
    edxjf->setText(MemberNumberText(points(edyjf) - points(edkcjf)));
}

void Tqtfhfom::b1Click()
{
    // Clears a stop left by an earlier close, which would otherwise reach the new booking's
    // predicate at once.
    FboolTerminate = false;
    if (points(edxjf) < Currency()) {
        MemberInfo(QStringLiteral("积分不够!"));
        edkcjf->setFocus();
        return;
    }
    if (edkcjf->text().isEmpty()) {
        MemberInfo(QStringLiteral("请输入扣除积分数"));
        edkcjf->setFocus();
        return;
    }
    if (m_vipNo.isEmpty())
        return;
    if (!MemberConfirm(QStringLiteral("确定要扣除积分<") + edkcjf->text() + QStringLiteral(">分吗?")))
        return;
    // Off for the length of the booking, so a second press cannot start the same deduction again.
    b1->setEnabled(false);
    // Balance and starting points come from the values kept at look-up rather than from the
    // displayed text; only the deduction is read from its edit.
    const MoneyPlan plan = PlanPointsReturn({.vipNo = m_vipNo,
                                             .cardNo = m_cardNo,
                                             .typeName = edkl->text(),
                                             .name = edxm->text(),
                                             .balance = m_balance,
                                             .pointsBefore = m_points,
                                             .points = points(edkcjf)});
    const BookingRun run = runBooking(
        plan.entry,
        [values = plan.cloudValues](const CancelCheck& c) { return RestorePointsOnCloud(values, c); },
        [this] { return FboolTerminate; }, cloudCardLookup(HTTPRIO1));
    const BookingShown shown = ShowBookingRun(run, plan.failureText);
    if (shown == BookingShown::Ignored)
        return;
    // A plain failure, with nothing completed or blocked in the follow-up, keeps the member and
    // the amount for another try. The button returns only if a member is still held, since the
    // form may have been closed meanwhile.
    if (shown == BookingShown::Failed && run.followUp.completed.isEmpty() && !run.followUp.blocked()) {
        b1->setEnabled(!m_vipNo.isEmpty());
        return;
    }
    if (shown == BookingShown::Done && run.localFailure.isEmpty())
        MemberInfo(QStringLiteral("积分返还成功！"));
    clearMember();
    entry()->clear();
    entry()->setFocus();
}

void Tqtfhfom::b2Click()
{
    CancelMemberEntry(
        FboolTerminate, QStringLiteral("确定要取消返还吗?"), [this] { clearMember(); }, entry());
}

void Tqtfhfom::b3Click()
{
    // Set before Close so that a booking in progress already sees the stop when the window goes.
    FboolTerminate = true;
    Close();
}
