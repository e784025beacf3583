// The take-away screen as the counter of the delivery forms: what they read of its sale, and its refresh after
// a send-out.

#include "WnTakeAway.h"

#include "untDataBase.h"

QString TfrmTakeAway::CounterBillNumber() const { return billNumber(); }

QString TfrmTakeAway::CounterDailyNumber() const { return txtrls->text().trimmed(); }

// Reads the remarks from the current line without moving the query. Past the end it takes the last
// line: with 3 lines at eof the row is 2. A sale without lines gives an empty string.
QString TfrmTakeAway::CurrentOrderRemarks() const
{
    if (!hasLines())
        return {};
    const int row = qkcmx->eof() ? qkcmx->recordCount() - 1 : qkcmx->recNo();
    return qkcmx->record(row).value(QStringLiteral("OrderRemarks")).toString();
}

QString TfrmTakeAway::TableNumber() const { return labzh->text(); }

QString TfrmTakeAway::TableName() const { return labzm->text(); }

void TfrmTakeAway::ShowDeliveryTotals(const QString& money, const QString& paidIn)
{
    txtys->setText(money);
    txtss->setText(paidIn);
    ReopenTakeAwayLines();
}

// The new number goes into txtkcdh before the lines are reopened, and the zero totals are written
// after that, so they are what stays on screen.
void TfrmTakeAway::ShowCounterBill(const TNextCounterSale& bill, const QString& zeroTotal)
{
    txtkcdh->setText(bill.oddNumbers);
    txtrls->setText(bill.dailyNumber);
    ReopenTakeAwayLines();
    txtys->setText(zeroTotal);
    txtss->setText(zeroTotal);
    lblDishesNum->setText(QStringLiteral("0"));
}

void TfrmTakeAway::ShowLastSale(const QString& text) { labfk->setText(text); }

// Goes through the button, so it takes the same path as a touch on it.
void TfrmTakeAway::ClickCashDrawer() { bkqx->click(); }
