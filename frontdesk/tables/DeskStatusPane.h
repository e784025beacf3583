#pragma once

// The right status pane: the selected table's number and name, state, guests, bill number and opening time,
// its open lines and their totals, and the table-number search box.

#include "DeskBoard.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;

class TDeskStatusPane : public QWidget
{
    Q_OBJECT

public:
    explicit TDeskStatusPane(QWidget* parent = nullptr);
    void showStatus(const TDeskStatus& status);

    QLabel* lblDesk;
    QLabel* lblState;
    QLabel* lblGuestCaption;
    QLabel* lblGuest;
    QLabel* lblOddCaption;
    QLabel* lblOdd;
    QLabel* lblTimeCaption;
    QLabel* lblTime;
    QTreeWidget* lstvShow;
    QLabel* lblNumbers;
    QLabel* lblMoneys;
    QLabel* lblPaidIns;
    QLineEdit* edtSearch;
};
