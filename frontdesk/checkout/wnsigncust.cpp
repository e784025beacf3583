/*
 * Collects the fields of a new customer, hands them to AddCustomer and leaves the outcome in
 * FstrbackName and FintbackKey for the caller to read after the dialog closes. A refusal keeps the
 * dialog open with what was typed. The two file-local helpers build the edits and buttons inside
 * the constructor's initialiser list.
 */
#include "wnsigncust.h"

#include "CustomerList.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(40);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(120, 48);
    return b;
}

} // namespace

TfrmSignCust::TfrmSignCust(QWidget* parent)
    : TForm(parent), edtName(edit(this, "edtName")), edtTel(edit(this, "edtTel")),
      edtMobileTel(edit(this, "edtMobileTel")), edtremarks(edit(this, "edtremarks")),
      edtAddress(edit(this, "edtAddress")), bqd(button(this, "bqd", QStringLiteral("确定"))),
      bfh(button(this, "bfh", QStringLiteral("返回")))
{
    setObjectName(QStringLiteral("frmSignCust"));
    setWindowTitle(QStringLiteral("添加签单客户"));
    edtMobileTel->setMaxLength(11);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("客户名称"), edtName);
    fields->addRow(QStringLiteral("联系电话"), edtTel);
    fields->addRow(QStringLiteral("手机"), edtMobileTel);
    fields->addRow(QStringLiteral("备注"), edtremarks);
    fields->addRow(QStringLiteral("地址"), edtAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bqd);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(bqd, &QPushButton::clicked, this, &TfrmSignCust::bqdClick);
    connect(bfh, &QPushButton::clicked, this, &TfrmSignCust::bfhClick);
}

void TfrmSignCust::bqdClick()
{
    TCustomer customer;
    customer.khNames = edtName->text();
    customer.Tel = edtTel->text();
    customer.MobileTel = edtMobileTel->text();
    customer.Address = edtAddress->text();
    customer.remarks = edtremarks->text();
    auto added = AddCustomer(customer);
    if (!added) {
        // The kind of failure is told by comparing message texts, so AddCustomer has to return
        // exactly these CustomerText values for the cursor to go back to the name.
        const bool ofTheName =
            added.message() == CustomerText::NameEmpty || added.message() == CustomerText::NameExists;
        if (ofTheName) {
            edtName->setFocus();
            // A name already taken is selected, so that the next key replaces it; an empty one has
            // nothing to select.
            if (added.message() == CustomerText::NameExists)
                edtName->selectAll();
            Dialogs::information(added.message(), GMessageTexts[0]);
        } else {
            Dialogs::error(added.message(), GMessageTexts[0]);
        }
        return;
    }
    // The caller gets the name without outer blanks: "  A1 " comes back as "A1".
    FstrbackName = customer.khNames.trimmed();
    FintbackKey = added.value();
    setModalResultAndClose(mrOk);
}

void TfrmSignCust::bfhClick()
{
    // Empty and 0 are also the starting values, so closing the window by its frame reports the
    // same as this button.
    FstrbackName.clear();
    FintbackKey = 0;
    Close();
}
