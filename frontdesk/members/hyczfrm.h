#pragma once

// The member menu "会员管理": one button per card operation, each opening its form modally.

#include "VclForm.h"

#include <QComboBox>
#include <QPushButton>

class Thyczfom : public TForm
{
    Q_OBJECT

public:
    explicit Thyczfom(QWidget* parent = nullptr);

    QPushButton* bhybk;
    QPushButton* bhycz;
    QPushButton* bhycx;
    QPushButton* bjffh;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;
    QPushButton* suiButton6;
    QPushButton* suiButton7;
    QPushButton* btc;
    // The second screen's size, read by the customer display.
    QComboBox* combk;
    QComboBox* combg;

    void bhybkClick();
    void bhyczClick();
    void bhycxClick();
    void bjffhClick();
    void suiButton3Click();
    void suiButton4Click();
    void suiButton5Click();
    void suiButton6Click();
    void suiButton7Click();
    void btcClick();
};

extern Thyczfom* hyczfom;
