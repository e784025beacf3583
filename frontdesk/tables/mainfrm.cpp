/*
 * Runs the table board as the program's main window: it reads the settings, loads the desks,
 * starts helper programs, and drives uploads, reminders and web-order checks from timers.
 * FormCreate must run before FormShow, because it opens sn.ini and fills globals that the show
 * reads. Screens supplied from outside are reached through one shared set of routes, and an empty
 * route ends in a notice. Closing asks the user, starts a last upload, waits for it within a
 * limit, then ends the companion programs and the event loop.
 */
#include "mainfrm.h"

#include "bpdyfrm.h"
#include "CashDrawer.h"
#include "Clock.h"
#include "DeskBoard.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "DeskOperations.h"
#include "DeskSearch.h"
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
#include "untKeyBoardForNum.h"
#include "untPublicConst.h"
#include "WebOrderWatch.h"
#include "wnAccountDetails.h"
#include "wnCommon.h"
#include "wnok.h"
#include "wnPrinter.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QGridLayout>
#include <QVBoxLayout>

Tfrmmain* frmmain = nullptr;

namespace {

// The function-local static is built at first use, so the routes can be set whatever the order in
// which global objects are initialised.
TMainWindowRoutes& routes()
{
    static TMainWindowRoutes value;
    return value;
}

void runRoute(const std::function<void()>& route)
{
    if (route)
        route();
    else
        ShowFunctionNotOpen();
}

// Smaller heights, such as that of the shrunken window in fast-food mode, do not relist the desks.
constexpr int MinResizeHeight = 100;

// The timer comes back idle with its interval set; it ticks only after start is called.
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
    button->setMinimumSize(80, 52);
    // A click leaves the keyboard focus on the board or in the search box, whose keys eventFilter
    // watches.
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

// Replaces the whole set: routes given in an earlier call and left empty in this one are gone.
void SetMainWindowRoutes(TMainWindowRoutes value) { routes() = std::move(value); }

Tfrmmain::Tfrmmain(QWidget* parent)
    : TForm(parent), pnlTop(new QWidget(this)), pnlLinks(new QWidget(pnlTop)),
      lblTitle1(label(pnlTop, "lblTitle1")), lblTitle2(label(pnlTop, "lblTitle2")),
      btnRefresh(serviceButton(this, "btnRefresh", QStringLiteral("全部"))),
      btnWait(serviceButton(this, "btnWait", QStringLiteral("空闲"))),
      btnUsed(serviceButton(this, "btnUsed", QStringLiteral("占用"))), bfl1(serviceButton(this, "bfl1", QStringLiteral("◀"))),
      bfl2(serviceButton(this, "bfl2", QStringLiteral("▶"))),
      btnVendorLink1(serviceButton(pnlLinks, "btnVendorLink1", QStringLiteral("网上商城"))),
      btnVendorLink2(serviceButton(pnlLinks, "btnVendorLink2", QStringLiteral("产品介绍"))),
      btnBackOffice(serviceButton(this, "btnBackOffice", QStringLiteral("后台管理"))),
      btnTakeAway(serviceButton(this, "btnTakeAway", QStringLiteral("外  卖"))),
      btnAll(serviceButton(this, "btnAll", QStringLiteral("送  餐"))),
      suiImageButton3(serviceButton(this, "suiImageButton3", QStringLiteral("会  员"))),
      bjb(serviceButton(this, "bjb", QStringLiteral("交  班"))), btnLock(serviceButton(this, "btnLock", QStringLiteral("锁  屏"))),
      suiImageButton4(serviceButton(this, "suiImageButton4", QStringLiteral("设  置"))),
      btnReport(serviceButton(this, "btnReport", QStringLiteral("报  表"))),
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
      tmrScheduleRemind(timer(this, "tmrScheduleRemind", 30000)), tmrFastFood(timer(this, "tmrFastFood", 200)),
      tmrkey(timer(this, "tmrkey", 150)), TimerRece(timer(this, "TimerRece", 2000)),
      timefh(timer(this, "timefh", 500)), TimerBackUp(timer(this, "TimerBackUp", 60000)),
      FDeskBoard(new TDeskBoard(this)), FSalesUpload(std::make_unique<TSalesUploadRunner>())
{
    FSalesUpload->RefreshCon = [this] { RefreshCon(); };
    setObjectName(QStringLiteral("frmmain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 768);
    // The panel needs the board, and the desk operations need both the panel and the close button,
    // hence this order.
    DeskBoardPanel = new TDeskBoardPanel(FDeskBoard, this);
    SpeedButtonClose = serviceButton(this, "SpeedButtonClose", QStringLiteral("退  出"));
    FDeskOperations = new TDeskOperations(this, DeskBoardPanel, SpeedButtonClose);
    FDeskOperations->closeNumPad = [this] { CloseNumPad(); };
    // frmAccountDetails is looked up at the moment of the call, so the bill screen may be created
    // after this window. While there is none, the request does nothing.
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
    auto* links = new QHBoxLayout(pnlLinks);
    links->addWidget(btnVendorLink1);
    links->addWidget(btnVendorLink2);
    top->addWidget(lblTitle2, 1);

    // Two columns, so that every service button stays on a 768-pixel screen.
    auto* service = new QGridLayout;
    // The grid fills row by row: cell 5, btnAll, lands in row 2, column 1.
    int cell = 0;
    for (QPushButton* button : {btnRefresh, btnWait, btnUsed, bfl1, bfl2, btnAll, suiImageButton3, bwldd, btnReport,
                                btnBpdy, bjb, btnLock, suiImageButton4, bkqx, btnBackOffice, SpeedButtonClose}) {
        service->addWidget(button, cell / 2, cell % 2);
        ++cell;
    }
    // The take-away button has the last row to itself.
    service->addWidget(btnTakeAway, cell / 2, 0);
    // With sixteen buttons placed, cell is 16: the take-away button stands in row 8, and the empty
    // row 9 takes the spare height, so the buttons stay together at the top.
    service->setRowStretch(cell / 2 + 1, 1);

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
    connect(btnWait, &QPushButton::clicked, this, &Tfrmmain::btnWaitClick);
    connect(btnUsed, &QPushButton::clicked, this, &Tfrmmain::btnUsedClick);
    connect(bfl1, &QPushButton::clicked, this, &Tfrmmain::bfl1Click);
    connect(bfl2, &QPushButton::clicked, this, &Tfrmmain::bfl2Click);
    connect(btnTakeAway, &QPushButton::clicked, this, &Tfrmmain::btnTakeAwayClick);
    connect(btnAll, &QPushButton::clicked, this, &Tfrmmain::btnAllClick);
    connect(suiImageButton3, &QPushButton::clicked, this, &Tfrmmain::suiImageButton3Click);
    connect(bjb, &QPushButton::clicked, this, &Tfrmmain::bjbClick);
    connect(btnLock, &QPushButton::clicked, this, &Tfrmmain::btnLockClick);
    connect(suiImageButton4, &QPushButton::clicked, this, &Tfrmmain::suiImageButton4Click);
    connect(btnReport, &QPushButton::clicked, this, &Tfrmmain::btnReportClick);
    connect(btnVendorLink1, &QPushButton::clicked, this,
            [] { Dialogs::shellOpen(InstallSettings::webShopUrl()); });
    connect(btnVendorLink2, &QPushButton::clicked, this,
            [] { Dialogs::shellOpen(InstallSettings::productUrl()); });
    connect(btnBackOffice, &QPushButton::clicked, this,
            [] { Dialogs::shellOpen(InstallSettings::backOfficeUrl()); });
    QLineEdit* search = DeskBoardPanel->statusPane->edtSearch;
    // A QLabel has no clicked signal, and the presses and keys wanted from the box and the list
    // have no signal either, so these three are watched through eventFilter.
    search->installEventFilter(this);
    lblHelp->installEventFilter(this);
    DeskBoardPanel->lstvdesk->installEventFilter(this);
    connect(Timddtx, &QTimer::timeout, this, &Tfrmmain::TimddtxTimer);
    connect(tmrScheduleRemind, &QTimer::timeout, this, &Tfrmmain::tmrScheduleRemindTimer);
    connect(tmrFastFood, &QTimer::timeout, this, &Tfrmmain::tmrFastFoodTimer);
    connect(tmrkey, &QTimer::timeout, this, &Tfrmmain::tmrkeyTimer);
    connect(TimerRece, &QTimer::timeout, this, &Tfrmmain::TimerReceTimer);
    connect(timefh, &QTimer::timeout, this, &Tfrmmain::timefhTimer);
    // Enabled from the start: the reservation reminder and the one shot without effect.
    tmrScheduleRemind->start();
    TimerRece->start();
    connect(bwldd, &QPushButton::clicked, this, &Tfrmmain::bwlddClick);
    connect(bkqx, &QPushButton::clicked, this, &Tfrmmain::bkqxClick);
    connect(btnBpdy, &QPushButton::clicked, this, &Tfrmmain::btnBpdyClick);
    // Leaving by this button goes through close, so it meets the same question and last upload as
    // the title bar's button.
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
    // loadBoard creates a manager only when this pointer is null, so it must not keep pointing at
    // a deleted one.
    DBManager = nullptr;
    ClosePrinterAndKestrin();
}

PLstvData Tfrmmain::GetLstvData(const QString& astrSerialNumber) const
{
    return FDeskBoard->GetLstvData(astrSerialNumber);
}

// Without FIniSet, that is before FormCreate and after FormClose, the default comes back;
// SetIniText then writes nothing.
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
    // Stays false until TimerOnetime fires, so the resizes while the window is being built and
    // maximised do not relist the desks.
    boolIsDoFormResize = false;
    Intdex = 0;
    GstrAppDir = GstrProgramDir;
    FIniSet = std::make_unique<IniFile>(OpenSnIni(GstrProgramDir + QStringLiteral("sn.ini")));
    FIniSet->setOwnerOnly(true);
    ReadMachineIdentity(*FIniSet);
    // A failed load is reported and the start goes on.
    if (Result loaded = LoadSystemParameters(); !loaded)
        Dialogs::error(loaded.message(), GMessageTexts[0]);
    ReadMachineSwitches(*FIniSet);
    CopySettingsRecord();
    setWindowTitle(GMessageTexts[3] + QStringLiteral("(版本:") + GstrVersion + u')');
}

void Tfrmmain::FormShow()
{
    // With an agent code set, the shop and product links disappear from the title bar.
    if (!GstrAgentCode.isEmpty())
        pnlLinks->hide();
    GboolTakeAwayOpen = false;
    tmrUpdateXsmx->setInterval(GintUploadIntervalMs);
    tmrUpdateXsmx->start();
    tmrPrinterRemind->start();
    GboolPrinterRemind = true;
    GboolCheckoutFromBoard = false;
    ShowStatusBar();
    // Adding the flag to the present state keeps the other state flags.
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
    // Intdex counts the shows that got this far, so the click above happens at the first of them
    // and not at later ones.
    ++Intdex;
    if (FIniSet)
        WriteShowSwitches(*FIniSet);
    // The download thread writes sn.ini through an object of its own; it starts once this show's keys are
    // written, so that neither write loses the other's.
    if (!FdownThread) {
        // A later show finds the thread object and starts no second download.
        FdownThread = std::make_unique<TDownFileThread>(
            GstrlDownFiles, GstrProgramDir, GstrProgramDir + QStringLiteral("sn.ini"),
            DownFileSettings::fromIni(SnIni()), PrivateTempDir(GstrProgramDir), GstrDebugDir);
        FdownThread->start();
    }
    if (GintIsTableComputer == 1)
        OpenTableComputerListener();
    if (GstrAutoTarvik == u"1")
        StartWirelessGateway();
    // The else branch matters at a later show, when the button and the timer may still be on from
    // an earlier one.
    if (Gintclwldd == 1) {
        StartOrderReceiver(TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe")));
        bwldd->show();
        Timddtx->start();
    } else {
        bwldd->hide();
        Timddtx->stop();
    }
    // A blank setting for the drawer's port hides its button.
    bkqx->setVisible(!GstrOpenMoneyBoxExport.trimmed().isEmpty());
    TimerOnetime->start();

    // Fast-food mode: the take-away screen is the working screen and the board stays out of sight.
    if (GintTakeawayMode == 1) {
        Timddtx->stop();
        // Without that screen the board stays in view, so the till is never left without a window.
        if (HasTakeAwayScreen()) {
            // A maximised window would not take the new size, so that state is removed first.
            setWindowState(Qt::WindowNoState);
            resize(0, 0);
            // Hiding is left to the timer, so that it happens after the show now in progress is
            // complete.
            tmrClose->start();
            // Shown from the event loop, so that ending the program from the counter ends the loop too.
            QTimer::singleShot(0, this, [this] { btnTakeAwayClick(); });
        }
    }
}

void Tfrmmain::loadBoard()
{
    if (!DBManager)
        DBManager = new TDBManager();
    // The desk classes are shown even when the accounts failed to load, but the right pane is
    // refreshed only after a successful load. The one message at the end reports whichever of the
    // two steps failed.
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
    // With the reminder switched off the printers are not queried; the empty list then also keeps
    // the remind route from being called.
    const QStringList printers = GboolPrinterRemind ? UnprintablePrinters() : QStringList();
    lblPrinterRemind->setText(PrinterRemindText(printers));
    if (!printers.isEmpty() && routes().ShowPrinterRemind)
        routes().ShowPrinterRemind();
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

// Two switches must agree before the gateway starts: FormShow asks for "1" in GstrAutoTarvik, and
// GintIsWirelessOrder must be 1 here.
void Tfrmmain::StartWirelessGateway()
{
    if (GintIsWirelessOrder != 1)
        return;
    // A failure to start has no visible effect.
    (void)Companions.start(TCompanionPrograms::programPath(QStringLiteral("Tarvik.exe")),
                           {QString::number(TerminalLinkHandle())});
}

// The process is looked for by file name alone, so a receiver started by hand or from another
// folder counts too. The call can therefore be repeated freely: TimddtxTimer uses it to start a
// receiver again that has ended.
void Tfrmmain::StartOrderReceiver(const QString& path)
{
    // One receiver at a time: a second one would store every order twice.
    if (IsProcessRunning(QFileInfo(path).fileName()))
        return;
    (void)Companions.start(path);
}

// Ends Drovish.exe by its process name, whoever started it. Kestrin.exe is not touched here.
void Tfrmmain::ClosePrinterAndKestrin()
{
    KillProcessByName(QStringLiteral("Drovish.exe"));
}

void Tfrmmain::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

// Acts on a changed height only: going from 768 to 1040 relists the desks once, while a wider
// window of the same height does nothing. The relisting clicks btnRefresh, so a choice of free or
// occupied desks gives way to the full list.
void Tfrmmain::FormResize()
{
    const int height = frameGeometry().height();
    if (height < MinResizeHeight || height == FintLastHeight || !boolIsDoFormResize)
        return;
    FintLastHeight = height;
    btnRefresh->click();
}

// The flag picks the desks: empty for all, "0" for the free and "1" for the occupied ones.
void Tfrmmain::listDesks(const QString& flag)
{
    CloseNumPad();
    // Their captions back to the normal colour (white on the dark skin the shop's screens were drawn for; our
    // light style sheet has its own).
    for (QPushButton* button : {btnAll, btnWait, btnUsed})
        button->setStyleSheet(QString());
    if (Result listed = DeskBoardPanel->ListDesksByFlag(flag); !listed)
        Dialogs::error(listed.message(), GMessageTexts[0]);
}

void Tfrmmain::btnRefreshClick() { listDesks(QString()); }
void Tfrmmain::btnWaitClick() { listDesks(QStringLiteral("0")); }
void Tfrmmain::btnUsedClick() { listDesks(QStringLiteral("1")); }
void Tfrmmain::bfl1Click() { moveClassStrip(-4); }
void Tfrmmain::bfl2Click() { moveClassStrip(4); }

// Shifts the strip of desk classes by the given number of places. If the current class is the same
// afterwards, for instance because the strip could not move, the desks are not listed again.
void Tfrmmain::moveClassStrip(int by)
{
    const QString before = DeskBoardPanel->currentDeskClass();
    DeskBoardPanel->showDeskClasses(DeskBoardPanel->firstDeskClass() + by);
    if (DeskBoardPanel->currentDeskClass() == before)
        return;
    if (Result listed = DeskBoardPanel->ShowDeskClass(); !listed)
        Dialogs::error(listed.message(), GMessageTexts[0]);
}

void Tfrmmain::btnSearchClick()
{
    CloseNumPad();
    QLineEdit* search = DeskBoardPanel->statusPane->edtSearch;
    const QString text = search->text().trimmed();
    if (text.isEmpty()) {
        search->setFocus();
        Dialogs::information(QStringLiteral("请输入桌号！"), GMessageTexts[0]);
        return;
    }
    // The board may be showing just the free or the occupied desks; listing all of them first lets
    // the search find the others too. The position found among the captions is then used as the
    // item number in lstvdesk.
    listDesks(QString());
    QStringList captions;
    for (const TDeskItem& item : FDeskBoard->items())
        captions << item.caption;
    const int found = FindDeskItem(captions, text);
    if (found < 0) {
        Dialogs::information(QStringLiteral("没有找到") + text + QStringLiteral("号桌，") +
                                 QStringLiteral("请重新输入桌号！"),
                             GMessageTexts[0]);
        // With the old text selected, the next digit typed replaces it.
        search->selectAll();
        search->setFocus();
        return;
    }
    DeskBoardPanel->lstvdesk->setFocus();
    DeskBoardPanel->lstvdesk->selectItem(found);
    // Selecting an item from code raises no clicked signal, so the handler is called directly to
    // refresh the right pane.
    lstvdeskClick();
}

void Tfrmmain::edtSearchMouseDown(QPoint globalPos)
{
    // The timer must start before the keypad opens, because the modal keypad holds up this method
    // until it closes. After 150 ms tmrkeyTimer gives the search box the focus.
    Finttmrkey = 1;
    tmrkey->start();
    QLineEdit* search = DeskBoardPanel->statusPane->edtSearch;
    // A keypad that is already there is not opened a second time.
    if (!FfrmKeyBoardForNum)
        OpenKeyBoardForNum(FfrmKeyBoardForNum, this, search, globalPos);
}

void Tfrmmain::CloseNumPad()
{
    if (FfrmKeyBoardForNum)
        FfrmKeyBoardForNum->Close();
}

bool Tfrmmain::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* search = DeskBoardPanel->statusPane->edtSearch;
    if (watched == search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnSearchClick();
            return true;
        }
        const QString text = key->text();
        // Digits, Backspace and Escape pass; every other character is dropped. Keys that type nothing (the
        // arrows, Delete) pass.
        const bool passes = text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape ||
                            key->key() == Qt::Key_Delete ||
                            (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
        // Returning true drops the key. Ctrl+V normally carries a control character as its text,
        // which is no digit, so it is dropped as well.
        return !passes;
    }
    if (watched == search && event->type() == QEvent::MouseButtonPress) {
        // The position is copied now, because the event object no longer exists when the queued
        // call runs.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The keypad is modal: it opens once this press has reached the box.
        QTimer::singleShot(0, this, [this, at] { edtSearchMouseDown(at); });
        return false;
    }
    if (watched == lblHelp && event->type() == QEvent::MouseButtonRelease) {
        lblHelpClick();
        return true;
    }
    // The arrow keys change the desk without a click, so the pane follows on the key's release.
    // The list still receives the event through the base class.
    if (watched == DeskBoardPanel->lstvdesk && event->type() == QEvent::KeyRelease)
        lstvdeskKeyUp();
    return TForm::eventFilter(watched, event);
}

void Tfrmmain::lblHelpClick()
{
    Dialogs::shellOpen(GstrProgramDir + QStringLiteral("help.html"));
}

void Tfrmmain::lstvdeskClick()
{
    CloseNumPad();
    GboolCheckoutFromBoard = false;
    if (Result refreshed = DeskBoardPanel->RefreshLstvtoRightStatus2(); !refreshed)
        Dialogs::error(refreshed.message(), GMessageTexts[0]);
}

// Unlike a click, a key leaves the keypad open and GboolCheckoutFromBoard as it was.
void Tfrmmain::lstvdeskKeyUp()
{
    if (Result refreshed = DeskBoardPanel->RefreshLstvtoRightStatus2(); !refreshed)
        Dialogs::error(refreshed.message(), GMessageTexts[0]);
}

// True means that the timers are stopped and the program is closing, so the caller must return at
// once. In a run mode other than "n" a failed query gives false, and the caller carries on without
// its data.
bool Tfrmmain::failedOnNetwork(const Result& query)
{
    if (query || GstrRunMode != u"n")
        return false;
    StopOnDatabaseFailure();
    return true;
}

void Tfrmmain::TimddtxTimer()
{
    if (!bwldd->isVisible() || IsddtxfomVisible())
        return;
    // Cleared before the queries, so a return on failure does not leave the value of an earlier
    // tick.
    GboolOpenWebOrders = false;
    auto stamp = WebOrderStamp(GstrMachineNo);
    if (failedOnNetwork(stamp.result()))
        return;
    WebOrderCounts counts;
    // The present tab goes in first, so a failed query outside network mode leaves GintWebOrderTab
    // unchanged.
    counts.webOrderTab = GintWebOrderTab;
    if (stamp) {
        auto counted = CountNewWebOrders({GintSelfhelp == 1, GintTakeAway == 1, GintSchedule == 1}, stamp.value(),
                                         GintWebOrderTab);
        if (failedOnNetwork(counted.result()))
            return;
        if (counted)
            counts = counted.value();
    }
    GintWebOrderTab = counts.webOrderTab;
    GboolOpenWebOrders = counts.openWebOrders;
    // In network mode this timer looks after the receiver on one machine: number "02" with
    // GstrWorkstationNo "01" skips it, "01" does not. In other modes the numbers do not matter.
    if (GstrRunMode != u"n" || GstrMachineNo == GstrWorkstationNo)
        StartOrderReceiver(TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe")));
    // New orders bring up no reminder while one is showing or a checkout dialog is open.
    if (counts.total() > 0 && !IsddtxfomVisible() && !GboolCheckoutDialogOpen)
        Showddtxfom();
}

void Tfrmmain::tmrScheduleRemindTimer()
{
    // The message below runs an event loop of its own in which timers go on firing; without this
    // stop a second message could open over the first. After a database failure the timer stays
    // stopped.
    tmrScheduleRemind->stop();
    auto expired = FirstExpiredReservation();
    if (failedOnNetwork(expired.result()))
        return;
    if (expired && !expired.value().isEmpty())
        Dialogs::information(expired.value() + QStringLiteral("号桌预订已过期！"), GMessageTexts[0]);
    tmrScheduleRemind->start();
}

void Tfrmmain::tmrFastFoodTimer()
{
    // Stopped before the click, because the click does not return until the take-away screen
    // closes and the timer would fire again meanwhile.
    tmrFastFood->stop();
    btnTakeAway->click();
}

void Tfrmmain::tmrkeyTimer()
{
    tmrkey->stop();
    if (Finttmrkey == 1)
        DeskBoardPanel->statusPane->edtSearch->setFocus();
}

void Tfrmmain::TimerReceTimer()
{
    TimerRece->stop();
}

void Tfrmmain::timefhTimer()
{
    RunTimefh();
}

void Tfrmmain::TimerOnetimeTimer()
{
    // Fires once, a second after the show; from then on a changed height relists the desks.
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
    // Called by the timer and directly by FormCloseQuery. The timer rests while this method
    // decides, so a message shown on a database failure cannot be followed by another tick.
    tmrUpdateXsmx->stop();
    const bool network = GstrRunMode == u"n";
    // Outside network mode a failed probe does not end the program; the method goes on to decide
    // about the pass.
    if (!ProbeShopDatabase() && network) {
        StopOnDatabaseFailure();
        return;
    }
    // Tells whether some pass is left to set GboolUploadDone later. If none is, the flag is set
    // below at once; otherwise the wait in FormCloseQuery would last its full limit for nothing.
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
    // While closing, the timer stays stopped, since the pass just started is the last one.
    if (!GboolClosing)
        tmrUpdateXsmx->start();
}

void Tfrmmain::RefreshCon()
{
    lblVendor->setText(GMessageTexts[4] + QStringLiteral("   ") + GstrBackendStatus);
}

void Tfrmmain::StopOnDatabaseFailure()
{
    // The timers stop before the message opens, because its event loop would let them run into the
    // same failure and report it again.
    for (QTimer* t : {tmrUpdateXsmx, Timddtx, TimerBackUp, tmrScheduleRemind, timefh, TimerOnetime,
                      tmrPrinterRemind, TimerRece, tmrFastFood})
        t->stop();
    Dialogs::information(QStringLiteral("连接数据库失败，请重新登录系统！"), GMessageTexts[0]);
    // Windows opens a .udl file in its data link dialog, where the connection can be set and
    // tested.
    Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
    // Ends a wait for an upload that may be in progress. The next flag must be set before close,
    // which reads it in FormCloseQuery.
    GboolUploadDone = true;
    FboolEndingOnDbFailure = true;
    close();
}

// The table-computer listener arrives with the order-terminal service.
void Tfrmmain::OpenTableComputerListener() {}

bool Tfrmmain::HasTakeAwayScreen() const
{
    return bool(routes().ShowTakeAway);
}

void Tfrmmain::btnTakeAwayClick()
{
    // The web-order check and the printer reminder rest while the take-away screen is open, so
    // neither puts a window over it.
    Timddtx->stop();
    tmrPrinterRemind->stop();
    GboolTakeAwayOpen = true;
    const bool ended = ShowfrmTakeAway();
    GboolTakeAwayOpen = false;
    // The counter has ended the program. FboolExitConfirmed spares the user the question in
    // FormCloseQuery, but the last upload still runs.
    if (ended) {
        FboolExitConfirmed = true;
        close();
        return;
    }
    // The same condition as in FormShow, so returning from the counter does not start the check on
    // a till without web orders.
    if (Gintclwldd == 1)
        Timddtx->start();
    tmrPrinterRemind->start();
}

void Tfrmmain::btnAllClick()
{
    GboolTakeAwayOpen = true;
    Showwmscfom();
    GboolTakeAwayOpen = false;
}

void Tfrmmain::suiImageButton3Click()
{
    // With 0 here the cashier is turned away before the member menu opens; the settings button
    // tests the same value.
    if (GintBackstageFunction == 0) {
        ShowOneButtonNotice(QStringLiteral("当前收款员没有操作会员权限!"), this);
        return;
    }
    Showhyczfom();
}

void Tfrmmain::bjbClick()
{
    // Cleared first, so that finding it set afterwards proves a hand-over during this very call.
    // It stays set through show() below, which makes FormShow return before it loads the board
    // again.
    GboolShiftHandedOver = false;
    runRoute(routes().ShowShiftHandOver);
    if (!GboolShiftHandedOver)
        return;
    hide();
    runRoute(routes().ShowLogin);
    // The show runs ShowStatusBar, which puts the number and name of the cashier now logged in on
    // the status bar.
    show();
}

void Tfrmmain::btnLockClick()
{
    runRoute(routes().ShowScreenLock);
}

void Tfrmmain::suiImageButton4Click()
{
    if (GintBackstageFunction == 0) {
        ShowOneButtonNotice(QStringLiteral("当前收款员没有操作设置权限!"), this);
        return;
    }
    runRoute(routes().ShowSettingsHub);
}

void Tfrmmain::btnReportClick()
{
    ShowTkcbbfom();
}

void Tfrmmain::bwlddClick()
{
    CloseNumPad();
    // The notice needs all three functions to be off; a single one that is on lets the window
    // open.
    if (GintSchedule == 0 && GintTakeAway == 0 && GintSelfhelp == 0) {
        ShowOneButtonNotice(QStringLiteral("没有开启网络预订、外卖或自助功能！"), this);
        return;
    }
    // Stamping comes before the window opens, and a failed stamp keeps it closed. TimddtxTimer
    // passes the same machine number to WebOrderStamp before it counts new orders.
    if (Result stamped = StampWebOrders(GstrMachineNo); !stamped) {
        Dialogs::error(stamped.message(), GMessageTexts[0]);
        return;
    }
    // Holds just for the time of the call below, so other ways into the window do not find it set.
    GboolWebOrdersFromTables = true;
    Showwlddfom();
    GboolWebOrdersFromTables = false;
}

void Tfrmmain::bkqxClick()
{
    CloseNumPad();
    // A drawer that cannot be reached is not told.
    (void)OpenCashDrawer(GstrOpenMoneyBoxExport);
}

void Tfrmmain::btnBpdyClick()
{
    Showbpdyfom();
}

// The take-away counter frmTakeAway (modal, with FfrmmainForTakeAway), through the start-up block's route.
bool Tfrmmain::ShowfrmTakeAway()
{
    // Without a route the user gets the notice, and btnTakeAwayClick takes the false for an
    // ordinary return to the board.
    if (!routes().ShowTakeAway) {
        ShowFunctionNotOpen();
        return false;
    }
    return routes().ShowTakeAway();
}
void Tfrmmain::Showwmscfom() { runRoute(routes().ShowDeliveryList); }
// The member menu hyczfom, captioned "会员管理", arrives with the member cards.
void Tfrmmain::Showhyczfom() { ShowFunctionNotOpen(); }
// The sales report form Tkcbbfom, a new one per use, arrives with the reports.
void Tfrmmain::ShowTkcbbfom() { ShowFunctionNotOpen(); }
// The online-order window wlddfom arrives with the online orders.
void Tfrmmain::Showwlddfom() { ShowFunctionNotOpen(); }
void Tfrmmain::Showbpdyfom() { ShowReprintForm(); }

// The reminder ddtxfom arrives with the online orders; until then it is never open.
bool Tfrmmain::IsddtxfomVisible() const { return false; }

// Shown every few seconds by the new-order timer, so only a trace line stands in for the reminder.
void Tfrmmain::Showddtxfom()
{
    AppendDebugLog(QStringLiteral("weborder.txt"),
                   Clock::nowText() + QStringLiteral(" 新网络订单提醒 ") + QString::number(GintWebOrderTab));
}

// The terminal requests arrive with the order-terminal service; its timer leaves a trace line.
void Tfrmmain::RunTimefh()
{
    // Stopping at the first tick gives one trace line for each start of the timer.
    timefh->stop();
    AppendDebugLog(QStringLiteral("terminal.txt"), Clock::nowText() + QStringLiteral(" timefh"));
}

bool Tfrmmain::FormCloseQuery()
{
    // After a database failure there is no question and no last upload, as the database they would
    // need is out of reach.
    if (FboolEndingOnDbFailure)
        return true;
    // Reset before the question, so a refused exit leaves the regular uploads running as before.
    GboolClosing = false;
    if (!FboolExitConfirmed && !Dialogs::confirm(QStringLiteral("确定要退出系统吗?"), GMessageTexts[0]))
        return false;
    // Must be set before the upload method is called below: it is handed to the upload runner and
    // keeps the timer from being started again.
    GboolClosing = true;
    tmrUpdateXsmx->stop();
    // A done flag left from an earlier upload must not end the wait for this one.
    GboolUploadDone = false;
    // Called directly, so the last upload need not wait for the interval to pass. The exit then
    // goes on whether the upload finishes or the waiting limit runs out.
    tmrUpdateXsmxTimer();
    (void)WaitForUploadDone(CloseUploadWaitMs());
    return true;
}

void Tfrmmain::FormClose()
{
    KillProcessByName(QStringLiteral("Drovish.exe"));
    // Concerns the programs started through Companions; a receiver that StartOrderReceiver found
    // already running was not started there.
    Companions.endStarted();
    FIniSet.reset();
    // In fast-food mode this window is hidden, and closing a hidden window need not end the event
    // loop, so quit is called outright.
    QApplication::quit();
}
