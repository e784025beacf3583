#pragma once

#include "Guidefrm.h"

// The fast-food first-run guide: the counter screen, the payment and the paid order, each a picture of the
// take-away screen with its spots and a blinking pointer. Ordering at the counter and paying in cash write
// one demo order into the shop database; the last page starts one upload pass and closes.
class TkcGuidefom : public TGuideForm
{
    Q_OBJECT

public:
    explicit TkcGuidefom(QWidget* parent = nullptr);
    ~TkcGuidefom() override;

    QLabel* imgPoint1b; // page 1's second pointer: a dish has been added

    // Page 1: the counter screen
    QLabel* lblBill1;
    QLabel* lblDaily1;
    QLabel* lblCount1;
    QLabel* lblAmount1;
    QLabel* lblPaid1;
    TGuideSpot* btnJiezhang;
    // Page 2: the payment
    QLabel* lblBill2;
    QLabel* lblDaily2;
    QLabel* lblDue2;
    QLabel* lblPaid2;
    TGuideSpot* btnQueren;
    // Page 3: the order is paid; its numbers stay in the screen's head
    QLabel* lblBill3;
    QLabel* lblDaily3;
    TGuideSpot* btnUpload;
    TGuideSpot* btnNewBill;
    // Page 4
    TGuideSpot* btnClose4;

    void bdcClick();
    void btnJiezhangClick();
    void btnQuerenClick();
    void btnUploadClick();
    void btnNewBillClick();
    void btnClose4Click();
    void TimTimer();

protected:
    void FormCreate() override;

private:
    void buildPage1(QWidget* sheet);
    void buildPage2(QWidget* sheet);
    // The order's numbers in the screen's head, its sums zero, both pointers of page 1 hidden.
    void showNewOrder();
    void showTotals();

    Currency m_payAmount;
};

extern TkcGuidefom* kcGuidefom;
