#include "mainfrm.h"

#include "DeskBoard.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "DeskOperations.h"
#include "DeskStatusPane.h"
#include "Dialogs.h"
#include "DownFileThread.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "ProcessControl.h"
#include "SalesUpload.h"
#include "StartupChecks.h"
#include "SystemParameters.h"
#include "jichengfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnAccountDetails.h"
#include "wnPrinter.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

Tfrmmain* frmmain = nullptr;

namespace {

constexpr int MinResizeHeight = 100;

QTimer* timer(QObject* parent, const char* name, int intervalMs)
{
    auto* result = new QTimer(parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setInterval(intervalMs);
    return result;
}

QPushButton* serviceButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(96, 56);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* result = new QLabel(parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// The number the wireless gateway is given to answer to: this process, until the program link names a
// socket of its own.
qint64 TerminalLinkHandle()
{
    return QCoreApplication::applicationPid();
}

} // namespace

Tfrmmain::Tfrmmain(QWidget* parent)
    : TForm(parent), pnlTop(new QWidget(this)), pnlLinks(new QWidget(pnlTop)),
      lblTitle1(label(pnlTop, "lblTitle1")), lblTitle2(label(pnlTop, "lblTitle2")),
      btnRefresh(serviceButton(this, "btnRefresh", QStringLiteral("全部"))),
      btnTakeAway(serviceButton(this, "btnTakeAway", QStringLiteral("外  卖"))),
      bwldd(serviceButton(this, "bwldd", QStringLiteral("网络订单"))),
      bkqx(serviceButton(this, "bkqx", QStringLiteral("开钱箱[K]"))),
      btnBpdy(serviceButton(this, "btnBpdy", QStringLiteral("补票打印"))), StatusBar1(new QStatusBar(this)),
      lblVendor(label(StatusBar1, "lblVendor")), lblCashier(label(StatusBar1, "lblCashier")),
      lblMachine(label(StatusBar1, "lblMachine")), lblVersion(label(StatusBar1, "lblVersion")),
      lblHelp(label(StatusBar1, "lblHelp")), lblPrinterRemind(label(StatusBar1, "lblPrinterRemind")),
      pnlBeforeBill(label(StatusBar1, "pnlBeforeBill")),
      tmrUpdateXsmx(timer(this, "tmrUpdateXsmx", GintUploadIntervalMs)),
      tmrPrinterRemind(timer(this, "tmrPrinterRemind", 5000)), Timddtx(timer(this, "Timddtx", 10000)),
      TimerOnetime(timer(this, "TimerOnetime", 1000)), tmrClose(timer(this, "tmrClose", 1)),
      FDeskBoard(new TDeskBoard(this)), FSalesUpload(std::make_unique<TSalesUploadRunner>())
{
    FSalesUpload->RefreshCon = [this] { RefreshCon(); };
    setObjectName(QStringLiteral("frmmain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 768);
    DeskBoardPanel = new TDeskBoardPanel(FDeskBoard, this);
    SpeedButtonClose = serviceButton(this, "SpeedButtonClose", QStringLiteral("退  出"));
    FDeskOperations = new TDeskOperations(this, DeskBoardPanel, SpeedButtonClose);
    FDeskOperations->openBillScreen = [this](PLstvData record, TBillScreenMode mode) {
        if (frmAccountDetails)
            frmAccountDetails->ShowForDesk(record, this, mode);
    };

    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlLinks->setObjectName(QStringLiteral("pnlLinks"));
    QFont titleFont = lblTitle1->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    lblTitle1->setFont(titleFont);
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(lblTitle1);
    top->addWidget(pnlLinks);
    top->addWidget(lblTitle2, 1);

    auto* service = new QVBoxLayout;
    for (QPushButton* button : {btnRefresh, btnTakeAway, bwldd, bkqx, btnBpdy, SpeedButtonClose})
        service->addWidget(button);
    service->addStretch();
    btnTakeAway->hide();

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (QLabel* pane : {lblVendor, lblCashier, lblMachine, lblVersion})
        StatusBar1->addWidget(pane, 1);
    lblPrinterRemind->setStyleSheet(QStringLiteral("color: red;"));
    StatusBar1->addWidget(pnlBeforeBill, 2);
    StatusBar1->addWidget(lblPrinterRemind, 2);
    StatusBar1->addPermanentWidget(lblHelp);

    auto* body = new QHBoxLayout;
    body->addWidget(DeskBoardPanel, 1);
    body->addLayout(service);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);

    connect(btnRefresh, &QPushButton::clicked, this, &Tfrmmain::btnRefreshClick);
    connect(btnTakeAway, &QPushButton::clicked, this, &Tfrmmain::btnTakeAwayClick);
    connect(bwldd, &QPushButton::clicked, this, &Tfrmmain::bwlddClick);
    connect(bkqx, &QPushButton::clicked, this, &Tfrmmain::bkqxClick);
    connect(btnBpdy, &QPushButton::clicked, this, &Tfrmmain::btnBpdyClick);
    connect(SpeedButtonClose, &QPushButton::clicked, this, &Tfrmmain::close);
    connect(DeskBoardPanel->lstvdesk, &QAbstractItemView::clicked, this, &Tfrmmain::lstvdeskClick);
    connect(TimerOnetime, &QTimer::timeout, this, &Tfrmmain::TimerOnetimeTimer);
    connect(tmrClose, &QTimer::timeout, this, &Tfrmmain::tmrCloseTimer);
    connect(tmrUpdateXsmx, &QTimer::timeout, this, &Tfrmmain::tmrUpdateXsmxTimer);
    connect(tmrPrinterRemind, &QTimer::timeout, this, &Tfrmmain::tmrPrinterRemindTimer);
}

Tfrmmain::~Tfrmmain()
{
    // The download stops with its thread object; the records go with the board.
    FdownThread.reset();
    delete DBManager;
    DBManager = nullptr;
    ClosePrinterAndKestrin();
}

PLstvData Tfrmmain::GetLstvData(const QString& astrSerialNumber) const
{
    return FDeskBoard->GetLstvData(astrSerialNumber);
}

QString Tfrmmain::GetIniText(const QString& section, const QString& key, const QString& defaultValue) const
{
    return FIniSet ? ::GetIniText(*FIniSet, section, key, defaultValue) : defaultValue;
}

void Tfrmmain::SetIniText(const QString& section, const QString& key, const QString& value)
{
    if (FIniSet)
        (void)::SetIniText(*FIniSet, section, key, value);
}

void Tfrmmain::FormCreate()
{
    GboolUploading = false;
    GhWirelessGateway = 0;
    boolIsDoFormResize = false;
    Intdex = 0;
    GstrAppDir = GstrProgramDir;
    FIniSet = std::make_unique<IniFile>(OpenSnIni(GstrProgramDir + QStringLiteral("sn.ini")));
    FIniSet->setOwnerOnly(true);
    ReadMachineIdentity(*FIniSet);
    if (Result loaded = LoadSystemParameters(); !loaded)
        Dialogs::error(loaded.message(), GMessageTexts[0]);
    ReadMachineSwitches(*FIniSet);
    CopySettingsRecord();
    setWindowTitle(GMessageTexts[3] + QStringLiteral("(版本:") + GstrVersion + u')');
}

void Tfrmmain::FormShow()
{
    if (!GstrAgentCode.isEmpty())
        pnlLinks->hide();
    GboolTakeAwayOpen = false;
    tmrUpdateXsmx->setInterval(GintUploadIntervalMs);
    tmrUpdateXsmx->start();
    tmrPrinterRemind->start();
    GboolPrinterRemind = true;
    GboolCheckoutFromBoard = false;
    ShowStatusBar();
    setWindowState(windowState() | Qt::WindowMaximized);
    // After a shift hand-over the window is shown again over the board it already has.
    if (GboolShiftHandedOver)
        return;

    loadBoard();
    if (Result purged = PurgeOldPrintTasks(); !purged)
        Dialogs::error(purged.message(), GMessageTexts[0]);
    // The pole display is opened once, whatever its port; it reports nothing.
    if (Intdex == 0 && jichengfom)
        jichengfom->opcom->click();
    ++Intdex;
    if (FIniSet)
        WriteShowSwitches(*FIniSet);
    // The download thread writes sn.ini through an object of its own; it starts once this show's keys are
    // written, so that neither write loses the other's.
    if (!FdownThread) {
        FdownThread = std::make_unique<TDownFileThread>(
            GstrlDownFiles, GstrProgramDir, GstrProgramDir + QStringLiteral("sn.ini"),
            DownFileSettings::fromIni(SnIni()), PrivateTempDir(GstrProgramDir), GstrDebugDir);
        FdownThread->start();
    }
    if (GintIsTableComputer == 1)
        OpenTableComputerListener();
    if (GstrAutoTarvik == u"1")
        StartWirelessGateway();
    if (Gintclwldd == 1) {
        StartOrderReceiver(TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe")));
        bwldd->show();
        Timddtx->start();
    } else {
        bwldd->hide();
        Timddtx->stop();
    }
    bkqx->setVisible(!GstrOpenMoneyBoxExport.trimmed().isEmpty());
    TimerOnetime->start();

    // Fast-food mode: the take-away screen is the working screen and the board stays out of sight.
    if (GintTakeawayMode == 1) {
        Timddtx->stop();
        btnTakeAway->show();
        // Without that screen the board stays in view, so the till is never left without a window.
        if (HasTakeAwayScreen()) {
            setWindowState(Qt::WindowNoState);
            resize(0, 0);
            btnTakeAwayClick();
            tmrClose->start();
        }
    }
}

void Tfrmmain::loadBoard()
{
    if (!DBManager)
        DBManager = new TDBManager();
    Result loaded = FDeskBoard->loadDeskAccount();
    FDeskBoard->loadDeskType();
    DeskBoardPanel->showDeskClasses();
    if (loaded)
        loaded = DeskBoardPanel->RefreshLstvtoRightStatus2();
    if (!loaded)
        Dialogs::error(loaded.message(), GMessageTexts[0]);
}

void Tfrmmain::tmrPrinterRemindTimer()
{
    lblPrinterRemind->setText(GboolPrinterRemind ? PrinterRemindText(UnprintablePrinters()) : QString());
}

void Tfrmmain::ShowStatusBar()
{
    setWindowTitle(GMessageTexts[3] + QStringLiteral("(版本:") + GstrVersion + u')');
    RefreshCon();
    lblCashier->setText(GstrCashierNo + QStringLiteral(" - ") + GstrCashierName);
    lblMachine->setText(QStringLiteral("本机编号: ") + GstrMachineNo);
    lblVersion->setText(GstrVersionDated);
    lblTitle1->setText(GstrUserName);
    lblTitle2->setText(GstrUserName);
    btnBpdy->setText(QStringLiteral("补票\n打印"));
    lblHelp->setText(GMessageTexts[9]);
    TDeskStatusPane* pane = DeskBoardPanel->statusPane;
    for (QLabel* table : {pane->lblDesk, pane->lblState, pane->lblGuest, pane->lblOdd})
        table->clear();
}

void Tfrmmain::StartWirelessGateway()
{
    if (GintIsWirelessOrder != 1)
        return;
    // A failure to start has no visible effect.
    (void)Companions.start(TCompanionPrograms::programPath(QStringLiteral("Tarvik.exe")),
                           {QString::number(TerminalLinkHandle())});
}

void Tfrmmain::StartOrderReceiver(const QString& path)
{
    // One receiver at a time: a second one would store every order twice.
    if (IsProcessRunning(QFileInfo(path).fileName()))
        return;
    (void)Companions.start(path);
}

void Tfrmmain::ClosePrinterAndKestrin()
{
    KillProcessByName(QStringLiteral("Drovish.exe"));
}

void Tfrmmain::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

void Tfrmmain::FormResize()
{
    const int height = frameGeometry().height();
    if (height < MinResizeHeight || height == FintLastHeight || !boolIsDoFormResize)
        return;
    FintLastHeight = height;
    btnRefresh->click();
}

void Tfrmmain::btnRefreshClick()
{
    if (Result listed = DeskBoardPanel->ListDesksByFlag(QString()); !listed)
        Dialogs::error(listed.message(), GMessageTexts[0]);
}

void Tfrmmain::lstvdeskClick()
{
    GboolCheckoutFromBoard = false;
    if (Result refreshed = DeskBoardPanel->RefreshLstvtoRightStatus2(); !refreshed)
        Dialogs::error(refreshed.message(), GMessageTexts[0]);
}

void Tfrmmain::TimerOnetimeTimer()
{
    TimerOnetime->stop();
    boolIsDoFormResize = true;
}

void Tfrmmain::tmrCloseTimer()
{
    tmrClose->stop();
    hide();
}

void Tfrmmain::tmrUpdateXsmxTimer()
{
    tmrUpdateXsmx->stop();
    const bool network = GstrRunMode == u"n";
    if (!ProbeShopDatabase() && network) {
        StopOnDatabaseFailure();
        return;
    }
    bool passRuns = false;
    if (FSalesUpload->running()) {
        // No second pass: the running one sets the done flag, and at the exit goes on in exit batches.
        (void)FSalesUpload->start(GboolClosing);
        passRuns = true;
    }
    else if (network && GstrMachineNo != GstrWorkstationNo)
        passRuns = false; // only the designated till uploads
    else if (!GboolUploading)
        passRuns = FSalesUpload->start(GboolClosing);
    if (!passRuns)
        GboolUploadDone = true;
    if (!GboolClosing)
        tmrUpdateXsmx->start();
}

void Tfrmmain::RefreshCon()
{
    lblVendor->setText(GMessageTexts[4] + QStringLiteral("   ") + GstrBackendStatus);
}

void Tfrmmain::StopOnDatabaseFailure()
{
    for (QTimer* t : {tmrUpdateXsmx, Timddtx, tmrPrinterRemind, TimerOnetime})
        t->stop();
    Dialogs::information(QStringLiteral("连接数据库失败，请重新登录系统！"), GMessageTexts[0]);
    Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
    GboolUploadDone = true;
    FboolEndingOnDbFailure = true;
    close();
}

// The table-computer listener arrives with the order-terminal service.
void Tfrmmain::OpenTableComputerListener() {}

// The take-away counter screen arrives with its subsystem.
bool Tfrmmain::HasTakeAwayScreen() const
{
    return false;
}

void Tfrmmain::btnTakeAwayClick()
{
    ShowTakeAway();
}

void Tfrmmain::bwlddClick()
{
    ShowWebOrders();
}

void Tfrmmain::bkqxClick()
{
    OpenMoneyBox();
}

void Tfrmmain::btnBpdyClick()
{
    ShowReprint();
}

void Tfrmmain::ShowTakeAway()
{
    ShowFunctionNotOpen();
}

void Tfrmmain::ShowWebOrders()
{
    ShowFunctionNotOpen();
}

void Tfrmmain::ShowReprint()
{
    ShowFunctionNotOpen();
}

void Tfrmmain::OpenMoneyBox()
{
    ShowFunctionNotOpen();
}

bool Tfrmmain::FormCloseQuery()
{
    if (FboolEndingOnDbFailure)
        return true;
    GboolClosing = false;
    if (!Dialogs::confirm(QStringLiteral("确定要退出系统吗?"), GMessageTexts[0]))
        return false;
    GboolClosing = true;
    tmrUpdateXsmx->stop();
    // A done flag left from an earlier upload must not end the wait for this one.
    GboolUploadDone = false;
    tmrUpdateXsmxTimer();
    (void)WaitForUploadDone(CloseUploadWaitMs());
    return true;
}

void Tfrmmain::FormClose()
{
    KillProcessByName(QStringLiteral("Drovish.exe"));
    Companions.endStarted();
    FIniSet.reset();
    QApplication::quit();
}
