/*
 * Fills the discount tab and turns its buttons into changes to the bill. The handlers of btnZdzk,
 * btnZdyh and bqzzk pass the dialog data, the current state and the typed text to a Give function,
 * and discountOutcome sends the answer on to discountRefused or discountGiven. Between clicks the
 * state lives in two hidden labels, lblZk and lblYH, and in two fields of FLstvDataCheckOut:
 * discountState reads them and discountGiven writes them back. The key and press handlers serve
 * the two entries and the keypad.
 */
#include "wnCheckOut.h"

#include "CheckOutControls.h"
#include "Dialogs.h"
#include "DiscountTabParts.h"
#include "GlobalVal.h"
#include "transferInfoService.h"
#include "wnForDiscout.h"
#include "wnKeyBoardDoc.h"

#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>

// The discount tab: the whole-bill discount, the reduction, the forced discount and the lowering of the card
// payments they leave above the due.

namespace {

QPushButton* tabButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    QPushButton* b = CheckOutControls::button(parent, name, text);
    b->setToolTip(hint);
    return b;
}

} // namespace

void TfrmCheckOut::buildDiscountTab(QWidget* page)
{
    edtDiscountMoney = CheckOutControls::edit(page, "edtDiscountMoney");
    edtDiscountYHMoney = CheckOutControls::edit(page, "edtDiscountYHMoney");
    btnZdzk = tabButton(page, "btnZdzk", QStringLiteral("折扣"), QStringLiteral("整单折扣"));
    btnZdyh = tabButton(page, "btnZdyh", QStringLiteral("优惠"), QStringLiteral("整单优惠"));
    bqzzk = tabButton(page, "bqzzk", QStringLiteral("强制折扣"), QStringLiteral("强制折扣"));
    // These two labels are storage, not display: they sit in the hidden panel and hold the rate
    // and the reduction as text, which discountState reads back through HolderRate and
    // HolderMoney.
    lblZk = new QLabel(QStringLiteral("1"), pnlHidden);
    lblZk->setObjectName(QStringLiteral("lblZk"));
    lblYH = new QLabel(QStringLiteral("0"), pnlHidden);
    lblYH->setObjectName(QStringLiteral("lblYH"));
    bskcl = tabButton(pnlHidden, "bskcl", QStringLiteral("刷储值卡后处理"), {});
    btnFreeOrder->setParent(page);

    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("折扣率"), page), 0, 0);
    layout->addWidget(edtDiscountMoney, 0, 1);
    layout->addWidget(btnZdzk, 0, 3);
    layout->addWidget(bqzzk, 0, 4);
    layout->addWidget(new QLabel(QStringLiteral("优惠金额"), page), 1, 0);
    layout->addWidget(edtDiscountYHMoney, 1, 1);
    layout->addWidget(btnZdyh, 1, 3);
    layout->addWidget(btnFreeOrder, 2, 3);
    layout->setRowStretch(3, 1);

    edtDiscountMoney->installEventFilter(this);
    edtDiscountYHMoney->installEventFilter(this);
    connect(btnZdzk, &QPushButton::clicked, this, &TfrmCheckOut::btnZdzkClick);
    connect(btnZdyh, &QPushButton::clicked, this, &TfrmCheckOut::btnZdyhClick);
    connect(bqzzk, &QPushButton::clicked, this, &TfrmCheckOut::bqzzkClick);
    connect(bskcl, &QPushButton::clicked, this, &TfrmCheckOut::bskclClick);
}

// Reads FLstvDataCheckOut without testing it, as discountState does, so a click handler has to
// test the pointer before it calls either.
TDiscountDialog TfrmCheckOut::discountDialog() const
{
    TDiscountDialog dialog;
    dialog.bill = bill();
    dialog.tableRow = FLstvDataCheckOut->strSerialNumber;
    dialog.confirm = [](const QString& question) { return Dialogs::confirm(question, GMessageTexts[0]); };
    return dialog;
}

// holderNoNumber is handed to HolderRate together with the label; the forced discount passes 1,
// the other two pass 0.
TDiscountState TfrmCheckOut::discountState(double holderNoNumber) const
{
    TDiscountState state;
    state.curDiscounted = FLstvDataCheckOut->douCurDiscounted;
    state.curDiscountYHed = FLstvDataCheckOut->douCurDiscountYHed;
    state.holderZk = HolderRate(lblZk, holderNoNumber);
    state.holderYH = HolderMoney(lblYH);
    return state;
}

// The reaction depends on comparing the message with the strings of TDiscountTexts, so a refusal
// must carry exactly that text to be recognised. A bill already discounted or reduced is reported
// without naming the entry, a missing right empties the entry, and other refusals leave the typed
// text for correction.
void TfrmCheckOut::discountRefused(const QString& text, QLineEdit* entry)
{
    const TDiscountTexts texts;
    if (text == texts.alreadyDiscounted || text == texts.alreadyReduced) {
        reportFailure(text);
        return;
    }
    if (text == texts.noDiscountRight || text == texts.noReductionRight)
        entry->clear();
    reportFailure(text, entry);
}

void TfrmCheckOut::discountOutcome(const ResultOf<TDiscountDone>& done, QLineEdit* entry,
                                   const QString& doneText)
{
    if (!done) {
        discountRefused(done.message(), entry);
        return;
    }
    // A successful result that was not applied leaves the form as it is, with the typed text still
    // in the entry.
    if (done.value().applied)
        discountGiven(done.value(), entry, doneText);
}

void TfrmCheckOut::discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText)
{
    lblZk->setText(HolderRateText(done.state.holderZk));
    lblYH->setText(ShownMoney(done.state.holderYH));
    FLstvDataCheckOut->douCurDiscounted = done.state.curDiscounted;
    FLstvDataCheckOut->douCurDiscountYHed = done.state.curDiscountYHed;
    edtMoney->setText(ShownMoney(done.money));
    edtPaidIn->setText(ShownMoney(done.due));
    // Else a card payment above the new due would be paid out as change.
    if (done.lowerCardPayments) {
        // bskclClick reads this global, and click() runs it before returning. The excess must
        // therefore be stored first, and the attempt to lower the payments is over before the
        // refresh below.
        GdouCardPayExcess = done.cardExcess;
        bskcl->click();
    }
    refreshQryXsmx();
    Dialogs::information(doneText, GMessageTexts[0]);
    entry->clear();
    pcjz->setCurrentIndex(CheckOutTab::Payment);
    btnbfkzl->click();
    focusPay();
}

void TfrmCheckOut::btnZdzkClick()
{
    if (m_busy || !FLstvDataCheckOut)
        return;
    auto done = GiveWholeBillDiscount(discountDialog(), CashierDiscountRights(), discountState(0),
                                      edtDiscountMoney->text());
    discountOutcome(done, edtDiscountMoney, TDiscountTexts().discountDone);
}

void TfrmCheckOut::btnZdyhClick()
{
    if (m_busy || !FLstvDataCheckOut)
        return;
    auto done = GiveWholeBillReduction(discountDialog(), CashierDiscountRights(), discountState(0),
                                       edtDiscountYHMoney->text());
    discountOutcome(done, edtDiscountYHMoney, TDiscountTexts().reductionDone);
}

void TfrmCheckOut::bqzzkClick()
{
    if (m_busy || !FLstvDataCheckOut)
        return;
    // Uses the same entry as the ordinary discount, but hands over AuthoriseForcedDiscount as a
    // function in place of the cashier's rights.
    auto done = GiveForcedDiscount(discountDialog(), discountState(1), edtDiscountMoney->text(),
                                   AuthoriseForcedDiscount);
    discountOutcome(done, edtDiscountMoney, TDiscountTexts().forcedDone);
}

void TfrmCheckOut::bskclClick()
{
    if (!FLstvDataCheckOut)
        return;
    TTransferInfoService rio;
    // Input is held only for the service call and released before an error box can appear. The
    // payments are loaded again after success and failure alike.
    holdInput(true);
    Result lowered = LowerCardPayments(rio, FLstvDataCheckOut->strOddNumbers, GdouCardPayExcess);
    holdInput(false);
    if (!lowered)
        Dialogs::error(lowered.message(), GMessageTexts[0]);
    loadPayments();
}

void TfrmCheckOut::bqzzkMouseDown()
{
    closeKeypad();
}

// Whole percents in the rate, money in the reduction; Enter gives, Esc leaves, Backspace in an empty entry
// returns to the payment tab, Up and Down move between the two.
bool TfrmCheckOut::discountEditKey(QLineEdit* entry, QKeyEvent* key)
{
    const bool rate = entry == edtDiscountMoney;
    switch (key->key()) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
        // Qt numbers F1 to F3 consecutively, so the difference is the tab index: F3 gives 2, the
        // discount tab. The order in which the constructor adds the tabs has to match.
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QLineEdit* other = rate ? edtDiscountYHMoney : edtDiscountMoney;
        if ((key->key() == Qt::Key_Up) != rate)
            return false;
        other->selectAll();
        other->setFocus();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeKeypad();
        (rate ? btnZdzk : btnZdyh)->click();
        return true;
    case Qt::Key_Escape:
        btnCancelZk->click();
        return true;
    case Qt::Key_Backspace:
        if (entry->text().isEmpty()) {
            btnBackZk->click();
            return true;
        }
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QChar c = text.at(0);
    if (c >= u'0' && c <= u'9')
        return false;
    // The selected text is taken out first because typing replaces it. In 12.5 with .5 selected a
    // new point is accepted, as 12 contains none; with nothing selected it is swallowed. In the
    // rate entry a point reaches the final return and is swallowed like a letter.
    if (c == u'.' && !rate)
        return entry->text().remove(entry->selectedText()).contains(u'.');
    return true;
}

void TfrmCheckOut::discountEditPressed(QLineEdit* entry)
{
    const bool rate = entry == edtDiscountMoney;
    Fint = rate ? 3 : 2;
    tmr->start();
    if (rate)
        closeKeypad();
    if (FfrmKeyBoardDoc)
        return;
    entry->selectAll();
    // Queued so that the keypad opens after the current press has been processed. The dialog is
    // the context object, so the call is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, entry] { openKeypadOver(entry); }, Qt::QueuedConnection);
}

void TfrmCheckOut::openKeypadOver(QLineEdit* entry)
{
    // Tested again because the call arrives late: by then a keypad may be open, or the dialog may
    // be hidden or busy.
    if (FfrmKeyBoardDoc || !isVisible() || m_busy)
        return;
    OpenKeyBoardDoc(FfrmKeyBoardDoc, this, entry, QCursor::pos());
}
