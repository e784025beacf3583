/*
 * Issues a new member card from one form, in steps that unlock each other. FormShow starts at the
 * number; edbhEnter checks it and shows the card edit; edkhEnter checks the card and enables the
 * details, the card type and the password box; combklChange fills in the type's settings and opens
 * the amount and the points. bbkClick validates, gathers the texts, plans the booking with
 * PlanCardIssue, runs it and resets the form. FboolTerminate links the two buttons: bbkClick
 * clears it, btcClick sets it, and the booking's cancel check reads it.
 */
#include "qtbkfrm.h"

#include "CardIssueData.h"
#include "Clock.h"
#include "CloudWrappers.h"
#include "GlobalVal.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberOperations.h"
#include "VipMember.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QKeyEvent>

Tqtbkfom* qtbkfom = nullptr;

namespace {

// Returns the widget with its own type, so the constructor's initializer list can create and name
// a control in one expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    return c;
}

QDateEdit* date(QWidget* parent, const char* name)
{
    auto* d = named(new QDateEdit(parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

const QStringList YesNo = {QStringLiteral("是"), QStringLiteral("否")};
const QString Yyyymmdd = QStringLiteral("yyyy-MM-dd");

// Enter on a control that is no edit moves the focus on, as the form's order of entry says.
class EnterMoves : public QObject
{
public:
    // The filter is a child of the control it watches and is deleted with it, which is why callers
    // create it with new and keep no pointer.
    EnterMoves(QWidget* from, QWidget* to) : QObject(from), m_to(to) { from->installEventFilter(this); }

protected:
    // Returning true consumes the key, so the control itself does not see Enter; other events
    // return false and are handled as usual. Key_Enter is the key of the numeric pad.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_to->setFocus();
        return true;
    }

private:
    QWidget* m_to;
};

// Places two caption and control pairs per grid row: the pair at index 3 lands in row 1, with its
// caption in column 2 and its control in column 3.
void addRows(QGridLayout* layout, QWidget* parent, const std::vector<std::pair<const char*, QWidget*>>& rows)
{
    int row = 0;
    for (const auto& [caption, widget] : rows) {
        layout->addWidget(new QLabel(QString::fromUtf8(caption), parent), row / 2, (row % 2) * 2);
        layout->addWidget(widget, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
}

} // namespace

// Builds the controls, lays them out and wires the order of entry. Members are initialised in the
// order the class declares them, not in the order written here, so a container such as GroupBox1
// must be declared before the controls that take it as parent.
Tqtbkfom::Tqtbkfom(QWidget* parent)
    : TForm(parent), PageControl1(named(new QTabWidget(this), "PageControl1")),
      TabSheet1(named(new QWidget(PageControl1), "TabSheet1")), edbh(named(new QLineEdit(TabSheet1), "edbh")),
      labkh(named(new QLabel(QStringLiteral("刷卡>>>"), TabSheet1), "labkh")),
      edkh(named(new QLineEdit(TabSheet1), "edkh")), combkl(named(new QComboBox(TabSheet1), "combkl")),
      GroupBox1(named(new QGroupBox(QStringLiteral("卡信息"), TabSheet1), "GroupBox1")),
      combsfcz(combo(GroupBox1, "combsfcz", YesNo)),
      combzk(combo(GroupBox1, "combzk",
                   {QStringLiteral("不能折扣"), QStringLiteral("固定折扣"), QStringLiteral("浮动折扣")})),
      edzkl(named(new QLineEdit(GroupBox1), "edzkl")), combsfjf(combo(GroupBox1, "combsfjf", YesNo)),
      edjfjs(named(new QLineEdit(GroupBox1), "edjfjs")), combsfxc(combo(GroupBox1, "combsfxc", YesNo)),
      edxycs(named(new QLineEdit(GroupBox1), "edxycs")), combhyj(combo(GroupBox1, "combhyj", YesNo)),
      GroupBox2(named(new QGroupBox(QStringLiteral("基本资料"), TabSheet1), "GroupBox2")),
      edxm(named(new QLineEdit(GroupBox2), "edxm")),
      combxb(combo(GroupBox2, "combxb", {QStringLiteral("男"), QStringLiteral("女")})),
      edgddh(named(new QLineEdit(GroupBox2), "edgddh")), edyddh(named(new QLineEdit(GroupBox2), "edyddh")),
      dtyxq(date(GroupBox2, "dtyxq")),
      combzt(combo(GroupBox2, "combzt", {QStringLiteral("禁用"), QStringLiteral("启用")})),
      edsfz(named(new QLineEdit(GroupBox2), "edsfz")),
      CheckBox1(named(new QCheckBox(QStringLiteral("设置密码"), TabSheet1), "CheckBox1")),
      Panelmm(named(new QWidget(TabSheet1), "Panelmm")), edmm(named(new QLineEdit(Panelmm), "edmm")),
      edmmqr(named(new QLineEdit(Panelmm), "edmmqr")),
      GroupBox3(named(new QGroupBox(QStringLiteral("其他资料"), TabSheet1), "GroupBox3")),
      eddz(named(new QLineEdit(GroupBox3), "eddz")), dtsr(date(GroupBox3, "dtsr")),
      edah(named(new QLineEdit(GroupBox3), "edah")), edbz(named(new QLineEdit(GroupBox3), "edbz")),
      Checksrtx(named(new QCheckBox(QStringLiteral("生日提醒"), GroupBox3), "Checksrtx")),
      Edycje(named(new QLineEdit(TabSheet1), "Edycje")), Edysjf(named(new QLineEdit(TabSheet1), "Edysjf")),
      Edywybh(named(new QLineEdit(TabSheet1), "Edywybh")),
      Edywymc(named(new QLineEdit(TabSheet1), "Edywymc")), Combdyxp(CreateReceiptChoice(TabSheet1)),
      bbk(named(new QPushButton(QStringLiteral("办卡"), TabSheet1), "bbk")),
      btc(named(new QPushButton(QStringLiteral("返回"), TabSheet1), "btc"))
{
    setObjectName(QStringLiteral("qtbkfom"));
    setWindowTitle(QStringLiteral("会员办卡"));
    PageControl1->addTab(TabSheet1, QStringLiteral("单张办卡"));
    edmm->setEchoMode(QLineEdit::Password);
    edmmqr->setEchoMode(QLineEdit::Password);
    GroupBox1->setEnabled(false); // the type's settings are shown, never typed

    auto* card = new QGridLayout(GroupBox1);
    addRows(card, GroupBox1,
            {{"是否允许充值", combsfcz},
             {"折扣形式分类", combzk},
             {"折扣率", edzkl},
             {"是否允许积分", combsfjf},
             {"积分基数", edjfjs},
             {"是否为限次卡", combsfxc},
             {"限用次数", edxycs},
             {"是否享受会员价", combhyj}});
    // The eight settings take rows 0 to 3, so the unit texts go into row 4.
    card->addWidget(new QLabel(QStringLiteral("%"), GroupBox1), 4, 0);
    card->addWidget(new QLabel(QStringLiteral("元积一分"), GroupBox1), 4, 1);
    addRows(new QGridLayout(GroupBox2), GroupBox2,
            {{"姓名：", edxm},
             {"性别：", combxb},
             {"固定电话：", edgddh},
             {"手机号码：", edyddh},
             {"有效期至：", dtyxq},
             {"状态：", combzt},
             {"身份证号：", edsfz}});
    addRows(new QGridLayout(Panelmm), Panelmm, {{"输入密码", edmm}, {"确认密码", edmmqr}});
    addRows(new QGridLayout(GroupBox3), GroupBox3,
            {{"地址：", eddz}, {"生日：", dtsr}, {"爱好：", edah}, {"备注：", edbz}});
    // The cast holds because the QGridLayout made just above installed itself as the group's
    // layout. Its four pairs fill rows 0 and 1, leaving row 2 free.
    static_cast<QGridLayout*>(GroupBox3->layout())->addWidget(Checksrtx, 2, 0);

    auto* page = new QGridLayout(TabSheet1);
    page->addWidget(new QLabel(QStringLiteral("编号："), TabSheet1), 0, 0);
    page->addWidget(edbh, 0, 1);
    page->addWidget(labkh, 0, 2);
    page->addWidget(edkh, 0, 3);
    page->addWidget(new QLabel(QStringLiteral("卡类型选择："), TabSheet1), 1, 0);
    page->addWidget(combkl, 1, 1);
    page->addWidget(CheckBox1, 1, 2);
    page->addWidget(Panelmm, 1, 3);
    page->addWidget(GroupBox1, 2, 0, 1, 4);
    page->addWidget(GroupBox2, 3, 0, 1, 4);
    page->addWidget(GroupBox3, 4, 0, 1, 4);
    const std::pair<const char*, QLineEdit*> money[] = {
        {"预存金额", Edycje}, {"预送积分", Edysjf}, {"业务员编号", Edywybh}, {"业务员名称", Edywymc}};
    int column = 0;
    // Continues the page below the three groups: the four edits take rows 5 and 6, two to a row,
    // and the buttons follow in row 7.
    for (const auto& [caption, edit] : money) {
        page->addWidget(new QLabel(QString::fromUtf8(caption), TabSheet1), 5 + column / 2, (column % 2) * 2);
        page->addWidget(edit, 5 + column / 2, (column % 2) * 2 + 1);
        ++column;
    }
    page->addWidget(Combdyxp->parentWidget(), 7, 0, 1, 2);
    page->addWidget(bbk, 7, 2);
    page->addWidget(btc, 7, 3);
    auto* layout = new QGridLayout(this);
    layout->addWidget(PageControl1, 0, 0);

    InstallMemberKeyFilter(edbh, TMemberKeyFilter::Number, [this] { edbhEnter(); });
    InstallMemberKeyFilter(edkh, TMemberKeyFilter::Card, [this] { edkhEnter(); });
    // Skips the points when the card type has disabled them, since a disabled edit cannot take the
    // focus.
    InstallMemberKeyFilter(Edycje, TMemberKeyFilter::AmountOneDot,
                           [this] { (Edysjf->isEnabled() ? Edysjf : Edywybh)->setFocus(); });
    InstallMemberKeyFilter(Edysjf, TMemberKeyFilter::Number, [this] {
        if (Edywybh->isVisible()) {
            // FormShow leaves this edit disabled, so it has to be enabled before it can take the
            // focus.
            Edywybh->setEnabled(true);
            Edywybh->setFocus();
        }
    });
    const auto next = [this](QLineEdit* from, QWidget* to) {
        // qOverload picks the setFocus without arguments; the name alone is ambiguous because
        // another overload takes a focus reason.
        connect(from, &QLineEdit::returnPressed, to, qOverload<>(&QWidget::setFocus));
    };
    // The check box and the combo have no returnPressed signal, so they need the event filter
    // instead of next.
    new EnterMoves(CheckBox1, combkl);
    new EnterMoves(combkl, edxm);
    next(edmm, edmmqr);
    next(edmmqr, edxm);
    next(edsfz, edgddh);
    next(edgddh, edyddh);
    next(edyddh, combkl);
    next(eddz, dtsr);
    next(edah, edbz);
    // Enter on a filled-in name also opens the salesman's number and name; with an empty name the
    // focus moves on but the two stay as they were.
    connect(edxm, &QLineEdit::returnPressed, this, [this] {
        if (!edxm->text().isEmpty()) {
            Edywybh->setEnabled(true);
            Edywymc->setEnabled(true);
        }
        edsfz->setFocus();
    });
    connect(Edywybh, &QLineEdit::returnPressed, this, &Tqtbkfom::EdywybhEnter);
    // This signal also fires when code changes the index, so FormShow and resetForNextCard block
    // it while they change the list or the selection.
    connect(combkl, &QComboBox::currentIndexChanged, this, &Tqtbkfom::combklChange);
    // The clicked signal comes from the user and not from setChecked, so code that unticks the box
    // has to hide Panelmm itself.
    connect(CheckBox1, &QCheckBox::clicked, this, &Tqtbkfom::CheckBox1Click);
    connect(bbk, &QPushButton::clicked, this, &Tqtbkfom::bbkClick);
    connect(btc, &QPushButton::clicked, this, &Tqtbkfom::btcClick);
}

// Index -1 leaves a combo without a selection, so its currentText is empty rather than the first
// item, which would look like a real setting.
void Tqtbkfom::clearTypeSettings()
{
    for (QComboBox* c : {combsfcz, combzk, combsfjf, combsfxc, combhyj})
        c->setCurrentIndex(-1);
    edzkl->clear();
    edjfjs->clear();
}

// Brings the form back to its first step each time it is shown, because the same form object is
// used again and still holds the last entries.
void Tqtbkfom::FormShow()
{
    Panelmm->hide();
    labkh->hide();
    edkh->hide();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    GroupBox3->setEnabled(false);
    SetReceiptChoice(Combdyxp);
    {
        // Adding items to an empty combo selects the first one, which would run combklChange for a
        // type nobody chose. The braces end the blocking once the selection is back to none. If
        // the type names cannot be read, the list stays empty.
        const QSignalBlocker quiet(combkl);
        combkl->clear();
        combkl->addItems(CardTypeNames().valueOr(QStringList()));
        combkl->setCurrentIndex(-1);
    }
    combkl->setEnabled(false);
    clearTypeSettings();
    edxycs->clear();
    combxb->setCurrentIndex(0);
    // Index 1 is "启用", so a new card starts enabled; bbkClick sends "0" for index 0 and "1"
    // otherwise.
    combzt->setCurrentIndex(1);
    for (QLineEdit* e :
         {edbh, edkh, edxm, edgddh, edyddh, edsfz, edmm, edmmqr, eddz, edah, edbz, Edywybh, Edywymc})
        e->clear();
    Edycje->setText(QStringLiteral("0"));
    Edysjf->setText(QStringLiteral("0"));
    Edycje->setEnabled(false);
    Edysjf->setEnabled(false);
    Edywybh->setEnabled(false);
    Edywymc->setEnabled(false);
    Checksrtx->setChecked(false);
    dtyxq->setDate(DefaultValidUntil(Clock::today()));
    dtsr->setDate(Clock::today());
    PageControl1->setCurrentWidget(TabSheet1);
    edbh->setFocus();
    QString reason;
    // A failed check is reported, but the form stays open and the settling below is still called.
    if (!CheckCloudConnection(HTTPRIO1, reason))
        MemberInfo(QStringLiteral("连接服务器失败：") + reason);
    SettleMachineBookings(HTTPRIO1);
}

// First step: checks the member number and asks for the card. An enabled GroupBox3 means edkhEnter
// has already accepted a card, so another Enter here does not reopen the card step.
void Tqtbkfom::edbhEnter()
{
    const QString vipNo = edbh->text().trimmed();
    if (vipNo.isEmpty() || GroupBox3->isEnabled())
        return;
    // The second argument is the card and the third the member number; the one not being checked
    // is passed empty, here the card and in edkhEnter the number.
    if (IsVipCardRegistered(HTTPRIO1, QString(), vipNo)) {
        MemberInfo(QStringLiteral("此编号已经存在"));
        edbh->selectAll();
        edbh->setFocus();
        return;
    }
    labkh->show();
    edkh->show();
    edkh->clear();
    edkh->setFocus();
}

// Second step: checks the card and unlocks the rest of the form. A registered card is cleared for
// another swipe, and nothing is unlocked.
void Tqtbkfom::edkhEnter()
{
    const QString card = edkh->text().trimmed();
    if (card.isEmpty())
        return;
    if (IsVipCardRegistered(HTTPRIO1, card, QString())) {
        MemberInfo(QStringLiteral("此卡已经被注册,请换卡!"));
        edkh->clear();
        edkh->setFocus();
        return;
    }
    labkh->hide();
    // Hiding the edit keeps its text, which bbkClick reads later as the card number.
    edkh->hide();
    CheckBox1->setEnabled(true);
    CheckBox1->setFocus();
    GroupBox2->setEnabled(true);
    GroupBox3->setEnabled(true);
    combxb->setCurrentIndex(0);
    combzt->setCurrentIndex(1);
    combkl->setEnabled(true);
}

// Copies the chosen type's settings into the read-only group, from which bbkClick takes them again
// as texts. A failed read and a type without settings are treated alike: the group is emptied.
void Tqtbkfom::combklChange()
{
    const auto settings = CardTypeSettingsOf(combkl->currentText());
    if (!settings || !settings.value()) {
        clearTypeSettings();
        return;
    }
    const CardTypeSettings& s = *settings.value();
    combsfcz->setCurrentText(s.recharge);
    combsfjf->setCurrentText(s.integral);
    combzk->setCurrentText(s.discount);
    // The rate is a fraction and is shown as a percentage: 0.85 becomes "85", and bbkClick divides
    // by 100 to send "0.85" again.
    edzkl->setText(MemberNumberText(s.discountRate * 100));
    edjfjs->setText(MemberNumberText(s.integralNumber));
    combsfxc->setCurrentText(s.limitTime);
    edxycs->setText(QString::number(s.time));
    combhyj->setCurrentText(s.memberPrice);
    // Only "否" keeps the amount or the points from being given.
    const bool money = s.recharge != u"否";
    const bool points = s.integral != u"否";
    Edycje->setEnabled(money);
    // An amount typed under an earlier type goes back to 0; otherwise the disabled edit would
    // still carry it into the booking. The points below follow the same rule.
    if (!money)
        Edycje->setText(QStringLiteral("0"));
    Edysjf->setEnabled(points);
    if (!points)
        Edysjf->setText(QStringLiteral("0"));
    // Goes to the first of the two edits that is open; when the type allows neither, the focus
    // stays where it is.
    if (money)
        Edycje->setFocus();
    else if (points)
        Edysjf->setFocus();
}

// Ticking starts with both password edits empty, so an earlier entry is not taken over. Unticking
// leaves their text, but bbkClick sends a password only while the box is ticked.
void Tqtbkfom::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        Panelmm->show();
        edmm->clear();
        edmmqr->clear();
        edmm->setFocus();
    } else {
        Panelmm->hide();
    }
}

void Tqtbkfom::EdywybhEnter()
{
    const QString no = Edywybh->text();
    // The salesman is optional: an empty number simply moves on to the address.
    if (no.isEmpty()) {
        eddz->setFocus();
        return;
    }
    const auto name = SalesmanName(no);
    // The outer test is whether the look-up worked, the inner one whether it found a name. Failing
    // either gives the same message and clears both edits.
    if (name && name.value()) {
        Edywymc->setText(*name.value());
        eddz->setFocus();
        return;
    }
    MemberInfo(QStringLiteral("无此业务员编号！"));
    Edywybh->clear();
    Edywymc->clear();
    Edywybh->setFocus();
}

// Checks the entries in turn, stopping at the first one missing with the focus on it, and then
// issues the card. Nothing is booked until the checks have passed.
void Tqtbkfom::bbkClick()
{
    // btcClick may have left the flag set when the form was last closed; the new booking would
    // then see itself cancelled at once.
    FboolTerminate = false;
    if (edbh->text().trimmed().isEmpty()) {
        MemberInfo(QStringLiteral("请输入编号!"));
        edbh->setFocus();
        return;
    }
    if (edxm->text().isEmpty()) {
        MemberInfo(QStringLiteral("请输入姓名"));
        // The name cannot be typed while its group is disabled, so the cashier is sent back to the
        // number, where Enter starts the steps that enable it.
        if (!GroupBox2->isEnabled()) {
            MemberInfo(QStringLiteral("请输入编号回车"));
            edbh->setFocus();
        } else {
            edxm->setFocus();
        }
        return;
    }
    if (combkl->currentText().isEmpty()) {
        MemberInfo(QStringLiteral("请选择卡类型"));
        combkl->setFocus();
        return;
    }
    const bool password = CheckBox1->isChecked();
    if (password && edmm->text().isEmpty()) {
        MemberInfo(QStringLiteral("请输入密码"));
        edmm->setFocus();
        return;
    }
    if (password && edmm->text() != edmmqr->text()) {
        MemberInfo(QStringLiteral("输入的密码不相同"));
        edmm->setFocus();
        return;
    }
    if (edyddh->text().trimmed().isEmpty()) {
        MemberInfo(QStringLiteral("手机号码不能为空"));
        edyddh->setFocus();
        return;
    }
    // The texts of these edits go to the cloud as they stand, so an empty one is written as "0"
    // first.
    if (Edycje->text().trimmed().isEmpty())
        Edycje->setText(QStringLiteral("0"));
    if (Edysjf->text().trimmed().isEmpty())
        Edysjf->setText(QStringLiteral("0"));
    const ResultOf<Currency> prestored = ReadTypedAmount(Edycje->text());
    if (!prestored) {
        MemberInfo(prestored.message());
        Edycje->setFocus();
        return;
    }
    // Points that cannot be parsed count as 0 in the entry; unlike the amount they are not
    // refused.
    const Currency points = Currency::parse(Edysjf->text().trimmed()).value_or(Currency());
    // Keeps the button from being pressed a second time while the booking runs.
    bbk->setEnabled(false);
    // The order is a contract: the cloud call takes the texts by position, PlanCardIssue picks the
    // number, card, name and type from positions 0, 1, 2 and 9, and ParseVipMember reads the same
    // sequence. The password flag and the password are both empty unless the box is ticked, and
    // the birthday reminder is month and day or empty.
    const QStringList values = {edbh->text(),
                                edkh->text(),
                                edxm->text(),
                                combxb->currentText(),
                                Edycje->text(),
                                Edysjf->text(),
                                edxycs->text(),
                                password ? QStringLiteral("1") : QString(),
                                password ? edmm->text() : QString(),
                                combkl->currentText(),
                                combsfcz->currentText(),
                                combzk->currentText(),
                                MemberNumberText(edzkl->text().toDouble() / 100),
                                combsfjf->currentText(),
                                MemberNumberText(edjfjs->text().toDouble()),
                                combsfxc->currentText(),
                                QStringLiteral("0"),
                                combzt->currentIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1"),
                                QStringLiteral("正常"),
                                dtyxq->date().toString(Yyyymmdd),
                                edsfz->text(),
                                eddz->text(),
                                edgddh->text(),
                                edyddh->text(),
                                dtsr->date().toString(Yyyymmdd),
                                edah->text(),
                                GstrLoginUser,
                                combhyj->currentText(),
                                Edywybh->text(),
                                Edywymc->text(),
                                Checksrtx->isChecked() ? dtsr->date().toString(QStringLiteral("MM-dd"))
                                                       : QString(),
                                Clock::today().toString(Yyyymmdd),
                                GstrBranchNo,
                                edbz->text()};
    // The card being issued is the current member.
    QJsonArray row = QJsonArray::fromStringList(values);
    // Adds an empty last entry, so the row given to ParseVipMember has 35 entries, one more than
    // the texts sent to the cloud.
    row.append(QString());
    TVipMemberData issued;
    ClearVipMember(issued);
    // Parsing goes into a local record first, so GVipMember is replaced only when the parse
    // succeeds.
    if (ParseVipMember(row, issued))
        GVipMember = issued;

    const MoneyPlan plan = PlanCardIssue({.values = values,
                                          .prestored = prestored.value(),
                                          .points = points,
                                          .salesmanNo = Edywybh->text(),
                                          .salesmanName = Edywymc->text()});
    // The cloud call works on its own copy of the texts and does not touch the controls. The
    // second function is the cancel check, which turns true once btcClick has set the flag.
    const BookingRun run = runBooking(
        plan.entry, [values](const CancelCheck& c) { return CreateCardOnCloud(values, c); },
        [this] { return FboolTerminate; }, cloudCardLookup(HTTPRIO1));
    const BookingShown shown = ShowBookingRun(run, plan.failureText + run.cloud.message);
    if (shown == BookingShown::Ignored)
        return;
    // The entries stay for another try when the booking was refused, or when it failed and the
    // follow-up completed nothing. A failure whose follow-up did complete something goes on to the
    // reset below.
    if (shown == BookingShown::Refused ||
        (shown == BookingShown::Failed && run.followUp.completed.isEmpty())) {
        bbk->setEnabled(true);
        return;
    }
    // Starts as a success so that skipping the receipt leaves no message to show. Printing needs a
    // finished booking without a local failure, and it works from the keys of the run, not from
    // the edits.
    Result printed = Result::success();
    if (shown == BookingShown::Done && run.localFailure.isEmpty())
        printed = PrintMemberReceipt(MemberReceipt::Issue, run.keys, Combdyxp->currentIndex() == 1);
    resetForNextCard();
    if (shown == BookingShown::Done && run.localFailure.isEmpty())
        MemberInfo(QStringLiteral("办卡完成！"));
    // A printing error is told after the success message, because the card has been issued all the
    // same.
    if (!printed)
        MemberInfo(printed.message());
    bbk->setEnabled(true);
    edbh->setFocus();
}

// Returns to the first step as FormShow does, but keeps the loaded type list and the receipt
// choice. The card edit and the password edits are not cleared here: edbhEnter and CheckBox1Click
// empty them when they are next opened.
void Tqtbkfom::resetForNextCard()
{
    Panelmm->hide();
    labkh->hide();
    edkh->hide();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    GroupBox3->setEnabled(false);
    clearTypeSettings();
    {
        // Blocks combklChange, which would otherwise run for the empty selection.
        const QSignalBlocker quiet(combkl);
        combkl->setCurrentIndex(-1);
    }
    combkl->setEnabled(false);
    combzt->setCurrentIndex(1);
    Edycje->setText(QStringLiteral("0"));
    Edysjf->setText(QStringLiteral("0"));
    Edycje->setEnabled(false);
    Edysjf->setEnabled(false);
    for (QLineEdit* e : {Edywybh, Edywymc, edxm, edsfz, edgddh, edyddh, eddz, edah, edbz, edbh})
        e->clear();
}

void Tqtbkfom::btcClick()
{
    // Set before closing, so that a booking still running finds the cancel request at its next
    // check.
    FboolTerminate = true;
    Close();
}
