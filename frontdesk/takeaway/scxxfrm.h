#pragma once

#include "CustomerPickCaller.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class TDeliveryCounter;
class TQuery;

// The delivery information "送餐信息": the customer and courier of a bill. Mode "送餐" (txtbz) passes them on
// to the send-out confirmation; mode "修改" rewrites them on a delivery already sent out. Long-lived.
class Tscxxfom : public TForm, public TCustomerPickCaller
{
    Q_OBJECT

public:
    explicit Tscxxfom(QWidget* parent = nullptr);

    QLabel* txtdh;
    QLabel* txtrls;
    QLabel* txtbz;
    QLabel* txtys;
    QLabel* txtss;
    QLineEdit* edkh;
    QLineEdit* eddh;
    QLineEdit* edsj;
    QLineEdit* eddz;
    QLineEdit* edscr;
    QLabel* labfwybh;
    QTableWidget* d;
    QLabel* dFooter;
    QPushButton* bqd;
    QPushButton* bxzkh;
    QPushButton* bscr;
    QPushButton* bfh;
    TQuery* qmx;

    // The take-away screen whose sale is sent out (mode "送餐").
    TDeliveryCounter* FfrmTakeAwayForSCXX = nullptr;

    void bqdClick();
    void bxzkhClick();
    void bscrClick();
    void bfhClick();

    void WriteSignedCustomer(const QString&) override {}
    void WriteDeliveryCustomer(const TCustomer& customer) override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tscxxfom* scxxfom;
