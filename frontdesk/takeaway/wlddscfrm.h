#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TDeliveryCounter;

// The online-order send-out "网络订单送餐": an online take-away order becomes a delivery of the counter.
// FstrStatus "2" (accept) sends out at once and closes; "4" (send out) asks first. Long-lived; the remark and
// the courier are cleared when it closes.
class Twlddscfom : public TForm
{
    Q_OBJECT

public:
    explicit Twlddscfom(QWidget* parent = nullptr);

    QLabel* txtdh;
    QLabel* txtss;
    QLabel* txtkh;
    QLabel* txtdhhm;
    QLabel* txtdcsj;
    QLabel* txtscsj;
    QLabel* txtdz;
    QLabel* txtyzm;
    QLabel* txtscf;
    QLabel* txtfp;
    QLabel* txtscyq;
    QLineEdit* edscr;
    QLabel* labfwybh;
    QPushButton* bscr;
    QPushButton* bfh;
    QPushButton* bqd;
    QTimer* tmrClose;

    QString FstrStatus;
    QString strZDREmarks;
    // The take-away screen that shows the counter's bill, when it is open.
    TDeliveryCounter* FfrmTakeAwayForWlddsc = nullptr;

    void bscrClick();
    void bfhClick();
    void bqdClick();
    void tmrCloseTimer();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Twlddscfom* wlddscfom;
