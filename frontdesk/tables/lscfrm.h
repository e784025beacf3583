#pragma once

// The temporary-dish dialog: an off-menu dish typed or picked from the remembered ones, appended to the
// caller's order. One long-lived instance, driven through its public fields and hidden labels.

#include "VclForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TTakeAwayCaller;
class TfrmAccountDetails;

class Tlscfom : public TForm
{
    Q_OBJECT

public:
    explicit Tlscfom(QWidget* parent = nullptr);

    // The table bill screen that opened the dialog; nullptr for the take-away counter.
    TfrmAccountDetails* FfrmAccountDetailsForLsc = nullptr;
    // The take-away counter that opened it, when the bill screen did not.
    TTakeAwayCaller* FfrmTakeAwayForLsc = nullptr;
    // The input that had the focus last: 1 name, 2 unit, 3 price, 4 quantity, 5 remark.
    int Fint = 1;

    QComboBox* combmc;
    QComboBox* Combdw;
    QLineEdit* Edsj;
    QLineEdit* edsl;
    QLabel* lblbz;
    QLineEdit* edbz;
    QPushButton* bqr;
    QPushButton* bqx;
    QPushButton* suiImageButton2;

    // Filled by the caller; never shown.
    QLabel* labzh;
    QLabel* lblWater;
    QLabel* lblBz9;
    QLabel* lblOddNumbers;
    QLabel* lblStartime;
    QLabel* lblDeskName;

    void bqrClick();
    void bqxClick();
    void suiImageButton2Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickRemembered();
    void enterPressed(QObject* input);
    void focusInput(int number);
    QWidget* input(int number) const;
};

extern Tlscfom* lscfom;
