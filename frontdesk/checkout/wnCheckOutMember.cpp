// The member tab of the dine-in checkout dialog: the shared member tab with the dine-in desk, messages and
// totals.

#include "wnCheckOut.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "MemberPayment.h"

namespace {

TMemberConfirmSite dineInMemberSite(TLstvData& desk)
{
    TMemberConfirmSite site;
    site.oddNumbers = desk.strOddNumbers;
    site.rowDeskNo = desk.strSerialNumber;
    // Points at the dialog's own desk record, not at a copy, so the record must outlive the site.
    site.desk = &desk;
    site.stepLog = true;
    return site;
}

} // namespace

TMemberTabRoutes TfrmCheckOut::memberTabRoutes()
{
    // The routes capture the dialog and look up its members when called. They have to, because
    // buildMemberTab runs in the constructor before buildDiscountTab has created its entries and
    // no desk record is needed yet.
    TMemberTabRoutes routes;
    routes.site = [this] { return dineInMemberSite(*FLstvDataCheckOut); };
    routes.inform = [](const QString& text) { Dialogs::information(text, GMessageTexts[0]); };
    routes.confirm = [](const QString& question) { return Dialogs::confirm(question, GMessageTexts[0]); };
    routes.hold = [this](bool held) { holdInput(held); };
    routes.showTab = [this](int tab) { pcjz->setCurrentIndex(tab); };
    routes.backspaceLeaves = [this] { return edtDiscountYHMoney->text().isEmpty(); };
    routes.confirmed = [this](const TMemberConfirmed& done) {
        edtMoney->setText(ShownMoney(done.money));
        edtPaidIn->setText(ShownMoney(done.paidIn));
        edtyfje->setText(ShownMoney(done.paid));
        pcjz->setCurrentIndex(CheckOutTab::Payment);
        refreshQryXsmx();
        loadPayments();
        btnbfkzl->click();
    };
    routes.largeEntries = true;
    // Also true without a desk record, which the site route dereferences untested.
    routes.confirmBlocked = [this] { return m_busy || !FLstvDataCheckOut; };
    // Unlike confirmed, this stays on the member tab and leaves the totals alone, but still loads
    // the payments again.
    routes.confirmFailed = [this](const QString& text) {
        Dialogs::error(text, GMessageTexts[0]);
        loadPayments();
        btnbfkzl->click();
    };
    return routes;
}

// This and the handlers below only forward to the member tab, so buildMemberTab must have run
// first.
void TfrmCheckOut::btskClick()
{
    memberTab->btskClick();
}

void TfrmCheckOut::rbCardClick()
{
    memberTab->rbCardClick();
}

void TfrmCheckOut::rbMobileClick()
{
    memberTab->rbMobileClick();
}

void TfrmCheckOut::bskqrClick()
{
    memberTab->bskqrClick();
}

void TfrmCheckOut::btqxClick()
{
    memberTab->btqxClick();
}

void TfrmCheckOut::btzwClick()
{
    memberTab->btzwClick();
}

void TfrmCheckOut::clearMemberFields()
{
    memberTab->clearMemberFields();
}
