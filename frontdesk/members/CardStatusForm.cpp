/*
 * Runs the four card-state forms through one class whose texts, checks and cloud call come from a
 * TCardStatusVariant. Enter in an entry leads to lookUp, which fetches the member, settles open
 * bookings, checks the card and shows the data; acceptMember then enables the confirm button, or
 * first asks for a new card. b1Click sends the change to the cloud, and finishChange logs it
 * locally only after the cloud has made it. The member shown is held in the Fstr fields,
 * FcurBalance and m_memberShown, which clearMember resets together, so no action can use data of
 * an earlier member.
 */
#include "CardStatusForm.h"

#include "CloudWrappers.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "MemberBookingDialogs.h"
#include "MemberEditFilter.h"
#include "MemberFormParts.h"
#include "MemberLookup.h"
#include "MemberNumberText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The constructors do not set these pointers, so they stay null until the code that creates a form
// assigns it.
Tzxfom* zxfom = nullptr;
Tgsfom* gsfom = nullptr;
Tjgfom* jgfom = nullptr;
Thkfom* hkfom = nullptr;

// All that differs between the forms. An instance must outlive its form, because TCardStatusForm
// keeps a reference and reads it on every action.
struct TCardStatusVariant
{
    const char* objectName;
    QString caption;
    QString hint;
    QString byNumber; // RadioButton1
    QString second;   // RadioButton2
    QString secondHint;
    bool secondIsCard; // edkh (card) or edsfz (mobile)
    // True makes the form ask for a new card, call ReplaceVipCard instead of ChangeVipCardStatus
    // and log the new number as the row's card.
    bool replacement;
    // Two enums describe the same action: check selects the rule CheckMemberCard applies,
    // operation gives the word sent to the cloud and the case of the log row. They have to be set
    // as a pair.
    TCardOperation check;
    CardOperation operation;
    QString confirm; // %1: the name shown
    QString failed;
    QString done;
    QString cancelQuestion;
    bool fullWidthPrefix;
    // Compared literally with the state the cloud reports, so it must be spelled as the cloud
    // spells it.
    QString stateAfter; // the card's state once the change is made
    QString group;
};

namespace {

const QString NumberHint = QStringLiteral("输入编号后按回车");
// Must stay above the variants: objects in one source file are initialised from top to bottom, and
// three variants copy this text.
const QString MobileHint = QStringLiteral("输入手机号码后按回车");

// The only variant whose second entry takes a card, and the only one b1Click refuses while money
// is left.
const TCardStatusVariant CancelVariant{
    .objectName = "zxfom",
    .caption = QStringLiteral("注销"),
    .hint = QStringLiteral("提示:会员卡注销后不能再恢复,请谨慎操作!"),
    .byNumber = QStringLiteral("按编号注销"),
    .second = QStringLiteral("刷卡注销"),
    .secondHint = QStringLiteral("输入卡号后按回车"),
    .secondIsCard = true,
    .replacement = false,
    .check = TCardOperation::Cancel,
    .operation = CardOperation::Cancel,
    .confirm = QStringLiteral("确定要注销<%1>的卡吗?"),
    .failed = QStringLiteral("注销失败！"),
    .done = QStringLiteral("注销成功！"),
    .cancelQuestion = QStringLiteral("确定不注销此卡吗?"),
    .fullWidthPrefix = false,
    .stateAfter = QStringLiteral("注销"),
    .group = QStringLiteral("会员信息"),
};
// The empty hint hides Label3 altogether.
const TCardStatusVariant LossVariant{
    .objectName = "gsfom",
    .caption = QStringLiteral("挂失"),
    .hint = QString(),
    .byNumber = QStringLiteral("按编号挂失"),
    .second = QStringLiteral("按手机号码挂失"),
    .secondHint = MobileHint,
    .secondIsCard = false,
    .replacement = false,
    .check = TCardOperation::ReportLoss,
    .operation = CardOperation::LossReport,
    .confirm = QStringLiteral("确定要挂失<%1>的卡吗?"),
    .failed = QStringLiteral("挂失失败！"),
    .done = QStringLiteral("挂失成功！"),
    .cancelQuestion = QStringLiteral("确定要取消挂失吗?"),
    .fullWidthPrefix = false,
    .stateAfter = QStringLiteral("挂失"),
    .group = QStringLiteral("会员信息"),
};
const TCardStatusVariant UndoVariant{
    .objectName = "jgfom",
    .caption = QStringLiteral("解挂"),
    .hint = QString(),
    .byNumber = QStringLiteral("按编号解挂"),
    .second = QStringLiteral("按手机号码解挂"),
    .secondHint = MobileHint,
    .secondIsCard = false,
    .replacement = false,
    .check = TCardOperation::UndoLoss,
    .operation = CardOperation::LossUndo,
    .confirm = QStringLiteral("确定要解挂<%1>的卡吗?"),
    .failed = QStringLiteral("解挂失败！"),
    .done = QStringLiteral("解挂成功！"),
    .cancelQuestion = QStringLiteral("确定要取消解挂吗?"),
    .fullWidthPrefix = true,
    .stateAfter = QStringLiteral("正常"),
    .group = QStringLiteral("会员信息"),
};
// The state afterwards is the normal one, although the old card has to be reported lost first: the
// member is usable again with the new card.
const TCardStatusVariant ReplaceVariant{
    .objectName = "hkfom",
    .caption = QStringLiteral("换卡"),
    .hint = QStringLiteral("提示:此功能用于会员卡丢失或损坏时换卡使用!\n使用前必须先将要更换的卡挂失."),
    .byNumber = QStringLiteral("按编号换卡"),
    .second = QStringLiteral("按手机号码换卡"),
    .secondHint = MobileHint,
    .secondIsCard = false,
    .replacement = true,
    .check = TCardOperation::Replace,
    .operation = CardOperation::Replacement,
    .confirm = QStringLiteral("确定要更换<%1>的卡吗?"),
    .failed = QStringLiteral("换卡失败！"),
    .done = QStringLiteral("换卡成功！"),
    .cancelQuestion = QStringLiteral("确定要取消换卡吗?"),
    .fullWidthPrefix = false,
    .stateAfter = QStringLiteral("正常"),
    .group = QStringLiteral("会员卡信息"),
};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(96, 44);
    // In a dialog an auto-default button would be pressed by Enter. Here Enter belongs to the
    // entries, where it starts the look-up.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Builds the same widgets for all variants and hides what a variant does not use, so the other
// methods can touch any of them without testing for null.
TCardStatusForm::TCardStatusForm(const TCardStatusVariant& variant, QWidget* parent)
    : TForm(parent), m_variant(variant)
{
    setObjectName(QString::fromLatin1(variant.objectName));
    setWindowTitle(variant.caption);
    Label3 = label(this, "Label3", variant.hint);
    Label3->setVisible(!variant.hint.isEmpty());
    RadioButton1 = new QRadioButton(variant.byNumber, this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(NumberHint);
    RadioButton2 = new QRadioButton(variant.second, this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(variant.secondHint);
    Label1 = label(this, "Label1", QStringLiteral("编号"));
    edbh = CreateEntry(this, "edbh");
    Label2 =
        label(this, "Label2", variant.secondIsCard ? QStringLiteral("刷卡>>>") : QStringLiteral("手机号码"));
    edkh = CreateEntry(this, "edkh");
    edsfz = CreateEntry(this, "edsfz");
    // The entry hidden here stays hidden, since showMode only switches edbh and the entry that
    // secondEntry() returns.
    edkh->setVisible(variant.secondIsCard);
    edsfz->setVisible(!variant.secondIsCard);

    GroupBox1 = new QGroupBox(variant.group, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edxm = CreateDisplayField(GroupBox1, "edxm");
    edbhxx = CreateDisplayField(GroupBox1, "edbhxx");
    combxb = CreateDisplayField(GroupBox1, "combxb");
    edzt = CreateDisplayField(GroupBox1, "edzt");
    edyxq = CreateDisplayField(GroupBox1, "edyxq");
    edkl = CreateDisplayField(GroupBox1, "edkl");
    edsfzxx = CreateDisplayField(GroupBox1, "edsfzxx");
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(QStringLiteral("姓名"), edxm);
    fields->addRow(QStringLiteral("编号"), edbhxx);
    fields->addRow(QStringLiteral("性别"), combxb);
    fields->addRow(QStringLiteral("状态"), edzt);
    fields->addRow(QStringLiteral("有效期"), edyxq);
    fields->addRow(QStringLiteral("卡类"), edkl);
    fields->addRow(QStringLiteral("手机号码"), edsfzxx);
    GroupBox1->setEnabled(false);

    // Never shown and not in the layout; it only carries the balance as text. The decision in
    // b1Click uses FcurBalance.
    Edit9 = CreateEntry(this, "Edit9");
    Edit9->setText(QStringLiteral("0"));
    Edit9->setVisible(false);
    Label11 = label(this, "Label11", QStringLiteral("刷新卡>>>"));
    edxkh = CreateEntry(this, "edxkh");
    Label11->setVisible(false);
    edxkh->setVisible(false);
    Combdyxp = CreateReceiptChoice(this);
    b1 = button(this, "b1", variant.caption);
    b2 = button(this, "b2", QStringLiteral("取消"));
    b3 = button(this, "b3", QStringLiteral("返回"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    layout->addLayout(modes);
    auto* entries = new QHBoxLayout;
    entries->addWidget(Label1);
    entries->addWidget(edbh);
    entries->addWidget(Label2);
    entries->addWidget(edkh);
    entries->addWidget(edsfz);
    layout->addLayout(entries);
    layout->addWidget(GroupBox1);
    auto* newCard = new QHBoxLayout;
    newCard->addWidget(Label11);
    newCard->addWidget(edxkh);
    layout->addLayout(newCard);
    // The combo box sits inside a container made by CreateReceiptChoice, so the container is what
    // goes into the layout.
    layout->addWidget(Combdyxp->parentWidget());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    buttons->addWidget(b3);
    layout->addLayout(buttons);

    // Each filter limits what can be typed and runs its callback on Enter. Replacement uses a
    // different number filter from the other forms.
    InstallMemberKeyFilter(
        edbh, variant.replacement ? TMemberKeyFilter::MemberNoOneDot : TMemberKeyFilter::MemberNo,
        [this] { edbhKeyPress(); });
    InstallMemberKeyFilter(edkh, TMemberKeyFilter::Card, [this] { secondEntryKeyPress(); });
    InstallMemberKeyFilter(edsfz, TMemberKeyFilter::Number, [this] { secondEntryKeyPress(); });
    InstallMemberKeyFilter(edxkh, TMemberKeyFilter::Card, [this] { edxkhKeyPress(); });
    // A changed entry no longer names the member shown.
    for (QLineEdit* entry : {edbh, edkh, edsfz})
        connect(entry, &QLineEdit::textEdited, this, [this] {
            // textEdited fires for typing but not for clear() or setText(), so the resets in this
            // class do not come back here. edxkh is left out of the loop because typing the new
            // card must not drop the member.
            if (m_memberShown)
                clearMember();
        });
    // clicked is emitted for the user's click but not for setChecked(), so showMode can set the
    // buttons without calling itself again.
    connect(RadioButton1, &QRadioButton::clicked, this, &TCardStatusForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TCardStatusForm::RadioButton2Click);
    connect(b1, &QPushButton::clicked, this, &TCardStatusForm::b1Click);
    connect(b2, &QPushButton::clicked, this, &TCardStatusForm::b2Click);
    connect(b3, &QPushButton::clicked, this, &TCardStatusForm::b3Click);
}

QLineEdit* TCardStatusForm::secondEntry() const
{
    return m_variant.secondIsCard ? edkh : edsfz;
}

// The entry of the chosen mode, read from RadioButton1; call it only after the buttons are set.
QLineEdit* TCardStatusForm::currentEntry() const
{
    return RadioButton1->isChecked() ? edbh : secondEntry();
}

// Each showing starts afresh in card or mobile mode with no member, and then settles the bookings
// this machine still has open.
void TCardStatusForm::FormShow()
{
    SetReceiptChoice(Combdyxp);
    move(185, 125);
    showMode(false);
    SettleMachineBookings(HTTPRIO1);
}

// Switches the search mode and drops the member and both typed texts, so nothing found in one mode
// carries over to the other.
void TCardStatusForm::showMode(bool byNumber)
{
    // The buttons exclude each other, so checking one unchecks the other, and the last two calls
    // leave exactly one checked whichever was set before.
    RadioButton1->setChecked(byNumber);
    RadioButton2->setChecked(!byNumber);
    Label1->setVisible(byNumber);
    edbh->setVisible(byNumber);
    Label2->setVisible(!byNumber);
    secondEntry()->setVisible(!byNumber);
    clearMember();
    edbh->clear();
    secondEntry()->clear();
    // Comes last because currentEntry() depends on the buttons set above and the entry must be
    // visible to take the cursor.
    currentEntry()->setFocus();
}

void TCardStatusForm::RadioButton1Click()
{
    showMode(true);
}

void TCardStatusForm::RadioButton2Click()
{
    showMode(false);
}

// Returns the form to having no member: both action buttons off, the new card hidden, the held
// numbers empty. The search entries are left alone, because this also runs while the user is
// typing in one of them. GVipMember is not reset, which is why later steps rely on the form's own
// fields.
void TCardStatusForm::clearMember()
{
    for (QLineEdit* field : {edxm, edbhxx, combxb, edzt, edyxq, edkl, edsfzxx})
        field->clear();
    Edit9->setText(QStringLiteral("0"));
    edxkh->clear();
    edxkh->setVisible(false);
    Label11->setVisible(false);
    b1->setEnabled(false);
    b2->setEnabled(false);
    FstrVipNo.clear();
    FstrCardNo.clear();
    FstrNewCardNo.clear();
    FcurBalance = Currency();
    m_memberShown = false;
}

// Ends a failed look-up with the form empty and the cursor back in the entry. An empty text skips
// the message.
void TCardStatusForm::refuse(QLineEdit* entry, const QString& text)
{
    if (!text.isEmpty())
        Dialogs::information(text, MemberCaption());
    clearMember();
    entry->clear();
    entry->setFocus();
}

void TCardStatusForm::edbhKeyPress()
{
    lookUp(edbh, QString(), edbh->text().trimmed(), QString());
}

void TCardStatusForm::secondEntryKeyPress()
{
    const QString text = secondEntry()->text().trimmed();
    if (m_variant.secondIsCard)
        lookUp(edkh, text, QString(), QString());
    else
        lookUp(edsfz, QString(), QString(), text);
}

// The callers fill exactly one of the three search values and leave the others empty. Only a
// member that passes every step ends with m_memberShown set; each failure goes through refuse,
// which wipes whatever was already displayed.
void TCardStatusForm::lookUp(QLineEdit* entry, const QString& cardNo, const QString& vipNo,
                             const QString& personId)
{
    if (cardNo.isEmpty() && vipNo.isEmpty() && personId.isEmpty())
        return;
    // The earlier member goes first: nothing may go out with its data for the new entry.
    clearMember();
    // On success the member is read from GVipMember below, not from the returned value.
    const TMemberLookup found =
        QueryVipMember(HTTPRIO1, {TMemberCall::QueryOneVipMemberNew, cardNo, vipNo, personId},
                       LookupUnreadablePrefix(m_variant.fullWidthPrefix));
    if (!found.found()) {
        refuse(entry, found.message);
        return;
    }
    // Has to come before the fields and FcurBalance are filled, so that they show the member as it
    // stands after settling.
    if (!SettleCardBookings(GVipMember)) {
        refuse(entry, QString());
        return;
    }
    edkl->setText(GVipMember.strTypeName);
    edbhxx->setText(GVipMember.strVipNo);
    edxm->setText(GVipMember.strVipName);
    combxb->setText(GVipMember.strSex);
    edzt->setText(GVipMember.strState);
    edyxq->setText(GVipMember.strValidUntil);
    edsfzxx->setText(GVipMember.strMobile);
    FstrVipNo = GVipMember.strVipNo;
    FstrCardNo = GVipMember.strCardNo;
    FcurBalance = GVipMember.douSurplusMoney;
    Edit9->setText(MemberNumberText(FcurBalance));
    // The check follows the display on purpose of order: the user sees whose card is refused while
    // the message is open, and refuse then clears it.
    if (Result accepted = CheckMemberCard(GVipMember, m_variant.check); !accepted) {
        refuse(entry, accepted.message());
        return;
    }
    // The only place this becomes true; b1Click and edxkhKeyPress do nothing without it.
    m_memberShown = true;
    acceptMember();
}

// For a replacement b1 stays disabled until edxkhKeyPress has accepted a new card; the other forms
// can confirm at once.
void TCardStatusForm::acceptMember()
{
    if (m_variant.replacement) {
        edxkh->clear();
        Label11->setVisible(true);
        edxkh->setVisible(true);
        b2->setEnabled(true);
        edxkh->setFocus();
        return;
    }
    b1->setEnabled(true);
    b2->setEnabled(true);
    b1->setFocus();
}

void TCardStatusForm::edxkhKeyPress()
{
    const QString newCard = edxkh->text().trimmed();
    if (newCard.isEmpty() || !m_memberShown)
        return;
    // The new card is checked, not looked up: the member shown stays in GVipMember.
    const TMemberLookup check = LookUpMember(HTTPRIO1, {TMemberCall::QueryOneVipMemberNew, newCard, {}, {}});
    // Here an unknown card is the good result: the number is still free and can be given to this
    // member.
    if (check.unknownCard()) {
        FstrNewCardNo = newCard;
        // Hiding the entry fixes the checked number, since b1Click and finishChange read the text
        // from it again.
        edxkh->setVisible(false);
        Label11->setVisible(false);
        b1->setEnabled(true);
        b2->setEnabled(true);
        b1->setFocus();
        return;
    }
    if (check.outcome == TMemberLookupOutcome::Unreadable)
        Dialogs::information(check.message, MemberCaption());
    Dialogs::information(QStringLiteral("新卡号已经存在,请更换！"), MemberCaption());
    edxkh->clear();
    edxkh->setFocus();
}

// Demands the same member number and the expected state, plus the new card for a replacement.
// After a loss report without a reply, for example, the card must now read 挂失; a failed look-up
// counts as not changed.
bool TCardStatusForm::changeSeenInCloud()
{
    const QString card = m_variant.replacement ? FstrNewCardNo : FstrCardNo;
    // Searches by card number and falls back to the member number only when the card number is
    // empty. LookUpMember is used so that GVipMember stays as it is.
    const TMemberLookup seen = LookUpMember(
        HTTPRIO1, {TMemberCall::QueryOneVipMemberNew, card, card.isEmpty() ? FstrVipNo : QString(), {}});
    return seen.found() && seen.member.strVipNo == FstrVipNo &&
           seen.member.strState == m_variant.stateAfter &&
           (!m_variant.replacement || seen.member.strCardNo == FstrNewCardNo);
}

void TCardStatusForm::b1Click()
{
    if (!m_memberShown || (m_variant.replacement && FstrNewCardNo.isEmpty()))
        return;
    // Uses the balance taken at look-up: 0.01 left on the card stops the cancellation, 0 lets it
    // through.
    if (m_variant.operation == CardOperation::Cancel && FcurBalance > Currency()) {
        Dialogs::information(QStringLiteral("卡内还有存款，不能注销！"), MemberCaption());
        return;
    }
    if (!Dialogs::confirm(m_variant.confirm.arg(edxm->text()), MemberCaption()))
        return;
    // Tells two failures apart: a text means the cloud answered with a refusal, while an empty one
    // means no usable reply, and only then is the card looked up again.
    QString message;
    const QString mobile = edsfzxx->text().trimmed();
    bool changed = false;
    // Blocks a second press while the call runs. It is enabled again only on failure; after
    // success clearMember leaves it off.
    b1->setEnabled(false);
    if (m_variant.replacement) {
        FstrNewCardNo = edxkh->text().trimmed();
        changed = ReplaceVipCard(HTTPRIO1, FstrVipNo, FstrNewCardNo, mobile, GstrLoginUser, message);
    } else {
        changed = ChangeVipCardStatus(HTTPRIO1, FstrVipNo, FstrCardNo, mobile,
                                      operateWord(m_variant.operation), GstrLoginUser, message);
    }
    // Without a reply the change may still have been made: the card tells.
    if (!changed && message.isEmpty())
        changed = changeSeenInCloud();
    if (!changed) {
        // The member stays on the form, so the same change can be tried again without a new
        // look-up.
        b1->setEnabled(true);
        Dialogs::information(m_variant.failed, MemberCaption());
        return;
    }
    finishChange();
}

// Runs once the cloud has made the change, which is therefore not undone if the local row cannot
// be written: the user is told, and the success message still follows.
void TCardStatusForm::finishChange()
{
    CardLogInput input;
    input.operation = m_variant.operation;
    // The log row of a replacement carries the new card number, the other rows the card that was
    // looked up.
    input.cardNo = m_variant.replacement ? FstrNewCardNo : FstrCardNo;
    input.vipNo = FstrVipNo;
    input.name = edxm->text();
    input.cardType = edkl->text();
    // Becomes both balances of a loss, undo or replacement row; the cancel case writes zeros
    // instead.
    input.balanceBefore = FcurBalance;
    // Must be read before clearMember empties the entry.
    input.newCardText = edxkh->text();
    const ResultOf<qint64> logged = appendCardLog(buildCardLogRow(input));
    if (!logged)
        Dialogs::information(QStringLiteral("云端已") + operateWord(m_variant.operation) +
                                 QStringLiteral("成功，本机记录写入失败：") + logged.message(),
                             MemberCaption());
    Dialogs::information(m_variant.done, MemberCaption());
    QLineEdit* entry = currentEntry();
    clearMember();
    entry->clear();
    entry->setFocus();
}

// Drops the member after a question but keeps the form open in the same mode, ready for the next
// entry. Nothing has been sent at this point, so there is nothing to take back.
void TCardStatusForm::b2Click()
{
    if (!Dialogs::confirm(m_variant.cancelQuestion, MemberCaption()))
        return;
    QLineEdit* entry = currentEntry();
    clearMember();
    entry->clear();
    entry->setFocus();
}

void TCardStatusForm::b3Click()
{
    Close();
}

// The variants live as long as the program, so the reference each form keeps to its own stays
// valid.
Tzxfom::Tzxfom(QWidget* parent) : TCardStatusForm(CancelVariant, parent) {}
Tgsfom::Tgsfom(QWidget* parent) : TCardStatusForm(LossVariant, parent) {}
Tjgfom::Tjgfom(QWidget* parent) : TCardStatusForm(UndoVariant, parent) {}
Thkfom::Thkfom(QWidget* parent) : TCardStatusForm(ReplaceVariant, parent) {}
