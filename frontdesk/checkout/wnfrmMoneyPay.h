#pragma once

#include "VclForm.h"

#include <QPushButton>

// "欠款设置": the way to the repayment of credit bills and to the upkeep of credit customers. Long-lived.
class TfrmMoneyPay : public TForm
{
    Q_OBJECT

public:
    explicit TfrmMoneyPay(QWidget* parent = nullptr);

    QPushButton* btnSettle;
    QPushButton* btnCustomers;
    QPushButton* btnReturn;

    void btnSettleClick();
    void btnCustomersClick();
    void btnReturnClick();
};

extern TfrmMoneyPay* frmMoneyPay;
