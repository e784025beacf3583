#pragma once

#include "VclForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// The shift hand-over "收款员交班": prints the shift report through the print service, then closes the
// cashier's open shift on this machine and sets GboolShiftHandedOver.
class Tskyjbfom : public TForm
{
    Q_OBJECT

public:
    explicit Tskyjbfom(QWidget* parent = nullptr);

    QLabel* labkssj;
    QLabel* labjssj;
    QLabel* labskybh;
    QLabel* labskyxm;
    QLabel* labbb; // hidden: the shift reports printed here, two digits
    QCheckBox* ckyl;
    QPushButton* bqd;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

    void bqdClick();
    void suiButton1Click();
    void suiButton2Click();

protected:
    void FormShow() override;
};

extern Tskyjbfom* skyjbfom;
