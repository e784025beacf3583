/*
 * Looks up one swiped card and shows the member's data read-only. The card text goes from
 * edkhKeyPress to the cloud query, and showMember then fills the fields from the global
 * GVipMember, not from the returned look-up value, so it belongs directly after a successful
 * query. It also keeps the card and member numbers, which decide whose open bookings
 * updateBookingsButton and bwqrClick deal with. clearDisplay drops the numbers together with the
 * fields, so the button cannot act on a member who is no longer shown.
 */
#include "qtckfrm.h"

#include "BookingJournal.h"
#include "Dialogs.h"
#include "MemberBookingDialogs.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberForms.h"
#include "MemberLookup.h"
#include "MemberNumberText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tqtckfom* qtckfom = nullptr;

namespace {

// The box is disabled, so the operator cannot change it, while code can still set its text.
QComboBox* choice(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The record's text is shown as it comes, also when it is none of the items.
    c->setEditable(true);
    c->addItems(items);
    c->setEnabled(false);
    return c;
}

// The row layout makes the new box the parent of the field. The field's own pointer stays valid,
// and the form owns both through the box.
QWidget* withUnit(QWidget* parent, QWidget* field, const QString& unit)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(new QLabel(unit, box));
    return box;
}

} // namespace

// Does nothing as long as the form pointer is null.
void ShowMemberLookup()
{
    if (qtckfom)
        qtckfom->ShowModal();
}

Tqtckfom::Tqtckfom(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("qtckfom"));
    setWindowTitle(QStringLiteral("会员信息查询"));
    const QStringList yesNo = {QStringLiteral("否"), QStringLiteral("是")};
    edkh = CreateEntry(this, "edkh");
    edbhxx = CreateDisplayField(this, "edbhxx");
    edxm = CreateDisplayField(this, "edxm");
    edkl = CreateDisplayField(this, "edkl");
    edye = CreateDisplayField(this, "edye");
    edjf = CreateDisplayField(this, "edjf");
    combsfcz = choice(this, "combsfcz", yesNo);
    combsfjf = choice(this, "combsfjf", yesNo);
    combzk = choice(this, "combzk",
                    {QStringLiteral("不能折扣"), QStringLiteral("固定折扣"), QStringLiteral("浮动折扣")});
    edzkl = CreateDisplayField(this, "edzkl");
    combsfxc = choice(this, "combsfxc", yesNo);
    edcs = CreateDisplayField(this, "edcs");
    edjfjs = CreateDisplayField(this, "edjfjs");
    bwqr = new QPushButton(QStringLiteral("处理未确认操作"), this);
    bwqr->setObjectName(QStringLiteral("bwqr"));
    // In a dialog, Enter in an edit may press an auto-default button. Turning this off for both
    // buttons leaves Enter in the card entry to the key filter.
    bwqr->setAutoDefault(false);
    btc = new QPushButton(QStringLiteral("返回"), this);
    btc->setObjectName(QStringLiteral("btc"));
    btc->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("刷卡>>>"), edkh);
    form->addRow(QStringLiteral("编号"), edbhxx);
    form->addRow(QStringLiteral("姓名"), edxm);
    form->addRow(QStringLiteral("卡类型"), edkl);
    form->addRow(QStringLiteral("卡内余额"), edye);
    form->addRow(QStringLiteral("卡内积分"), edjf);
    form->addRow(QStringLiteral("是否允许充值"), combsfcz);
    form->addRow(QStringLiteral("是否允许积分"), combsfjf);
    form->addRow(QStringLiteral("折扣形式分类"), combzk);
    form->addRow(QStringLiteral("折扣率"), withUnit(this, edzkl, QStringLiteral("%")));
    form->addRow(QStringLiteral("是否为限次卡"), combsfxc);
    form->addRow(QStringLiteral("限用次数"), edcs);
    form->addRow(QStringLiteral("积分基数"), withUnit(this, edjfjs, QStringLiteral("元积一分")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bwqr);
    buttons->addWidget(btc);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    InstallMemberKeyFilter(edkh, TMemberKeyFilter::Card, [this] { edkhKeyPress(); });
    connect(bwqr, &QPushButton::clicked, this, &Tqtckfom::bwqrClick);
    connect(btc, &QPushButton::clicked, this, &Tqtckfom::btcClick);
}

// The same form object is shown again and again, so the last member is removed before a new card
// is awaited.
void Tqtckfom::FormShow()
{
    clearDisplay();
    edkh->clear();
    edkh->setFocus();
    SettleMachineBookings(HTTPRIO1);
}

void Tqtckfom::clearDisplay()
{
    for (QLineEdit* field : {edbhxx, edxm, edkl, edye, edjf, edzkl, edcs, edjfjs})
        field->clear();
    // Setting an empty text works because choice() makes the boxes editable; a box that is not
    // editable would ignore a text missing from its items.
    for (QComboBox* box : {combsfcz, combsfjf, combzk, combsfxc})
        box->setCurrentText(QString());
    m_cardNo.clear();
    m_vipNo.clear();
    bwqr->setEnabled(false);
}

// When the cloud is not reached, the typed card and any earlier member stay as they are. An
// unreadable or refused answer clears only the entry, while an unknown card clears the display
// too.
void Tqtckfom::edkhKeyPress()
{
    const QString cardNo = edkh->text().trimmed();
    if (cardNo.isEmpty())
        return;
    const TMemberLookup found = QueryVipMember(HTTPRIO1, {TMemberCall::QueryOneVipMember, cardNo, {}, {}},
                                               LookupUnreadablePrefix(true));
    switch (found.outcome) {
    case TMemberLookupOutcome::NotReached:
        return;
    case TMemberLookupOutcome::NoMember:
        // No earlier member stays on screen for a card the cloud does not have.
        clearDisplay();
        [[fallthrough]];
    case TMemberLookupOutcome::Unreadable:
    case TMemberLookupOutcome::Refused:
        Dialogs::information(found.message, MemberCaption());
        edkh->clear();
        edkh->setFocus();
        return;
    case TMemberLookupOutcome::Found:
        break;
    }
    showMember();
    // The entry is emptied for the next swipe; the member found stays on display.
    edkh->clear();
    edkh->setFocus();
    // A money booking of the card left open is settled now, or shown as undecided.
    (void)SettleCardBookings(GVipMember);
    // This comes after the settling, which may change what is still open for the card.
    updateBookingsButton();
}

void Tqtckfom::showMember()
{
    edbhxx->setText(GVipMember.strVipNo);
    edxm->setText(GVipMember.strVipName);
    edkl->setText(GVipMember.strTypeName);
    edye->setText(MemberNumberText(GVipMember.douSurplusMoney));
    edjf->setText(MemberNumberText(GVipMember.douSurplusCredists));
    combsfcz->setCurrentText(GVipMember.strValueCard);
    combsfjf->setCurrentText(GVipMember.strCreditsCard);
    combzk->setCurrentText(GVipMember.strDiscountCard);
    // The rate is held as a fraction and shown as a percentage: 0.85 becomes 85 in front of the
    // "%" label.
    edzkl->setText(MemberNumberText(GVipMember.douDiscountRate * 100));
    combsfxc->setCurrentText(GVipMember.strUsetimeCard);
    edcs->setText(QString::number(GVipMember.intLimitTime));
    edjfjs->setText(MemberNumberText(GVipMember.douCreditsRate));
    m_cardNo = GVipMember.strCardNo;
    m_vipNo = GVipMember.strVipNo;
}

void Tqtckfom::updateBookingsButton()
{
    const auto open = BookingJournal::openEntries(m_cardNo, m_vipNo);
    // A journal that cannot be read leaves the button disabled, just like a card with no open
    // entries.
    bwqr->setEnabled(open.ok() && !open.value().isEmpty());
}

void Tqtckfom::bwqrClick()
{
    // One of the two numbers is enough to go on; both are empty until a member has been shown.
    if (m_cardNo.isEmpty() && m_vipNo.isEmpty())
        return;
    CloseCardBookingsAsAdministrator(m_cardNo, m_vipNo);
    // The button follows the journal, not the outcome of the dialog, so it stays enabled while an
    // entry is still open.
    updateBookingsButton();
}

void Tqtckfom::btcClick()
{
    Close();
}
