/*
 * Collects guest number, servicer number and guest information for one desk and opens its account.
 * FormShow fills the fields from FLstvData, which the caller sets beforehand, and shows the
 * reservation labels if the desk is reserved. Enter leads from one edit to the next and finally
 * clicks the open button, whose handler packs the texts into a TOpenAccountInput for
 * OpenDeskAccount. A failure keeps the dialog open with its input; success sets Fboolresult and
 * closes it. The global GboolUploading is raised in FormShow and lowered in FormClose.
 */
#include "wnOpenAccount.h"

#include "Clock.h"
#include "DeskDialogControls.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "OpenAccount.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace {

using DeskDialogControls::button;
using DeskDialogControls::edit;
using DeskDialogControls::isEnter;
using DeskDialogControls::label;

// A key that types a character without Ctrl or Alt; shortcuts such as paste pass untouched.
bool typesText(const QKeyEvent* key)
{
    return !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// Creates the widgets as children of the form, which Qt deletes with it, and lays them out around
// a number pad. Nothing here depends on a desk; that part waits for FormShow.
TfrmOpenAccount::TfrmOpenAccount(QWidget* parent)
    : TForm(parent), lblDesknames(label(this, QStringLiteral("lblDesknames"))),
      lblStartTimeValue(label(this, QStringLiteral("lblStartTimeValue"))),
      Label1(label(this, QStringLiteral("Label1"), QStringLiteral("预订时间"))),
      lblScheduleTimeValue(label(this, QStringLiteral("lblScheduleTimeValue"))),
      Label2(label(this, QStringLiteral("Label2"), QStringLiteral("最晚保留"))),
      lblRetentionTime(label(this, QStringLiteral("lblRetentionTime"))),
      edtGuestNumber(edit(this, QStringLiteral("edtGuestNumber"))),
      edtServicerNo(edit(this, QStringLiteral("edtServicerNo"))),
      edtGuestInfo(edit(this, QStringLiteral("edtGuestInfo"))),
      btnOpenDesk(button(this, QStringLiteral("btnOpenDesk"), QStringLiteral("开台"))),
      btnCancel(button(this, QStringLiteral("btnCancel"), QStringLiteral("取消"))),
      b1(button(this, QStringLiteral("b1"), QStringLiteral("1"))),
      b2(button(this, QStringLiteral("b2"), QStringLiteral("2"))),
      b3(button(this, QStringLiteral("b3"), QStringLiteral("3"))),
      b4(button(this, QStringLiteral("b4"), QStringLiteral("4"))),
      b5(button(this, QStringLiteral("b5"), QStringLiteral("5"))),
      b6(button(this, QStringLiteral("b6"), QStringLiteral("6"))),
      b7(button(this, QStringLiteral("b7"), QStringLiteral("7"))),
      b8(button(this, QStringLiteral("b8"), QStringLiteral("8"))),
      b9(button(this, QStringLiteral("b9"), QStringLiteral("9"))),
      b0(button(this, QStringLiteral("b0"), QStringLiteral("0"))),
      btnBackspace(button(this, QStringLiteral("btnBackspace"), QStringLiteral("退格"))),
      btnEnter(button(this, QStringLiteral("btnEnter"), QStringLiteral("回车")))
{
    setObjectName(QStringLiteral("frmOpenAccount"));
    setWindowTitle(QStringLiteral("桌账开台"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblDesknames, 0, 0, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("开台时间")), 1, 0);
    layout->addWidget(lblStartTimeValue, 1, 1);
    layout->addWidget(Label1, 2, 0);
    layout->addWidget(lblScheduleTimeValue, 2, 1);
    layout->addWidget(Label2, 3, 0);
    layout->addWidget(lblRetentionTime, 3, 1);
    layout->addWidget(label(this, {}, QStringLiteral("人数")), 4, 0);
    layout->addWidget(edtGuestNumber, 4, 1);
    layout->addWidget(label(this, {}, QStringLiteral("服务员号")), 5, 0);
    layout->addWidget(edtServicerNo, 5, 1);
    layout->addWidget(label(this, {}, QStringLiteral("客人信息")), 6, 0);
    layout->addWidget(edtGuestInfo, 6, 1);

    auto* pad = new QGridLayout;
    const std::pair<QPushButton*, int> keys[] = {{b1, '1'},
                                                 {b2, '2'},
                                                 {b3, '3'},
                                                 {b4, '4'},
                                                 {b5, '5'},
                                                 {b6, '6'},
                                                 {b7, '7'},
                                                 {b8, '8'},
                                                 {b9, '9'},
                                                 {b0, '0'},
                                                 {btnBackspace, VK_BACK},
                                                 {btnEnter, VK_RETURN}};
    int index = 0;
    for (const auto& [key, code] : keys) {
        key->setFocusPolicy(Qt::NoFocus); // the pad types into the focused edit
        // Rows hold three keys each: b4 has index 3 and starts row 1, and btnEnter with index 11
        // ends row 3.
        pad->addWidget(key, index / 3, index % 3);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code); });
        ++index;
    }
    layout->addLayout(pad, 0, 2, 7, 1);
    layout->addWidget(btnOpenDesk, 7, 0, 1, 2);
    layout->addWidget(btnCancel, 7, 2);

    // The reservation labels start hidden, which the open button's handler reads as "not
    // reserved"; FormShow reveals them for a reserved desk.
    setReservationVisible(false);
    for (QLineEdit* e : {edtGuestNumber, edtServicerNo, edtGuestInfo})
        e->installEventFilter(this);
    connect(btnOpenDesk, &QPushButton::clicked, this, &TfrmOpenAccount::btnOpenDeskClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOpenAccount::btnCancelClick);
    // textChanged also fires for setText, so the numbers FormShow puts in pass through the limit
    // check as well.
    connect(edtGuestNumber, &QLineEdit::textChanged, this, &TfrmOpenAccount::edtGuestNumberChange);
}

void TfrmOpenAccount::setReservationVisible(bool visible)
{
    // The four labels are switched together. Their visibility is more than looks, as
    // btnOpenDeskClick derives input.reserved from lblScheduleTimeValue.
    for (QLabel* l : {Label1, lblScheduleTimeValue, Label2, lblRetentionTime})
        l->setVisible(visible);
}

void TfrmOpenAccount::FormShow()
{
    // Raised for as long as the dialog is shown. It is a global, so any new way of leaving the
    // form must still pass through FormClose.
    GboolUploading = true;
    edtGuestInfo->clear();
    edtServicerNo->clear();
    // The defaults go in first and a reservation then overwrites them, so a desk that is not
    // reserved starts with one guest and empty texts.
    edtGuestNumber->setText(QStringLiteral("1"));
    if (FLstvData && FLstvData->intFlag == DeskState::Reserved) {
        lblScheduleTimeValue->setText(FLstvData->strScheduledTime);
        lblRetentionTime->setText(FLstvData->strRetentionTime);
        setReservationVisible(true);
        edtGuestInfo->setText(FLstvData->strGuestInfo);
        edtServicerNo->setText(FLstvData->strServicerNo);
        // A reservation stored with 0 guests is offered as 1, while a stored 4 stays 4.
        edtGuestNumber->setText(
            QString::number(FLstvData->intGuestNumber == 0 ? 1 : FLstvData->intGuestNumber));
    }
    Fboolresult = false;
    if (FLstvData)
        lblDesknames->setText(FLstvData->strSerialNumber + u'|' + FLstvData->strDeskName);
    // The opening time is taken when the dialog appears. The click sends this label's text, so
    // time spent filling in the form does not shift it.
    lblStartTimeValue->setText(Clock::nowText());
    edtGuestNumber->setFocus();
    // With the text selected, the first digit typed replaces the proposed number instead of being
    // appended to it.
    edtGuestNumber->selectAll();
}

void TfrmOpenAccount::FormClose()
{
    // Counterpart of the assignment in FormShow; without it the flag would stay set after the
    // dialog has gone.
    GboolUploading = false;
}

void TfrmOpenAccount::btnOpenDeskClick()
{
    // Without a record there is no desk to open, so the click does nothing and the dialog stays.
    if (!FLstvData)
        return;
    TOpenAccountInput input;
    input.guestNumber = edtGuestNumber->text();
    input.servicerNo = edtServicerNo->text();
    input.guestInfo = edtGuestInfo->text();
    input.startTime = lblStartTimeValue->text();
    // isHidden reports only whether the label itself was hidden. isVisible would also be false
    // whenever a parent window is not on screen, and a reservation could then be missed.
    input.reserved = !lblScheduleTimeValue->isHidden();
    input.scheduledTime = lblScheduleTimeValue->text();
    input.retentionTime = lblRetentionTime->text();
    Result opened = OpenDeskAccount(*FLstvData, input);
    if (!opened) {
        // The guest number is tested again to choose the kind of message. Text that is not digits,
        // which pasting can bring in past the key filter, gets a notice and the focus returns to
        // that edit; other failures are shown as errors.
        if (!GuestNumberIsDigits(input.guestNumber)) {
            Dialogs::information(opened.message(), QStringLiteral("提示"));
            edtGuestNumber->selectAll();
            edtGuestNumber->setFocus();
        } else {
            Dialogs::error(opened.message(), GMessageTexts[0]);
        }
        return;
    }
    Fboolresult = true;
    setModalResultAndClose(mrOk);
}

void TfrmOpenAccount::btnCancelClick()
{
    setModalResultAndClose(mrCancel);
}

void TfrmOpenAccount::edtGuestNumberChange()
{
    // Resetting the text to "1" below fires textChanged and enters this method a second time. The
    // nested call ends here as long as 1 is within the limit.
    if (!GuestNumberOverLimit(edtGuestNumber->text()))
        return;
    Dialogs::information(GuestNumberLimitMessage(), GMessageTexts[0]);
    edtGuestNumber->setText(QStringLiteral("1"));
    edtGuestNumber->selectAll();
}

bool TfrmOpenAccount::edtGuestNumberKeyPress(QKeyEvent* key)
{
    if (isEnter(key)) {
        edtServicerNo->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    // Backspace needs naming because it carries a control character as text and would fail the
    // digit test. Arrow keys and Ctrl shortcuts count as not typing and go on to the edit.
    if (key->key() == Qt::Key_Backspace || !typesText(key))
        return false;
    const QChar c = key->text().at(0);
    return !(c >= u'0' && c <= u'9');
}

namespace {

bool dropsPunctuation(const QKeyEvent* key)
{
    // Only the first character of a typed key is looked up in this set. Pasted text does not pass
    // through here, so these characters can still reach OpenDeskAccount.
    static const QString dropped = QStringLiteral("',[]{}");
    return typesText(key) && dropped.contains(key->text().at(0));
}

} // namespace

bool TfrmOpenAccount::edtServicerNoKeyPress(QKeyEvent* key)
{
    // Enter is taken rather than passed on, so it moves the focus and has no further effect in the
    // form.
    if (isEnter(key)) {
        edtGuestInfo->setFocus();
        return true;
    }
    return dropsPunctuation(key);
}

bool TfrmOpenAccount::edtGuestInfoKeyPress(QKeyEvent* key)
{
    if (isEnter(key)) {
        // In the last edit Enter goes through the button's click, so the keyboard and the mouse
        // share one path.
        btnOpenDesk->click();
        return true;
    }
    return dropsPunctuation(key);
}

bool TfrmOpenAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Qt sends KeyPress only with a QKeyEvent, which makes the cast valid. A false from one of
        // the three filters hands the key to the edit itself.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtGuestNumber)
            return edtGuestNumberKeyPress(key);
        if (watched == edtServicerNo)
            return edtServicerNoKeyPress(key);
        if (watched == edtGuestInfo)
            return edtGuestInfoKeyPress(key);
    }
    return TForm::eventFilter(watched, event);
}
