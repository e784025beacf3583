/*
 * Reserves a free desk: the user picks or types it, enters the guest data and sets the date and
 * time until which it is kept. FormShow proposes values, and the change handlers then correct them
 * as they are edited, with the date handler rerunning the time check because the time's validity
 * depends on the day. FcurLstvData follows the chooser's text and is looked up once more on the
 * confirming click. That click passes the input to ScheduleDeskAccount, and either closes the
 * dialog with Fboolresult set or shows the refusal and keeps the form open.
 */
#include "wnScheduleAccount.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "DeskBoard.h"
#include "DeskDialogControls.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "OpenAccount.h"
#include "ScheduleAccount.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

using DeskDialogControls::button;
using DeskDialogControls::edit;
using DeskDialogControls::isEnter;
using DeskDialogControls::label;

QComboBox* chooser(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("combzh"));
    // Being editable lets the user type a desk as well as pick one, and it gives the box the line
    // edit that the constructor and the handlers use.
    c->setEditable(true);
    // Typed text is only looked up; without this setting Enter could add it to the list as a new
    // item.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumHeight(40);
    return c;
}

QDateEdit* datePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QStringLiteral("dtpSchedule"));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    d->setMinimumHeight(40);
    return d;
}

QLineEdit* timeEdit(QWidget* parent)
{
    QLineEdit* e = edit(parent, QStringLiteral("medtSchedule"));
    // Qt's mask letters: 0 a digit that may be left out, 9 a digit that must be given.
    e->setInputMask(QStringLiteral("09:99:99; "));
    // Eight is the full length of the mask: six digits and two colons. The space after the mask's
    // semicolon is the blank character, which text() leaves out of its result.
    e->setMaxLength(8);
    return e;
}


} // namespace

// Creates the widgets as children of the form and wires the signals last, after everything the
// handlers touch exists. The values come from FormShow.
TfrmScheduleAccount::TfrmScheduleAccount(QWidget* parent)
    : TForm(parent), combzh(chooser(this)), edtGuestNumber(edit(this, QStringLiteral("edtGuestNumber"))),
      edtServicerNo(edit(this, QStringLiteral("edtServicerNo"))),
      edtGuestInfo(edit(this, QStringLiteral("edtGuestInfo"))),
      lblScheduleTimeValue(label(this, QStringLiteral("lblScheduleTimeValue"))),
      dtpSchedule(datePicker(this)), medtSchedule(timeEdit(this)),
      btydqr(button(this, QStringLiteral("btydqr"), QStringLiteral("预订"))),
      btqx(button(this, QStringLiteral("btqx"), QStringLiteral("取消"))),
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
      bb(button(this, QStringLiteral("bb"), QStringLiteral("退格"))),
      be(button(this, QStringLiteral("be"), QStringLiteral("回车")))
{
    setObjectName(QStringLiteral("frmScheduleAccount"));
    setWindowTitle(QStringLiteral("预订管理"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(label(this, {}, QStringLiteral("桌号")), 0, 0);
    layout->addWidget(combzh, 0, 1, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("人数")), 1, 0);
    layout->addWidget(edtGuestNumber, 1, 1, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("服务员号")), 2, 0);
    layout->addWidget(edtServicerNo, 2, 1, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("客人信息")), 3, 0);
    layout->addWidget(edtGuestInfo, 3, 1, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("预订时间")), 4, 0);
    layout->addWidget(lblScheduleTimeValue, 4, 1, 1, 2);
    layout->addWidget(label(this, {}, QStringLiteral("保留到")), 5, 0);
    layout->addWidget(dtpSchedule, 5, 1);
    layout->addWidget(medtSchedule, 5, 2);

    auto* pad = new QGridLayout;
    const std::pair<QPushButton*, int> keys[] = {{b1, '1'}, {b2, '2'}, {b3, '3'},     {b4, '4'},
                                                 {b5, '5'}, {b6, '6'}, {b7, '7'},     {b8, '8'},
                                                 {b9, '9'}, {b0, '0'}, {bb, VK_BACK}, {be, VK_RETURN}};
    int index = 0;
    for (const auto& [key, code] : keys) {
        key->setFocusPolicy(Qt::NoFocus); // the pad types into the focused control
        // Three keys to a row: b7 with index 6 starts row 2, and be with index 11 ends row 3.
        pad->addWidget(key, index / 3, index % 3);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code); });
        ++index;
    }
    layout->addLayout(pad, 0, 3, 6, 1);
    layout->addWidget(btydqr, 6, 1, 1, 2);
    layout->addWidget(btqx, 6, 3);

    // The element type is spelled out because the list mixes several widget classes.
    // combzh->lineEdit() is non-null only because chooser() made the box editable.
    for (QObject* watched : std::initializer_list<QObject*>{edtGuestNumber, edtServicerNo, edtGuestInfo,
                                                            dtpSchedule, medtSchedule, combzh->lineEdit()})
        watched->installEventFilter(this);
    connect(btydqr, &QPushButton::clicked, this, &TfrmScheduleAccount::btydqrClick);
    connect(btqx, &QPushButton::clicked, this, &TfrmScheduleAccount::btqxClick);
    connect(combzh, &QComboBox::currentTextChanged, this, &TfrmScheduleAccount::combzhChange);
    connect(edtGuestNumber, &QLineEdit::textChanged, this, &TfrmScheduleAccount::edtGuestNumberChange);
    connect(dtpSchedule, &QDateEdit::dateChanged, this, &TfrmScheduleAccount::dtpScheduleChange);
    connect(medtSchedule, &QLineEdit::textChanged, this, &TfrmScheduleAccount::medtScheduleChange);
}

void TfrmScheduleAccount::FormShow()
{
    Fboolresult = false;
    FcurLstvData = nullptr;
    edtGuestNumber->setText(QStringLiteral("1"));
    edtServicerNo->clear();
    edtGuestInfo->clear();
    const QDateTime now = Clock::now();
    // The reservation time is fixed when the dialog appears, and the click later sends this
    // label's text. The proposed hold time starts from the same moment.
    lblScheduleTimeValue->setText(Clock::toText(now));
    {
        // The date comes first, so the time guard sees the proposed day.
        const QSignalBlocker quiet(dtpSchedule);
        // With signals blocked, dtpScheduleChange does not run yet; it would check whatever the
        // time edit still holds from before against the new date.
        dtpSchedule->setDate(LastDayOfMonth(now.date()));
    }
    medtSchedule->setText(ProposedHoldTime(now));
    // setText fires textChanged only if the text differs, so this call makes sure the check also
    // runs when the proposal equals the old text.
    medtScheduleChange();

    combzh->clear();
    // A failed query is reported but does not end the set-up: the list stays empty and a desk can
    // still be typed.
    auto free = FreeDeskItems();
    if (!free)
        Dialogs::error(free.message(), GMessageTexts[0]);
    else
        combzh->addItems(free.value());
    // Adding items to an empty combo box makes the first one current. Clearing the index keeps a
    // desk the user did not choose from being proposed.
    combzh->setCurrentIndex(-1);
    // The preset desk is written in the "number|name" form, for example "8|Hall", and is then
    // looked up by that caption like any other text.
    combzh->setEditText(FLstvData ? FLstvData->strSerialNumber + u'|' + FLstvData->strDeskName : QString());
    // Filling the list may have changed the text several times or not at all; this call settles
    // FcurLstvData on the final text.
    combzhChange();
    edtGuestNumber->setFocus();
    edtGuestNumber->selectAll();
}

PLstvData TfrmScheduleAccount::chosenRecord() const
{
    // Null means either that no board was set or that the text matches no record; callers treat
    // both alike.
    return Ffrmmain ? Ffrmmain->GetLstvDataFromLstvCaption(combzh->currentText().trimmed()) : nullptr;
}

void TfrmScheduleAccount::combzhChange()
{
    FcurLstvData = chosenRecord();
}

void TfrmScheduleAccount::edtGuestNumberChange()
{
    // The reset to "1" below fires textChanged and calls this method again; the nested call stops
    // here provided 1 is within the limit.
    if (!GuestNumberOverLimit(edtGuestNumber->text()))
        return;
    Dialogs::information(GuestNumberLimitMessage(), GMessageTexts[0]);
    edtGuestNumber->setText(QStringLiteral("1"));
    edtGuestNumber->selectAll();
}

void TfrmScheduleAccount::dtpScheduleChange()
{
    // The guard returns the date to use. It is written back only when it differs, which ends the
    // recursion: setDate fires dateChanged, and the nested call finds nothing left to correct once
    // the guard accepts its own result.
    const QDate guarded = GuardHoldDate(dtpSchedule->date(), Clock::now());
    if (guarded != dtpSchedule->date())
        dtpSchedule->setDate(guarded);
    // Today's date may make a time of day already past.
    medtScheduleChange();
}

void TfrmScheduleAccount::medtScheduleChange()
{
    // The time is judged together with the chosen day and the current clock. As with the date, the
    // text is set only when it differs, since setText leads back into this slot.
    const QString guarded = GuardHoldTime(dtpSchedule->date(), medtSchedule->text(), Clock::now());
    if (guarded != medtSchedule->text())
        medtSchedule->setText(guarded);
}

void TfrmScheduleAccount::btydqrClick()
{
    const QString guests = edtGuestNumber->text();
    // Checked before the desk is looked up, because pasted text can hold something other than
    // digits. The notice puts the typed text in front of the message.
    if (!GuestNumberIsDigits(guests)) {
        Dialogs::information(guests + ScheduleMessages::NotDigits, QStringLiteral("提示"));
        edtGuestNumber->selectAll();
        edtGuestNumber->setFocus();
        return;
    }
    // Looked up afresh, so the record belongs to the text as it stands at the click.
    FcurLstvData = chosenRecord();
    if (!FcurLstvData) {
        // With no record on the board, the database is asked, so that a failed query appears as an
        // error and a desk that does not exist as a notice.
        auto exists = DeskRowExists(combzh->currentText().trimmed());
        if (!exists)
            Dialogs::error(exists.message(), GMessageTexts[0]);
        else if (!exists.value())
            Dialogs::information(ScheduleMessages::DeskMissing, GMessageTexts[0]);
        return;
    }
    // An occupied or already reserved desk is refused before the question is asked, and its text
    // is selected so that typing replaces it.
    if (FcurLstvData->intFlag != DeskState::Free) {
        Dialogs::information(BoardMessages::SelectFreeToReserve, GMessageTexts[0]);
        combzh->lineEdit()->selectAll();
        combzh->setFocus();
        return;
    }
    if (!Dialogs::question(ScheduleMessages::Confirm, GMessageTexts[0]))
        return;

    TScheduleInput input;
    input.guestNumber = guests;
    input.servicerNo = edtServicerNo->text();
    input.guestInfo = edtGuestInfo->text();
    input.scheduledTime = lblScheduleTimeValue->text();
    input.holdDate = dtpSchedule->date();
    input.holdTime = medtSchedule->text();
    // The operation can refuse with the same "select a free desk" text as the test above, so
    // passing that test does not settle the outcome.
    Result reserved = ScheduleDeskAccount(*FcurLstvData, input);
    if (!reserved) {
        const QString& text = reserved.message();
        // Refusals are recognised by their text and shown as notices; anything else counts as an
        // error. A new refusal in ScheduleDeskAccount has to be added here to be shown as a
        // notice.
        if (text == BoardMessages::SelectFreeToReserve || text == ScheduleMessages::BadHoldTime ||
            text == ScheduleMessages::PastHoldDate || text == GuestNumberLimitMessage() ||
            text == ScheduleMessages::DeskMissing) {
            Dialogs::information(text, GMessageTexts[0]);
            if (text == BoardMessages::SelectFreeToReserve) {
                combzh->lineEdit()->selectAll();
                combzh->setFocus();
            } else if (text == ScheduleMessages::BadHoldTime || text == ScheduleMessages::PastHoldDate) {
                medtSchedule->selectAll();
                medtSchedule->setFocus();
            }
        } else {
            Dialogs::error(text, GMessageTexts[0]);
        }
        return;
    }
    Fboolresult = true;
    setModalResultAndClose(mrOk);
}

void TfrmScheduleAccount::btqxClick()
{
    setModalResultAndClose(mrCancel);
}

bool TfrmScheduleAccount::keyPress(QObject* watched, QKeyEvent* key)
{
    // Escape is tested before the control is, so it cancels from whichever watched control sent
    // it.
    if (key->key() == Qt::Key_Escape) {
        btqx->click();
        return true;
    }
    if (watched == combzh->lineEdit()) {
        if (isEnter(key)) {
            btydqr->click();
            return true;
        }
        if (key->key() == Qt::Key_Backspace || key->text().isEmpty() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QChar c = key->text().at(0);
        return !(c >= u'0' && c <= u'9');
    }
    // For the remaining controls only Enter is of interest; other keys go on to the control
    // unchanged, including non-digits in the guest number, which the click tests.
    if (!isEnter(key))
        return false;
    if (watched == edtGuestNumber) {
        edtServicerNo->setFocus();
        return true;
    }
    if (watched == edtServicerNo) {
        edtGuestInfo->setFocus();
        return true;
    }
    if (watched == edtGuestInfo) {
        btydqr->click();
        return true;
    }
    // Enter in the date or time edit ends up here and is not taken, so it does not confirm the
    // reservation through this filter.
    return false;
}

bool TfrmScheduleAccount::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first, so the cast is made only for key events. Keys that keyPress does
    // not take are still offered to TForm.
    if (event->type() == QEvent::KeyPress && keyPress(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return TForm::eventFilter(watched, event);
}
