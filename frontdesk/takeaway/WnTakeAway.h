#pragma once

// The fast-food and take-away counter "快餐外卖": one sale at a time, built from the dish and set-meal grids,
// edited through the bill screen's line dialogs and handed to the checkout, a hold or a delivery. One
// long-lived instance; the main window shows it modally, and in fast-food mode it is the till's working
// screen.

#include "Currency.h"
#include "DeliveryCounter.h"
#include "DeskAccountData.h"
#include "TakeAwayCaller.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <optional>

class QStatusBar;
class TQuery;
class Tfrmmain;
struct TBillTotals;

class TfrmTakeAway : public TForm, public TTakeAwayCaller, public TDeliveryCounter
{
    Q_OBJECT

public:
    explicit TfrmTakeAway(QWidget* parent = nullptr);
    ~TfrmTakeAway() override;

    // The statement of the open lines of the bill, set at every show.
    QString FstrSqlQc;
    // The rounded paid-in total of the open sale.
    Currency ssje;
    Tfrmmain* FfrmmainForTakeAway = nullptr;
    // Set when the screen ended the program (fast-food exit, the clock guard, a lost database, a failed
    // clearing on leaving); the main window then closes without asking again.
    bool FboolProgramEnded = false;

    // TTakeAwayCaller
    qint64 CurrentLineKey() const override;
    TQuery* LinesQuery() override { return qkcmx; }
    void ReloadLines() override { refreshQryXsmxOnetimesTakeAway(); }

    // TDeliveryCounter: what the delivery forms read of the sale they send out, and the screen's refresh.
    QString CounterBillNumber() const override;
    QString CounterDailyNumber() const override;
    bool HasOpenLines() const override { return hasLines(); }
    QString CurrentOrderRemarks() const override;
    QString TableNumber() const override;
    QString TableName() const override;
    void ShowDeliveryTotals(const QString& money, const QString& paidIn) override;
    void ShowCounterBill(const TNextCounterSale& bill, const QString& zeroTotal) override;
    void ShowLastSale(const QString& text) override;
    void ClickCashDrawer() override;

    // The bill number in txtkcdh, trimmed.
    QString billNumber() const;
    // Whether the sale has lines.
    bool hasLines() const;

    // Totals and reloads.
    void RefreshTakeAwayTotals();
    void RefreshMoneyAndpaidInNewTakeAway();
    void ReopenTakeAwayLines();
    void refreshQryXsmxOnetimesTakeAway();
    void ClearTakeAwaySelection();

    // Handlers.
    void suiButton13Click();
    void bxsClick();
    void suiButton51Click();
    void bwmscClick();
    void bjsClick();
    void tcghClick();
    void bjzClick();
    void suiButtonBackOrExitClick();
    void suiButton61Click();
    void suiButton63Click();
    void bwlddClick();
    void suiButton66Click();
    void bqdClick();
    void bkqxClick();
    void bjbClick();
    void btcClick();
    void suiImageButton1Click();
    void suiImageButton2Click();
    void Label1Click();
    void Label4Click();
    void bxzClick();
    void bcxClick();
    void suiButton52Click();
    void suiButton60Click();
    // A touch on a cell of the lines grid, at a global point (where the quantity dialog opens).
    void dCellClick(int row, int column, QPoint at = {});
    void dTitleClick(int column);
    void grddlClick(int column);
    void grdspClick(int row, int column);
    void grdspDblClick(int row, int column);
    void grdtcClick(int row, int column);
    void grdtcDblClick(int row, int column);
    void tmrFastFoodTimer();
    void tmrPrinterRemindTimer();
    void TimddtxTimer();

    // Controls.
    QWidget* Panel4;
    QLabel* txtkcdh;
    QLabel* txtrls;
    QLabel* txtxs;
    QLabel* txtzkyh;
    QTableWidget* d;
    QTableWidget* dFooter;
    QWidget* Panel7;
    QLabel* lblDishesNum;
    QLabel* txtys;
    QLabel* txtss;
    QLabel* lblYHMoney;

    QPushButton* suiButton13;
    QPushButton* bxs;
    QPushButton* suiButton51;
    QPushButton* bwmsc;
    QPushButton* bjs;
    QPushButton* tcgh;
    QPushButton* bjz;
    QPushButton* suiButtonBackOrExit;
    QPushButton* suiButton61;
    QPushButton* suiButton63;
    QPushButton* bwldd;
    QPushButton* suiButton66;
    QPushButton* bqd;
    QPushButton* bkqx;
    QPushButton* bjb;
    QPushButton* btc;
    QPushButton* suiImageButton1;
    QPushButton* suiImageButton2;
    QLabel* Label1;
    QLabel* Label4;

    // The category strip, the dish and set-meal grids, the search bar and the two keypads.
    QTableWidget* grddl;
    QPushButton* bfl22;
    QTableWidget* grdsp;
    QTableWidget* grdtc;
    QLineEdit* edtSearch;
    QWidget* panlsz;
    QWidget* panlzm;

    // Carriers on the panels that are never shown, and the buttons clicked from code.
    QLineEdit* Edsl;
    QLineEdit* Edjg;
    QLabel* labzh;
    QLabel* labzm;
    QLineEdit* edzh;
    QLabel* labfk;
    QLineEdit* edtcx;
    QPushButton* bxz;
    QPushButton* bcx;
    QPushButton* suiButton52;
    QPushButton* suiButton60;

    QStatusBar* StatusBar1;
    QLabel* rz1;
    QLabel* rz2;
    QLabel* rz3;
    QLabel* rz4;

    QTimer* Timddtx;
    QTimer* tmrFastFood;
    QTimer* tmrPrinterRemind;
    QTimer* tmrClock;

    TQuery* qdl;
    TQuery* qsp;
    TQuery* qtc;
    TQuery* qkcmx;
    TQuery* q;
    TQuery* q1;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Start-up steps 3 to 5: the categories, the dishes and the set meals.
    void showCatalogue();
    // Start-up steps 6 to 9: the bill and water number, the open lines, the totals and the daily number.
    void openSale();
    void wireHandlers();
    void layoutGrids();
    void fillCategories();
    void fillDishes();
    void fillSetMeals();
    void fillLines();
    void openCategory(int index);
    bool setMealsShown() const;
    // The grid's current line as a row of qkcmx; false when there is none.
    bool moveToCurrentLine();
    // The current line as the database holds it; empty when the sale has none.
    std::optional<TDeskAccountData> currentLine();
    void goToLine(qint64 zj);
    void showTotals(const TBillTotals& totals);
    void showOnPoleDisplay();
    // The sale's start time: the current line's, else now.
    QString saleStartTime();
    // Ends the program: the screen closes and the main window after it, without asking again.
    void endProgram();
    // The network edition lost its database: the three timers stop and the main window's exit follows.
    void stopOnDatabaseFailure();
    bool confirmed(const QString& question);

    int FintCurrentRow = -1;
};

extern TfrmTakeAway* frmTakeAway;

// Shows the counter modally for the main window; true when the counter ended the program.
bool ShowTakeAwayScreen(Tfrmmain* mainWindow);
