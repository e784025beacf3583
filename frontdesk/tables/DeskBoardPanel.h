#pragma once

// The board part of the main window: the class strip, the row of operation buttons, the board and the status
// pane, over one TDeskBoard. The main window holds it and wires the buttons' actions.

#include "DeskBoard.h"

#include <QWidget>

class QPushButton;
class QTableWidget;
class TDeskBoardView;
class TDeskStatusPane;

class TDeskBoardPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TDeskBoardPanel(TDeskBoard* board, QWidget* parent = nullptr);

    TDeskBoard* board() const { return m_board; }

    // The class strip from the board's classes, starting at the given class; the highlighted cell takes the
    // board's strip colour.
    void showDeskClasses(int first = 0);
    // The board class the strip starts at.
    int firstDeskClass() const { return m_firstClass; }
    // The class of the strip's current cell; empty when none.
    QString currentDeskClass() const;

    // Lists the tables of the strip's current class.
    Result ShowDeskClass();
    Result ListDesksByFlag(const QString& flag);
    // Refreshes the selected item, the operation buttons and the status pane.
    Result RefreshLstvtoRightStatus2();
    void UpdateLstvItem(int index, int aintStatus) { m_board->UpdateLstvItem(index, aintStatus); }
    void EnabledFunctionKeysStatus(const TFunctionKeys& keys);

    QTableWidget* grddl;
    QPushButton* SpeedButtonOA;
    QPushButton* SpeedButtonCA;
    QPushButton* SpeedButtonMA;
    QPushButton* SpeedButtonClearA;
    QPushButton* SpeedButtonSA;
    QPushButton* SpeedButtonPreCheck;
    QPushButton* SpeedButtonHCD;
    QPushButton* SpeedButtonBackMoney;
    QPushButton* sbtnCheckOut;
    TDeskBoardView* lstvdesk;
    TDeskStatusPane* statusPane;

private:
    void highlightClassCell();

    TDeskBoard* m_board;
    int m_firstClass = 0;
};
