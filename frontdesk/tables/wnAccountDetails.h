#pragma once

// The table bill screen: the open bill of one table with its lines and totals on the left, the catalogue of
// dishes and set meals on the right. One long-lived instance; the main window shows it modally for a table.

#include "Currency.h"
#include "BillLineView.h"
#include "BillScreen.h"
#include "LstvData.h"
#include "PrintService.h"
#include "VclForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <functional>

class TQuery;
class Tfrmmain;
struct TBillTotals;

class TfrmAccountDetails : public TForm
{
    Q_OBJECT

public:
    explicit TfrmAccountDetails(QWidget* parent = nullptr);

    // The caller's contract in one call: the caller holds the table lock around it.
    int ShowForDesk(PLstvData desk, Tfrmmain* mainForm, TBillScreenMode mode = TBillScreenMode::Ordering);

    PLstvData FLstvDataAccDetFrm = nullptr;
    Tfrmmain* FfrmMain = nullptr;
    qint64 FhandleDetails = 0;

    int FintOrderTimes = 0;
    QString FstrOrderTime;
    QString FstrBz9;
    qint64 FintShowTime = 0;
    Currency ssje;
    int FintZj = 0;
    bool FboolTx = false;
    bool boolNoCheckForClose = false;
    bool FboolCheckChange = false;
    bool FboolIsCheckout = false;
    QPoint FpointGridTouch; // where the quantity cell was touched: the quantity dialog opens there

    // Over the main window's area inside the screen (1024 wide, as tall as the board, without a main window),
    // every line column in view.
    void placeScreen(const QRect& mainWindow, const QRect& screenArea);

    void ShowDbgridData();
    void RefreshMoneyAndPaidIn();
    void RefreshMoneyAndpaidInNew();
    void refreshQryXsmx();
    void refreshQryXsmxOnetimes();
    // Ticks (1) or unticks (0) the lines of the set meal of that link, the grid's current-line handler resting
    // while the lines reload.
    void SelectSetMealLines(int flag, const QString& link);

    // Handlers.
    void bxzClick();
    void bcxClick();
    void btcClick();
    void suiButton1Click();
    void btnPlaceOrderClick();
    void btnCheckOutokClick();
    void suibtnClearClick();
    void suiButton26Click();
    void bzdbzClick();
    void tcghClick();
    void suiImageButton1Click();
    void suiImageButton2Click();
    void suiButton52Click();
    // A touch on a cell of the line grid at that screen point; the title of the tick column; the current
    // line moving; the popup menu's "分次汇总".
    void dbgrdhDishesCellClick(int row, int column, const QPoint& touchPoint = {});
    void dbgrdhDishesTitleClick(int column);
    void dbgrdhDishesCurrentChanged(int row);
    void N1Click();
    void grddlChange(int row);
    void grdspChange(int index);
    void grdtcChange(int index);
    void grdspClick();
    void grdtcClick();
    void tmr2Timer();
    void tmrCloseSelfTimer();
    void tmrShowTopTimer();
    void tmr1Timer();

    QGroupBox* GroupBox1;
    QLabel* lblDeskNo;
    QLabel* lblOddNumbers;
    QLabel* lblStatus;
    QLabel* lblStartTime;
    QLabel* lblGuestNumber;
    QTableView* dbgrdhDishes;
    TBillLineModel* dbgrdhDishesModel;
    QTableWidget* dbgrdhDishesFooter; // one row under the lines, in the lines' column widths
    QLabel* lblDishesNum;
    QLabel* lblMoney;
    QLabel* lblPaidIn;
    QLabel* lblYHMoney;
    QPushButton* suibtnClear;
    QPushButton* suiButton26;
    QPushButton* suiButton27;
    QPushButton* btnOrder;
    QPushButton* tcgh;
    QPushButton* btnCheckOutok;

    QWidget* pnlrightB;
    QLineEdit* edtcx;
    QPushButton* btc;
    QPushButton* suiButton1;
    QPushButton* suiImageButton1;
    QPushButton* suiImageButton2;
    QLabel* lblCurDateWater;
    QTableWidget* grddl;
    QTableWidget* grdsp;
    QTableWidget* grdtc;

    // The panel of controls that are never shown: the screen clicks or reads them itself.
    QWidget* pnlHidden;
    QPushButton* bxz;
    QPushButton* bcx;
    QPushButton* btnPlaceOrder;
    QLineEdit* Edsl;
    QComboBox* combsc;
    QLineEdit* edtPrice;
    QPushButton* suiButton52;

    QTimer* tmr2;
    QTimer* tmrCloseSelf;
    QTimer* tmrShowTop;
    QTimer* tmr1;
    QTimer* tmrOrder;

    TQuery* qryXsmx;
    TQuery* qryMoneyM;
    TQuery* qdl;
    TQuery* qsp;
    TQuery* qtc;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checkout frmCheckOut through its route; true when it settled the bill.
    bool ShowCheckOutDialog();
    // The single-item offers kczkyhfom and the quantity of the current line frmDishesNumChange.
    void ShowSingleItemDiscountDialog();
    void ShowDishesNumChange();
    // The whole-order remark zdbzfom and the current line's flavours tjkwfom.
    void ShowOrderRemarkDialog();
    void ShowFlavorDialog();
    // The line of that key becomes the grid's current line.
    // Makes the line of that key current and selected; false when the lines no longer hold it.
    bool selectLine(qint64 zj);
    bool hasCurrentLine() const;

    void PrepareScreen();
    void fitLineColumns();
    void LoadCatalogue();
    void fillLineGrid();
    void fillTiles(QTableWidget* grid, TQuery* query, const QString& name, const QString& number,
                   const QString& price);
    void showOnPoleDisplay();
    void showTotals(const TBillTotals& totals);
    void focusSearch();
    bool setMealsShown() const;

    QString FstrDeskCaption;
    bool m_inCloseQuery = false;
    // While "结账" runs, a placing's close waits for its end.
    bool m_inCheckOut = false;
    bool m_closeAfterCheckOut = false;
};

extern TfrmAccountDetails* frmAccountDetails;

// The checkout stands above the tables: the start-up block points the bill screen's "结账" at it. The route shows
// the dialog for the screen's table and gives true when the bill was settled. Without a route the screen tells
// the cashier the function is not open yet.
using CheckOutDialogRoute = std::function<bool(TfrmAccountDetails&)>;
void SetCheckOutDialogRoute(CheckOutDialogRoute route);

// Fills the print service's edits and clicks its button; fails when the service form is not there.
Result ClickPrintService(const QString& button, const PrintServiceInput& edits);
