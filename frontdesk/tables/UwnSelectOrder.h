#pragma once

#include "AntiCheckout.h"
#include "VclForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

// "选择单号": the table's settled bills of the last 24 hours, for the anti-checkout dialog, which shows it as
// a window of its own without waiting. Long-lived.
class TfrmSelectOrder : public TForm
{
    Q_OBJECT

public:
    explicit TfrmSelectOrder(QWidget* parent = nullptr);

    QString Fstrzh;
    // Receives the confirmed bill.
    std::function<void(const TSettledBillRow& row)> onChosen;

    QTableWidget* grid;
    QLabel* footer;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
    void btnCancelClick();

    const QList<TSettledBillRow>& rows() const { return m_rows; }

protected:
    void FormShow() override;

private:
    QList<TSettledBillRow> m_rows;
};

extern TfrmSelectOrder* frmSelectOrder;
