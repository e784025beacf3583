#pragma once

// The front desk's main window: the board of tables with its status pane, the service buttons, the status
// bar and the timers that carry the front desk's periodic work. It is created once after login and lives
// until the program ends.

#include "LstvData.h"
#include "MainWindowRoutines.h"
#include "VclForm.h"

#include <memory>

class IniFile;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;
class TDeskBoard;
class TDeskBoardPanel;
class TDeskOperations;
class TDownFileThread;
class TSalesUploadRunner;

class Tfrmmain : public TForm
{
    Q_OBJECT

public:
    explicit Tfrmmain(QWidget* parent = nullptr);
    // FormDestroy.
    ~Tfrmmain() override;

    TDeskBoard* DeskBoard() const { return FDeskBoard; }
    // The table operations of the board; the bill screen is given to it through openBillScreen.
    TDeskOperations* DeskOperations() const { return FDeskOperations; }
    // The record of a table; nullptr when the table has none (added after start-up) or is unknown.
    PLstvData GetLstvData(const QString& astrSerialNumber) const;

    QString GetIniText(const QString& section, const QString& key, const QString& defaultValue) const;
    void SetIniText(const QString& section, const QString& key, const QString& value);

    void FormResize();
    void StartWirelessGateway();
    void StartOrderReceiver(const QString& path);
    void ClosePrinterAndKestrin();
    void ShowStatusBar();

    void btnRefreshClick();
    void btnTakeAwayClick();
    void bwlddClick();
    void bkqxClick();
    void btnBpdyClick();
    void lstvdeskClick();
    void TimerOnetimeTimer();
    void tmrCloseTimer();
    void tmrUpdateXsmxTimer();
    // The status pane: the vendor caption, three blanks and GstrBackendStatus.
    void RefreshCon();
    // The network database cannot be reached: the timers stop, the cashier is told and given datacon.udl to
    // edit, and the program ends. Every timer that finds the database gone ends here.
    void StopOnDatabaseFailure();
    // The sales upload's passes, one at a time.
    TSalesUploadRunner& SalesUpload() const { return *FSalesUpload; }
    // Names the printers on which print tasks cannot print on the status line; no box is shown from here.
    void tmrPrinterRemindTimer();

    // Our own programs started from here (the gateway, the order receiver); tests replace its launcher.
    TCompanionPrograms Companions;

    QWidget* pnlTop;
    QWidget* pnlLinks;
    QLabel* lblTitle1;
    QLabel* lblTitle2;
    QPushButton* btnRefresh;
    TDeskBoardPanel* DeskBoardPanel;
    QPushButton* btnTakeAway;
    QPushButton* bwldd;
    QPushButton* bkqx;
    QPushButton* btnBpdy;
    QPushButton* SpeedButtonClose;
    QStatusBar* StatusBar1;
    QLabel* lblVendor;
    QLabel* lblCashier;
    QLabel* lblMachine;
    QLabel* lblVersion;
    QLabel* lblHelp;
    QLabel* lblPrinterRemind;
    // The last dine-in sale, written by the checkout.
    QLabel* pnlBeforeBill;

    QTimer* tmrUpdateXsmx;
    QTimer* tmrPrinterRemind;
    QTimer* Timddtx;
    QTimer* TimerOnetime;
    QTimer* tmrClose;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Call sites of subsystems still to come. The table-computer listener starts nothing until its subsystem
    // is built; the waiting routines named after the forms they will open (the take-away counter
    // frmTakeAway, the online orders wlddfom, the receipt reprint bpdyfom) and the cash drawer tell the
    // cashier the function is not open yet.
    void OpenTableComputerListener();
    bool HasTakeAwayScreen() const;
    void ShowTakeAway();
    void ShowWebOrders();
    void ShowReprint();
    void OpenMoneyBox();

    void loadBoard();

    TDeskBoard* FDeskBoard;
    TDeskOperations* FDeskOperations;
    std::unique_ptr<IniFile> FIniSet;
    std::unique_ptr<TDownFileThread> FdownThread;
    std::unique_ptr<TSalesUploadRunner> FSalesUpload;
    bool FboolEndingOnDbFailure = false;
    int Intdex = 0;
    bool boolIsDoFormResize = false;
    int FintLastHeight = 0;
};

extern Tfrmmain* frmmain;
