/*
 * Turns the entries on the discount, credit, surcharge and remark tabs into calls of the checkout
 * routines and brings the screen in line with the result. A handler typically asks a routine to
 * plan or prepare, shows a refusal, asks for confirmation, lets the routine write, and then
 * reloads totals, payments or lines. Discount state passes between calls through the hidden labels
 * labzk and labyh, and a card excess through the global GdouCardPayExcess. Signed credit and free
 * order go on to settle the sale by clicking bjz.
 */
#include "kcjzfrm.h"

#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "Dialogs.h"
#include "DineInSettlement.h"
#include "DiscountTabParts.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "SaleRemarks.h"
#include "WnTakeAway.h"
#include "khxzfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "wnForDiscout.h"
#include "wnok.h"

// The discount, signed-credit, surcharge and remark tabs and the free order, over the checkout's routines
// with the counter's differences.

// ---- Discounts

TDiscountDialog Tkcjzfom::discountDialog() const
{
    // The texts must come from the same source as in discountRefused(), which recognises a refusal
    // by comparing its text.
    TDiscountDialog dialog;
    dialog.bill = bill();
    dialog.writeAfterDiscountPrice = true;
    dialog.discountDue = DueRounding::General;
    dialog.reductionDue = DueRounding::General;
    dialog.texts = CounterDiscountTexts();
    dialog.confirm = [this](const QString& question) { return confirmed(question); };
    return dialog;
}

// Reads back what discountGiven() stored in the hidden labels, so a further discount starts from
// those already given. Ordinary discounts and reductions pass 0 to HolderRate(), the forced
// discount passes 1.
TDiscountState Tkcjzfom::discountState(double holderNoNumber) const
{
    TDiscountState state;
    state.holderZk = HolderRate(labzk, holderNoNumber);
    state.holderYH = HolderMoney(labyh);
    return state;
}

// What happens to the entry depends on the refusal. A discount or reduction already given leaves
// entry and focus alone, a missing right empties the entry, and other refusals keep the typed text
// with the focus on it for correction.
void Tkcjzfom::discountRefused(const QString& text, QLineEdit* entry)
{
    const TDiscountTexts texts = CounterDiscountTexts();
    ShowOneButtonNotice(text, this);
    if (text == texts.alreadyDiscounted || text == texts.alreadyReduced)
        return;
    if (text == texts.noDiscountRight || text == texts.noReductionRight)
        entry->clear();
    entry->setFocus();
}

void Tkcjzfom::discountOutcome(const ResultOf<TDiscountDone>& done, QLineEdit* entry, const QString& doneText)
{
    if (!done) {
        discountRefused(done.message(), entry);
        return;
    }
    // A success that is not applied changes nothing, so it ends without a notice and the entry
    // stays.
    if (done.value().applied)
        discountGiven(done.value(), entry, doneText);
}

// The labels are written first, since they are the starting state of the next discount. The
// totals, payments and lines are then refreshed before the notice appears, so the cashier reads it
// over the new figures.
void Tkcjzfom::discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText)
{
    labzk->setText(HolderRateText(done.state.holderZk));
    FdouYHje = done.state.holderYH;
    labyh->setText(ShownMoney(done.state.holderYH));
    RefreshSaleTotals();
    // Else a card payment above the new due would be paid out as change.
    if (done.lowerCardPayments) {
        // bskclClick() takes the excess from this global, so it must be set before the click.
        GdouCardPayExcess = done.cardExcess;
        bskcl->click();
    }
    reopenTakeAwayLines();
    if (doneText == TDiscountTexts().forcedDone)
        Dialogs::information(doneText, GMessageTexts[0]);
    else
        ShowOneButtonNotice(doneText, this);
    entry->clear();
    bfkzl->click();
    pcjz->setCurrentIndex(FastFoodTab::Payment);
    focusPay();
}

void Tkcjzfom::bzdzkClick()
{
    if (m_busy)
        return;
    auto done =
        GiveWholeBillDiscount(discountDialog(), CashierDiscountRights(), discountState(0), edzkl->text());
    discountOutcome(done, edzkl, TDiscountTexts().discountDone);
}

void Tkcjzfom::bzdyhClick()
{
    if (m_busy)
        return;
    auto done =
        GiveWholeBillReduction(discountDialog(), CashierDiscountRights(), discountState(0), edyhje->text());
    discountOutcome(done, edyhje, TDiscountTexts().reductionDone);
}

void Tkcjzfom::bqzzkClick()
{
    if (m_busy)
        return;
    // The rights check is handed over as a function to call, where the ordinary discount passes
    // the cashier's rights as a value.
    auto done =
        GiveForcedDiscount(discountDialog(), discountState(1), edzkl->text(), AuthoriseForcedDiscount);
    discountOutcome(done, edzkl, TDiscountTexts().forcedDone);
}

void Tkcjzfom::bskclClick()
{
    TTransferInfoService rio;
    holdInput(true);
    Result lowered = LowerCardPayments(rio, billNumber(), GdouCardPayExcess);
    // Input is released before a possible error message. The payments are reloaded after a failure
    // too, so the grid shows what is really stored.
    holdInput(false);
    if (!lowered)
        Dialogs::error(lowered.message(), GMessageTexts[0]);
    loadPayments();
}

// ---- Surcharges

void Tkcjzfom::combjsChange()
{
    // addSurcharge() resets the box to -1, and that must not put an amount back into edjsje.
    if (combjs->currentIndex() < 0)
        return;
    auto amount = SurchargeDefaultAmount(combjs->currentText());
    edjsje->setText(amount ? ShownMoney(amount.value()) : QStringLiteral("0"));
}

// A prepared surcharge line, after the question, joins the sale being settled.
void Tkcjzfom::addSurcharge(ResultOf<TDeskAccountData> line, QWidget* entry)
{
    if (!line) {
        ShowOneButtonNotice(line.message(), this);
        (line.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(combjs) : entry)->setFocus();
        return;
    }
    if (!confirmed(ExtrasText::SurchargeQuestion))
        return;
    if (auto added = AppendSurchargeLine(line.value()); !added) {
        Dialogs::error(added.message(), GMessageTexts[0]);
        return;
    }
    reopenTakeAwayLines();
    RefreshSaleTotals();
    bfkzl->click();
    combjs->setCurrentIndex(-1);
    edjsje->clear();
    edjsbl->clear();
}

void Tkcjzfom::bjsxmClick()
{
    auto site = CounterSurchargeSite(billNumber(), FfrmTakeAway ? FfrmTakeAway->labzh->text() : QString(),
                                     FfrmTakeAway ? FfrmTakeAway->labzm->text() : QString());
    if (!site) {
        Dialogs::error(site.message(), GMessageTexts[0]);
        return;
    }
    addSurcharge(PrepareSurchargeByAmount(site.value(), combjs->currentText(), edjsje->text()), edjsje);
}

void Tkcjzfom::bjsblClick()
{
    auto site = CounterSurchargeSite(billNumber(), FfrmTakeAway ? FfrmTakeAway->labzh->text() : QString(),
                                     FfrmTakeAway ? FfrmTakeAway->labzm->text() : QString());
    if (!site) {
        Dialogs::error(site.message(), GMessageTexts[0]);
        return;
    }
    // The percentage is based on the due amount shown in edss at the click: with 10 typed and 80
    // shown, the routine receives "10" and 80.
    addSurcharge(PrepareSurchargeByPercentage(site.value(), combjs->currentText(), edjsbl->text(),
                                              TypedAmount(edss->text())),
                 edjsbl);
}

// ---- Signed credit and free order

void Tkcjzfom::WriteSignedCustomer(const QString& khNames)
{
    edqdkh->setText(khNames);
    FstrNames = khNames;
}

void Tkcjzfom::bqdkhClick()
{
    if (!khxzfom)
        return;
    GstrCustomerPickMode = QStringLiteral("kc");
    khxzfom->fboolClickbtnAddCur = false;
    // The picker writes its choice back through FCaller, so it must be set before the modal show.
    // Clearing it afterwards keeps a later use of the picker from writing into this dialog.
    khxzfom->FCaller = this;
    khxzfom->ShowModal();
    khxzfom->FCaller = nullptr;
    if (khxzfom->FboolChosen)
        edqdkh->setText(khxzfom->FstrNames);
}

// Plans first, so a refusal comes before the question and nothing is written. Once booked, the
// credit goes straight on to the settlement through bjz.
void Tkcjzfom::bqdqrClick()
{
    if (m_busy)
        return;
    auto plan = PlanSignedCredit(bill(), edqdkh->text());
    if (!plan) {
        ShowOneButtonNotice(plan.message(), this);
        if (plan.message() == ExtrasText::PaidEnough)
            pcjz->setCurrentIndex(FastFoodTab::Payment);
        return;
    }
    if (!confirmed(ExtrasText::CreditQuestion))
        return;
    auto paid = ApplySignedCredit(bill(), CounterPaymentDefaults(), edqdkh->text(), plan.value());
    // Comes before the check of paid, so the grid is current even when the booking failed.
    loadPayments();
    if (!paid) {
        Dialogs::error(paid.message(), GMessageTexts[0]);
        return;
    }
    edyfje->setText(ShownMoney(paid.value()));
    pcjz->setCurrentIndex(FastFoodTab::Payment);
    bjz->click();
}

void Tkcjzfom::btnFreeOrderClick()
{
    if (m_busy)
        return;
    auto rest = PlanFreeOrder(bill());
    if (!rest) {
        ShowOneButtonNotice(rest.message(), this);
        pcjz->setCurrentIndex(FastFoodTab::Payment);
        return;
    }
    if (!AuthoriseFreeOrder())
        return;
    auto row = AppendFreeOrderRow(bill(), CounterPaymentDefaults(), rest.value());
    loadPayments();
    if (!row) {
        Dialogs::error(row.message(), GMessageTexts[0]);
        return;
    }
    bfkzl->click();
    edje->clear();
    // Raised only around the click, which runs bjzClick() to its end before returning. Left
    // standing, it would mark the next settlement as a free order too.
    FboolFreeOrder = true;
    bjz->click();
    FboolFreeOrder = false;
}

// ---- The remark tab

void Tkcjzfom::loadRemarkWords()
{
    ReopenQuery(*qzdbz, QStringLiteral("select * from kw order by SerialNumber"));
    auto words = RemarkWords();
    // A failed read counts as an empty list: the grid is emptied and no message appears.
    const QList<TRemarkWord> list = words ? words.value() : QList<TRemarkWord>();
    grdzdbz->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        grdzdbz->setItem(row, 0, new QTableWidgetItem(list[row].names));
        grdzdbz->setItem(row, 1, new QTableWidgetItem(list[row].serialNumber));
    }
    if (!list.isEmpty())
        grdzdbz->selectRow(0);
}

void Tkcjzfom::pickRemarkWord()
{
    const int row = grdzdbz->currentRow();
    if (row < 0 || !grdzdbz->item(row, 0))
        return;
    labzdbz->setText(WithRemarkWord(labzdbz->text(), grdzdbz->item(row, 0)->text()));
}

void Tkcjzfom::grdzdbzClick()
{
    // Mode 0 picks on a single click, mode 1 on a double click. As a double click also reports a
    // click, testing the mode in both handlers keeps one gesture from adding the word twice.
    if (GintOrderMode == 0)
        pickRemarkWord();
}

void Tkcjzfom::grdzdbzDblClick()
{
    if (GintOrderMode == 1)
        pickRemarkWord();
}

void Tkcjzfom::bxzClick()
{
    pickRemarkWord();
}

void Tkcjzfom::suiButton20Click()
{
    labzdbz->clear();
}

void Tkcjzfom::pageUpClick()
{
    // The focus goes to the grid first, because the simulated key needs it there. From the first
    // row, or with no row current, it wraps to the end: with 12 rows, row 0 goes to row 11.
    grdzdbz->setFocus();
    if (grdzdbz->rowCount() > 0 && grdzdbz->currentRow() <= 0) {
        grdzdbz->selectRow(grdzdbz->rowCount() - 1);
        return;
    }
    (void)SimulateKey(VK_PRIOR);
}

void Tkcjzfom::pageDownClick()
{
    grdzdbz->setFocus();
    // Wraps the other way: with 12 rows, row 11 goes back to row 0. An empty grid skips the wrap
    // and just gets the key.
    if (grdzdbz->rowCount() > 0 && grdzdbz->currentRow() >= grdzdbz->rowCount() - 1) {
        grdzdbz->selectRow(0);
        return;
    }
    (void)SimulateKey(VK_NEXT);
}

void Tkcjzfom::suiButton13Click()
{
    // The remark is stored only here; picking and clearing words change just the label. A failed
    // write is reported, and the tab is left all the same.
    if (Result set = SetSaleRemark(billNumber(), labzdbz->text()); !set)
        Dialogs::error(set.message(), GMessageTexts[0]);
    leaveToPayment();
}

void Tkcjzfom::suiButton14Click()
{
    leaveToPayment();
    bqx->click();
}
