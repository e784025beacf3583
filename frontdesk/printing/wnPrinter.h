#pragma once

// The print-task form: its two timers have this machine's waiting rows printed from the program's start, shown
// or not, on the print worker's thread; shown, it lists the waiting rows per printer and lets the cashier clear
// them.

#include "PrintWorker.h"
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
    ~TfrmPrinter() override;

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

    // Each asks the worker for a tick of its timer and returns at once.
    void TimefsTimer();
    void timefs2Timer();
    void TimedyjTimer();
    void btnReturnClick();
    void btnClearClick();
    void btnRefreshClick();
    void grdPrintersCurrentRowChanged();
    void grdPrintersDblClick();

    PrintWorker& worker() { return m_worker; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void tickDone(PrintTimer timer);
    Result loadSummary();
    // The summary could not be read while the form is shown: the database is gone, so the program ends.
    void summaryLost(const Result& failure);

    PrintWorker m_worker;
};

extern TfrmPrinter* frmPrinter;

// The printers on which this machine's print tasks cannot print, for the reminders: the offline ones, then
// those the print timers found busy or failing for a minute.
QStringList UnprintablePrinters();
