/*
 * Runs the checkout dialog in which a sale is paid and settled. FormShow resets the entries and
 * loads the payment methods and the sale's open payment rows; adding or removing a payment then
 * reloads the list and recomputes the totals. bjzClick passes the sale to SettleCounterSale and,
 * once it is settled, moves the take-away screen on to the next one. m_busy shuts out input and
 * closing while a service call runs, and m_settled tells FormCloseQuery whether
 * CloseCounterCheckOut still has to run.
 */
#include "kcjzfrm.h"

#include "CheckOutControls.h"
#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "Dialogs.h"
#include "DineInSettlement.h"
#include "DiscountTabParts.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "MemberTab.h"
#include "SaleRemarks.h"
#include "TakeAwayAdd.h"
#include "TakeAwayWaiting.h"
#include "WnTakeAway.h"
#include "dhkxzfrm.h"
#include "jichengfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnAccountDetails.h"
#include "wnKeyBoardDoc.h"

#include <QCursor>
#include <QDir>
#include <QKeyEvent>

Tkcjzfom* kcjzfom = nullptr;

namespace {

// Keys that carry a character: only digits and "." pass in a money edit; control keys pass anyway.
bool passesMoneyKey(const QKeyEvent& key)
{
    // Arrows give an empty text and Backspace a non-printable character, so both pass here; "5"
    // and "." pass by the test below, while "a" and "-" fail it.
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    const QChar c = text.at(0);
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool secondPoint(const QLineEdit* edit, const QKeyEvent& key)
{
    // Typing replaces the selection, so selected text is left out of the search: in "12.50" a new
    // "." is refused, but with the whole text selected it is accepted.
    return key.text() == u"." && QString(edit->text()).remove(edit->selectedText()).contains(u'.');
}

bool debugFolderExists()
{
    // QDir takes an empty path as the working directory, which exists, so an unset folder has to
    // be ruled out first.
    return !GstrDebugDir.isEmpty() && QDir(GstrDebugDir).exists();
}

} // namespace

Tkcjzfom::~Tkcjzfom()
{
    qDeleteAll(m_moreItems);
    // Only the instance behind the global clears it; destroying another one leaves the pointer
    // valid.
    if (kcjzfom == this)
        kcjzfom = nullptr;
}

TCheckOutBill Tkcjzfom::bill() const
{
    // Built anew from the two captions at each call, so payment calls work on the sale the dialog
    // is showing at that moment.
    return CounterBill(billNumber(), CounterDeskNo(txtjzdqzz->text()));
}

QString Tkcjzfom::billNumber() const
{
    return txtjzdh->text().trimmed();
}

// ---- Show

void Tkcjzfom::FormShow()
{
    // No upload while the sale is being paid; the online-order reminder waits.
    m_uploadingOnShow = GboolUploading;
    // The former value was saved just above, so FormClose can restore it even when the flag was
    // already set before the show.
    GboolUploading = true;
    GboolCheckoutDialogOpen = true;
    m_busy = false;
    m_settled = false;
    // FormCloseQuery closes the checkout by this copy, so it concerns the sale the dialog was
    // opened for whatever the caption holds by then.
    m_bill = billNumber();
    bjz->setEnabled(true);
    // The ticket choice, this opening's reductions, the free order.
    r3->setChecked(Gintjzddy == 0);
    // bjzClick decides on the ticket by r3 alone, so a Gintjzddy of 0 means a printed ticket by
    // default.
    r1->setChecked(Gintjzddy != 0);
    FdouYHje = Currency();
    btnFreeOrder->setVisible(GboolFreeOrderMethod);
    FboolFreeOrder = false;
    // The keypad and the daily number only with the debug folder.
    const bool debug = debugFolderExists();
    txtrls->setVisible(debug);
    panlsz->setVisible(debug);
    pnlOldSave->hide();
    pal->move(45, 40);
    // The shop's methods.
    Combfkfs->clear();
    Combfkfs->setEditText(QStringLiteral("其它"));
    loadMethods();
    // The surcharge items and the remark words.
    {
        // Adding items to an empty combo box makes the first one current; without the blocker that
        // would be signalled as if the cashier had picked a surcharge.
        const QSignalBlocker blocker(combjs);
        combjs->clear();
        if (auto items = SurchargeItems())
            combjs->addItems(items.value());
        combjs->setCurrentIndex(-1);
    }
    checkfp->setChecked(false);
    loadRemarkWords();
    // The sale's open payment rows.
    loadPayments();
    // The payment tab with its entries emptied.
    {
        // Blocked so that returning to the first tab does not run the tab-change handling in the
        // middle of the reset; the focus is set further down.
        const QSignalBlocker blocker(pcjz);
        pcjz->setCurrentIndex(FastFoodTab::Payment);
    }
    // showTotals overwrites edyfje and edzl below. If the recompute fails, they stay at 0 and
    // empty instead of showing the previous sale's amounts.
    edyfje->setText(QStringLiteral("0"));
    edzl->clear();
    labzk->setText(QStringLiteral("1"));
    labyh->setText(QStringLiteral("0"));
    for (QLineEdit* e : {edjsje, edjsbl, edqdkh, edyhje, edzkl})
        e->clear();
    FstrNames.clear();
    edje->setText(QStringLiteral("0"));
    pal->hide();
    // The totals, then the first method chosen.
    bfkzlClick();
    focusPay();
    btnPaymentMethodClick(1);
    // A quick button without a caption has no method behind it, so it must not be clickable.
    btnPaymentMethod2->setEnabled(!btnPaymentMethod2->text().isEmpty());
    btnPaymentMethod3->setEnabled(!btnPaymentMethod3->text().isEmpty());
    Combfkfs->setEnabled(Combfkfs->count() > 0);
    strPaymentMoreiniCation = QStringLiteral("更多结账方式");
    btnPaymentMethodMore->setText(strPaymentMoreiniCation);
    // Chosen again because chooseQuick is given strPaymentMoreiniCation, which was not yet reset
    // at the first call.
    btnPaymentMethodClick(1);
    setWindowTitle(FboolIsTakeAway ? QStringLiteral("快餐结账") : QStringLiteral("正餐结账"));
}

void Tkcjzfom::loadMethods()
{
    auto methods = ReceptionMethods();
    if (!methods)
        Dialogs::error(methods.message(), GMessageTexts[0]);
    // A failed read gives an empty list: the message is shown, the combo box stays empty and
    // FormShow then disables it.
    const QStringList names = methods.valueOr({});
    methodButtons().showNames(names);
    // The first three names belong to the quick buttons; with five names, the combo box gets
    // names[3] and names[4].
    for (int row = 3; row < names.size(); ++row)
        Combfkfs->addItem(names[row]);
    // The menu's items are made once and kept until the destructor deletes them through
    // m_moreItems. A second assignment would lose the pointers to the first set.
    if (FboolOneTimeCreate)
        m_moreItems = methodButtons().addMenuItems(names);
    FboolOneTimeCreate = false;
}

// ---- Totals and the payment list

void Tkcjzfom::bfkzlClick()
{
    // The totals are worked out anew from the bill and not from the amounts on show. On failure
    // the old texts stay.
    auto totals = RecomputeCheckOutTotals(bill());
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    showTotals(totals.value());
}

void Tkcjzfom::showTotals(const TCheckOutTotals& totals)
{
    edys->setText(ShownMoney(totals.Money));
    edss->setText(ShownMoney(totals.Due));
    edyfje->setText(ShownMoney(totals.Paid));
    txtzl->setText(totals.showPayCaption());
    edzl->setText(totals.showPayText());
    // The pole display shows what is still owed, or the change as a negative amount.
    if (GintGuXinExport > 0 && jichengfom) {
        jichengfom->Edit1->setText((-totals.Change).toString(2));
        jichengfom->Button1->click();
        // "4" goes with change to give back and "2" with everything else: a Change of 3 sends -3
        // and "4", a Change of -12.5 sends 12.5 and "2", and zero sends "2".
        jichengfom->Edit2->setText(totals.Change > Currency() ? QStringLiteral("4") : QStringLiteral("2"));
        jichengfom->Button2->click();
    }
    if (FfrmTakeAway)
        FfrmTakeAway->txtss->setText(edss->text());
}

void Tkcjzfom::RefreshSaleTotals()
{
    // Reads the screen totals and does not touch the paid amount or the change; bjsfkClick
    // therefore clicks bfkzl afterwards to bring those up to date.
    auto totals = CounterScreenTotals(billNumber());
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    const TSaleScreenTotals& t = totals.value();
    edys->setText(ShownMoney(t.Money));
    edss->setText(ShownMoney(t.Due));
    // The dialog serves one owner at a time, and the take-away screen comes first. The owner gets
    // PaidIn, while the dialog's own field shows Due.
    if (FfrmTakeAway) {
        FfrmTakeAway->txtys->setText(ShownMoney(t.Money));
        FfrmTakeAway->txtss->setText(ShownMoney(t.PaidIn));
        FfrmTakeAway->txtzkyh->setText(ShownMoney(t.Offer));
    } else if (FfrmAccountDetailsCheckOut) {
        FfrmAccountDetailsCheckOut->lblMoney->setText(ShownMoney(t.Money));
        FfrmAccountDetailsCheckOut->lblPaidIn->setText(ShownMoney(t.PaidIn));
        FfrmAccountDetailsCheckOut->lblYHMoney->setText(ShownMoney(t.Offer));
    }
}

void Tkcjzfom::loadPayments(qint64 selectKey)
{
    // A selectKey of 0 means keep the present selection, so its key is read before the query is
    // reopened and the grid refilled.
    const QString current = selectKey != 0 ? QString::number(selectKey) : selectedPaymentKey();
    ReopenQuery(*qfkfs, QStringLiteral("select * from fkd where Checkout = 0 and OddNumbers = ? order by zj"),
                {billNumber()});
    CheckOutControls::showPaymentRows(*DBGridEh1, *qfkfs, current);
}

QString Tkcjzfom::selectedPaymentKey() const { return CheckOutControls::selectedPaymentKey(*DBGridEh1); }

// ---- Payment methods and entry

TPaymentMethodButtons Tkcjzfom::methodButtons() const
{
    return {{btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3}, btnPaymentMethodMore, pmpay};
}

QString Tkcjzfom::chosenMethod() const
{
    // The choice itself is just the number in FintPaymentMethod; the helper is rebuilt from the
    // form's widgets at each call and turns that number into the method's text.
    return methodButtons().chosenText(FintPaymentMethod);
}

void Tkcjzfom::btnPaymentMethodClick(int method)
{
    FintPaymentMethod = method;
    methodButtons().chooseQuick(method, strPaymentMoreiniCation);
    focusPay();
}

void Tkcjzfom::btnPaymentMethodMoreClick()
{
    closeKeypad();
    pmpay->popup(QCursor::pos());
}

void Tkcjzfom::pmpayItemClick(QAction* item)
{
    if (!item)
        return;
    // 4 stands for a method picked from the menu, next to the numbers the quick buttons pass, such
    // as the 1 used by FormShow.
    FintPaymentMethod = 4;
    methodButtons().chooseMenuItem(*item);
    focusPay();
}

void Tkcjzfom::btjfkClick()
{
    if (m_busy)
        return;
    // The cleaned text is written back first, so the amount handed to AddPayment is the one the
    // cashier sees.
    edje->setText(CounterTypedText(edje->text()));
    auto added =
        AddPayment(bill(), CounterPaymentDefaults(), chosenMethod(), edje->text(), AuthoriseFreeOrder);
    if (!added) {
        refusal(added.message(), edje);
        return;
    }
    // Success without a row: nothing was recorded and there is no message to show. For a free
    // order the amount goes back to 0; otherwise it stays for another try.
    if (!added.value().added) {
        if (chosenMethod() == FkdText::FreeOrder)
            edje->setText(QStringLiteral("0"));
        return;
    }
    // The key of the new row is passed on so that the list selects that row.
    loadPayments(added.value().zj);
    bfkzl->click();
    edje->clear();
}

void Tkcjzfom::cashButtonClick(const QString& amount)
{
    // Replaces whatever was typed and goes through the add button, so a cash button meets the same
    // checks as a typed amount.
    edje->setText(amount);
    btjfk->click();
}

void Tkcjzfom::bjsfkClick()
{
    if (m_busy)
        return;
    const QString key = selectedPaymentKey();
    if (DBGridEh1->rowCount() == 0 || key.isEmpty())
        return;
    // Checked before the question, so the cashier is not asked to confirm a removal that would be
    // refused.
    if (Result removable = CanRemovePayment(key.toLongLong()); !removable) {
        Dialogs::information(removable.message(), GMessageTexts[0]);
        return;
    }
    if (!confirmed(CheckOutText::RemoveQuestion))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto removed = RemovePayment(rio, bill(), key.toLongLong());
    holdInput(false);
    if (!removed)
        Dialogs::error(removed.message(), GMessageTexts[0]);
    // A member row's discount may have come off the lines.
    RefreshSaleTotals();
    reopenTakeAwayLines();
    // The screen, the list and the totals are refreshed after a failed removal too, so they show
    // what is stored and not what was attempted.
    loadPayments();
    bfkzl->click();
    edje->clear();
}

// ---- The settlement

void Tkcjzfom::bjzClick()
{
    // A second settle key or click must not start another settlement of the same sale while the
    // first is running.
    if (m_busy || !bjz->isEnabled())
        return;
    closeKeypad();
    TTransferInfoService rio;
    TSettlementRequest request;
    request.counter.oddNumbers = billNumber();
    request.counter.deskText = txtjzdqzz->text();
    request.counter.invoiceIssued = checkfp->isChecked();
    request.method = chosenMethod();
    request.typedAmount = edje->text();
    request.freeOrder = FboolFreeOrder;
    request.printTicket = r3->isChecked();
    request.creditCustomer = edqdkh->text();
    // SettleCounterSale calls this back when it needs the confirmation. After a yes, the panel is
    // painted with repaint at once, because the settlement goes on without returning to the event
    // loop here.
    request.confirm = [this] {
        if (!confirmed(SettlementText::ConfirmQuestion))
            return false;
        pal->show();
        pal->raise();
        pal->repaint();
        return true;
    };
    request.admin = AuthoriseFreeOrder;
    // The request keeps only a pointer; rio is declared before the request and outlives the call.
    request.rio = &rio;

    bjz->setEnabled(false);
    holdInput(true);
    auto outcome = SettleCounterSale(request);
    // Input must be released before Close is reached below, since FormCloseQuery refuses to close
    // while m_busy is set.
    holdInput(false);
    bjz->setEnabled(true);

    if (!outcome) {
        pal->hide();
        // The failed attempt may have changed the payment rows, so the list and the totals are
        // read again before the message appears.
        loadPayments();
        bfkzl->click();
        const QString& text = outcome.message();
        // These four messages concern the amount or the method, so the cursor goes to edje with
        // its text selected; for other messages the focus is left alone.
        refusal(text, text == SettlementText::TypedTooLarge || text == CheckOutText::NoMethod ||
                              text == SettlementText::EnterAmount || text == SettlementText::NotEnough
                          ? edje
                          : nullptr);
        return;
    }
    const TSettlementOutcome& done = outcome.value();
    // No error, yet not settled: the dialog stays open without a message, ready for another try.
    if (!done.settled) {
        pal->hide();
        loadPayments();
        bfkzl->click();
        focusPay();
        return;
    }
    // Set before Close, because FormCloseQuery would otherwise run CloseCounterCheckOut on a sale
    // that is already settled.
    m_settled = true;
    for (const QString& notice : done.notices)
        Dialogs::information(notice, GMessageTexts[0]);
    // A ticket that failed to print is only reported; the sale stays settled and the screen still
    // moves on.
    if (!done.ticket)
        Dialogs::error(done.ticket.message(), GMessageTexts[0]);
    moveTakeAwayOn(done);
    if (GintGuXinExport > 0 && jichengfom) {
        jichengfom->Edit1->setText(done.poleAmount);
        jichengfom->Button1->click();
        jichengfom->Edit2->setText(done.poleIndicator);
        jichengfom->Button2->click();
    }
    Close();
}

// The screen shows the next sale: its number, no lines, the last sale's text, ordering mode, no table.
void Tkcjzfom::moveTakeAwayOn(const TSettlementOutcome& done)
{
    if (!FfrmTakeAway)
        return;
    FfrmTakeAway->txtkcdh->setText(done.nextOddNumbers);
    FfrmTakeAway->ReopenTakeAwayLines();
    FfrmTakeAway->txtys->setText(QStringLiteral("0"));
    FfrmTakeAway->txtss->setText(QStringLiteral("0"));
    if (GintOpenAccountBox == 1)
        FfrmTakeAway->bkqx->click();
    FfrmTakeAway->labfk->setText(done.lastSaleText);
    // The two captions belong together: txtxs shows ordering as the present mode, while bxs
    // carries the word for the other one.
    FfrmTakeAway->bxs->setText(EntryModeText(TEntryMode::Return));
    FfrmTakeAway->txtxs->setText(EntryModeText(TEntryMode::Order));
    FfrmTakeAway->txtrls->setText(done.nextDailyNumber);
    FfrmTakeAway->labzh->clear();
    FfrmTakeAway->labzm->clear();
    FfrmTakeAway->edzh->clear();
}

void Tkcjzfom::holdInput(bool held)
{
    // Disabling the two containers stops the controls inside them; the flag covers the rest
    // through the click handlers, eventFilter and FormCloseQuery. Calls do not nest: the first
    // release unlocks everything, so each hold needs its own release on every path.
    m_busy = held;
    pcjz->setEnabled(!held);
    panlsz->setEnabled(!held);
}

void Tkcjzfom::refusal(const QString& text, QWidget* focus)
{
    Dialogs::information(text, GMessageTexts[0]);
    if (focus) {
        focus->setFocus();
        // With the text selected, the next key typed replaces the refused entry.
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->selectAll();
    }
}

bool Tkcjzfom::confirmed(const QString& question) const
{
    if (!dhkxzfom)
        return Dialogs::confirm(question, GMessageTexts[0]);
    dhkxzfom->dh->setText(question);
    dhkxzfom->ShowModal();
    // Only 1 is a yes; any other value left in the global counts as a no.
    return GintConfirmResult == 1;
}

// ---- Leaving

void Tkcjzfom::reopenTakeAwayLines()
{
    if (FfrmTakeAway)
        FfrmTakeAway->ReopenTakeAwayLines();
    else if (FfrmAccountDetailsCheckOut)
        FfrmAccountDetailsCheckOut->refreshQryXsmx();
}

void Tkcjzfom::bqxClick()
{
    if (m_busy)
        return;
    if (!confirmed(CheckOutText::CancelQuestion))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto left = CancelCounterCheckOut(rio, billNumber());
    holdInput(false);
    // The dialog stays open after a failed cancel, with the rows and totals read again, so the
    // cashier can retry or go on with the payment.
    if (!left) {
        Dialogs::error(left.message(), GMessageTexts[0]);
        loadPayments();
        bfkzl->click();
        return;
    }
    if (!left.value().notice.isEmpty())
        Dialogs::information(left.value().notice, GMessageTexts[0]);
    RefreshSaleTotals();
    reopenTakeAwayLines();
    DBGridEh1->setRowCount(0);
    qfkfs->close();
    memberTab->clearMemberFields();
    m_settled = true; // nothing is left to drop
    Close();
}

bool Tkcjzfom::FormCloseQuery()
{
    if (m_busy)
        return false;
    closeKeypad();
    // Runs when the dialog is closed without a settlement or a completed cancel. A failure is only
    // reported: the dialog closes all the same, because true is returned below.
    if (!m_settled && !m_bill.isEmpty()) {
        TTransferInfoService rio;
        holdInput(true);
        auto left = CloseCounterCheckOut(rio, m_bill);
        holdInput(false);
        if (!left)
            Dialogs::error(left.message(), GMessageTexts[0]);
        else if (!left.value().notice.isEmpty())
            Dialogs::information(left.value().notice, GMessageTexts[0]);
    }
    return true;
}

void Tkcjzfom::FormClose()
{
    // Otherwise a press just before closing could still move the focus after the dialog has gone.
    tmr->stop();
    GboolUploading = m_uploadingOnShow;
    GboolCheckoutDialogOpen = false;
    // The instance is used again, and FormCloseQuery relies on this flag being false for a new
    // sale.
    m_settled = false;
}

// ---- Tabs, keys and the keypad

void Tkcjzfom::pcjzChange(int index)
{
    // Emptied at every tab change, so a half-typed reduction is not waiting there when the cashier
    // comes back.
    edyhje->clear();
    edzkl->clear();
    if (index == FastFoodTab::Payment) {
        focusPay();
    } else if (index == FastFoodTab::Member) {
        memberTab->btskClick();
    } else if (index == FastFoodTab::Discount) {
        edyhje->setFocus();
    } else if (index == FastFoodTab::Remark) {
        auto remark = SaleRemark(billNumber());
        // A remark that cannot be read is shown as empty, without a message.
        labzdbz->setText(remark ? remark.value() : QString());
    }
}

void Tkcjzfom::leaveToPayment()
{
    pcjz->setCurrentIndex(FastFoodTab::Payment);
}

void Tkcjzfom::focusPay()
{
    edje->selectAll();
    edje->setFocus();
}

bool Tkcjzfom::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the event, so watched widgets that stay enabled do not react during
    // a service call either.
    if (m_busy && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        return true;
    // The pointer over a method button closes the keypad (its click does not).
    if (event->type() == QEvent::Enter) {
        for (QObject* method :
             {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore})
            if (watched == method)
                closeKeypad();
        return TForm::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == edje || watched == edzkl || watched == edyhje) {
            // 1 is the payment amount, 2 edyhje and 3 edzkl; openKeypad and tmrTimer use the same
            // numbers, so the three places must change together.
            Fint = watched == edje ? 1 : watched == edyhje ? 2 : 3;
            tmr->start();
            // Queued so that the keypad opens after this mouse press has been dealt with, not from
            // inside the filter.
            if (!FfrmKeyBoardDoc)
                QMetaObject::invokeMethod(this, &Tkcjzfom::openKeypad, Qt::QueuedConnection);
        } else if (FfrmKeyBoardDoc) {
            closeKeypad();
        }
        return TForm::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edje)
        return editKey(key);
    if (watched == DBGridEh1) {
        const QString text = key->text();
        if (text == u"\\" || text == u"g" || text == u"G") {
            bjz->click();
            return true;
        }
        return TForm::eventFilter(watched, event);
    }
    if (watched == edzkl || watched == edyhje) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter only moves the focus to the tab's button here, so the reduction is not applied
            // yet; in the two surcharge fields below, Enter clicks the button straight away.
            closeKeypad();
            (watched == edzkl ? bzdzk : bzdyh)->setFocus();
            return true;
        }
        return !passesMoneyKey(*key) || secondPoint(static_cast<QLineEdit*>(watched), *key);
    }
    if (watched == edjsje || watched == edjsbl) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == edjsje ? bjsxm : bjsbl)->click();
            return true;
        }
        return !passesMoneyKey(*key);
    }
    return TForm::eventFilter(watched, event);
}

// The amount's keys: Enter adds the amount or, with none, settles; "\", "g" and "G" settle; Up and Down move
// the method list; F1 to F3 choose a tab; only digits, one ".", Backspace and those keys type.
bool Tkcjzfom::editKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
        // Qt numbers the function keys in sequence, so F1 gives tab 0 and F3 gives tab 2.
        // Reordering the tabs changes what these keys open.
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Combfkfs->count() > 0) {
            const int step = key->key() == Qt::Key_Up ? -1 : 1;
            // The index is held within the list and does not wrap: with four entries, Down at 3
            // stays at 3, and Up with nothing chosen (-1) goes to 0.
            Combfkfs->setCurrentIndex(qBound(0, Combfkfs->currentIndex() + step, Combfkfs->count() - 1));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeKeypad();
        // btjfkClick empties the amount after adding it, so typing an amount and pressing Enter
        // twice first records the payment and then settles.
        if (TypedAmount(edje->text()).isZero())
            bjz->click();
        else
            btjfk->click();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text == u"\\" || text == u"g" || text == u"G") {
        bjz->click();
        return true;
    }
    // True drops the key here, while false lets the edit handle it as usual.
    if (!passesMoneyKey(*key) || secondPoint(edje, *key))
        return true;
    return false;
}

void Tkcjzfom::edjeChange()
{
    if (TypedAmountAccepted(edje->text()))
        return;
    Dialogs::information(CheckOutText::TypedTooLarge, GMessageTexts[0]);
    // The refused amount is removed whole and not shortened, so no partly cut figure can be taken
    // for a payment.
    edje->clear();
    edje->setFocus();
}

// A digit's virtual key code is 0x30 plus the digit, so "7" sends 0x37. A caption that is neither
// a digit nor listed here converts to 0 and would type "0".
void Tkcjzfom::panlszKey(const QString& key)
{
    // The keys go to the entry that has the focus, as typed keys do.
    if (key == u"←┘")
        (void)SimulateKey(VK_RETURN);
    else if (key == u"≮")
        (void)SimulateKey(VK_BACK);
    else if (key == u"Del")
        (void)SimulateKey(VK_DELETE);
    else if (key == u"·")
        (void)SimulateKey(VK_OEM_PERIOD);
    else
        (void)SimulateKey(0x30 + key.toInt());
}

void Tkcjzfom::openKeypad()
{
    // This runs later than the press that queued it, so the state is checked again: the dialog may
    // have closed, become busy or opened a keypad since.
    if (FfrmKeyBoardDoc || !isVisible() || m_busy)
        return;
    QLineEdit* target = Fint == 2 ? edyhje : Fint == 3 ? edzkl : edje;
    OpenKeyBoardDoc(FfrmKeyBoardDoc, this, target, QCursor::pos());
}

void Tkcjzfom::closeKeypad()
{
    CloseTouchKeypad(FfrmKeyBoardDoc);
}

void Tkcjzfom::tmrTimer()
{
    // Stopped first, so each press in an entry gives the focus back only once.
    tmr->stop();
    if (Fint == 1)
        focusPay();
    else if (Fint == 2)
        edyhje->setFocus();
    else if (Fint == 3)
        edzkl->setFocus();
}

// ---- The take-away screen's route

void ShowFastFoodCheckoutDialog(const TFastFoodCheckoutHandOff& handOff)
{
    if (!kcjzfom)
        return;
    // The captions and the take-away flag must be set before ShowModal, because FormShow reads the
    // bill number, the payments and the window title from them.
    kcjzfom->txtjzdh->setText(handOff.txtjzdh);
    kcjzfom->txtrls->setText(handOff.txtrls);
    kcjzfom->txtjzdqzz->setText(handOff.txtjzdqzz);
    kcjzfom->FfrmTakeAway = handOff.FfrmTakeAway;
    kcjzfom->FboolIsTakeAway = handOff.FboolIsTakeAway;
    // Cleared so that the refresh methods cannot reach an account details window left over from
    // another use of this instance.
    kcjzfom->FfrmAccountDetailsCheckOut = nullptr;
    kcjzfom->FLstvDataCheckOut = nullptr;
    kcjzfom->ShowModal();
    // The dialog stays in memory, so the link to the screen is dropped as soon as the show ends.
    kcjzfom->FfrmTakeAway = nullptr;
}
