/*
 * Lets the user name a source desk and a target desk by number and then moves the source's account
 * to the target or merges the two. FormShow reads FLstvData and FintChangeOrMergeOrCopy, so the
 * caller sets both before showing the dialog. The key filters turn typed text into a bare number
 * and show the matching name. The button's click finds both records on the board, reloads and
 * tests them, asks for confirmation and hands them to MoveDeskAccount. Fboolresult turns true only
 * after that succeeds, and the ticket follows. A refusal on the way leaves the dialog open for
 * another try.
 */
#include "wnChangeorMergeAccount.h"

#include "BoardOperations.h"
#include "DeskBoard.h"
#include "DeskLock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "cfdyfrm.h"
#include "DeskDialogControls.h"
#include "untDataBase.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace {

using DeskDialogControls::button;
using DeskDialogControls::edit;
using DeskDialogControls::isEnter;
using DeskDialogControls::label;

// Digits, Backspace, Enter and Esc pass; every other typed character is dropped. Shortcuts pass untouched.
bool dropsKey(const QKeyEvent* key)
{
    // Keys without text, such as the arrows, have to reach the edit for cursor movement. Enter and
    // Esc do carry a control character, so the callers deal with both before asking here; the
    // digit test below would otherwise drop them.
    if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Backspace also carries a control character as its text, so without this test it would count
    // as a non-digit.
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = key->text().at(0);
    return !(c >= u'0' && c <= u'9');
}

} // namespace

// The widgets are created with this form as parent, so Qt deletes them along with it. The captions
// start as those of a change because the mode field is assigned after construction; FormShow sets
// the ones that apply.
TfrmChangeorMergeAccount::TfrmChangeorMergeAccount(TDeskBoard* board, QWidget* parent)
    : TForm(parent), edtSerialNumberold(edit(this, QStringLiteral("edtSerialNumberold"))),
      lblDeskvalueOld(label(this, QStringLiteral("lblDeskvalueOld"))),
      edtSerialNumberNew(edit(this, QStringLiteral("edtSerialNumberNew"))),
      lblDeskvalueNew(label(this, QStringLiteral("lblDeskvalueNew"))),
      btnChangeorMerge(button(this, QStringLiteral("btnChangeorMerge"), QStringLiteral("换台"))),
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
      be(button(this, QStringLiteral("be"), QStringLiteral("回车"))), m_board(board)
{
    setObjectName(QStringLiteral("frmChangeorMergeAccount"));
    setWindowTitle(DeskMoveFormCaption(TDeskMoveMode::Change));

    auto* layout = new QGridLayout(this);
    layout->addWidget(label(this, {}, QStringLiteral("原台号")), 0, 0);
    layout->addWidget(edtSerialNumberold, 0, 1);
    layout->addWidget(label(this, {}, QStringLiteral("原桌账")), 1, 0);
    layout->addWidget(lblDeskvalueOld, 1, 1);
    layout->addWidget(label(this, {}, QStringLiteral("新台号")), 2, 0);
    layout->addWidget(edtSerialNumberNew, 2, 1);
    layout->addWidget(label(this, {}, QStringLiteral("新桌账")), 3, 0);
    layout->addWidget(lblDeskvalueNew, 3, 1);

    auto* pad = new QGridLayout;
    // The digit characters double as key codes, since the Windows virtual key codes of 0 to 9
    // equal their character codes.
    const std::pair<QPushButton*, int> keys[] = {{b1, '1'}, {b2, '2'}, {b3, '3'},     {b4, '4'},
                                                 {b5, '5'}, {b6, '6'}, {b7, '7'},     {b8, '8'},
                                                 {b9, '9'}, {b0, '0'}, {bb, VK_BACK}, {be, VK_RETURN}};
    int index = 0;
    for (const auto& [key, code] : keys) {
        key->setFocusPolicy(Qt::NoFocus); // the pad types into the focused edit
        // Three keys go to a row: b0 has index 9 and lands in row 3, column 0, followed by bb in
        // column 1 and be in column 2.
        pad->addWidget(key, index / 3, index % 3);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code); });
        ++index;
    }
    layout->addLayout(pad, 0, 2, 4, 1);
    layout->addWidget(btnChangeorMerge, 4, 0, 1, 2);
    layout->addWidget(btqx, 4, 2);

    // With the filter installed, key presses of both edits come to eventFilter before the edits
    // see them.
    for (QLineEdit* e : {edtSerialNumberold, edtSerialNumberNew})
        e->installEventFilter(this);
    connect(btnChangeorMerge, &QPushButton::clicked, this, &TfrmChangeorMergeAccount::btnChangeorMergeClick);
    connect(btqx, &QPushButton::clicked, this, &TfrmChangeorMergeAccount::btqxClick);
}

TDeskMoveMode TfrmChangeorMergeAccount::mode() const
{
    // Only the value 1 means merge; the default 0 and any other number give a change.
    return FintChangeOrMergeOrCopy == 1 ? TDeskMoveMode::Merge : TDeskMoveMode::Change;
}

void TfrmChangeorMergeAccount::FormShow()
{
    // Both results are reset first, so a cancelled dialog does not report the outcome of an
    // earlier showing.
    FlstvDataChangeorMerge = nullptr;
    Fboolresult = false;
    // Without a preset record the source edit is left alone and the user types the number.
    if (FLstvData) {
        edtSerialNumberold->setText(FLstvData->strSerialNumber);
        lblDeskvalueOld->setText(FLstvData->strSerialNumber + u'|' + FLstvData->strDeskName);
    }
    setWindowTitle(DeskMoveFormCaption(mode()));
    btnChangeorMerge->setText(DeskMoveButtonCaption(mode()));
    edtSerialNumberNew->setFocus();
}

QString TfrmChangeorMergeAccount::deskValue(const QString& serialNumber) const
{
    // The number is bound to the placeholder rather than joined into the statement. A failed query
    // yields an empty name instead of a message: desk 8 named "Hall " shows as "8|Hall", and as
    // "8|" when the lookup fails. The text is for display; the button's click decides whether the
    // desk can be used.
    auto name = GetFieldString(QStringLiteral("select DeskName from zzgl where SerialNumber = ? order by zj"),
                               {serialNumber}, QStringLiteral("DeskName"));
    return serialNumber + u'|' + name.valueOr(QString()).trimmed();
}

bool TfrmChangeorMergeAccount::edtSerialNumberoldKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        btqx->click();
        return true;
    }
    if (isEnter(key)) {
        const QString number = DeskNumberOfText(edtSerialNumberold->text());
        // Without a number in the text the focus stays here, yet Enter still counts as taken and
        // goes no further.
        if (!number.isEmpty()) {
            // Writing back the bare number matters for the target edit, which compares its own
            // number with this text.
            edtSerialNumberold->setText(number);
            lblDeskvalueOld->setText(deskValue(number));
            edtSerialNumberNew->setFocus();
        }
        return true;
    }
    return dropsKey(key);
}

bool TfrmChangeorMergeAccount::edtSerialNumberNewKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        btqx->click();
        return true;
    }
    if (isEnter(key)) {
        const QString number = DeskNumberOfText(edtSerialNumberNew->text());
        if (number.isEmpty())
            return true;
        // The source's own number is cleared at once and the focus stays for another entry. This
        // compares text only, so the button's click repeats the test on the records.
        if (number == edtSerialNumberold->text()) {
            edtSerialNumberNew->clear();
            return true;
        }
        edtSerialNumberNew->setText(number);
        lblDeskvalueNew->setText(deskValue(number));
        btnChangeorMerge->setFocus();
        return true;
    }
    return dropsKey(key);
}

bool TfrmChangeorMergeAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast holds because Qt delivers KeyPress events as QKeyEvent objects. For the two
        // edits the filter's answer is final: false passes the key on to the edit without asking
        // TForm.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtSerialNumberold)
            return edtSerialNumberoldKeyPress(key);
        if (watched == edtSerialNumberNew)
            return edtSerialNumberNewKeyPress(key);
    }
    return TForm::eventFilter(watched, event);
}

void TfrmChangeorMergeAccount::refuse(const QString& text)
{
    Dialogs::information(text, GMessageTexts[0]);
}

bool TfrmChangeorMergeAccount::heldByOther(PLstvData data)
{
    // The reload comes first so that the conflict test here, and the caller's later look at
    // intFlag, work on current data.
    m_board->refreshDeskAccount(data);
    auto conflict = GetDeskConflict(data);
    // If either step fails, its error is shown and true is returned, so the caller stops when the
    // holder is unknown.
    if (!conflict) {
        Dialogs::error(conflict.message(), GMessageTexts[0]);
        return true;
    }
    auto held = DeskHeldByOtherTill(data->strSerialNumber, conflict.value());
    if (!held) {
        Dialogs::error(held.message(), GMessageTexts[0]);
        return true;
    }
    return held.value();
}

void TfrmChangeorMergeAccount::btnChangeorMergeClick()
{
    const QString sourceText = edtSerialNumberold->text().trimmed();
    if (sourceText.isEmpty()) {
        refuse(DeskMoveMessages::EnterSource);
        return;
    }
    PLstvData source = m_board->GetLstvDataFromLstvCaption(sourceText);
    if (!source) {
        refuse(DeskMoveMessages::NoSource);
        return;
    }
    // From here on the field names the desk in the edit, even if a later check refuses the move.
    FLstvData = source;
    // This has to run before intFlag is tested below, because it reloads the record.
    const bool sourceHeld = heldByOther(source);
    if (sourceHeld) {
        refuse(DeskMoveMessages::SourceHeld);
        return;
    }
    const QString targetText = edtSerialNumberNew->text().trimmed();
    if (targetText.isEmpty()) {
        refuse(DeskMoveMessages::EnterTarget);
        return;
    }
    PLstvData target = m_board->GetLstvDataFromLstvCaption(targetText);
    // The target is stored before it is tested, so it can be null or a refused desk; it means a
    // completed move only together with Fboolresult.
    FlstvDataChangeorMerge = target;
    if (!target) {
        refuse(DeskMoveMessages::NoTarget);
        return;
    }
    // Serial numbers are compared, so two different captions that lead to the same desk are caught
    // too.
    if (target->strSerialNumber == source->strSerialNumber) {
        refuse(DeskMoveMessages::SameDesk);
        return;
    }
    if (source->intFlag != DeskState::Occupied) {
        refuse(DeskMoveMessages::SourceNotOpen);
        return;
    }
    // Kept as a statement of its own: C++ does not fix the order in which arguments are evaluated,
    // and target->intFlag must be read after this call has reloaded the record.
    const bool targetHeld = heldByOther(target);
    // An empty text means the state of both desks allows the move. The source is already known not
    // to be held, since the click would have ended above.
    if (const QString refusal =
            DeskMoveStateRefusal(mode(), source->intFlag, false, target->intFlag, targetHeld);
        !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    if (!Dialogs::confirm(DeskMoveQuestion(mode()), GMessageTexts[0]))
        return;
    // The rows are held and tested again inside the move: another till may have come between.
    auto moved = MoveDeskAccount(mode(), *source, *target);
    if (!moved) {
        // A refusal of the held rows is a notice; a database or file failure an error.
        const QString text = moved.message();
        // The kind of failure is recognised by comparing message texts. A further refusal added to
        // the move must be listed here as well, or it appears as an error.
        const bool refused = text == DeskMoveMessages::SourceHeld ||
                             text == DeskMoveMessages::SourceNotOpen ||
                             text == DeskMoveMessages::TargetNotFree ||
                             text == DeskMoveMessages::TargetNotOpen || text == DeskMoveMessages::TargetHeld;
        if (refused)
            refuse(text);
        else
            Dialogs::error(text, GMessageTexts[0]);
        return;
    }
    // The move is complete at this point, so a failing ticket shows its own message and the dialog
    // still closes with mrOk.
    Fboolresult = true;
    printTicket(moved.value());
    setModalResultAndClose(mrOk);
}

void TfrmChangeorMergeAccount::printTicket(const TDeskMoveDone& done)
{
    if (!cfdyfom) {
        Dialogs::error(BoardMessages::NoPrintService, GMessageTexts[0]);
        return;
    }
    // The ticket's values travel through the edits of the print form, so they must be filled
    // before bhtbtdClick runs.
    cfdyfom->edzj->setText(QString::number(done.logKey));
    cfdyfom->edzh->setText(done.sourceNo);
    cfdyfom->eddh->setText(done.movedBill);
    // One message at most appears: the error if printing failed, otherwise the notice if there is
    // one.
    if (const Result printed = cfdyfom->bhtbtdClick(); !printed)
        Dialogs::error(printed.message(), GMessageTexts[0]);
    else if (!cfdyfom->FstrNotice.isEmpty())
        Dialogs::information(cfdyfom->FstrNotice, GMessageTexts[0]);
}

void TfrmChangeorMergeAccount::btqxClick()
{
    setModalResultAndClose(mrCancel);
}
