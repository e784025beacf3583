#pragma once

#include "VclForm.h"

#include <QPushButton>

#include <functional>

class TTakeAwayCaller;

// The settings hub "设置": the less frequent functions behind one button of the main window and of the
// take-away screen.
class TfrmSet : public TForm
{
    Q_OBJECT

public:
    explicit TfrmSet(QWidget* parent = nullptr);

    QPushButton* btc;
    QPushButton* bgq;
    QPushButton* bcssz;
    QPushButton* suibtnPayOrGua;
    QPushButton* suiButton4;
    QPushButton* suiButton5;
    QPushButton* btnpinterTask;

    // The take-away screen that opened the hub; set by that screen.
    TTakeAwayCaller* FfrmTakeAwayforSet = nullptr;

    void btcClick();
    void bgqClick();
    void bcsszClick();
    void suibtnPayOrGuaClick();
    void suiButton4Click();
    void suiButton5Click();
    void btnpinterTaskClick();

protected:
    void FormShow() override;
};

// The forms of the checkout behind the hub, which the start-up block sets; one left empty says so when pressed.
struct TSettingsHubRoutes
{
    std::function<void()> ShowHeldSales;
    std::function<void()> ShowMoneyPay;
};
void SetSettingsHubRoutes(TSettingsHubRoutes routes);

void ShowHeldSales(); // kcgzfom, from the take-away screen
void ShowMoneyPay();  // frmMoneyPay

// The forms behind the hub that come with later parts of the front desk.
void ShowDataOutIpad();      // frmDataOutIpad
void ShowTemplateDesigner(); // cfdyfom with its designer buttons, modally

extern TfrmSet* frmSet;
