#pragma once

// The print-task form: its two timers print this machine's waiting rows from the program's start, shown or
// not; shown, it lists the waiting rows per printer and lets the cashier clear them.

#include "PrintConsumer.h"
#include "VclForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

class TfrmPrinter : public TForm
{
    Q_OBJECT

public:
    explicit TfrmPrinter(QWidget* parent = nullptr);

    static constexpr int KitchenIntervalMs = 1800;
    static constexpr int BillIntervalMs = 2200;
    static constexpr int SummaryIntervalMs = 3000;

    QTimer* Timefs;
    QTimer* timefs2;
    QTimer* Timedyj;
    QTableWidget* grdPrinters;
    QLabel* labdyj;
    QLabel* labzt;
    QLabel* labzzdy;
    QPushButton* btnReturn;
    QPushButton* btnClear;
    QPushButton* btnRefresh;

    PrintTick TimefsTimer();
    PrintTick timefs2Timer();
    void TimedyjTimer();
    void btnReturnClick();
    void btnClearClick();
    void btnRefreshClick();
    void grdPrintersCurrentRowChanged();
    void grdPrintersDblClick();

    PrintConsumer& consumer() { return m_consumer; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    PrintTick noteTick(const PrintTick& tick);
    Result loadSummary();
    // The summary could not be read while the form is shown: the database is gone, so the program ends.
    void summaryLost(const Result& failure);

    PrintConsumer m_consumer;
};

extern TfrmPrinter* frmPrinter;
