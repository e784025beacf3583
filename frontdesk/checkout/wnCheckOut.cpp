/*
 * Drives the dine-in checkout of one table: it shows the bill and its payments, takes amounts,
 * settles or leaves the bill, and tells the caller whether it was settled. Each show resets the
 * state, fills the screen from FLstvDataCheckOut and ends with the first payment method chosen.
 * The handlers pass bill() to the money routines, then reload the payment list and recompute the
 * totals, so the screen follows the stored rows instead of its own arithmetic. Calls that may wait
 * are bracketed by holdInput, and while m_busy is set keys, presses and closing are refused.
 * FormCloseQuery does the leaving work unless FboolCheckOutOk or m_leftByCancel says the bill is
 * already dealt with.
 */
#include "wnCheckOut.h"

#include "BoardOperations.h"
#include "CheckOutControls.h"
#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "Clock.h"
#include "Dialogs.h"
#include "DineInSettlement.h"
#include "DiscountTabParts.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "cfdyfrm.h"
#include "jichengfrm.h"
#include "mainfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"
#include "wnKeyBoardDoc.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

TfrmCheckOut* frmCheckOut = nullptr;

namespace {

// Format 'g' drops trailing zeros, so 3.0 shows as "3" and 2.5 as "2.5"; 15 digits hide binary
// noise such as that of 0.1 + 0.2.
QString dishesText(double number)
{
    return QString::number(number, 'g', 15);
}

// Keys that carry a character: only these pass in a money edit; control keys (arrows, Delete) pass anyway.
bool passesMoneyKey(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    const QChar c = text.at(0);
    return (c >= u'0' && c <= u'9') || c == u'.';
}

} // namespace

TCheckOutBill TfrmCheckOut::bill() const
{
    // Without a table the money routines get a default bill instead of a null dereference.
    return FLstvDataCheckOut ? DineInBill(*FLstvDataCheckOut) : TCheckOutBill{};
}

// ---- Show

void TfrmCheckOut::FormShow()
{
    FboolFreeOrder = false;
    FboolCheckOutOk = false;
    // Both globals are remembered before they are overwritten; FormCloseQuery puts the remembered
    // values back, so a show from a place that had already set them does not clear them.
    m_dialogOpenOnShow = GboolCheckoutDialogOpen;
    m_uploadingOnShow = GboolUploading;
    GboolCheckoutDialogOpen = true;
    GKeyTargetHandle = nullptr;
    FboolForFreeShow = false;
    GboolUploading = true;
    m_busy = false;
    pnlSetAccounts->setEnabled(true);
    btnCheckout->setEnabled(true);

    btnFreeOrder->setVisible(GboolFreeOrderMethod);
    pnlDeskInfo->hide();
    FboolIsCheckout = false;
    // The flags and globals above are set even without a table, because FormCloseQuery restores
    // them in that case too.
    if (!FLstvDataCheckOut)
        return;
    const TLstvData& desk = *FLstvDataCheckOut;
    RzPanel1->setText(desk.strSerialNumber + u'|' + desk.strDeskName);
    RzPanel3->setText(QString::number(desk.intGuestNumber));
    RzPanel5->setText(desk.strOddNumbers);

    ShowDbgridData();

    // Held to the end of the method: filling the list must not count as the cashier picking a
    // surcharge.
    const QSignalBlocker blocker(cbbJs);
    cbbJs->clear();
    auto items = SurchargeItems();
    if (items)
        cbbJs->addItems(items.value());
    else
        Dialogs::error(items.message(), GMessageTexts[0]);

    RefreshMoneyAndPaidIn();
    pnlSetAccounts->show();
    pnlShowDishes->hide();
    // Comes after ShowDbgridData because it resets the entries and replaces the first totals with
    // recomputed ones.
    btninFrmiCheck->click();

    setWindowTitle(QStringLiteral("正餐结账"));
    strPaymentMoreiniCation = CheckOutFormText::MoreMethods;
    btnPaymentMethodMore->setText(strPaymentMoreiniCation);
    // Last on purpose: the method names are on the buttons by now, and strPaymentMoreiniCation,
    // which choosing a quick button passes on as the "more" caption, is set.
    btnPaymentMethod1->click();
}

// Needs FLstvDataCheckOut to be set, since it dereferences it unchecked; FormShow returns earlier
// without a table.
void TfrmCheckOut::ShowDbgridData()
{
    const TLstvData& desk = *FLstvDataCheckOut;
    GstrServicerNo = desk.strServicerNo;
    GstrServicerName = desk.strServicerName;
    GintGuestNumber = desk.intGuestNumber;
    GstrGuestInfo = desk.strGuestInfo;
    // If the number cannot be read, the order counts as the first.
    GintOrderTimes = NextOrderTimes(desk.strOddNumbers).valueOr(1);
    GstrOrderTime = Clock::nowText();
    loadPayments();
    // First figures from the open lines alone; on failure the edits keep their text until the
    // recompute in btninFrmiCheckClick fills them.
    if (auto sums = OpenLineSums(bill())) {
        edtMoney->setText(ShownMoney(sums.value().Money));
        edtPaidIn->setText(ShownMoney(GeneralRounding(sums.value().RawPaidIn)));
    }
}

void TfrmCheckOut::btninFrmiCheckClick()
{
    pask->move(72, 23);
    pask->show();
    {
        // Blocked so that going to the payment tab here does not run the tab-change handling; the
        // fields that handler clears are cleared below.
        const QSignalBlocker blocker(pcjz);
        pcjz->setCurrentIndex(CheckOutTab::Payment);
    }
    edtyfje->setText(QStringLiteral("0"));
    edtshowPay->clear();
    refreshQryXsmx();

    auto methods = ReceptionMethods();
    if (!methods)
        Dialogs::error(methods.message(), GMessageTexts[0]);
    // A failed read gives an empty list, so the dialog still opens after the error, with no method
    // names to show.
    const QStringList names = methods.valueOr({});
    methodButtons().showNames(names);
    // The dialog is reused from show to show, so menu items are added just the first time;
    // otherwise each opening would append the same methods again.
    if (FboolOneTimeCreate) {
        m_moreItems = methodButtons().addMenuItems(names);
        FboolOneTimeCreate = false;
    }

    loadPayments();
    {
        const QSignalBlocker blocker(cbbJs);
        cbbJs->setCurrentIndex(-1);
    }
    edtjsje->clear();
    edtjsbl->clear();
    edqdkh->clear();
    edtDiscountYHMoney->clear();
    edtDiscountMoney->clear();
    edtPay->setText(QStringLiteral("0"));
    // Neutral starting values: a factor of 1 and a reduction of 0 change nothing.
    lblZk->setText(QStringLiteral("1"));
    lblYH->setText(QStringLiteral("0"));
    if (auto totals = RecomputeCheckOutTotals(bill(), false))
        showTotals(totals.value(), false);
    else
        Dialogs::error(totals.message(), GMessageTexts[0]);
    // showTotals has just cleared the edit, so the zero is put back; focusPay then selects it and
    // the first typed digit replaces it.
    edtPay->setText(QStringLiteral("0"));
    focusPay();
}

// ---- Totals and the payment list

void TfrmCheckOut::btnbfkzlClick()
{
    auto totals = RecomputeCheckOutTotals(bill());
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    showTotals(totals.value(), true);
}

// Shows one set of totals. With billScreenLabels false just this dialog changes, as on opening;
// with true the bill screen's labels follow as well. It clears the typed amount, so callers that
// need text or a selection in edtPay must set it afterwards.
void TfrmCheckOut::showTotals(const TCheckOutTotals& totals, bool billScreenLabels)
{
    edtMoney->setText(ShownMoney(totals.Money));
    edtPaidIn->setText(ShownMoney(totals.Due));
    if (billScreenLabels && FfrmAccountDetailsForCheckOut) {
        FfrmAccountDetailsForCheckOut->lblMoney->setText(edtMoney->text());
        FfrmAccountDetailsForCheckOut->lblPaidIn->setText(edtPaidIn->text());
        FfrmAccountDetailsForCheckOut->lblDishesNum->setText(dishesText(totals.DishesNum));
    }
    edtyfje->setText(ShownMoney(totals.Paid));
    rzpnltxtzl->setText(totals.showPayCaption());
    edtshowPay->setText(totals.showPayText());
    edtPay->clear();
    // Focus moves only when the amount can be seen, so a recompute started from another tab does
    // not pull the cursor away from it.
    if (pcjz->currentIndex() == CheckOutTab::Payment && edtPay->isVisible())
        edtPay->setFocus();
}

void TfrmCheckOut::loadPayments(qint64 selectKey)
{
    // The selected key is read before the rows are rebuilt, since the selection would be lost with
    // them.
    const QString current = selectKey != 0 ? QString::number(selectKey) : selectedPaymentKey();
    if (!FLstvDataCheckOut)
        return;
    SetPaymentList(*qryMoneyM, FLstvDataCheckOut->strSerialNumber, FLstvDataCheckOut->strOddNumbers);
    // A query that fails to open is closed, and the table is then rebuilt from the closed query.
    if (!qryMoneyM->open())
        qryMoneyM->close();
    CheckOutControls::showPaymentRows(*dbgrdhMoneyM, *qryMoneyM, current);
}

QString TfrmCheckOut::selectedPaymentKey() const { return CheckOutControls::selectedPaymentKey(*dbgrdhMoneyM); }

void TfrmCheckOut::refreshQryXsmx()
{
    if (FfrmAccountDetailsForCheckOut)
        FfrmAccountDetailsForCheckOut->refreshQryXsmx();
}

void TfrmCheckOut::RefreshMoneyAndPaidIn()
{
    if (!FfrmAccountDetailsForCheckOut)
        return;
    auto totals = BillScreenTotals(bill());
    // On failure the bill screen keeps the figures it had, without a message.
    if (!totals)
        return;
    FfrmAccountDetailsForCheckOut->lblMoney->setText(ShownMoney(totals.value().Money));
    FfrmAccountDetailsForCheckOut->lblPaidIn->setText(ShownMoney(totals.value().PaidIn));
    FfrmAccountDetailsForCheckOut->lblDishesNum->setText(dishesText(totals.value().DishesNum));
}

// ---- Payment methods and entry

TPaymentMethodButtons TfrmCheckOut::methodButtons() const
{
    return {{btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3}, btnPaymentMethodMore, pmPay};
}

QString TfrmCheckOut::chosenMethod() const
{
    return methodButtons().chosenText(FintPaymentMethod);
}

void TfrmCheckOut::btnPaymentMethodClick(int method)
{
    // The first quick button leaves an open keypad in place; the others close it.
    if (method > 1)
        closeKeypad();
    FintPaymentMethod = method;
    methodButtons().chooseQuick(method, strPaymentMoreiniCation);
    focusPay();
}

void TfrmCheckOut::btnPaymentMethodMoreClick()
{
    closeKeypad();
    // popup returns at once; the choice arrives later in pmPayItemClick.
    pmPay->popup(QCursor::pos());
}

void TfrmCheckOut::pmPayItemClick(QAction* item)
{
    if (!item)
        return;
    FintPaymentMethod = 4;
    methodButtons().chooseMenuItem(*item);
    focusPay();
}

void TfrmCheckOut::btnIncMoneyClick()
{
    if (!FLstvDataCheckOut)
        return;
    // Three answers are possible: a failure with a message, no error but nothing added, or a new
    // payment row.
    auto added = AddPayment(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), chosenMethod(), edtPay->text(),
                            AuthoriseFreeOrder);
    if (!added) {
        // This refusal concerns the amount due, so the cursor goes to edtPaidIn; other failures
        // return it to the typed amount.
        if (added.message() == CheckOutText::DueTooLarge) {
            Dialogs::information(added.message(), GMessageTexts[0]);
            edtPaidIn->selectAll();
            edtPaidIn->setFocus();
        } else {
            reportFailure(added.message(), edtPay);
        }
        return;
    }
    if (!added.value().added) {
        if (chosenMethod() == FkdText::FreeOrder)
            edtPay->setText(QStringLiteral("0"));
        return;
    }
    // The new row's key is passed so that this payment is the selected one, and "-" would then
    // remove it.
    loadPayments(added.value().zj);
    btnbfkzl->click();
    // The recompute normally clears the edit already, but returns early when it fails; clearing
    // here as well keeps Enter from adding the same amount twice.
    edtPay->clear();
}

void TfrmCheckOut::bjsfkClick()
{
    closeKeypad();
    const QString key = selectedPaymentKey();
    if (dbgrdhMoneyM->rowCount() == 0 || key.isEmpty())
        return;
    // Checked before the question, so the cashier is not asked to confirm a removal that would be
    // refused.
    if (Result removable = CanRemovePayment(key.toLongLong()); !removable) {
        Dialogs::information(removable.message(), GMessageTexts[0]);
        return;
    }
    if (!Dialogs::confirm(CheckOutText::RemoveQuestion, GMessageTexts[0]))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto removed = RemovePayment(rio, bill(), key.toLongLong());
    holdInput(false);
    if (!removed)
        Dialogs::error(removed.message(), GMessageTexts[0]);
    // Reloaded after a failure too, so the list and totals show what is really stored.
    loadPayments();
    btnbfkzl->click();
}

void TfrmCheckOut::suiImageButton1Click()
{
    if (!FLstvDataCheckOut)
        return;
    // Disabled while printing so a second press cannot start another print; both branches below
    // come back to the line that enables it.
    suiImageButton1->setEnabled(false);
    if (!cfdyfom) {
        Dialogs::error(BoardMessages::NoPrintService, GMessageTexts[0]);
    } else {
        cfdyfom->edzh->setText(FLstvDataCheckOut->strSerialNumber);
        cfdyfom->eddh->setText(FLstvDataCheckOut->strOddNumbers);
        cfdyfom->edkd->setCurrentText(GstrAccountWidth);
        // Set, like the account and bill numbers, before bzdClick starts the print.
        GstrPrintOrPreview = QStringLiteral("dy");
        if (const Result printed = cfdyfom->bzdClick(); !printed)
            Dialogs::error(printed.message(), GMessageTexts[0]);
        else if (!cfdyfom->FstrNotice.isEmpty())
            Dialogs::information(cfdyfom->FstrNotice, GMessageTexts[0]);
    }
    suiImageButton1->setEnabled(true);
}

// ---- The settlement

void TfrmCheckOut::btnCheckoutClick()
{
    // Enter, "\" and "g" in the amount edit also lead here, so a second start during a running
    // settlement is stopped.
    if (m_busy || !FLstvDataCheckOut)
        return;
    closeKeypad();
    // The request holds pointers to this object and to the table, which is enough because
    // SettleDineInBill has answered before they go out of scope.
    TTransferInfoService rio;
    TSettlementRequest request;
    request.desk = FLstvDataCheckOut;
    request.method = chosenMethod();
    request.typedAmount = edtPay->text();
    request.freeOrder = FboolFreeOrder;
    request.printTicket = ckbPrintingPaid->isChecked();
    request.creditCustomer = edqdkh->text();
    request.confirm = [] { return Dialogs::confirm(SettlementText::ConfirmQuestion, GMessageTexts[0]); };
    request.admin = AuthoriseFreeOrder;
    request.rio = &rio;

    btnCheckout->setEnabled(false);
    holdInput(true);
    auto outcome = SettleDineInBill(request);
    holdInput(false);
    btnCheckout->setEnabled(true);

    if (!outcome) {
        // The recompute clears the typed amount and may move the focus, so the failure is reported
        // after it and the focus ends in edtPay.
        loadPayments();
        btnbfkzl->click();
        reportFailure(outcome.message(), edtPay);
        return;
    }
    const TSettlementOutcome& done = outcome.value();
    // Not an error, but the bill is still open: the dialog stays with fresh payments and totals.
    if (!done.settled) {
        loadPayments();
        btnbfkzl->click();
        focusPay();
        return;
    }
    FboolIsCheckout = true;
    if (FfrmMainForCheckOut)
        FfrmMainForCheckOut->pnlBeforeBill->setText(done.lastSaleText);
    // Must be set before Close, because FormCloseQuery would otherwise run the leaving work on a
    // settled bill.
    FboolCheckOutOk = true;
    for (const QString& notice : done.notices)
        Dialogs::information(notice, GMessageTexts[0]);
    // A ticket that fails is reported only; the bill stays settled and the dialog still closes.
    if (!done.ticket)
        Dialogs::error(done.ticket.message(), GMessageTexts[0]);
    if (GintGuXinExport > 0 && jichengfom) {
        jichengfom->Edit1->setText(done.poleAmount);
        jichengfom->Button1->click();
        jichengfom->Edit2->setText(done.poleIndicator);
        jichengfom->Button2->click();
    }
    Close();
}

// A plain flag, not a counter: the first release ends the hold, so holds must not be nested. Each
// true needs its false before any return, or the dialog could no longer be closed.
void TfrmCheckOut::holdInput(bool held)
{
    m_busy = held;
    pnlSetAccounts->setEnabled(!held);
}

void TfrmCheckOut::reportFailure(const QString& text, QWidget* focus)
{
    // The message comes first, so that once it is closed the next key typed overwrites the
    // selected entry.
    Dialogs::information(text, GMessageTexts[0]);
    if (focus) {
        focus->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->selectAll();
    }
}

// ---- Leaving

void TfrmCheckOut::btnCancelAClick()
{
    if (m_busy || !FLstvDataCheckOut)
        return;
    if (!Dialogs::confirm(CheckOutText::CancelQuestion, GMessageTexts[0]))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto left = CancelCheckOut(rio, *FLstvDataCheckOut);
    holdInput(false);
    // When leaving fails the dialog stays open and shows the payments that remain.
    if (!left) {
        Dialogs::error(left.message(), GMessageTexts[0]);
        loadPayments();
        btnbfkzl->click();
        return;
    }
    if (!left.value().notice.isEmpty())
        Dialogs::information(left.value().notice, GMessageTexts[0]);
    refreshQryXsmx();
    RefreshMoneyAndPaidIn();
    dbgrdhMoneyM->setRowCount(0);
    qryMoneyM->close();
    clearMemberFields();
    btnbfkzl->click();
    // Tells FormCloseQuery, which Close leads to, that the leaving work is done, so it is not run
    // a second time.
    m_leftByCancel = true;
    Close();
}

bool TfrmCheckOut::FormCloseQuery()
{
    if (m_busy)
        return false;
    closeKeypad();
    // Reached with all three conditions true when the window is closed by another way than
    // settling or "暂不结账". A failure here is shown but does not keep the dialog open.
    if (FLstvDataCheckOut && !FboolCheckOutOk && !m_leftByCancel) {
        TTransferInfoService rio;
        holdInput(true);
        auto left = CloseCheckOut(rio, *FLstvDataCheckOut);
        holdInput(false);
        if (!left)
            Dialogs::error(left.message(), GMessageTexts[0]);
        else if (!left.value().notice.isEmpty())
            Dialogs::information(left.value().notice, GMessageTexts[0]);
    }
    // Reset for the next show, as the same instance is used again.
    m_leftByCancel = false;
    GboolUploading = m_uploadingOnShow;
    GboolCheckoutDialogOpen = m_dialogOpenOnShow;
    return true;
}

void TfrmCheckOut::FormClose()
{
    // A pending tick would otherwise try to focus an edit of the closed dialog.
    tmr->stop();
    refreshQryXsmx();
}

// ---- Tabs, keys and the keypad

void TfrmCheckOut::pcjzChange(int index)
{
    closeKeypad();
    edtDiscountYHMoney->clear();
    edtDiscountMoney->clear();
    if (index == CheckOutTab::Payment)
        focusPay();
    else if (index == CheckOutTab::Member)
        btsk->click();
}

void TfrmCheckOut::leaveToPayment()
{
    // If the payment tab is already current, Qt reports no change and the focus stays where it is.
    pcjz->setCurrentIndex(CheckOutTab::Payment);
}

void TfrmCheckOut::focusPay()
{
    edtPay->selectAll();
    edtPay->setFocus();
}

void TfrmCheckOut::keyPressEvent(QKeyEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        // The key's distance from F1 is the tab number: F3 gives 2, the discount tab. The
        // surcharge tab has no key here.
        pcjz->setCurrentIndex(key - Qt::Key_F1);
        return;
    }
    TForm::keyPressEvent(event);
}

bool TfrmCheckOut::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the event before the control sees it, which covers controls outside
    // the disabled panel too.
    if (m_busy && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == edtDiscountMoney || watched == edtDiscountYHMoney) {
            discountEditPressed(static_cast<QLineEdit*>(watched));
            return TForm::eventFilter(watched, event);
        }
        if (watched == btnZdzk || watched == btnZdyh || watched == bqzzk || watched == btnFreeOrder) {
            bqzzkMouseDown();
            return TForm::eventFilter(watched, event);
        }
        if (watched == edtPay) {
            Fint = 1;
            tmr->start();
            // Queued so that the press is fully handled before the keypad appears; openKeypad
            // checks the state again when it runs.
            if (!FfrmKeyBoardDoc)
                QMetaObject::invokeMethod(this, &TfrmCheckOut::openKeypad, Qt::QueuedConnection);
        } else if (FfrmKeyBoardDoc) {
            // A press on another watched control means the amount entry is over.
            closeKeypad();
        }
        return TForm::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edtPay)
        return payEditKey(key);
    // The member tab's entries: their keys are the tab's own.
    if (watched == Edsk || watched == edtMobile || watched == edmm || watched == edjfdx)
        return TForm::eventFilter(watched, event);
    if (watched == edtDiscountMoney || watched == edtDiscountYHMoney)
        return discountEditKey(static_cast<QLineEdit*>(watched), key);
    if (watched == edtjsje || watched == edtjsbl) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == edtjsje ? btnMoneys : btnBl)->click();
            return true;
        }
        // True blocks the key, so characters other than digits and "." never reach these two
        // edits.
        return !passesMoneyKey(*key);
    }
    if (watched == edqdkh && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F3) {
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// The amount's keys: Enter adds the amount or, with none, settles; Esc leaves; "-" removes the chosen
// payment;
// "\", "g" and "G" settle; only digits, one ".", Backspace and those keys type.
bool TfrmCheckOut::payEditKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeKeypad();
        // Zero means there is nothing to add, so Enter goes on to settle; with 50 typed it adds a
        // payment of 50 first.
        if (TypedAmount(edtPay->text()).isZero())
            btnCheckout->click();
        else
            btnIncMoney->click();
        return true;
    case Qt::Key_Escape:
        btnCancelA->click();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text == u"-") {
        bjsfk->click();
        return true;
    }
    if (text == u"\\" || text == u"g" || text == u"G") {
        btnCheckout->click();
        return true;
    }
    if (!passesMoneyKey(*key))
        return true;
    // The selection is taken out first because the typed "." would replace it: "12.5" fully
    // selected accepts a ".", while "12.5" with nothing selected refuses a second one.
    if (text == u"." && edtPay->text().remove(edtPay->selectedText()).contains(u'.'))
        return true;
    return false;
}

void TfrmCheckOut::payEditChanged()
{
    if (TypedAmountAccepted(edtPay->text()))
        return;
    Dialogs::information(CheckOutText::TypedTooLarge, GMessageTexts[0]);
    edtPay->clear();
    edtPay->setFocus();
}

void TfrmCheckOut::openKeypad()
{
    // This runs later than the press that asked for it, so the keypad may be open already, or the
    // dialog hidden or busy by now.
    if (FfrmKeyBoardDoc || !isVisible() || m_busy)
        return;
    OpenKeyBoardDoc(FfrmKeyBoardDoc, this, edtPay, QCursor::pos());
}

void TfrmCheckOut::closeKeypad()
{
    CloseTouchKeypad(FfrmKeyBoardDoc);
}

void TfrmCheckOut::tmrTimer()
{
    // Stopped at once, so each start gives one tick.
    tmr->stop();
    if (Fint == 1)
        focusPay();
    else if (Fint == 2)
        edtDiscountYHMoney->setFocus();
    else if (Fint == 3)
        edtDiscountMoney->setFocus();
}

// ---- The bill screen's route

bool ShowCheckOutForBillScreen(TfrmAccountDetails& billScreen)
{
    if (!frmCheckOut)
        return false;
    // Cleared before the show, so a result left from an earlier table cannot be read as this
    // one's.
    frmCheckOut->FboolCheckOutOk = false;
    // Pointers are handed over, not copies: the table's data and the bill screen must stay alive
    // for as long as the dialog is shown.
    frmCheckOut->FLstvDataCheckOut = billScreen.FLstvDataAccDetFrm;
    frmCheckOut->FfrmAccountDetailsForCheckOut = &billScreen;
    frmCheckOut->FfrmMainForCheckOut = billScreen.FfrmMain;
    frmCheckOut->ShowModal();
    // Read after the modal show has ended; it is true only when the settlement went through.
    return frmCheckOut->FboolCheckOutOk;
}
