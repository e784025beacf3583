/*
 * Drives the member page of a checkout dialog: it takes a card or mobile number, looks the member
 * up, asks for a card password where needed, and books the member payment. The look-up fills the
 * global GVipMember, and the fields, the password check and the confirm then work from that
 * record. The widgets also carry state: the member number shown and whether the swipe and password
 * panels are hidden decide if a confirm may go ahead. Whatever differs between dialogs, such as
 * messages, questions, tab switching and the follow-up to a payment, is reached through the routes
 * passed to the constructor.
 */
#include "MemberTab.h"

#include "CheckOutControls.h"
#include "GlobalVal.h"
#include "VipMember.h"
#include "transferInfoService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using CheckOutControls::button;
using CheckOutControls::combo;
using CheckOutControls::label;
using CheckOutControls::plainEdit;

namespace {

// Picks the line edit style for the whole tab from one flag, so a dialog gets its entries either
// all large or all plain.
QLineEdit* entry(bool large, QWidget* parent, const char* name, bool readOnly = false)
{
    return large ? CheckOutControls::edit(parent, name, readOnly) : plainEdit(parent, name, readOnly);
}

// Qt reports the main Enter key and the keypad one as different codes; both have to count.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Members are initialised in the order the class declares them, so pask, pamm and panljfdx must be
// declared before the widgets that take them as parents. The routes inform, confirm, showTab,
// hold, site, confirmed and backspaceLeaves are called without a test and must be set;
// confirmBlocked and confirmFailed may be empty.
TMemberTab::TMemberTab(TMemberTabRoutes routes, QPushButton* leave, QWidget* parent)
    : QWidget(parent), pask(new QWidget(this)), Label3(label(pask, "Label3", QStringLiteral("请刷卡>>>"))),
      Edsk(entry(routes.largeEntries, pask, "Edsk")),
      lblMobile(label(pask, "lblMobile", QStringLiteral("请输入手机号码:"))),
      edtMobile(entry(routes.largeEntries, pask, "edtMobile")),
      rbCard(new QRadioButton(QStringLiteral("按卡号刷卡"), pask)),
      rbMobile(new QRadioButton(QStringLiteral("按手机号码刷卡"), pask)),
      Label5(label(pask, "Label5", QStringLiteral("(回车确认，ESC返回)"))), pamm(new QWidget(pask)),
      edmm(entry(routes.largeEntries, pamm, "edmm")), panljfdx(new QWidget(this)),
      edjfdx(entry(routes.largeEntries, panljfdx, "edjfdx")),
      Edhykl(entry(routes.largeEntries, this, "Edhykl", true)),
      Edhybh(entry(routes.largeEntries, this, "Edhybh", true)),
      Edhyxm(entry(routes.largeEntries, this, "Edhyxm", true)), Combxb(combo(this, "Combxb")),
      Edhyye(entry(routes.largeEntries, this, "Edhyye", true)),
      Edhyjf(entry(routes.largeEntries, this, "Edhyjf", true)),
      Edhyxycs(entry(routes.largeEntries, this, "Edhyxycs", true)), Combsfcz(combo(this, "Combsfcz")),
      Combzkxs(combo(this, "Combzkxs")), Edhyzkl(entry(routes.largeEntries, this, "Edhyzkl", true)),
      Combsfjf(combo(this, "Combsfjf")), Edhyjfjs(entry(routes.largeEntries, this, "Edhyjfjs", true)),
      Combsfxc(combo(this, "Combsfxc")), edhysycs(entry(routes.largeEntries, this, "edhysycs", true)),
      combsfhyj(combo(this, "combsfhyj")), bskqr(button(this, "bskqr", QStringLiteral("刷卡确认"))),
      btsk(button(this, "btsk", QStringLiteral("刷卡"))), btqx(button(this, "btqx", QStringLiteral("取消"))),
      btzw(button(this, "btzw", QStringLiteral("指纹"))), bqx2(leave), m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("memberTab"));
    pask->setObjectName(QStringLiteral("pask"));
    rbCard->setObjectName(QStringLiteral("rbCard"));
    rbCard->setToolTip(QStringLiteral("输入卡号后按回车"));
    rbMobile->setObjectName(QStringLiteral("rbMobile"));
    rbMobile->setToolTip(QStringLiteral("输入手机号码后按回车"));
    pamm->setObjectName(QStringLiteral("pamm"));
    panljfdx->setObjectName(QStringLiteral("panljfdx"));
    // The leave button comes from the caller and must not be null; Esc in the card and mobile
    // entries clicks it.
    bqx2->setObjectName(QStringLiteral("bqx2"));
    edmm->setEchoMode(QLineEdit::Password);
    edjfdx->setText(QStringLiteral("0"));

    auto* password = new QHBoxLayout(pamm);
    password->setContentsMargins(0, 0, 0, 0);
    password->addWidget(new QLabel(QStringLiteral("密码>>"), pamm));
    password->addWidget(edmm, 1);
    // From here to the end of the constructor this local hides the helper function of the same
    // name.
    auto* entry = new QGridLayout(pask);
    entry->addWidget(Label3, 0, 0);
    entry->addWidget(Edsk, 0, 1);
    entry->addWidget(lblMobile, 1, 0);
    entry->addWidget(edtMobile, 1, 1);
    entry->addWidget(rbCard, 2, 0);
    entry->addWidget(rbMobile, 2, 1);
    entry->addWidget(Label5, 3, 0, 1, 2);
    entry->addWidget(pamm, 4, 0, 1, 2);
    // The tab starts in card mode: the mobile widgets and the password panel stay hidden until a
    // radio button or a look-up brings them up.
    lblMobile->hide();
    edtMobile->hide();
    pamm->hide();
    rbCard->setChecked(true);

    const std::pair<const char*, QWidget*> fields[] = {
        {"会员卡类", Edhykl},   {"会员编号", Edhybh},   {"会员姓名", Edhyxm},   {"性别", Combxb},
        {"卡内余额", Edhyye},   {"卡内积分", Edhyjf},   {"限用次数", Edhyxycs}, {"储值卡", Combsfcz},
        {"折扣方式", Combzkxs}, {"折扣率(%)", Edhyzkl}, {"积分卡", Combsfjf},   {"元积一分", Edhyjfjs},
        {"限次卡", Combsfxc},   {"已用次数", edhysycs}, {"会员价", combsfhyj}};
    auto* shown = new QGridLayout;
    // Three caption and field pairs go in a row, each pair taking two grid columns. The fifth
    // pair, at = 4, lands in row 1 with its caption in column 2 and its field in column 3.
    int at = 0;
    for (const auto& [caption, field] : fields) {
        shown->addWidget(new QLabel(QString::fromUtf8(caption), this), at / 3, (at % 3) * 2);
        shown->addWidget(field, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    auto* points = new QHBoxLayout(panljfdx);
    points->setContentsMargins(0, 0, 0, 0);
    points->addWidget(new QLabel(QStringLiteral("积分抵现数"), panljfdx));
    points->addWidget(edjfdx, 1);
    panljfdx->hide();
    // Read once, when the tab is built; a later change of the setting does not show or hide the
    // button.
    btzw->setVisible(GintFingerprintEnabled == 1);

    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {bskqr, btsk, btqx, btzw})
        actions->addWidget(b);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pask);
    layout->addLayout(shown);
    layout->addWidget(panljfdx);
    layout->addLayout(actions);
    layout->addStretch();

    // These four entries send their key presses through eventFilter first, which is how Enter, Esc
    // and the function keys get their meaning here.
    for (QLineEdit* e : {Edsk, edtMobile, edmm, edjfdx})
        e->installEventFilter(this);
    connect(btsk, &QPushButton::clicked, this, &TMemberTab::btskClick);
    connect(rbCard, &QRadioButton::clicked, this, &TMemberTab::rbCardClick);
    connect(rbMobile, &QRadioButton::clicked, this, &TMemberTab::rbMobileClick);
    connect(bskqr, &QPushButton::clicked, this, &TMemberTab::bskqrClick);
    connect(btqx, &QPushButton::clicked, this, &TMemberTab::btqxClick);
    connect(btzw, &QPushButton::clicked, this, &TMemberTab::btzwClick);
}

// Tests isHidden rather than isVisible, because isHidden reflects the entry's own hide() even
// while the tab or dialog around it is not on screen.
void TMemberTab::focusSwipeEntry()
{
    (edtMobile->isHidden() ? Edsk : edtMobile)->setFocus();
}

// Starts a new swipe in card mode. The old number and password are emptied before the right is
// checked, so a cashier who is refused does not leave an earlier member number standing for the
// confirm.
void TMemberTab::btskClick()
{
    Edsk->clear();
    Edhybh->clear();
    Edhyxm->clear();
    Label3->show();
    Edsk->show();
    lblMobile->hide();
    edtMobile->hide();
    edtMobile->clear();
    pamm->hide();
    edmm->clear();
    if (Result right = CheckSwipeRight(); !right) {
        m_routes.inform(right.message());
        m_routes.showTab(0);
        return;
    }
    pask->show();
    // setChecked does not emit clicked, so rbCardClick does not run; that is why the widgets were
    // switched to card mode above.
    rbCard->setChecked(true);
    Edsk->setFocus();
}

void TMemberTab::rbCardClick()
{
    rbCard->setChecked(true);
    lblMobile->hide();
    edtMobile->hide();
    Label3->show();
    Edsk->show();
    Edsk->clear();
    Edhybh->clear();
    edtMobile->clear();
    Edsk->setFocus();
    pamm->hide();
    edmm->clear();
}

// Mirror of rbCardClick. Both entries, the member number and the password are emptied, so nothing
// from the other way of swiping survives the switch.
void TMemberTab::rbMobileClick()
{
    rbMobile->setChecked(true);
    Label3->hide();
    Edsk->hide();
    lblMobile->show();
    edtMobile->show();
    edtMobile->clear();
    Edsk->clear();
    Edhybh->clear();
    edtMobile->setFocus();
    pamm->hide();
    edmm->clear();
}

// Runs on Enter in the card or mobile entry. The radio button, not the entry that has the focus,
// decides which number is looked up. Messages are shown before the widgets change, in the order
// SwipeMember gave them.
void TMemberTab::memberLookUp()
{
    TTransferInfoService rio;
    m_routes.hold(true);
    const TSwipeOutcome out = SwipeMember(rio, {rbMobile->isChecked(), Edsk->text(), edtMobile->text()});
    m_routes.hold(false);
    for (const QString& message : out.messages)
        m_routes.inform(message);
    switch (out.step) {
    case TSwipeStep::Stopped:
        return;
    // With the member number emptied, a confirm finds no member until another look-up succeeds.
    case TSwipeStep::Refused:
        Edhybh->clear();
        Edsk->clear();
        edtMobile->clear();
        focusSwipeEntry();
        return;
    // The member is already displayed here, but pask stays open with pamm inside it, and that pair
    // being shown is what holds the confirm back until the password matches.
    case TSwipeStep::Password:
        showMember();
        Edsk->clear();
        pamm->show();
        edmm->clear();
        edmm->setFocus();
        return;
    case TSwipeStep::Accepted:
        showMember();
        pask->hide();
        return;
    }
}

// Copies GVipMember into the fields, so it must run after a look-up has filled that record.
void TMemberTab::showMember()
{
    const TVipMemberData& m = GVipMember;
    Edhykl->setText(m.strTypeName);
    Edhybh->setText(m.strVipNo);
    Edhyxm->setText(m.strVipName);
    Combsfjf->setCurrentText(m.strCreditsCard);
    Edhyjf->setText(m.douSurplusCredists.toText());
    Combsfcz->setCurrentText(m.strValueCard);
    Edhyye->setText(m.douSurplusMoney.toText());
    // The rate is held as a fraction and shown as a percentage: 0.88 appears as 88.
    Edhyzkl->setText(QString::number(m.douDiscountRate * 100));
    Combzkxs->setCurrentText(m.strDiscountCard);
    Combsfxc->setCurrentText(m.strUsetimeCard);
    Edhyxycs->setText(QString::number(m.intLimitTime));
    Edhyjfjs->setText(QString::number(m.douCreditsRate));
    edhysycs->setText(QString::number(m.intUseTime));
    combsfhyj->setCurrentText(m.strVipPrice);
    Combxb->setCurrentText(m.strSex);
    // Points typed for the previous member must not carry over to this one. The panel appears only
    // for a points card, and only while points may be used as cash.
    edjfdx->clear();
    panljfdx->setVisible(m.strCreditsCard == MemberText::Yes && GintIntegralToMoney == 1);
}

void TMemberTab::clearMemberFields()
{
    for (QLineEdit* e : {Edhykl, Edhybh, Edhyxm, Edhyjf, Edhyye, Edhyzkl, Edhyxycs, Edhyjfjs, edhysycs})
        e->clear();
    for (QComboBox* c : {Combsfjf, Combsfcz, Combzkxs, Combsfxc, Combxb})
        c->setCurrentText(QString());
}

// Checks, asks, then books. The site is fetched once, so the check and the booking work from the
// same values, and the points booked are those the check returned rather than a second reading of
// the entry.
void TMemberTab::bskqrClick()
{
    if (m_routes.confirmBlocked && m_routes.confirmBlocked())
        return;
    const TMemberConfirmSite site = m_routes.site();
    // Both panels are tested because a matched password hides only pask; pamm keeps its own shown
    // flag, and testing it alone would report the password as still outstanding.
    const TMemberTabState tab{Edhybh->text(), !pask->isHidden() && !pamm->isHidden(), edmm->text(),
                              edjfdx->text()};
    auto points = CheckMemberConfirm(site, tab, GVipMember);
    if (!points) {
        m_routes.inform(points.message());
        // The refusal is recognised by its text, so these two messages must stay distinct from the
        // others. Only they can be put right in the points entry, hence the focus.
        if (points.message() == MemberText::PointsAboveCard || points.message() == MemberText::PointsAboveDue)
            edjfdx->setFocus();
        return;
    }
    if (!m_routes.confirm(MemberText::ConfirmQuestion))
        return;
    m_routes.hold(true);
    auto done = ConfirmMemberPayment(site, GVipMember, points.value());
    m_routes.hold(false);
    // A dialog without its own confirmFailed gets the failure through inform. The fields stay
    // filled, so the cashier can try again.
    if (!done) {
        (m_routes.confirmFailed ? m_routes.confirmFailed : m_routes.inform)(done.message());
        return;
    }
    for (const QString& notice : done.value().notices)
        m_routes.inform(notice);
    // The dialog is told before the fields are emptied, so the tab still shows the member while
    // this route runs.
    m_routes.confirmed(done.value());
    clearMemberFields();
}

// Goes back to the swipe step after a yes. The choice between card and mobile is kept, so the
// focus returns to whichever entry is in use. GVipMember is not reset here; the emptied member
// number is what marks that no one is swiped.
void TMemberTab::btqxClick()
{
    if (!m_routes.confirm(MemberText::CancelQuestion))
        return;
    Edhybh->clear();
    pask->show();
    pamm->hide();
    Edsk->clear();
    edtMobile->clear();
    focusSwipeEntry();
}

void TMemberTab::btzwClick()
{
    if (Result usable = CheckFingerprint(); !usable)
        m_routes.inform(usable.message());
}

// Returning true swallows the key before the entry sees it; false lets the entry handle it as
// usual.
bool TMemberTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return editKey(watched, static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Keys in the card, mobile, password and points entries: F1-F3 pick the tab in all of them (F3 in the
// password entry only where the dialog lets it).
bool TMemberTab::editKey(QObject* watched, QKeyEvent* key)
{
    const int k = key->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F3) {
        // F1, F2 and F3 map to tabs 0, 1 and 2. F3 in the password entry is swallowed even when
        // the dialog does not let it switch.
        if (k != Qt::Key_F3 || watched != edmm || m_routes.passwordTakesF3)
            m_routes.showTab(k - Qt::Key_F1);
        return true;
    }
    const QString text = key->text();
    // Arrows, Delete and similar keys carry no printable text, so the character filters below let
    // them through to the entry.
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (watched == edmm) {
        if (isEnter(k)) {
            if (Result matched = CheckCardPassword(edmm->text(), m_routes.trimPassword); !matched) {
                m_routes.inform(matched.message());
                edmm->clear();
                edmm->setFocus();
            } else {
                // Hiding pask is what records the password as given; the confirm then no longer
                // sees it as outstanding.
                pask->hide();
            }
            return true;
        }
        if (k == Qt::Key_Escape) {
            // Goes through the cancel button, so the cashier is asked before the swipe is dropped.
            btqx->click();
            return true;
        }
        return false;
    }
    if (watched == edjfdx) {
        if (isEnter(k)) {
            bskqr->click();
            return true;
        }
        return printable && !PointsKeyAccepted(text.at(0));
    }
    // The card and mobile entries.
    if (isEnter(k)) {
        memberLookUp();
        return true;
    }
    if (k == Qt::Key_Escape) {
        if (m_routes.escapeEmptiesCard)
            Edsk->clear();
        bqx2->click();
        return true;
    }
    // In card mode Backspace may also leave for the first tab, if the dialog says so. The key is
    // still passed on, so the entry deletes its character either way.
    if (k == Qt::Key_Backspace) {
        if (rbCard->isChecked() && m_routes.backspaceLeaves())
            m_routes.showTab(0);
        return false;
    }
    return printable && !SwipeKeyAccepted(text.at(0));
}
