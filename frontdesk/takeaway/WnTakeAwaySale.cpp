// The take-away screen's sale: its numbers at show, the add, the totals with the pole display, the checkout,
// the delivery and the online orders.

#include "WnTakeAway.h"

#include "BillScreen.h"
#include "Clock.h"
#include "CounterNumbers.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "TakeAwayAdd.h"
#include "TakeAwayCheckout.h"
#include "TakeAwayLines.h"
#include "TakeAwayTotals.h"
#include "TakeAwayWaiting.h"
#include "TakeAwayWebOrders.h"
#include "jichengfrm.h"
#include "lscfrm.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "wnCommon.h"
#include "wnok.h"

void TfrmTakeAway::openSale()
{
    // 6.
    auto bill = AdvanceCounterBill();
    if (!bill)
        Dialogs::error(bill.message(), GMessageTexts[0]);
    txtkcdh->setText(GstrFastFoodOddNumbers);
    TQuery open;
    SetOpenLines(open, billNumber());
    FstrSqlQc = open.sql();
    SetTakeAwayStartLines(*qkcmx, billNumber());
    if (!qkcmx->open())
        qkcmx->close();
    // 7. A failure leaves the lines as they are.
    if (ZeroSetMealComponents(billNumber()))
        (void)qkcmx->refresh();
    if (qkcmx->active() && !qkcmx->isEmpty())
        qkcmx->moveTo(qkcmx->recordCount() - 1);
    fillLines();
    // 8. and 9.
    RefreshTakeAwayTotals();
    auto daily = CounterDailyNumber(billNumber());
    if (!daily)
        Dialogs::error(daily.message(), GMessageTexts[0]);
    txtrls->setText(daily ? daily.value() : QString());
}

QString TfrmTakeAway::saleStartTime()
{
    auto start = TakeAwayStartTime(billNumber());
    return start && !start.value().isEmpty() ? start.value() : Clock::nowText();
}

void TfrmTakeAway::bxzClick()
{
    // 1.
    if (!qsp->active() || qsp->eof() || qsp->fieldString(QStringLiteral("ProductName")).trimmed().isEmpty())
        return;
    // 2.
    if (Edsl->text().trimmed().isEmpty())
        Edsl->setText(QStringLiteral("1"));
    TTakeAwaySale sale;
    sale.OddNumbers = billNumber();
    sale.WaterNo = GintFastFoodWaterNo;
    sale.SerialNumber = labzh->text();
    sale.DeskName = labzm->text();
    const TEntryMode mode = EntryModeOf(txtxs->text());
    const double quantity = std::abs(Edsl->text().trimmed().toDouble());
    ResultOf<TTakeAwayAdded> added = Result::success();
    if (setMealsShown()) {
        if (!qtc->active() || qtc->eof())
            return;
        added = AddTakeAwaySetMeal(sale, SetMealFromQuery(*qtc), mode, quantity);
    } else {
        if (qsp->isEmpty())
            return;
        added = AddTakeAwayDish(sale, DishFromQuery(*qsp), mode, quantity);
    }
    if (!added) {
        Dialogs::information(added.message(), GMessageTexts[0]);
    } else if (added.value().LineKey) {
        txtrls->setText(added.value().DailyNumber);
        ReopenTakeAwayLines();
        goToLine(added.value().LineKey);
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
    // A sale without lines has not taken its daily number yet: the dish's line takes it.
    lscfom->lblBz9->setText(hasLines() ? txtrls->text().trimmed() : QString());
    lscfom->lblOddNumbers->setText(billNumber());
    lscfom->lblStartime->setText(saleStartTime());
    lscfom->lblDeskName->clear();
    lscfom->ShowModal();
    lscfom->FfrmTakeAwayForLsc = nullptr;
    if (auto daily = CounterDailyNumber(billNumber()); daily)
        txtrls->setText(daily.value());
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::showTotals(const TBillTotals& totals)
{
    txtys->setText(totals.Money.toText());
    ssje = totals.PaidIn;
    txtss->setText(ssje.toText());
    lblYHMoney->setText(totals.YHMoney.toText());
    lblDishesNum->setText(totals.DishesNum.toText());
}

void TfrmTakeAway::showOnPoleDisplay()
{
    if (GintGuXinExport <= 0 || !jichengfom)
        return;
    jichengfom->Edit1->setText(PoleAmountText(ssje));
    jichengfom->Button1->click();
    jichengfom->Edit2->setText(PoleIndicatorAfterAmount);
    jichengfom->Button2->click();
}

void TfrmTakeAway::RefreshTakeAwayTotals()
{
    auto totals = TakeAwayTotals(billNumber());
    if (!totals)
        Dialogs::error(totals.message(), GMessageTexts[0]);
    showTotals(totals ? totals.value() : TBillTotals{});
    showOnPoleDisplay();
}

void TfrmTakeAway::RefreshMoneyAndpaidInNewTakeAway()
{
    refreshQryXsmxOnetimesTakeAway();
    auto totals = TakeAwayTotalsByLogin(billNumber());
    if (!totals)
        Dialogs::error(totals.message(), GMessageTexts[0]);
    showTotals(totals ? totals.value() : TBillTotals{});
    showOnPoleDisplay();
}

void TfrmTakeAway::bjzClick()
{
    tcgh->hide();
    TTakeAwayCheckoutInput input;
    input.HasLines = hasLines();
    input.IsAllowed = GintIsAllowed;
    input.CashierNo = GstrCashierNo;
    input.CashierName = GstrCashierName;
    input.DeskNo = labzh->text();
    input.TableNumberNeeded = GintTADeskNo;
    auto check = CheckTakeAwayCheckout(input);
    if (!check) {
        Dialogs::error(check.message(), GMessageTexts[0]);
        return;
    }
    switch (check.value().Stop) {
    case TCheckoutStop::None:
        break;
    case TCheckoutStop::Empty:
        return;
    case TCheckoutStop::NoRight:
        ShowOneButtonNotice(check.value().Text, this);
        return;
    case TCheckoutStop::ClockSetBack:
        Dialogs::information(check.value().Text, GMessageTexts[0]);
        endProgram();
        return;
    case TCheckoutStop::NoTable:
        Dialogs::information(check.value().Text, GMessageTexts[0]);
        return;
    }
    TFastFoodCheckoutHandOff handOff;
    handOff.txtjzdh = txtkcdh->text();
    handOff.txtrls = txtrls->text();
    handOff.txtjzdqzz = CheckoutDeskText(labzh->text(), labzm->text());
    handOff.FfrmTakeAway = this;
    handOff.FboolIsTakeAway = true;
    ShowFastFoodCheckout(handOff);
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::bwmscClick()
{
    if (const std::optional<TDeskAccountData> line = currentLine(); line && IsCounterSelfServiceLine(*line)) {
        Dialogs::information(CheckoutText::SelfServiceNoDelivery, GMessageTexts[0]);
        return;
    }
    ShowDeliveryList(this);
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::TimddtxTimer()
{
    if (!bwldd->isVisible() || IsOnlineOrderWindowVisible() || IsNewOrderReminderVisible())
        return;
    auto counted = CountCounterWebOrders(GstrMachineNo, CurrentWebOrderSwitches(), GintWebOrderTab);
    if (!counted && GstrRunMode == u"n") {
        stopOnDatabaseFailure();
        return;
    }
    WebOrderCounts counts;
    counts.webOrderTab = GintWebOrderTab;
    if (counted)
        counts = counted.value();
    GintWebOrderTab = counts.webOrderTab;
    if (FfrmmainForTakeAway && KeepsOrderReceiver(GstrRunMode, GstrMachineNo, GstrWorkstationNo))
        FfrmmainForTakeAway->StartOrderReceiver(
            TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe")));
    if (counts.total() > 0 && !IsNewOrderReminderVisible())
        ShowNewOrderReminder(GintWebOrderTab);
}

void TfrmTakeAway::bwlddClick()
{
    if (Result opened = OpenCounterWebOrders(hasLines(), CurrentWebOrderSwitches(), GstrMachineNo); !opened) {
        if (opened.message() == TakeAwayWebText::SaleOpen ||
            opened.message() == TakeAwayWebText::NothingSwitchedOn)
            ShowOneButtonNotice(opened.message(), this);
        else
            Dialogs::error(opened.message(), GMessageTexts[0]);
        return;
    }
    GboolWebOrdersFromTables = false;
    ShowOnlineOrderWindow(FfrmmainForTakeAway, this);
    RefreshTakeAwayTotals();
}
