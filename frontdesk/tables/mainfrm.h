#pragma once

// The front desk's main window: the board of tables with its status pane, the service buttons, the status
// bar and the timers that carry the front desk's periodic work. It is created once after login and lives
// until the program ends.

#include "LstvData.h"
#include "MainWindowRoutines.h"
#include "VclForm.h"

#include <functional>
#include <memory>

class IniFile;
class QLineEdit;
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
class TfrmKeyBoardForNum;

// The forms behind "设  置", "交  班" and "锁  屏" and the login after a hand-over stand above the tables: the
// start-up block points these routes at them. A route not set tells the cashier the function is not open yet.
struct TMainWindowRoutes
{
    std::function<void()> ShowSettingsHub;
    // Shows the hand-over; GboolShiftHandedOver tells whether it was confirmed.
    std::function<void()> ShowShiftHandOver;
    std::function<void()> ShowScreenLock;
    // A new login form, shown modally.
    std::function<void()> ShowLogin;
    // The reminder of print tasks that cannot print, shown without waiting when it is not open.
    std::function<void()> ShowPrinterRemind;
    // The take-away counter, modally over the main window; true when the counter ended the program.
    std::function<bool()> ShowTakeAway;
    // The delivery list, opened without the take-away screen.
    std::function<void()> ShowDeliveryList;
};
void SetMainWindowRoutes(TMainWindowRoutes routes);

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
    void btnWaitClick();
    void btnUsedClick();
    void bfl1Click();
    void bfl2Click();
    void btnSearchClick();
    void btnTakeAwayClick();
    void btnAllClick();
    void suiImageButton3Click();
    void bjbClick();
    void btnLockClick();
    void suiImageButton4Click();
    void btnReportClick();
    void bwlddClick();
    void bkqxClick();
    void btnBpdyClick();
    void lblHelpClick();
    void lstvdeskClick();
    void lstvdeskKeyUp();
    // A mouse press on the search box: the key timer, then the numeric keypad (one at a time).
    void edtSearchMouseDown(QPoint globalPos);
    // Closes the search box's numeric keypad when it is open.
    void CloseNumPad();
    void TimddtxTimer();
    void tmrScheduleRemindTimer();
    void tmrFastFoodTimer();
    void tmrkeyTimer();
    void TimerReceTimer();
    void timefhTimer();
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
    // The member menu and the sales report (of the kind in GstrReportKind), also reached from the take-away
    // counter.
    void Showhyczfom();
    void ShowTkcbbfom();

    // Our own programs started from here (the gateway, the order receiver); tests replace its launcher.
    TCompanionPrograms Companions;

    QWidget* pnlTop;
    QWidget* pnlLinks;
    QLabel* lblTitle1;
    QLabel* lblTitle2;
    QPushButton* btnRefresh;
    QPushButton* btnWait;
    QPushButton* btnUsed;
    QPushButton* bfl1;
    QPushButton* bfl2;
    QPushButton* btnVendorLink1;
    QPushButton* btnVendorLink2;
    QPushButton* btnBackOffice;
    TDeskBoardPanel* DeskBoardPanel;
    QPushButton* btnTakeAway;
    QPushButton* btnAll;
    QPushButton* suiImageButton3;
    QPushButton* bjb;
    QPushButton* btnLock;
    QPushButton* suiImageButton4;
    QPushButton* btnReport;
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
    QTimer* tmrScheduleRemind;
    QTimer* tmrFastFood;
    QTimer* tmrkey;
    QTimer* TimerRece;
    QTimer* timefh;
    QTimer* TimerBackUp;
    // Set by a mouse press on the search box; the key timer then focuses it.
    int Finttmrkey = 0;
    // The search box's numeric keypad while it is open.
    TfrmKeyBoardForNum* FfrmKeyBoardForNum = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Call sites of subsystems still to come. The table-computer listener starts nothing until its subsystem
    // is built; the waiting routines named after the forms they will open tell the cashier the function is
    // not open yet, those a timer calls leave a trace line only.
    void OpenTableComputerListener();
    bool HasTakeAwayScreen() const;
    // True when the counter ended the program.
    bool ShowfrmTakeAway();
    void Showwmscfom();
    void Showwlddfom();
    void Showbpdyfom();
    bool IsddtxfomVisible() const;
    void Showddtxfom();
    void RunTimefh();
    // The board lists the tables of a state ("" all); the three listing captions turn white again.
    void listDesks(const QString& flag);
    void moveClassStrip(int by);
    // The database of the network edition is gone when a timer's query failed.
    bool failedOnNetwork(const Result& query);

    void loadBoard();

    TDeskBoard* FDeskBoard;
    TDeskOperations* FDeskOperations;
    std::unique_ptr<IniFile> FIniSet;
    std::unique_ptr<TDownFileThread> FdownThread;
    std::unique_ptr<TSalesUploadRunner> FSalesUpload;
    bool FboolEndingOnDbFailure = false;
    // The cashier confirmed the exit elsewhere (on the take-away counter); the close asks no more.
    bool FboolExitConfirmed = false;
    int Intdex = 0;
    bool boolIsDoFormResize = false;
    int FintLastHeight = 0;
};

extern Tfrmmain* frmmain;
