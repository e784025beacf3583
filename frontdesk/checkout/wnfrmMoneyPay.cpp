/*
 * A menu of three buttons that opens the repayment window or the customer window modally, or
 * closes itself. The repayment window is built for each visit, while the customer window is a
 * shared object that has to be told its mode first.
 */
#include "wnfrmMoneyPay.h"

#include "CreditBills.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "khxzfrm.h"
#include "xsjzfrm.h"

#include <QVBoxLayout>

TfrmMoneyPay* frmMoneyPay = nullptr;

TfrmMoneyPay::TfrmMoneyPay(QWidget* parent)
    : TForm(parent), btnSettle(new QPushButton(QStringLiteral("欠款金额结算"), this)),
      btnCustomers(new QPushButton(QStringLiteral("欠款客户设置"), this)),
      btnReturn(new QPushButton(QStringLiteral("返回"), this))
{
    setObjectName(QStringLiteral("frmMoneyPay"));
    setWindowTitle(QStringLiteral("欠款设置"));
    btnSettle->setObjectName(QStringLiteral("btnSettle"));
    btnCustomers->setObjectName(QStringLiteral("btnCustomers"));
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    auto* layout = new QVBoxLayout(this);
    for (QPushButton* b : {btnSettle, btnCustomers, btnReturn}) {
        b->setMinimumSize(220, 56);
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    connect(btnSettle, &QPushButton::clicked, this, &TfrmMoneyPay::btnSettleClick);
    connect(btnCustomers, &QPushButton::clicked, this, &TfrmMoneyPay::btnCustomersClick);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmMoneyPay::btnReturnClick);
}

void TfrmMoneyPay::btnSettleClick()
{
    // The check comes before the window exists, so a refusal costs no more than a message with its
    // reason.
    if (Result here = CanSettleCreditsHere(); !here) {
        Dialogs::information(here.message(), GMessageTexts[0]);
        return;
    }
    Txsjzfom window;
    window.create();
    window.ShowModal();
}

void TfrmMoneyPay::btnCustomersClick()
{
    if (!khxzfom)
        return;
    // Both values must be in place before ShowModal, which does not return until the customer
    // window has closed.
    GstrCustomerPickMode = QStringLiteral("zz");
    khxzfom->fboolClickbtnAddCur = false;
    khxzfom->ShowModal();
}

void TfrmMoneyPay::btnReturnClick() { Close(); }
