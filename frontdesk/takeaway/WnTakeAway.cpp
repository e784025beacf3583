/*
 * Runs the take-away counter screen: it connects the controls, resets the screen's state at each
 * show and handles leaving, cashier change, settings and timers. ShowTakeAwayScreen blocks in the
 * modal loop and then returns FboolProgramEnded, which the ending paths set before they close the
 * form. FormShow loads the catalogue and the sale before the totals and starts the timers last;
 * FormClose stops them. Handlers that may have altered the sale reopen the lines and then refresh
 * the totals.
 */
#include "WnTakeAway.h"

#include "CashDrawer.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "SettingsRoutes.h"
#include "TakeAwayLines.h"
#include "TakeAwayWaiting.h"
#include "dhkxzfrm.h"
#include "jichengfrm.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "untLogin.h"
#include "untPublicConst.h"
#include "untSet.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"
#include "wnok.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

TfrmTakeAway* frmTakeAway = nullptr;

TfrmTakeAway::TfrmTakeAway(QWidget* parent) : TForm(parent)
{
    // The controls must exist before wireHandlers connects their signals.
    buildControls();
    wireHandlers();
}

TfrmTakeAway::~TfrmTakeAway() = default;

bool ShowTakeAwayScreen(Tfrmmain* mainWindow)
{
    // False also stands for an ordinary return, so a missing screen does not end the program.
    if (!frmTakeAway)
        return false;
    frmTakeAway->FfrmmainForTakeAway = mainWindow;
    frmTakeAway->ShowModal();
    // Read after the modal loop, because the ending paths set the flag while it runs; the form
    // object must therefore outlive its closing.
    return frmTakeAway->FboolProgramEnded;
}

void TfrmTakeAway::wireHandlers()
{
    connect(suiButton13, &QPushButton::clicked, this, &TfrmTakeAway::suiButton13Click);
    connect(bxs, &QPushButton::clicked, this, &TfrmTakeAway::bxsClick);
    connect(suiButton51, &QPushButton::clicked, this, &TfrmTakeAway::suiButton51Click);
    connect(bwmsc, &QPushButton::clicked, this, &TfrmTakeAway::bwmscClick);
    connect(bjs, &QPushButton::clicked, this, &TfrmTakeAway::bjsClick);
    connect(tcgh, &QPushButton::clicked, this, &TfrmTakeAway::tcghClick);
    connect(bjz, &QPushButton::clicked, this, &TfrmTakeAway::bjzClick);
    connect(suiButtonBackOrExit, &QPushButton::clicked, this, &TfrmTakeAway::suiButtonBackOrExitClick);
    connect(suiButton61, &QPushButton::clicked, this, &TfrmTakeAway::suiButton61Click);
    connect(suiButton63, &QPushButton::clicked, this, &TfrmTakeAway::suiButton63Click);
    connect(bwldd, &QPushButton::clicked, this, &TfrmTakeAway::bwlddClick);
    connect(suiButton66, &QPushButton::clicked, this, &TfrmTakeAway::suiButton66Click);
    connect(bqd, &QPushButton::clicked, this, &TfrmTakeAway::bqdClick);
    connect(bkqx, &QPushButton::clicked, this, &TfrmTakeAway::bkqxClick);
    connect(bjb, &QPushButton::clicked, this, &TfrmTakeAway::bjbClick);
    connect(btc, &QPushButton::clicked, this, &TfrmTakeAway::btcClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &TfrmTakeAway::suiImageButton1Click);
    connect(suiImageButton2, &QPushButton::clicked, this, &TfrmTakeAway::suiImageButton2Click);
    connect(bxz, &QPushButton::clicked, this, &TfrmTakeAway::bxzClick);
    connect(bcx, &QPushButton::clicked, this, &TfrmTakeAway::bcxClick);
    connect(suiButton52, &QPushButton::clicked, this, &TfrmTakeAway::suiButton52Click);
    connect(suiButton60, &QPushButton::clicked, this, &TfrmTakeAway::suiButton60Click);
    // The strip's next page of categories, then the first page again.
    connect(bfl22, &QPushButton::clicked, this, [this] {
        QScrollBar* strip = grddl->horizontalScrollBar();
        // The inner max prevents a division by zero and the outer one guarantees a step. A
        // viewport of 355 with sections of 71 moves on by 5.
        const int shown = std::max(1, grddl->viewport()->width() /
                                          std::max(1, grddl->horizontalHeader()->defaultSectionSize()));
        // setValue stops at the maximum, so the last page may repeat some categories; the next
        // click then returns to 0.
        strip->setValue(strip->value() >= strip->maximum() ? 0 : strip->value() + shown);
    });
    // cellClicked carries no mouse position, so the cursor's screen position is read at the click.
    connect(d, &QTableWidget::cellClicked, this,
            [this](int row, int column) { dCellClick(row, column, QCursor::pos()); });
    connect(d->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmTakeAway::dTitleClick);
    // The row becomes -1 when the grid has no current cell, so FintCurrentRow needs a check before
    // use.
    connect(d, &QTableWidget::currentCellChanged, this, [this](int row) { FintCurrentRow = row; });
    connect(grddl, &QTableWidget::cellClicked, this, [this](int, int column) { grddlClick(column); });
    connect(grdsp, &QTableWidget::cellClicked, this, &TfrmTakeAway::grdspClick);
    connect(grdsp, &QTableWidget::cellDoubleClicked, this, &TfrmTakeAway::grdspDblClick);
    connect(grdtc, &QTableWidget::cellClicked, this, &TfrmTakeAway::grdtcClick);
    connect(grdtc, &QTableWidget::cellDoubleClicked, this, &TfrmTakeAway::grdtcDblClick);
    // textEdited reports typing only, so clearing the box in FormShow starts no search.
    connect(edtSearch, &QLineEdit::textEdited, this, [this] { bcx->click(); });
    connect(Timddtx, &QTimer::timeout, this, &TfrmTakeAway::TimddtxTimer);
    connect(tmrFastFood, &QTimer::timeout, this, &TfrmTakeAway::tmrFastFoodTimer);
    connect(tmrPrinterRemind, &QTimer::timeout, this, &TfrmTakeAway::tmrPrinterRemindTimer);
    connect(tmrClock, &QTimer::timeout, this, [this] { rz3->setText(Clock::nowText()); });
}

void TfrmTakeAway::FormCreate()
{
    // An empty strgcode keeps the machine number already set.
    GstrMachineNo = GSystenInfo.strgcode.isEmpty() ? GstrMachineNo : GSystenInfo.strgcode;
}

QString TfrmTakeAway::billNumber() const
{
    return txtkcdh->text().trimmed();
}

// Judges by the rows last loaded into qkcmx, not by a fresh query, so the lines must be reopened
// after a change.
bool TfrmTakeAway::hasLines() const
{
    return qkcmx->active() && !qkcmx->isEmpty();
}

// The shop's own dialog answers through GintConfirmResult, where only 1 means yes; without that
// dialog a standard question is asked.
bool TfrmTakeAway::confirmed(const QString& question)
{
    if (!dhkxzfom)
        return Dialogs::confirm(question, GMessageTexts[0]);
    dhkxzfom->dh->setText(question);
    dhkxzfom->ShowModal();
    return GintConfirmResult == 1;
}

bool TfrmTakeAway::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bxz->click();
            // Consumes the key, so Enter does not also reach the edit box or the form.
            return true;
        }
    }
    // The labels have no click signal here, so the release of a mouse button on them serves as
    // one.
    if ((watched == Label1 || watched == Label4) && event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label1)
            Label1Click();
        else
            Label4Click();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// Also called directly by bjbClick after a new login, so it has to reset whatever the previous
// cashier left on the screen.
void TfrmTakeAway::FormShow()
{
    // 1.
    GboolTakeAwayOpen = true;
    GboolWebOrdersFromTables = false;
    GintGuestNumber = 0;
    GstrGuestInfo.clear();
    // Without this reset, an earlier end of the program would be reported again by
    // ShowTakeAwayScreen.
    FboolProgramEnded = false;
    // 2.
    suiButtonBackOrExit->setText(GintTakeawayMode == 1 ? QStringLiteral("退出") : QStringLiteral("返回正餐"));
    panlsz->show();
    panlzm->hide();
    grdtc->hide();
    grddl->show();
    bfl22->show();
    grdsp->show();
    btc->setText(QStringLiteral("显示套餐"));
    bxs->setText(QStringLiteral("退菜"));
    txtxs->setText(QStringLiteral("点菜"));
    tcgh->hide();
    // The title is also the state of the toggle: ToggleAllTakeAwayTicks ticks under this text and
    // clears under the other, so a show begins with ticking.
    d->horizontalHeaderItem(0)->setText(QStringLiteral("全选"));
    // 3.-5.
    showCatalogue();
    // 6.-9.
    openSale();
    // 10.
    txtzkyh->clear();
    labfk->clear();
    edzh->clear();
    labzh->clear();
    labzm->clear();
    bwmsc->setVisible(GintISServiceFunction == 1);
    bkqx->setVisible(!GstrOpenMoneyBoxExport.trimmed().isEmpty());
    rz1->setText(GMessageTexts[4]);
    rz2->setText(GstrCashierNo + QStringLiteral(" - ") + GstrCashierName);
    rz3->setText(Clock::nowText());
    rz4->setText(QStringLiteral("本机编号: ") + GstrMachineNo);
    setWindowTitle(GMessageTexts[3] + QStringLiteral("(版本:") + GstrVersion + QStringLiteral(")-") +
                   QStringLiteral("--快餐外卖"));
    edtcx->clear();
    edtSearch->clear();
    tmrClock->start();
    // 11.
    RefreshTakeAwayTotals();
    // 12.
    if (Gintclwldd == 1) {
        // The main window's timer pauses while this screen watches for orders;
        // suiButtonBackOrExitClick starts it again.
        Timddtx->start();
        if (FfrmmainForTakeAway)
            FfrmmainForTakeAway->Timddtx->stop();
    }
    tmrPrinterRemind->start();
    // Started rather than handled at once, so the order window opens from the event loop after
    // FormShow has finished.
    if (GboolOpenWebOrders)
        tmrFastFood->start();
    // The whole screen, with or without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // Adds the maximized flag and keeps the other window states.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// An open sale is settled first: it is either kept, which ends the attempt, or deleted. Then mode
// 1 offers to end the program, while other modes close the screen and return to the main window.
void TfrmTakeAway::suiButtonBackOrExitClick()
{
    if (hasLines()) {
        const std::optional<TDeskAccountData> line = currentLine();
        if (line && IsCounterSelfServiceLine(*line)) {
            (void)confirmed(TakeAwayText::SelfServiceOpen);
            // The answer is ignored on purpose of the rule that such an order cannot be left:
            // either choice keeps the screen open.
            return;
        }
        if (!confirmed(TakeAwayText::LeaveQuestion))
            return;
        // When the deletion fails the program ends, so the cashier does not go on with a sale in
        // an unknown state.
        if (Result cleared = ClearTakeAwaySale(billNumber()); !cleared) {
            Dialogs::error(cleared.message(), GMessageTexts[0]);
            endProgram();
            return;
        }
        // In mode 1 the cashier may still decline to exit, and must then see the emptied sale.
        ReopenTakeAwayLines();
        RefreshTakeAwayTotals();
    }
    if (GintTakeawayMode == 1) {
        // endProgram sets FboolProgramEnded before closing, so FormCloseQuery does not ask the
        // same question again.
        if (Dialogs::confirm(TakeAwayText::ExitQuestion, GMessageTexts[0]))
            endProgram();
        return;
    }
    if (FfrmmainForTakeAway && Gintclwldd == 1)
        FfrmmainForTakeAway->Timddtx->start();
    tmrPrinterRemind->stop();
    Close();
}

// Covers a close that did not come through the exit button. It asks only in mode 1, where closing
// ends the program, and not when the end is already decided.
bool TfrmTakeAway::FormCloseQuery()
{
    if (FboolProgramEnded || GintTakeawayMode != 1)
        return true;
    if (!Dialogs::confirm(TakeAwayText::ExitQuestion, GMessageTexts[0]))
        return false;
    // Tells ShowTakeAwayScreen's caller that this close ends the program.
    FboolProgramEnded = true;
    return true;
}

// The form object remains after closing, so a timer left running would go on firing for a hidden
// screen.
void TfrmTakeAway::FormClose()
{
    GboolTakeAwayOpen = false;
    Timddtx->stop();
    tmrFastFood->stop();
    tmrPrinterRemind->stop();
    tmrClock->stop();
}

void TfrmTakeAway::endProgram()
{
    // Must precede Close, since FormCloseQuery and ShowTakeAwayScreen both read it.
    FboolProgramEnded = true;
    Timddtx->stop();
    tmrFastFood->stop();
    tmrPrinterRemind->stop();
    // A visible screen returns through its modal loop; a hidden one has no loop to leave, so the
    // application's event loop is ended instead.
    if (isVisible())
        Close();
    else
        QCoreApplication::exit(0);
}

// The timers stop before any message appears, because a modal message still processes timer events
// and they could reach the failed database again.
void TfrmTakeAway::stopOnDatabaseFailure()
{
    Timddtx->stop();
    tmrFastFood->stop();
    tmrPrinterRemind->stop();
    FboolProgramEnded = true;
    if (FfrmmainForTakeAway) {
        // The main window tells the cashier, opens datacon.udl and ends the program.
        FfrmmainForTakeAway->StopOnDatabaseFailure();
    } else {
        Dialogs::information(QStringLiteral("连接数据库失败，请重新登录系统！"), GMessageTexts[0]);
        Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
    }
    if (isVisible())
        Close();
}

void TfrmTakeAway::bkqxClick()
{
    if (!bkqx->isEnabled())
        return;
    // A drawer that cannot be reached is not told; the drawer layer writes it to the debug log.
    (void)OpenCashDrawer(GstrOpenMoneyBoxExport);
}

void TfrmTakeAway::bjbClick()
{
    // The hand-over reports through this global, so it is cleared first; a cancelled hand-over
    // leaves it false and changes nothing.
    GboolShiftHandedOver = false;
    ShowShiftHandOver();
    if (!GboolShiftHandedOver)
        return;
    // The screen stays behind the login: hiding a modal window would end its showing.
    {
        // CreateForm fills the pointer; the form belongs to this block and is deleted once the
        // login closes.
        TfrmLogin* login = nullptr;
        CreateForm(login);
        login->ShowModal();
        delete login;
    }
    // Rebuilds the screen for the new cashier, including rz2, whose text is copied to the main
    // window next.
    FormShow();
    if (FfrmmainForTakeAway)
        FfrmmainForTakeAway->lblCashier->setText(rz2->text());
}

void TfrmTakeAway::bqdClick()
{
    // Set before the report window opens, since the call itself passes no kind.
    GstrReportKind = QStringLiteral("快餐");
    if (FfrmmainForTakeAway)
        FfrmmainForTakeAway->ShowTkcbbfom();
    else
        ShowFunctionNotOpen();
}

void TfrmTakeAway::suiButton61Click()
{
    if (GintBackstageFunction == 0) {
        ShowOneButtonNotice(QStringLiteral("当前收款员没有操作会员权限!"), this);
        return;
    }
    if (FfrmmainForTakeAway)
        FfrmmainForTakeAway->Showhyczfom();
    else
        ShowFunctionNotOpen();
}

void TfrmTakeAway::suiButton66Click()
{
    // The same right guards the members button; 0 refuses both.
    if (GintBackstageFunction == 0) {
        ShowOneButtonNotice(QStringLiteral("当前收款员没有操作设置权限!"), this);
        return;
    }
    if (!frmSet)
        return;
    frmSet->setWindowTitle(QStringLiteral("参数设置"));
    // The link lasts only while the dialog is open. Link and title are both put back, so a later
    // showing from elsewhere does not appear as one from this screen.
    frmSet->FfrmTakeAwayforSet = this;
    frmSet->ShowModal();
    frmSet->FfrmTakeAwayforSet = nullptr;
    frmSet->setWindowTitle(QStringLiteral("设置"));
    // Settings may have changed what the lines and totals show, so both are read again.
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::suiButton63Click()
{
    ShowScreenLock();
}

void TfrmTakeAway::suiImageButton2Click()
{
    (void)OpenScreenKeyboard(this);
    // Returns the focus to the search box, so that keys from the screen keyboard arrive there.
    edtSearch->setFocus();
}

void TfrmTakeAway::Label1Click()
{
    Dialogs::shellOpen(InstallSettings::backOfficeUrl());
}

void TfrmTakeAway::Label4Click()
{
    Dialogs::shellOpen(GstrProgramDir + QStringLiteral("help.html"));
}

void TfrmTakeAway::tmrFastFoodTimer()
{
    // Makes the timer fire once per start; stopped before the click, it cannot fire again while a
    // window opened by that click is showing.
    tmrFastFood->stop();
    // Clears the request, so the next FormShow does not start this timer for it again.
    GboolOpenWebOrders = false;
    bwldd->click();
}

void TfrmTakeAway::tmrPrinterRemindTimer()
{
    ShowPrinterRemind();
}
