/*
 * Opens the less frequent functions from one grid of buttons. Some buttons show a form directly
 * when its global pointer is set; the checkout and member functions go through the routes held in
 * hubRoutes. The start-up code fills these with SetSettingsHubRoutes before the hub is used, and
 * runRoute answers for a route left empty. GboolTakeAwayOpen decides both the caption and the
 * action of suibtnPayOrGua.
 */
#include "untSet.h"

#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "cfdyfrm.h"
#include "csszfrm.h"
#include "gqspfrm.h"
#include "wnPrinter.h"

#include <QGridLayout>

TfrmSet* frmSet = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(160, 64);
    b->setAutoDefault(false);
    return b;
}

TSettingsHubRoutes& hubRoutes()
{
    // Built at the first call, so the routes can be set at any point of the start-up without
    // depending on the order in which globals are constructed.
    static TSettingsHubRoutes routes;
    return routes;
}

void runRoute(const std::function<void()>& route)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset route has to be
    // caught here.
    if (route)
        route();
    else
        ShowFunctionNotOpen();
}

} // namespace

// Replaces the whole set: a route left empty in the new struct is lost even if it was set before.
void SetSettingsHubRoutes(TSettingsHubRoutes routes) { hubRoutes() = std::move(routes); }

void ShowHeldSales() { runRoute(hubRoutes().ShowHeldSales); }

void ShowMoneyPay() { runRoute(hubRoutes().ShowMoneyPay); }

void ShowDataOutIpad()
{
    ShowFunctionNotOpen();
}

void ShowTemplateDesigner()
{
    if (cfdyfom)
        cfdyfom->ShowModal();
}

TfrmSet::TfrmSet(QWidget* parent)
    : TForm(parent), btc(button(this, "btc", QStringLiteral("返回"))),
      bgq(button(this, "bgq", QStringLiteral("菜品估清"))),
      bcssz(button(this, "bcssz", QStringLiteral("参数设置"))),
      suibtnPayOrGua(button(this, "suibtnPayOrGua", QStringLiteral("欠款设置"))),
      suiButton4(button(this, "suiButton4", QStringLiteral("点菜机菜单下载"))),
      suiButton5(button(this, "suiButton5", QStringLiteral("编辑票样"))),
      btnpinterTask(button(this, "btnpinterTask", QStringLiteral("查看打印任务"))),
      bhycx(button(this, "bhycx", QStringLiteral("会员查询"))), bhycz(button(this, "bhycz", QStringLiteral("会员充值"))),
      bhybk(button(this, "bhybk", QStringLiteral("会员办卡"))), bjffh(button(this, "bjffh", QStringLiteral("积分返还")))
{
    setObjectName(QStringLiteral("frmSet"));
    setWindowTitle(QStringLiteral("设置"));
    auto* layout = new QGridLayout(this);
    int cell = 0;
    for (QPushButton* b :
         {bgq, bcssz, suibtnPayOrGua, suiButton4, suiButton5, btnpinterTask, bhycx, bhycz, bhybk, bjffh, btc}) {
        // Three buttons to a row in the order of the list. btc comes last as cell 10, which gives
        // row 10 / 3 = 3 and column 10 % 3 = 1.
        layout->addWidget(b, cell / 3, cell % 3);
        ++cell;
    }

    connect(btc, &QPushButton::clicked, this, &TfrmSet::btcClick);
    connect(bgq, &QPushButton::clicked, this, &TfrmSet::bgqClick);
    connect(bcssz, &QPushButton::clicked, this, &TfrmSet::bcsszClick);
    connect(suibtnPayOrGua, &QPushButton::clicked, this, &TfrmSet::suibtnPayOrGuaClick);
    connect(suiButton4, &QPushButton::clicked, this, &TfrmSet::suiButton4Click);
    connect(suiButton5, &QPushButton::clicked, this, &TfrmSet::suiButton5Click);
    connect(btnpinterTask, &QPushButton::clicked, this, &TfrmSet::btnpinterTaskClick);
    connect(bhycx, &QPushButton::clicked, this, &TfrmSet::bhycxClick);
    connect(bhycz, &QPushButton::clicked, this, &TfrmSet::bhyczClick);
    connect(bhybk, &QPushButton::clicked, this, &TfrmSet::bhybkClick);
    connect(bjffh, &QPushButton::clicked, this, &TfrmSet::bjffhClick);
}

void TfrmSet::FormShow()
{
    // Set again at each showing, because the form is kept while the flag can change.
    // suibtnPayOrGuaClick tests the same flag, so caption and action must be changed together.
    suibtnPayOrGua->setText(GboolTakeAwayOpen ? QStringLiteral("挂账") : QStringLiteral("欠款设置"));
}

void TfrmSet::btcClick()
{
    Close();
}

void TfrmSet::bgqClick()
{
    if (gqspfom)
        gqspfom->ShowModal();
}

void TfrmSet::bcsszClick()
{
    if (csszfom)
        csszfom->ShowModal();
}

void TfrmSet::suibtnPayOrGuaClick()
{
    if (GboolTakeAwayOpen)
        ShowHeldSales();
    else
        ShowMoneyPay();
}

void TfrmSet::suiButton4Click()
{
    ShowDataOutIpad();
    Close();
}

void TfrmSet::suiButton5Click()
{
    ShowTemplateDesigner();
}

void TfrmSet::btnpinterTaskClick()
{
    if (frmPrinter)
        frmPrinter->ShowModal();
}

void TfrmSet::bhycxClick()
{
    runRoute(hubRoutes().ShowMemberLookup);
}

void TfrmSet::bhyczClick()
{
    runRoute(hubRoutes().ShowCardTopUp);
}

void TfrmSet::bhybkClick()
{
    runRoute(hubRoutes().ShowCardIssue);
}

void TfrmSet::bjffhClick()
{
    runRoute(hubRoutes().ShowPointsReturn);
}
