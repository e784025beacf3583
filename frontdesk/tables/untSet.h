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
    QPushButton* bhycx;
    QPushButton* bhycz;
    QPushButton* bhybk;
    QPushButton* bjffh;

    // The take-away screen that opened the hub; set by that screen.
    TTakeAwayCaller* FfrmTakeAwayforSet = nullptr;

    void btcClick();
    void bgqClick();
    void bcsszClick();
    void suibtnPayOrGuaClick();
    void suiButton4Click();
    void suiButton5Click();
    void btnpinterTaskClick();
    void bhycxClick();
    void bhyczClick();
    void bhybkClick();
    void bjffhClick();

protected:
    void FormShow() override;
};

// The checkout's and the member cards' forms behind the hub stand above the tables: the start-up block points
// these routes at them. A route not set tells the cashier the function is not open yet.
struct TSettingsHubRoutes
{
    std::function<void()> ShowHeldSales;
    std::function<void()> ShowMoneyPay;
    std::function<void()> ShowMemberLookup; // "会员查询"
    std::function<void()> ShowCardTopUp;    // "会员充值"
    std::function<void()> ShowCardIssue;    // "会员办卡"
    std::function<void()> ShowPointsReturn; // "积分返还", no values passed
};
void SetSettingsHubRoutes(TSettingsHubRoutes routes);

void ShowHeldSales(); // kcgzfom, from the take-away screen
void ShowMoneyPay();  // frmMoneyPay

// The forms behind the hub that come with later parts of the front desk.
void ShowDataOutIpad();      // frmDataOutIpad
void ShowTemplateDesigner(); // cfdyfom with its designer buttons, modally

extern TfrmSet* frmSet;
