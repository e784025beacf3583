// The take-away screen's sale: its numbers at show, the add, the totals with the pole display, the checkout,
// the delivery and the online orders.

#include "WnTakeAway.h"
#include "TakeAwayPending.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "TakeAwayWaiting.h"
#include "jichengfrm.h"
#include "lscfrm.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "wnCommon.h"
#include "wnok.h"

void TfrmTakeAway::openSale()
{
    // 6.
    auto bill = CounterBillNumber(GstrMachineNo);
    if (!bill)
        Dialogs::error(bill.message(), GMessageTexts[0]);
    txtkcdh->setText(GstrFastFoodOddNumbers);
    FstrSqlQc = TakeAwayOpenLinesSql();
    ReopenQuery(*qkcmx, TakeAwayShownLinesSql(), {billNumber()});
    if (qkcmx->active() && !qkcmx->isEmpty())
        qkcmx->moveTo(qkcmx->recordCount() - 1);
    fillLines();
    // 7. A failure leaves the lines as they are.
    (void)NormaliseSetMealContents(billNumber());
    // 8. and 9.
    RefreshTakeAwayTotals();
    auto daily = SaleDailyNumberShown(billNumber());
    txtrls->setText(daily ? daily.value() : QString());
}

QString TfrmTakeAway::saleStartTime()
{
    if (hasLines() && moveToCurrentLine())
        return qkcmx->fieldString(QStringLiteral("StartTime"));
    if (hasLines()) {
        qkcmx->first();
        return qkcmx->fieldString(QStringLiteral("StartTime"));
    }
    return Clock::nowText();
}

void TfrmTakeAway::bxzClick()
{
    // 1.
    if (!qsp->active() || qsp->eof() || qsp->fieldString(QStringLiteral("ProductName")).trimmed().isEmpty())
        return;
    // 2.
    if (Edsl->text().trimmed().isEmpty())
        Edsl->setText(QStringLiteral("1"));
    TTakeAwayAdd add;
    add.sale.OddNumbers = billNumber();
    add.sale.WaterNo = GintFastFoodWaterNo;
    add.sale.StartTime = saleStartTime();
    add.sale.DailyNumber = hasLines() && moveToCurrentLine() ? qkcmx->fieldString(QStringLiteral("bz9")) : QString();
    add.sale.SerialNumber = labzh->text();
    add.sale.DeskName = labzm->text();
    add.returnMode = returnMode();
    add.quantity = Edsl->text().trimmed().toDouble();
    ResultOf<TTakeAwayAdded> added = Result::success();
    if (setMealsShown()) {
        if (!qtc->active() || qtc->eof())
            return;
        added = AddSetMealToSale(add, qtc->fieldString(QStringLiteral("PackageNo")));
    } else {
        added = AddDishToSale(add, qsp->fieldString(QStringLiteral("ProductNo")));
    }
    if (!added) {
        Dialogs::information(added.message(), GMessageTexts[0]);
    } else {
        txtrls->setText(added.value().dailyNumber);
        ReopenTakeAwayLines();
        goToLine(added.value().zj);
    }
    Edsl->setText(QStringLiteral("1"));
    RefreshTakeAwayTotals();
    edtcx->clear();
}

void TfrmTakeAway::suiImageButton1Click()
{
    if (!lscfom)
        return;
    GxsmxServiceMark = QStringLiteral("正常");
    lscfom->labzh->clear();
    lscfom->FfrmAccountDetailsForLsc = nullptr;
    lscfom->FfrmTakeAwayForLsc = this;
    lscfom->lblWater->setText(QString::number(GintFastFoodWaterNo));
    lscfom->lblBz9->setText(txtrls->text().trimmed());
    lscfom->lblOddNumbers->setText(billNumber());
    lscfom->lblStartime->setText(saleStartTime());
    lscfom->lblDeskName->clear();
    lscfom->ShowModal();
    lscfom->FfrmTakeAwayForLsc = nullptr;
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::showTotals(const Currency& money, const Currency& paidIn, double number)
{
    txtys->setText(money.toText());
    txtss->setText(paidIn.toText());
    ssje = paidIn;
    lblYHMoney->setText((money - paidIn).toText());
    lblDishesNum->setText(QString::number(number, 'g', 12));
}

void TfrmTakeAway::showOnPoleDisplay()
{
    if (GintGuXinExport <= 0 || !jichengfom)
        return;
    jichengfom->Edit1->setText(ssje.toString(2));
    jichengfom->Button1->click();
    jichengfom->Edit2->setText(QStringLiteral("2"));
    jichengfom->Button2->click();
}

void TfrmTakeAway::RefreshTakeAwayTotals()
{
    auto totals = SaleTotals(billNumber(), TakeAwayRounding::General);
    if (!totals)
        Dialogs::error(totals.message(), GMessageTexts[0]);
    const TTakeAwayTotals t = totals ? totals.value() : TTakeAwayTotals{};
    showTotals(t.money, t.paidIn, t.number);
    showOnPoleDisplay();
}

void TfrmTakeAway::RefreshMoneyAndpaidInNewTakeAway()
{
    refreshQryXsmxOnetimesTakeAway();
    auto totals = SaleTotals(billNumber(), TakeAwayRounding::Login);
    if (!totals)
        Dialogs::error(totals.message(), GMessageTexts[0]);
    const TTakeAwayTotals t = totals ? totals.value() : TTakeAwayTotals{};
    showTotals(t.money, t.paidIn, t.number);
    showOnPoleDisplay();
}

void TfrmTakeAway::bjzClick()
{
    // 1.
    tcgh->hide();
    if (!hasLines())
        return;
    // 2.
    if (GintIsAllowed == 0) {
        ShowOneButtonNotice(GstrCashierNo + QStringLiteral(" - ") + GstrCashierName + QStringLiteral("没有结账权限！"),
                            this);
        return;
    }
    // 3.
    auto clockSetBack = ClockSetBack();
    if (clockSetBack && clockSetBack.value()) {
        Dialogs::information(QStringLiteral("系统时间被恶意修改,请校准系统时间后重新进入!"), GMessageTexts[0]);
        endProgram();
        return;
    }
    if (!clockSetBack)
        Dialogs::error(clockSetBack.message(), GMessageTexts[0]);
    // 4.
    if (labzh->text().trimmed().isEmpty() && GintTADeskNo == 1) {
        Dialogs::information(QStringLiteral("请输入桌号！"), GMessageTexts[0]);
        return;
    }
    // 5.
    TFastFoodCheckoutHandOff handOff;
    handOff.txtjzdh = txtkcdh->text();
    handOff.txtrls = txtrls->text();
    handOff.txtjzdqzz = labzh->text().isEmpty() ? QString() : labzh->text() + u'|' + labzm->text();
    handOff.FfrmTakeAway = this;
    handOff.FboolIsTakeAway = true;
    ShowFastFoodCheckout(handOff);
    // 6.
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::bwmscClick()
{
    if (hasLines()) {
        if (!moveToCurrentLine())
            qkcmx->first();
        if (IsCounterSelfServiceLine(qkcmx->fieldString(QStringLiteral("SerialNumber")),
                                     qkcmx->fieldString(QStringLiteral("PriceMode")))) {
            Dialogs::information(QStringLiteral("当前网络订单是快餐自助，不能送餐"), GMessageTexts[0]);
            return;
        }
    }
    ShowDeliveryList(this);
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::TimddtxTimer()
{
    if (!bwldd->isVisible() || IsOnlineOrderWindowVisible() || IsNewOrderReminderVisible())
        return;
    auto counted = CountCounterWebOrders(GstrMachineNo, GintWebOrderTab);
    if (!counted && networkEdition()) {
        stopOnDatabaseFailure();
        return;
    }
    const WebOrderCounts counts = counted ? counted.value() : WebOrderCounts{0, 0, 0, GintWebOrderTab, false};
    GintWebOrderTab = counts.webOrderTab;
    if (FfrmmainForTakeAway && (!networkEdition() || GstrMachineNo == GstrWorkstationNo))
        FfrmmainForTakeAway->StartOrderReceiver(TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe")));
    if (counts.total() > 0 && !IsNewOrderReminderVisible())
        ShowNewOrderReminder(GintWebOrderTab);
}

void TfrmTakeAway::bwlddClick()
{
    if (hasLines()) {
        ShowOneButtonNotice(QStringLiteral("当前销售未结束！"), this);
        return;
    }
    if (GintSchedule == 0 && GintTakeAway == 0 && GintSelfhelp == 0) {
        ShowOneButtonNotice(QStringLiteral("没有开启网络预订、外卖或自助功能！"), this);
        return;
    }
    if (Result stamped = StampWebOrders(GstrMachineNo); !stamped) {
        Dialogs::error(stamped.message(), GMessageTexts[0]);
        return;
    }
    GboolWebOrdersFromTables = false;
    ShowOnlineOrderWindow(FfrmmainForTakeAway, this);
    RefreshTakeAwayTotals();
}
