#pragma once

#include "GuideBill.h"
#include "VclForm.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

class TQuery;

// A clickable place on a page's picture; a table tile also answers a double click.
class TGuideSpot : public QPushButton
{
    Q_OBJECT

public:
    explicit TGuideSpot(const QString& text, QWidget* parent);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// What the two first-run guides share: the title over the page control, each page's picture, the pointer
// timer, the grid over the demo bill with its query and hidden bdc, the dish spots, and the upload pass of
// the last page. The guides differ in their pages and in the demo bill's mode.
class TGuideForm : public TForm
{
    Q_OBJECT

public:
    ~TGuideForm() override;

    // Started by the last page's spot; closing the window starts nothing.
    std::function<void()> startUploadPass = StartGuideUploadPass;

    QLabel* pnlTitle;
    QStackedWidget* page;
    QTimer* Tim;
    TQuery* qd;
    QPushButton* bdc;
    QTableWidget* dbgrdhDishes;
    QList<QLabel*> pointers;      // the pointer picture of each page
    QList<TGuideSpot*> dishSpots; // Image9, Image10, Image12 ... Image19

    const TGuideBill& bill() const { return m_bill; }

    void ImageDishClick(int dish);

protected:
    // pictureName names the pages' pictures in guide/ (GuidePicturePath).
    TGuideForm(TGuideMode mode, const QString& title, const QString& pictureName, QWidget* parent);

    void FormShow() override;
    void FormClose() override;

    QWidget* addPage(int number);
    // The ten dish spots on sheet, at place(i) of the screenshot.
    void addDishSpots(QWidget* sheet, QRect (*place)(int));
    // The grid on sheet over the bill's lines.
    void addGrid(QWidget* sheet, QRect at);
    // A spot with a text of its own, or an invisible one over the picture when text is empty.
    TGuideSpot* addSpot(QWidget* sheet, const QString& name, const QString& text, QRect at);
    // A pointer whose tip touches spot.
    QLabel* addPointer(QWidget* sheet, const QString& name, QRect spot);
    QLabel* addValue(QWidget* sheet, const QString& name, QRect at, int pointSize);
    QTableWidget* addList(QWidget* sheet, const QString& name, QRect at, const QStringList& headers);
    static void setRow(QTableWidget* grid, int row, const QStringList& values);
    static QString quantityText(double number);

    void openGrid();
    // Shows the cashier a failure of the database; true when there was one.
    bool shown(const Result& result);
    void showPage(int number);
    int currentPage() const { return page->currentIndex() + 1; }
    // Toggles the current page's pointer.
    void blink();

    TGuideBill m_bill;
    const TGuideDish* m_dish = nullptr; // the dish the picture chose for bdc

private:
    QString m_pictureName;
};

// The full-service first-run guide: eight pages, each a picture of the real screen with its spots and a
// blinking pointer. Opening a table, ordering, placing the order, the pre-bill and the checkout write one
// demo bill into the shop database; the last page starts one upload pass and closes.
class Tguidefom : public TGuideForm
{
    Q_OBJECT

public:
    explicit Tguidefom(QWidget* parent = nullptr);
    ~Tguidefom() override;

    QLabel* imgPoint3b; // page 3's second pointer: a dish has been added

    // Page 1
    TGuideSpot* Image1;
    // Page 2
    TGuideSpot* btnKaitai;
    // Page 3
    TGuideSpot* btnXiadan;
    QLabel* lblCount3;
    QLabel* lblAmount3;
    QLabel* lblPaid3;
    QLabel* lblDesk3; // the screen's head: table, bill number, start time
    QLabel* lblBill3;
    QLabel* lblStart3;
    // Pages 4 and 5
    QLabel* lblBill4;
    QLabel* lblCount4;
    QLabel* lblAmount4;
    QLabel* lblStart4;
    QTableWidget* lstDishes4;
    TGuideSpot* Image4;
    QLabel* lblBill5;
    QLabel* lblCount5;
    QLabel* lblAmount5;
    QLabel* lblStart5;
    QTableWidget* lstDishes5;
    TGuideSpot* Image5;
    // Page 6
    QLabel* lblBill6;
    QLabel* lblDue6;
    QLabel* lblReceived6;
    QLabel* lblPay6;
    TGuideSpot* Image6;
    // Page 7
    TGuideSpot* btnUpload;
    TGuideSpot* btnNewBill;
    // Page 8
    TGuideSpot* btnClose8;

    void Image1DblClick();
    void btnKaitaiClick();
    void bdcClick();
    void btnXiadanClick();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void btnUploadClick();
    void btnNewBillClick();
    void btnClose8Click();
    void TimTimer();

protected:
    void FormCreate() override;

private:
    void buildPage3(QWidget* sheet);
    void buildOrderPage(QWidget* sheet, int number);
    void buildPage6(QWidget* sheet);
    void showTotals();

    Currency m_payAmount;
};

extern Tguidefom* guidefom;
