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

// The full-service first-run guide: eight pages, each a picture of the real screen with its spots and a
// blinking pointer. Opening a table, ordering, placing the order, the pre-bill and the checkout write one
// demo bill into the shop database; the last page starts one upload pass and closes.
class Tguidefom : public TForm
{
    Q_OBJECT

public:
    explicit Tguidefom(QWidget* parent = nullptr);
    ~Tguidefom() override;

    // Started by the last page's spot; closing the window starts nothing.
    std::function<void()> startUploadPass = StartGuideUploadPass;

    QLabel* pnlTitle;
    QStackedWidget* page;
    QTimer* Tim;
    TQuery* qd;
    QPushButton* bdc;
    QTableWidget* dbgrdhDishes;
    QList<QLabel*> pointers; // the pointer picture of pages 1 to 8
    QLabel* imgPoint3b;      // page 3's second pointer: a dish has been added

    // Page 1
    TGuideSpot* Image1;
    // Page 2
    TGuideSpot* btnKaitai;
    // Page 3
    QList<TGuideSpot*> dishSpots; // Image9, Image10, Image12 ... Image19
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

    const TGuideBill& bill() const { return m_bill; }

    void Image1DblClick();
    void btnKaitaiClick();
    void ImageDishClick(int dish);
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
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* addPage(int number);
    void buildPage3(QWidget* sheet);
    void buildOrderPage(QWidget* sheet, int number);
    void buildPage6(QWidget* sheet);
    void openGrid();
    void showTotals();
    void showPage(int number);

    TGuideBill m_bill;
    const TGuideDish* m_dish = nullptr; // the dish the picture chose for bdc
    Currency m_payAmount;
};

extern Tguidefom* guidefom;
