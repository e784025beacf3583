/*
 * Turns clicks, double clicks and hot keys on the board into table operations. A handler closes
 * the number pad, finds the selected record and passes it through takeDesk, which rereads it and
 * refuses a table held by another till; the state read there decides what may follow. Opening,
 * billing, reserving and clearing then take the real lock, run their dialog or statement and
 * release it, and the item and status pane are redrawn. The lock, not the earlier check, is what
 * keeps two tills apart.
 */
#include "DeskOperations.h"

#include "AntiCheckout.h"
#include "zzfjzfrm.h"

#include "BoardOperations.h"
#include "DeskBoard.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "DeskLock.h"
#include "DeskStatusPane.h"
#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "cfdyfrm.h"
#include "wnChangeorMergeAccount.h"
#include "wnOpenAccount.h"
#include "wnScheduleAccount.h"
#include "wnok.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// The window is the parent and so deletes this object with it. The panel's buttons and list must
// already exist, as they are connected here.
TDeskOperations::TDeskOperations(TForm* window, TDeskBoardPanel* panel, QPushButton* closeButton)
    : QObject(window), m_window(window), m_panel(panel), m_board(panel->board()), m_closeButton(closeButton)
{
    setObjectName(QStringLiteral("DeskOperations"));
    connect(panel->lstvdesk, &QAbstractItemView::doubleClicked, this, &TDeskOperations::lstvdeskDblClick);
    connect(panel->SpeedButtonOA, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonOAClick);
    connect(panel->SpeedButtonCA, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonCAClick);
    connect(panel->SpeedButtonMA, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonMAClick);
    connect(panel->SpeedButtonClearA, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonClearAClick);
    connect(panel->SpeedButtonSA, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonSAClick);
    connect(panel->SpeedButtonPreCheck, &QPushButton::clicked, this,
            &TDeskOperations::SpeedButtonPreCheckClick);
    connect(panel->SpeedButtonHCD, &QPushButton::clicked, this, &TDeskOperations::SpeedButtonHCDClick);
    connect(panel->SpeedButtonBackMoney, &QPushButton::clicked, this,
            &TDeskOperations::SpeedButtonBackMoneyClick);
    connect(panel->sbtnCheckOut, &QPushButton::clicked, this, &TDeskOperations::sbtnCheckOutClick);
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

TDeskOperations::~TDeskOperations()
{
    // qApp is null once the application object is gone, as when the window is destroyed very late.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TDeskOperations::eventFilter(QObject* watched, QEvent* event)
{
    // The filter hears the key events of the whole application. Comparing the top-level window
    // keeps keys typed in a dialog from working the board behind it. The widget test has to come
    // before the cast.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_window)
        return FormKeyDown(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool TDeskOperations::FormKeyDown(QKeyEvent* key)
{
    // Shortcuts such as copy and paste are no hot keys.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Keys without a board meaning go on to the focused control; from here on the key is
    // swallowed, even if its button is disabled.
    const TBoardKey boardKey = BoardKeyFor(key->key());
    if (boardKey == TBoardKey::None)
        return false;
    const std::pair<TBoardKey, QPushButton*> buttons[] = {
        {TBoardKey::SpeedButtonOA, m_panel->SpeedButtonOA},
        {TBoardKey::SpeedButtonCA, m_panel->SpeedButtonCA},
        {TBoardKey::SpeedButtonMA, m_panel->SpeedButtonMA},
        {TBoardKey::SpeedButtonClearA, m_panel->SpeedButtonClearA},
        {TBoardKey::SpeedButtonSA, m_panel->SpeedButtonSA},
        {TBoardKey::SpeedButtonPreCheck, m_panel->SpeedButtonPreCheck},
        {TBoardKey::SpeedButtonHCD, m_panel->SpeedButtonHCD},
        {TBoardKey::SpeedButtonBackMoney, m_panel->SpeedButtonBackMoney},
        {TBoardKey::sbtnCheckOut, m_panel->sbtnCheckOut},
        {TBoardKey::SpeedButtonClose, m_closeButton},
    };
    QPushButton* button = nullptr;
    for (const auto& [k, b] : buttons)
        if (k == boardKey)
            button = b;
    // A key held down runs its operation once; the repeats are swallowed so they do not end up in
    // an edit.
    if (key->isAutoRepeat())
        return true;
    // Going through click() gives keyboard and touch the same path, and a disabled button blocks
    // its hot key as well.
    if (button && button->isEnabled())
        button->click();
    return true;
}

int TDeskOperations::selectedIndex() const
{
    return m_panel->lstvdesk->selectedItem();
}

PLstvData TDeskOperations::selectedRecord() const
{
    const int index = selectedIndex();
    // The selection belongs to the view and the items to the board, so the index is checked before
    // it is used.
    if (index < 0 || index >= m_board->items().size())
        return nullptr;
    return m_board->GetLstvDataFromLstvCaption(m_board->items()[index].caption);
}

// Checks the table but does not lock it: true means that no other till was found holding it just
// now, and LockDesk can still refuse later. The record is reread and its item redrawn first, so
// even a refused operator sees the current state. With fresh, the lock value is read from the
// database once more instead of being taken from the record.
bool TDeskOperations::takeDesk(PLstvData data, bool fresh)
{
    m_board->refreshDeskAccount(data);
    redraw(data);
    int conflict = data->intConflict;
    if (fresh) {
        auto row = GetDeskConflict(data);
        if (!row) {
            report(row.result());
            return false;
        }
        conflict = row.value();
    }
    auto held = DeskHeldByOtherTill(data->strSerialNumber, conflict);
    if (!held) {
        report(held.result());
        return false;
    }
    if (held.value()) {
        inform(DeskHeldMessage());
        return false;
    }
    return true;
}

void TDeskOperations::redraw(PLstvData data)
{
    m_board->UpdateLstvItem(m_board->GetLstvItemsfromLstvData(data), data->intFlag);
}

void TDeskOperations::refreshStatus()
{
    if (Result refreshed = m_panel->RefreshLstvtoRightStatus2(); !refreshed)
        report(refreshed);
}

void TDeskOperations::focusSearch()
{
    QLineEdit* search = m_panel->statusPane->edtSearch;
    search->selectAll();
    search->setFocus();
}

void TDeskOperations::CloseNumPad()
{
    // An optional callback, not this method, whose name differs only in its first letter.
    if (closeNumPad)
        closeNumPad();
}

void TDeskOperations::inform(const QString& text)
{
    Dialogs::information(text, GMessageTexts[0]);
}

bool TDeskOperations::ask(const QString& text)
{
    return Dialogs::confirm(text, GMessageTexts[0]);
}

void TDeskOperations::report(const Result& failure)
{
    // These two are ordinary refusals, not faults, and are shown as information. They are
    // recognised by their exact text, so they must arrive here unchanged.
    if (failure.message() == DeskHeldMessage() || failure.message() == BoardMessages::SettleFirst)
        inform(failure.message());
    else
        Dialogs::error(failure.message(), GMessageTexts[0]);
}

void TDeskOperations::unlock(PLstvData data)
{
    // A failed release is only reported; what was done under the lock stands.
    if (Result released = UnlockDesk(data); !released)
        report(released);
}

void TDeskOperations::lstvdeskDblClick()
{
    CloseNumPad();
    // A bill opened by double click is not a checkout, so the flag is cleared before the screen
    // can read it.
    GboolCheckoutFromBoard = false;
    if (selectedIndex() < 0)
        return;
    // The record's own lock value is enough here, because each branch that opens or changes
    // something takes the lock and so tests again.
    if (PLstvData data = selectedRecord(); data && takeDesk(data, false)) {
        switch (data->intFlag) {
        case DeskState::Free:
        case DeskState::Reserved:
            showOpenAccount(data);
            break;
        case DeskState::Occupied:
            showAccountDetails(data);
            break;
        case DeskState::Settled:
            if (ask(BoardMessages::ConfirmClear))
                clearDesk(data);
            break;
        default:
            break;
        }
    }
    // Also runs after a refusal or a declined question, since takeDesk may have changed what the
    // pane should show.
    refreshStatus();
}

void TDeskOperations::SpeedButtonOAClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectDesk);
        return;
    }
    if (PLstvData data = selectedRecord(); data && takeDesk(data, false)) {
        switch (data->intFlag) {
        case DeskState::Free:
        case DeskState::Reserved:
            showOpenAccount(data);
            break;
        // An occupied or settled table already has a bill, so the operator is sent to choose
        // another one.
        case DeskState::Occupied:
        case DeskState::Settled:
            inform(BoardMessages::SelectFreeOrReserved);
            break;
        default:
            break;
        }
    }
    refreshStatus();
}

void TDeskOperations::sbtnCheckOutClick()
{
    CloseNumPad();
    // The right to check out is tested first, before anything is read or asked.
    if (GintIsAllowed == 0) {
        ShowOneButtonNotice(BoardMessages::NoCheckoutRight(GstrCashierNo, GstrCashierName), m_window);
        return;
    }
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectOrFindDesk);
        return;
    }
    PLstvData data = selectedRecord();
    if (!data)
        return;
    // Done here as well as in takeDesk, because the open lines are looked up before takeDesk runs
    // and need the current record.
    m_board->refreshDeskAccount(data);
    redraw(data);
    auto noOpenLines = m_board->HasNoOpenLines(data);
    if (!noOpenLines) {
        report(noOpenLines.result());
        return;
    }
    // A table without open lines ends here without a message, and the lock is then not read at
    // all.
    if (noOpenLines.value() || !takeDesk(data, true))
        return;
    if (data->intFlag == DeskState::Occupied) {
        // Raised only while the bill screen runs: showAccountDetails comes back after the screen
        // has closed and the lock is released, and the flag is lowered below.
        GboolCheckoutFromBoard = true;
        showAccountDetails(data, TBillScreenMode::CheckoutFromBoard);
        // The same record is read again, because the bill screen may have settled or cleared the
        // table. If it is still occupied, nothing is redrawn here.
        if (data->intFlag != DeskState::Occupied) {
            redraw(data);
            refreshStatus();
        }
        GboolCheckoutFromBoard = false;
    } else if (data->intFlag == DeskState::Settled) {
        // A settled table that still has open lines: after a yes the bill opens in the ordinary
        // mode, without the checkout flag.
        if (ask(BoardMessages::AddToSettled))
            showAccountDetails(data);
    }
}

// Change (mode 0) and merge (mode 1) open one dialog; without a chosen table it opens without one.
void TDeskOperations::changeOrMerge(int mode)
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        showChangeorMergeAccount(nullptr, mode);
        return;
    }
    // The lock value is read afresh, since this path opens its dialog without a LockDesk call in
    // between.
    if (PLstvData data = selectedRecord(); data && takeDesk(data, true))
        showChangeorMergeAccount(data, mode);
}

void TDeskOperations::SpeedButtonCAClick() { changeOrMerge(0); }

void TDeskOperations::SpeedButtonMAClick() { changeOrMerge(1); }

void TDeskOperations::SpeedButtonSAClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        showScheduleAccount(nullptr);
    } else if (PLstvData data = selectedRecord(); data && takeDesk(data, false)) {
        // Only a free table can be reserved from a selection; without one the dialog opens with no
        // table and may hand back the one chosen in it.
        if (data->intFlag != DeskState::Free)
            inform(BoardMessages::SelectFreeToReserve);
        else
            showScheduleAccount(data);
    }
    // The search box gets the focus after a reservation, a cancel and a refusal alike.
    focusSearch();
}

void TDeskOperations::SpeedButtonClearAClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectSettledToClear);
        return;
    }
    PLstvData data = selectedRecord();
    if (!data || !takeDesk(data, true))
        return;
    switch (data->intFlag) {
    case DeskState::Occupied: {
        // An occupied table may be cleared only when its bill has no open lines left, and then
        // without a question. If the lookup fails, nothing is cleared.
        auto open = BillHasOpenLines(data->strOddNumbers);
        if (!open) {
            report(open.result());
            return;
        }
        if (open.value()) {
            inform(BoardMessages::SettleFirst);
            return;
        }
        break;
    }
    case DeskState::Reserved:
        if (!ask(BoardMessages::ClearReserved))
            return;
        break;
    case DeskState::Settled:
        if (!ask(BoardMessages::ConfirmClear))
            return;
        break;
    default:
        // A free or disabled table has nothing to clear; its water number must not go back.
        return;
    }
    // Reached for an occupied table without open lines, or for a reserved or settled one after a
    // yes.
    clearDesk(data);
}

void TDeskOperations::clearDesk(PLstvData data)
{
    // The lock is taken only now, after the questions, so a till waiting for an answer does not
    // block the others.
    if (Result locked = LockDesk(data); !locked) {
        report(locked);
        return;
    }
    Result cleared = ClearDesk(*data);
    if (!cleared)
        report(cleared);
    // Redraw and release run after a failed clearing too; otherwise the item could show a wrong
    // state and the table stay locked to this till.
    redraw(data);
    refreshStatus();
    unlock(data);
}

void TDeskOperations::SpeedButtonHCDClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectOpenedDesk);
        return;
    }
    PLstvData data = selectedRecord();
    if (!data || !takeDesk(data, false))
        return;
    // A list printed now would miss lines not yet sent, so they have to be sent first. A failed
    // lookup prints nothing.
    auto unsent = BillHasUnsentLines(data->strOddNumbers);
    if (!unsent)
        report(unsent.result());
    else if (unsent.value())
        inform(BoardMessages::OrderFirst);
    else
        printDishCheckList(data);
}

void TDeskOperations::SpeedButtonPreCheckClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectOpenedDesk);
        return;
    }
    PLstvData data = selectedRecord();
    if (!data || !takeDesk(data, false))
        return;
    auto unsent = BillHasUnsentLines(data->strOddNumbers);
    if (!unsent) {
        report(unsent.result());
    } else if (unsent.value()) {
        inform(BoardMessages::OrderFirst);
    } else {
        // One pre-bill at a time: the button waits for the print.
        m_panel->SpeedButtonPreCheck->setEnabled(false);
        // With the button disabled its hot key is dead as well, because FormKeyDown clicks enabled
        // buttons only.
        printPreBill(data);
        m_panel->SpeedButtonPreCheck->setEnabled(true);
    }
}

void TDeskOperations::SpeedButtonBackMoneyClick()
{
    CloseNumPad();
    if (selectedIndex() < 0) {
        inform(BoardMessages::SelectFreeDesk);
        focusSearch();
        refreshStatus();
        return;
    }
    PLstvData data = selectedRecord();
    if (data && takeDesk(data, true)) {
        // The checks run from cheap to binding: a failed lookup, no settled bill and an online
        // order each end with a message, and only then is the lock taken. It is held for as long
        // as the dialog is open.
        auto bill = LastSettledBill(data->strSerialNumber);
        if (!bill) {
            report(bill.result());
        } else if (!bill.value()) {
            inform(BoardMessages::NoSettledLines);
        } else if (IsOnlineOrderPriceMode(bill.value()->PriceMode)) {
            inform(BoardMessages::OnlineOrderNoAntiCheckout);
        } else if (Result locked = LockDesk(data); !locked) {
            report(locked);
        } else {
            // The label is read before the dialog runs, as the status pane may change once the
            // board is refreshed.
            showAntiCheckout(data, m_panel->statusPane->lblDesk->text(), bill.value()->OddNumbers);
            unlock(data);
        }
    }
    refreshStatus();
}

void TDeskOperations::showOpenAccount(PLstvData aLstvData)
{
    if (!aLstvData)
        return;
    if (Result locked = LockDesk(aLstvData); !locked) {
        report(locked);
        return;
    }
    bool opened = false;
    {
        // The block destroys the dialog before the bill screen opens, so its result is copied out
        // first. The record has to be set between create() and ShowModal().
        auto form = std::make_unique<TfrmOpenAccount>(m_window);
        form->create();
        form->FLstvData = aLstvData;
        form->ShowModal();
        opened = form->Fboolresult;
    }
    if (opened) {
        redraw(aLstvData);
        refreshStatus();
        // The bill screen follows at once, still under this lock.
        showAccountDetails(aLstvData);
    }
    // After an opening, showAccountDetails has already locked and released this table. The
    // column's update accepts both 0 and the own number, so with machine 3 the value goes 3, 3, 0,
    // 0 and this second release still matches. After a cancel this is the only release.
    unlock(aLstvData);
}

void TDeskOperations::showAccountDetails(PLstvData aLstvData, TBillScreenMode mode)
{
    if (!aLstvData)
        return;
    if (Result locked = LockDesk(aLstvData); !locked) {
        report(locked);
        return;
    }
    // The screen is supplied from outside; without it the lock is simply taken and given back.
    if (openBillScreen)
        openBillScreen(aLstvData, mode);
    // Released before the relisting, so that a list reading the lock column no longer finds this
    // till's number.
    unlock(aLstvData);
    // Other tills may have changed tables while the bill was open, so the network edition lists
    // the board again.
    if (networkEdition()) {
        if (Result listed = m_panel->ListDesksByFlag(QString()); !listed)
            report(listed);
    }
}

void TDeskOperations::showScheduleAccount(PLstvData aLstvData)
{
    // Without a record there is nothing to lock yet; the release at the end is tied to the same
    // condition.
    if (aLstvData) {
        if (Result locked = LockDesk(aLstvData); !locked) {
            report(locked);
            return;
        }
    }
    bool reserved = false;
    PLstvData chosen = nullptr;
    {
        auto form = std::make_unique<TfrmScheduleAccount>(m_window);
        form->create();
        form->FLstvData = aLstvData;
        form->Ffrmmain = m_board;
        // Cleared first, so that a table found there afterwards was set by the dialog.
        form->FcurLstvData = nullptr;
        form->ShowModal();
        reserved = form->Fboolresult;
        // Both results are copied out because the form ends with this block.
        chosen = form->FcurLstvData;
    }
    if (reserved && chosen) {
        // The item is found by its short caption, such as "0012|Hall". An item whose caption has a
        // second line with time and amount does not match and is passed over.
        const QString caption = chosen->strSerialNumber + u'|' + chosen->strDeskName;
        const QList<TDeskItem>& items = m_board->items();
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].caption.trimmed() != caption)
                continue;
            m_panel->lstvdesk->setFocus();
            // Selected before the status refresh, which works on the selected item.
            m_panel->lstvdesk->selectItem(i);
            m_board->UpdateLstvItem(i, chosen->intFlag);
            refreshStatus();
            break;
        }
    } else if (reserved && aLstvData) {
        // No other table was handed back, so the reservation is on the one the dialog was opened
        // with.
        redraw(aLstvData);
        refreshStatus();
    }
    if (aLstvData)
        unlock(aLstvData);
}

void TDeskOperations::showChangeorMergeAccount(PLstvData aLstvData, int mode)
{
    auto form = std::make_unique<TfrmChangeorMergeAccount>(m_board, m_window);
    form->create();
    form->FLstvData = aLstvData;
    form->FintChangeOrMergeOrCopy = mode;
    form->ShowModal();
    // A cancelled dialog leaves the board as it was drawn.
    if (!form->Fboolresult)
        return;
    // Both items are drawn again from their rows, the moved bill's time and amount on the new table.
    for (PLstvData data : {form->FlstvDataChangeorMerge, form->FLstvData}) {
        // Either record can be missing, for instance when the dialog was opened without a selected
        // table.
        if (!data)
            continue;
        if (auto drawn = m_board->RefreshLstvtoRightStatus2(m_board->GetLstvItemsfromLstvData(data)); !drawn)
            report(drawn.result());
    }
    refreshStatus();
}

void TDeskOperations::showAntiCheckout(PLstvData aLstvData, const QString& deskLabel, const QString& oddNumbers)
{
    // This form is shared and lives on between showings, unlike the dialogs built above. That is
    // why old input is cleared before it is shown and the pointers are taken back afterwards;
    // without the form nothing happens.
    if (!zzfjzfom)
        return;
    zzfjzfom->edczybh->clear();
    zzfjzfom->edczymm->clear();
    zzfjzfom->labdh->setText(oddNumbers);
    zzfjzfom->FstrDeskLabel = deskLabel;
    zzfjzfom->FLstvDataforZzfjz = aLstvData;
    // "全部" on the main window, as the dialog's last step.
    zzfjzfom->refreshBoard = [this] {
        // The button is looked up by object name, so renaming it silently switches to the plain
        // relisting.
        if (auto* all = m_window->findChild<QPushButton*>(QStringLiteral("btnRefresh")))
            all->click();
        else if (Result listed = m_panel->ListDesksByFlag(QString()); !listed)
            report(listed);
    };
    zzfjzfom->ShowModal();
    // The callback holds this object and the record belongs to the board; neither may stay in a
    // form that can outlive them.
    zzfjzfom->refreshBoard = nullptr;
    zzfjzfom->FLstvDataforZzfjz = nullptr;
    if (zzfjzfom->FboolCancel || !aLstvData)
        return;
    // The board refresh on closing: the record's consumption, its item and the search box.
    focusSearch();
    // The consumption is read again before the redraw, so the item is drawn from the updated
    // record. A failure is reported and the item is redrawn all the same.
    if (Result refreshed = RefreshDeskConsumption(*aLstvData); !refreshed)
        report(refreshed);
    redraw(aLstvData);
}

void TDeskOperations::printDishCheckList(PLstvData aLstvData)
{
    // Both prints fill the form in the same way and differ only in the click method handed over
    // here.
    printThroughService(aLstvData, &Tcfdyfom::bdcClick);
}

void TDeskOperations::printPreBill(PLstvData aLstvData)
{
    printThroughService(aLstvData, &Tcfdyfom::bzdClick);
}

void TDeskOperations::printThroughService(PLstvData aLstvData, Result (Tcfdyfom::*click)())
{
    if (!aLstvData)
        return;
    if (!cfdyfom) {
        Dialogs::error(BoardMessages::NoPrintService, GMessageTexts[0]);
        return;
    }
    // The click method takes no arguments, so table, bill and paper width have to be in the form's
    // fields, and the print mode in its global, before it is called.
    cfdyfom->edzh->setText(aLstvData->strSerialNumber);
    cfdyfom->eddh->setText(aLstvData->strOddNumbers);
    cfdyfom->edkd->setCurrentText(GstrAccountWidth);
    GstrPrintOrPreview = QStringLiteral("dy");
    // A failed print is shown as an error; a successful one can still leave a notice, shown as
    // information.
    if (const Result printed = (cfdyfom->*click)(); !printed)
        Dialogs::error(printed.message(), GMessageTexts[0]);
    else if (!cfdyfom->FstrNotice.isEmpty())
        inform(cfdyfom->FstrNotice);
}
