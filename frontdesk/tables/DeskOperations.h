#pragma once

// The table operations of the board: the operation buttons with their hot keys, the double click on a table,
// and the dialogs they hand the selected table to. Every operation reloads the table's record first and
// refuses while another front desk holds the table; the dialogs run under the table lock.

#include "BillScreen.h"
#include "LstvData.h"
#include "Result.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QPushButton;
class TDeskBoard;
class TDeskBoardPanel;
class TForm;
class Tcfdyfom;

class TDeskOperations : public QObject
{
    Q_OBJECT

public:
    // window: the main window, which owns the dialogs and whose keys are seen here first; closeButton is
    // clicked by Escape.
    TDeskOperations(TForm* window, TDeskBoardPanel* panel, QPushButton* closeButton);
    ~TDeskOperations() override;

    // Shows the bill screen modally on the table, which is locked meanwhile. Without it the bill screen is
    // not opened.
    std::function<void(PLstvData record, TBillScreenMode mode)> openBillScreen;
    // Closes the search box's numeric keypad when it is open.
    std::function<void()> closeNumPad;

    void lstvdeskDblClick();
    void SpeedButtonOAClick();
    void SpeedButtonCAClick();
    void SpeedButtonMAClick();
    void SpeedButtonClearAClick();
    void SpeedButtonSAClick();
    void SpeedButtonPreCheckClick();
    void SpeedButtonHCDClick();
    void SpeedButtonBackMoneyClick();
    void sbtnCheckOutClick();
    // A key of the main window, before its controls see it; true when it was a hot key and is used up.
    bool FormKeyDown(QKeyEvent* key);

    // Opens the table through the open-table dialog, then shows its bill; the lock is held across both.
    void showOpenAccount(PLstvData aLstvData);
    void showAccountDetails(PLstvData aLstvData, TBillScreenMode mode = TBillScreenMode::Ordering);

    // The reservation dialog under the lock of the selected table (none for the reservation list); the
    // reserved table is selected and redrawn afterwards.
    void showScheduleAccount(PLstvData aLstvData);
    // The change (mode 0) or merge (mode 1) dialog for one use; after a move both tables are redrawn.
    void showChangeorMergeAccount(PLstvData aLstvData, int mode);
    // The anti-checkout dialog under the board's lock; afterwards the table's consumption is written and redrawn.
    void showAntiCheckout(PLstvData aLstvData, const QString& deskLabel, const QString& oddNumbers);
    // The print service's dish-check list and pre-bill of the table's bill; a failure or a notice is shown.
    void printDishCheckList(PLstvData aLstvData);
    void printPreBill(PLstvData aLstvData);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changeOrMerge(int mode);
    // Fills the print service's edits with the table's bill and runs the button's handler.
    void printThroughService(PLstvData aLstvData, Result (Tcfdyfom::*click)());
    // The selected item's index (-1 when none) and its record (nullptr for a table without one).
    int selectedIndex() const;
    PLstvData selectedRecord() const;
    // Reloads the record, redraws its item, and applies the held test to the record's lock value or, with
    // fresh, to the row's; false (the refusal shown) when the table may not be used.
    bool takeDesk(PLstvData data, bool fresh);
    void redraw(PLstvData data);
    void refreshStatus();
    void focusSearch();
    // Locks, clears, redraws and unlocks.
    void clearDesk(PLstvData data);
    void unlock(PLstvData data);
    void CloseNumPad();

    void inform(const QString& text);
    bool ask(const QString& text);
    // A failure: a refusal as a notice, a database or file failure as an error.
    void report(const Result& failure);

    TForm* m_window;
    TDeskBoardPanel* m_panel;
    TDeskBoard* m_board;
    QPushButton* m_closeButton;
};
