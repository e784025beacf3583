/*
 * Handles surcharges, signed credit and the free order along one pattern: prepare or plan, get
 * consent, write, then refresh what the form shows. A refusal in the first step ends the handler
 * before the cashier is asked anything. Signed credit and the free order finish by clicking
 * btnCheckout, so the ordinary checkout handler takes over from there, while a surcharge only adds
 * its line and leaves the dialog open for payment.
 */
#include "wnCheckOut.h"

#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "Dialogs.h"
#include "DiscountTabParts.h"
#include "GlobalVal.h"
#include "khxzfrm.h"
#include "wnAccountDetails.h"

// The surcharge and signed-credit tabs and the free order.

// ---- Surcharges

void TfrmCheckOut::cbbJsChange()
{
    // addSurcharge resets the list to -1 and so raises this signal again; stopping here keeps the
    // reset from looking up an amount for no item.
    if (cbbJs->currentIndex() < 0)
        return;
    auto amount = SurchargeDefaultAmount(cbbJs->currentText());
    edtjsje->setText(amount ? ShownMoney(amount.value()) : QStringLiteral("0"));
}

// A prepared surcharge line, after the question, joins the bill; a refusal focuses the list or the entry.
void TfrmCheckOut::addSurcharge(ResultOf<TDeskAccountData> line, QWidget* entry)
{
    if (!line) {
        reportFailure(line.message(), line.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(cbbJs) : entry);
        return;
    }
    if (!Dialogs::confirm(ExtrasText::SurchargeQuestion, GMessageTexts[0]))
        return;
    if (auto added = AppendSurchargeLine(line.value()); !added) {
        Dialogs::error(added.message(), GMessageTexts[0]);
        return;
    }
    refreshQryXsmx();
    if (FfrmAccountDetailsForCheckOut)
        FfrmAccountDetailsForCheckOut->RefreshMoneyAndpaidInNew();
    btnbfkzl->click();
    cbbJs->setCurrentIndex(-1);
    edtjsje->clear();
}

void TfrmCheckOut::btnMoneysClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto line = PrepareSurchargeByAmount(DineInSurchargeSite(*FLstvDataCheckOut), cbbJs->currentText(),
                                         edtjsje->text());
    addSurcharge(std::move(line), edtjsje);
}

void TfrmCheckOut::btnBlClick()
{
    if (!FLstvDataCheckOut)
        return;
    // Besides the typed percentage this passes the amount standing in edtPaidIn, so that field has
    // to be current when the button is pressed.
    auto line = PrepareSurchargeByPercentage(DineInSurchargeSite(*FLstvDataCheckOut), cbbJs->currentText(),
                                             edtjsbl->text(), TypedAmount(edtPaidIn->text()));
    addSurcharge(std::move(line), edtjsbl);
}

// ---- Signed credit and free order

void TfrmCheckOut::bqdkhClick()
{
    applyPickedCustomer(QStringLiteral("zz"), false);
}

void TfrmCheckOut::btnAddClick()
{
    applyPickedCustomer(QStringLiteral("CheckOutzz"), true);
}

void TfrmCheckOut::applyPickedCustomer(const QString& mode, bool addCustomer)
{
    if (!khxzfom)
        return;
    // The picker takes its instructions from shared state, so the mode, the add flag and the
    // caller must be set before ShowModal. The choice is read once that call has returned.
    GstrCustomerPickMode = mode;
    khxzfom->fboolClickbtnAddCur = addCustomer;
    khxzfom->FCaller = nullptr;
    khxzfom->ShowModal();
    // "返回" from the picker leaves the customer as it was.
    if (khxzfom->FboolChosen)
        edqdkh->setText(khxzfom->FstrNames);
}

void TfrmCheckOut::bqdqrClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto plan = PlanSignedCredit(bill(), edqdkh->text());
    if (!plan) {
        Dialogs::information(plan.message(), GMessageTexts[0]);
        if (plan.message() == ExtrasText::PaidEnough)
            pcjz->setCurrentIndex(CheckOutTab::Payment);
        return;
    }
    if (!Dialogs::confirm(ExtrasText::CreditQuestion, GMessageTexts[0]))
        return;
    auto paid =
        ApplySignedCredit(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), edqdkh->text(), plan.value());
    // Loaded before the result is tested, so the payments shown are also fresh after a failed
    // write.
    loadPayments();
    if (!paid) {
        Dialogs::error(paid.message(), GMessageTexts[0]);
        return;
    }
    edtyfje->setText(ShownMoney(paid.value()));
    pcjz->setCurrentIndex(CheckOutTab::Payment);
    btnCheckout->click();
}

void TfrmCheckOut::btnFreeOrderClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto rest = PlanFreeOrder(bill());
    if (!rest) {
        Dialogs::information(rest.message(), GMessageTexts[0]);
        pcjz->setCurrentIndex(CheckOutTab::Payment);
        if (rest.message() == ExtrasText::FreeTooLarge) {
            edtPaidIn->selectAll();
            edtPaidIn->setFocus();
        }
        return;
    }
    if (!AuthoriseFreeOrder())
        return;
    auto row = AppendFreeOrderRow(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), rest.value());
    loadPayments();
    if (!row) {
        Dialogs::error(row.message(), GMessageTexts[0]);
        return;
    }
    btnbfkzl->click();
    edtPay->clear();
    // click() runs the checkout handler before it returns, so the flag is true for this one
    // checkout. Left set, it would still be true at the next ordinary one.
    FboolFreeOrder = true;
    btnCheckout->click();
    FboolFreeOrder = false;
}
