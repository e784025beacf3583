#pragma once

#include "Currency.h"
#include "VclForm.h"

#include <QLineEdit>
#include <QPushButton>

// "欠款结账": confirms the total of the debts about to be repaid. Long-lived.
class TfrmQkCheckOut : public TForm
{
    Q_OBJECT

public:
    explicit TfrmQkCheckOut(QWidget* parent = nullptr);

    Currency FdouMoney; // set by the caller before it shows the dialog
    bool FboolOk = false;

    QLineEdit* edtMoneys;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
    void btnCancelClick();

protected:
    void FormShow() override;
};

extern TfrmQkCheckOut* frmQkCheckOut;
