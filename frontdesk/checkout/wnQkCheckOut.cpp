/*
 * Shows a sum of money read-only and takes a yes in two steps, the button and then a confirmation
 * box. The caller sets FdouMoney, calls ShowModal and then reads FboolOk; no debt is changed here.
 * FormShow prepares the display and the answer anew at each showing.
 */
#include "wnQkCheckOut.h"

#include "CheckOutTotals.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QFormLayout>
#include <QHBoxLayout>

TfrmQkCheckOut* frmQkCheckOut = nullptr;

TfrmQkCheckOut::TfrmQkCheckOut(QWidget* parent)
    : TForm(parent), edtMoneys(new QLineEdit(this)), btnOk(new QPushButton(QStringLiteral("确定"), this)),
      btnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("frmQkCheckOut"));
    setWindowTitle(QStringLiteral("欠款结账"));
    edtMoneys->setObjectName(QStringLiteral("edtMoneys"));
    edtMoneys->setReadOnly(true);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QFont big = edtMoneys->font();
    big.setPointSize(16);
    edtMoneys->setFont(big);
    for (QPushButton* b : {btnOk, btnCancel})
        b->setMinimumHeight(40);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("总应付金额"), edtMoneys);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 140);

    connect(btnOk, &QPushButton::clicked, this, &TfrmQkCheckOut::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmQkCheckOut::btnCancelClick);
}

void TfrmQkCheckOut::FormShow()
{
    // The same object is shown again and again, so a yes from the last showing must go. A window
    // closed without either button then also reads as no.
    FboolOk = false;
    edtMoneys->setText(GeneralRounding(FdouMoney).toText());
    btnOk->setFocus();
}

void TfrmQkCheckOut::btnOkClick()
{
    if (!Dialogs::confirm(QStringLiteral("确定要结算此欠款吗?"), GMessageTexts[0]))
        return;
    // Set after the confirmation; a refusal there leaves the dialog open with the answer still
    // false.
    FboolOk = true;
    setModalResultAndClose(mrOk);
}

void TfrmQkCheckOut::btnCancelClick()
{
    FboolOk = false;
    setModalResultAndClose(mrCancel);
}
