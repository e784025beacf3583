#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QPushButton>

// The OK / Cancel question of the front desk: set dh, show it modally, then test GintConfirmResult = 1.
class Tdhkxzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tdhkxzfom(QWidget* parent = nullptr);

    QLabel* dh;
    QPushButton* bqd;
    QPushButton* bqx;

    void bqdClick();
    void bqxClick();

protected:
    void FormShow() override;
};

extern Tdhkxzfom* dhkxzfom;
