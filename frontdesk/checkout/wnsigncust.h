#pragma once

#include "VclForm.h"

#include <QLineEdit>
#include <QPushButton>

// The add-customer dialog "添加签单客户": created by the customer picker for one use. "确定" appends the
// customer to kh and closes with its name and key; "返回" closes with neither.
class TfrmSignCust : public TForm
{
    Q_OBJECT

public:
    explicit TfrmSignCust(QWidget* parent = nullptr);

    QLineEdit* edtName;
    QLineEdit* edtTel;
    QLineEdit* edtMobileTel;
    QLineEdit* edtremarks;
    QLineEdit* edtAddress;
    QPushButton* bqd;
    QPushButton* bfh;

    // The name of the customer added; empty when none was.
    QString FstrbackName;
    // The key of the customer added; 0 when none was.
    qint64 FintbackKey = 0;

    void bqdClick();
    void bfhClick();
};
