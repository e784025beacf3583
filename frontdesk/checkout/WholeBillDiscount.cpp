/*
 * Recomputes the money columns of a bill's open lines for a percentage discount, a fixed
 * reduction, a forced discount or the taking back of an opening's discounts. Each operation writes
 * in one transaction and, after the commit, reads the sums again to report the new totals. The
 * caller's state is not modified: the new accumulated values come back in TDiscountDone and have
 * to be handed in with the next call. When open card payments exceed the new due the result only
 * says so; bringing them down is a separate call to LowerCardPayments.
 */
#include "WholeBillDiscount.h"

#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "MemberCharges.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// Rates are whole percents compounded: six decimals hold them exactly.
double rate6(double value)
{
    // A product such as 0.9 * 0.8 can miss 0.72 in its last binary digits; rounding keeps that
    // from deciding a comparison with the cashier's limit.
    return std::round(value * 1e6) / 1e6;
}

// Two decimals, halves away from zero.
Currency r2(Currency value)
{
    return RoundMoney(-1, 0, value);
}

// An entry read as a number; no number reads as 0.
double enteredNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Unreadable text becomes a zero amount, which GiveWholeBillReduction refuses.
Currency enteredMoney(const QString& text)
{
    return Currency::parse(text.trimmed()).value_or(Currency());
}

Currency dueOf(Currency paidIn, DueRounding rounding)
{
    return rounding == DueRounding::Record ? RecordRounding(paidIn) : GeneralRounding(paidIn);
}

struct BillSums
{
    Currency money;
    Currency paidIn;
};

// Sums every open line, including gifts, returns and lines that a discount skips, because the due
// belongs to the whole bill. The sums are left unrounded; callers choose the rounding.
ResultOf<BillSums> billSums(const QString& oddNumbers)
{
    TQuery sums(QStringLiteral("select sum(Money) as a, sum(PaidIn) as b from xsmx where OddNumbers = ? and "
                               "Checkout = 0"),
                {oddNumbers});
    if (Result opened = sums.open(); !opened)
        return opened;
    return BillSums{sums.fieldMoney(QStringLiteral("a")), sums.fieldMoney(QStringLiteral("b"))};
}

ResultOf<Currency> shownDue(const QString& oddNumbers, DueRounding rounding)
{
    auto sums = billSums(oddNumbers);
    if (!sums)
        return sums.result();
    return dueOf(sums.value().paidIn, rounding);
}

// A prefix match, so a method with more text after 会员卡 counts too. The sum that detects an excess
// and the query that lowers the rows share this pattern and must go on matching the same payments.
const QString CardPaymentPattern = LikeLiteral(QStringLiteral("会员卡")) + u'%';

ResultOf<Currency> openCardPayments(const QString& oddNumbers)
{
    TQuery sum(
        QStringLiteral("select sum(PaymentMoney) as hyfk from fkd where Checkout = 0 and OddNumbers = ? and "
                       "PaymentMethod like ? escape '\\'"),
        {oddNumbers, CardPaymentPattern});
    if (Result opened = sum.open(); !opened)
        return opened;
    return sum.fieldMoney(QStringLiteral("hyfk"));
}

// The totals after the write, and whether the open member-card payments exceed the new due.
Result finish(const TDiscountDialog& dialog, DueRounding rounding, TDiscountDone& done)
{
    // Summed afresh rather than derived from the old totals, since each line was rounded on its
    // own.
    auto sums = billSums(dialog.bill.oddNumbers);
    if (!sums)
        return sums.result();
    done.money = GeneralRounding(sums.value().money);
    done.due = dueOf(sums.value().paidIn, rounding);
    auto card = openCardPayments(dialog.bill.oddNumbers);
    if (!card)
        return card.result();
    done.lowerCardPayments = card.value() > done.due;
    return Result::success();
}

// The discountable open lines of the bill, in zj order.
void selectDiscountLines(TQuery& lines, const QString& oddNumbers, DiscountLines rule)
{
    // Lines with a PaidIn of 0 are left out under both rules. IsDiscount is only fetched here;
    // discountLines does the test.
    if (rule == DiscountLines::Delivery)
        lines.setSql(QStringLiteral("select zj, Money, Price, DiscountRate, DiscountYHMoney, IsDiscount from xsmx "
                                    "where OddNumbers = ? and Checkout = 0 and PaidIn <> 0 and Flag <> ? "
                                    "order by zj"),
                     {oddNumbers, LineText::Gift});
    else
        lines.setSql(QStringLiteral("select zj, Money, Price, DiscountRate, DiscountYHMoney, IsDiscount from xsmx "
                                    "where OddNumbers = ? and Checkout = 0 and PaidIn <> 0 and bf1 = 0 and "
                                    "Flag not in (?, ?) order by zj"),
                     {oddNumbers, LineText::Gift, LineText::Return});
}

// Inside the caller's transaction: every discountable open line multiplied by rate (a fraction), or divided
// by it when taking a discount back.
Result discountLines(const QString& oddNumbers, double rate, bool afterDiscountPrice,
                     DiscountLines rule = DiscountLines::Checkout, bool divide = false)
{
    TQuery lines;
    selectDiscountLines(lines, oddNumbers, rule);
    if (Result opened = lines.open(); !opened)
        return opened;
    for (lines.first(); !lines.eof(); lines.next()) {
        // The query also returns lines that may not be discounted; they keep their values.
        if (lines.fieldString(QStringLiteral("IsDiscount")).trimmed() != QStringLiteral("是"))
            continue;
        const Currency money = lines.fieldMoney(QStringLiteral("Money"));
        const double oldRate = lines.fieldDouble(QStringLiteral("DiscountRate"));
        // DiscountRate is a percentage while rate is a fraction: 90 with a rate of 0.8 becomes 72,
        // and dividing 72 by 0.8 gives 90 back.
        const double newRate = rate6(divide ? oldRate / rate : oldRate * rate);
        // Both amounts start from Money, not from the previous PaidIn, so repeated discounts do
        // not pile up rounding differences. With Money 50.00, a new rate of 72 and an earlier
        // reduction of 5.00, the discount is 14.00 and PaidIn is 36.00 - 5.00 = 31.00: the
        // reduction stays whole and is not discounted.
        const Currency discount = r2(money.times(1 - newRate / 100));
        const Currency paidIn =
            r2(money.times(newRate / 100) - lines.fieldMoney(QStringLiteral("DiscountYHMoney")));
        const QVariant zj = lines.value(QStringLiteral("zj"));
        bool written = false;
        if (afterDiscountPrice) {
            // The unit price is not passed through r2, unlike the two line amounts.
            const Currency price = lines.fieldMoney(QStringLiteral("Price")).times(newRate / 100);
            written = ExecSql(
                QStringLiteral("update xsmx set DiscountMoney = ?, AfterDiscountPrice = ?, PaidIn = ?, "
                               "DiscountRate = ? where zj = ?"),
                {discount.toDbValue(), price.toDbValue(), paidIn.toDbValue(), newRate, zj});
        } else {
            written =
                ExecSql(QStringLiteral("update xsmx set DiscountMoney = ?, PaidIn = ?, DiscountRate = ? "
                                       "where zj = ?"),
                        {discount.toDbValue(), paidIn.toDbValue(), newRate, zj});
        }
        if (!written)
            return updateFailure();
    }
    return Result::success();
}

// The lines and the table row's factor, in one transaction.
Result writeDiscount(const TDiscountDialog& dialog, double rate, bool afterDiscountPrice, double factor)
{
    // The commit is reached only when the lines and the table row have both been written, so the
    // stored factor cannot run ahead of the lines.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (Result lines = discountLines(dialog.bill.oddNumbers, rate, afterDiscountPrice, dialog.lines); !lines)
        return lines;
    // factor is the accumulated value, already multiplied by the caller, and replaces the stored
    // one.
    if (!dialog.tableRow.isEmpty() &&
        !ExecSql(QStringLiteral("update zzgl set CurDiscounted = ? where SerialNumber = ?"),
                 {factor, dialog.tableRow}))
        return updateFailure();
    return tx.value().commit();
}

// amount × part / whole, exact to the unit, halves away from zero (amount and whole positive).
Currency proportion(Currency amount, Currency part, Currency whole)
{
    // The sign is taken off first so that a negative part, possible among a delivery's lines, also
    // rounds away from zero. The product is formed in 128 bits because two unit counts multiplied
    // can overflow 64.
    const bool negative = part < Currency();
    const __int128 product = __int128(amount.units()) * (negative ? -part.units() : part.units());
    const __int128 quotient = product / whole.units();
    const __int128 rest = product % whole.units();
    // With amount 100 and whole 3 in units, part 1 leaves 33 rest 1 and stays 33, while part 2
    // leaves 66 rest 2 and becomes 67.
    const auto units = std::int64_t(rest * 2 >= whole.units() ? quotient + 1 : quotient);
    return Currency::fromUnits(negative ? -units : units);
}

// One line as read before the write: reduction is what DiscountYHMoney already holds, share is
// what this reduction adds to it.
struct ShareLine
{
    QVariant zj;
    Currency paidIn;
    Currency reduction;
    Currency share;
};

// The amount over the lines in proportion to their PaidIn; the first takes the rest. Every share lies within
// 0 and its line's PaidIn, and the shares add up to the amount (which is below the lines' sum).
void shareOut(QList<ShareLine>& lines, Currency amount, Currency total)
{
    // 10.00 over three lines of 30.00 gives the second and third 3.33 each and leaves 3.34 for the
    // first.
    Currency given;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        Currency s = r2(proportion(amount, lines[i].paidIn, total));
        // Rounding to two decimals could lift a share above a PaidIn that carries more decimals.
        s = std::clamp(s, Currency(), lines[i].paidIn);
        lines[i].share = s;
        given += s;
    }
    Currency rest = amount - given;
    // Shares rounded up can add up to more than the amount. 0.02 over four lines of 1.00 gives
    // three of them 0.01, so rest is -0.01; the second line gives its 0.01 back and the first ends
    // at 0.
    for (qsizetype i = 1; i < lines.size() && rest < Currency(); ++i) {
        const Currency back = std::min(-rest, lines[i].share);
        lines[i].share -= back;
        rest += back;
    }
    // Shares rounded down can leave the first line more than it costs. For 2.99 over lines of
    // 0.01, 1.00, 1.00 and 1.00, the last three take 0.99 each and rest is 0.02; the second line
    // takes another 0.01 and the first keeps 0.01.
    for (qsizetype i = 1; i < lines.size() && rest > lines[0].paidIn; ++i) {
        const Currency more = std::min(rest - lines[0].paidIn, lines[i].paidIn - lines[i].share);
        lines[i].share += more;
        rest -= more;
    }
    lines[0].share = rest;
}

// The delivery's shares: every line but the first with the largest PaidIn takes its proportion, that line
// the rest, so a gift (PaidIn 0) never goes below 0.
void shareOutOverAll(QList<ShareLine>& lines, Currency amount, Currency total)
{
    // The strict comparison keeps the first of equally large lines. 5.00 over lines of 0.00, 20.00
    // and 10.00 gives 0.00 to the first, 1.67 to the last and the remaining 3.33 to the middle
    // one.
    qsizetype largest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].paidIn > lines[largest].paidIn)
            largest = i;
    Currency given;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == largest)
            continue;
        lines[i].share = r2(proportion(amount, lines[i].paidIn, total));
        given += lines[i].share;
    }
    lines[largest].share = amount - given;
}

// The lines' shares and the table row's reduction, in one transaction; refused when no line takes a share or
// the amount is not below what they cost.
Result writeReduction(const TDiscountDialog& dialog, Currency amount, Currency reductions)
{
    // Opened before the lines are read, so the PaidIn values being shared and the rows written
    // belong to the same transaction.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    const bool delivery = dialog.lines == DiscountLines::Delivery;
    TQuery rows;
    if (delivery)
        rows.setSql(QStringLiteral("select zj, PaidIn, DiscountYHMoney from xsmx where OddNumbers = ? and "
                                   "Checkout = 0 order by zj"),
                    {dialog.bill.oddNumbers});
    else
        rows.setSql(QStringLiteral("select zj, PaidIn, DiscountYHMoney from xsmx where OddNumbers = ? and "
                                   "Checkout = 0 and bf1 = 0 and Flag not in (?, ?) and PaidIn > 0 order by zj"),
                    {dialog.bill.oddNumbers, LineText::Gift, LineText::Return});
    if (Result opened = rows.open(); !opened)
        return opened;
    QList<ShareLine> lines;
    Currency total;
    for (rows.first(); !rows.eof(); rows.next()) {
        lines.append({rows.value(QStringLiteral("zj")), rows.fieldMoney(QStringLiteral("PaidIn")),
                      rows.fieldMoney(QStringLiteral("DiscountYHMoney")), Currency()});
        total += lines.last().paidIn;
    }
    // The caller has made sure that amount is above 0, so passing this test also means a positive
    // total, which proportion needs as its divisor.
    if (lines.isEmpty() || amount >= total)
        return Result::failure(dialog.texts.reductionTooLarge);
    if (delivery)
        shareOutOverAll(lines, amount, total);
    else
        shareOut(lines, amount, total);
    for (const ShareLine& line : lines) {
        // A line without a share would be written back unchanged.
        if (line.share.isZero())
            continue;
        // The share moves from PaidIn to DiscountYHMoney. discountLines subtracts that column
        // again when it recomputes PaidIn, so a later discount does not lose the reduction.
        if (!ExecSql(
                QStringLiteral("update xsmx set DiscountYHMoney = ?, PaidIn = ? where zj = ?"),
                {(line.reduction + line.share).toDbValue(), (line.paidIn - line.share).toDbValue(), line.zj}))
            return updateFailure();
    }
    // reductions is the bill's accumulated sum including this amount, not the amount alone.
    if (!dialog.tableRow.isEmpty() &&
        !ExecSql(QStringLiteral("update zzgl set CurDiscountYHed = ? where SerialNumber = ?"),
                 {reductions.toDbValue(), dialog.tableRow}))
        return updateFailure();
    return tx.value().commit();
}

// Where this is true it takes precedence over limitsPerOpening in the limit checks.
bool cumulative(const TDiscountDialog& dialog)
{
    return !dialog.tableRow.isEmpty();
}

} // namespace

TDiscountTexts CounterDiscountTexts()
{
    // Starts from the dine-in wording; a text that is not replaced here stays as it is there.
    TDiscountTexts texts;
    texts.discountLimit = QStringLiteral(" 折扣率不能超过当前收款员允许的最大折扣，") + u'\n' +
                          QStringLiteral(" 请到系统后台人员设置--收款员设置中修改！");
    texts.reductionLimit = QStringLiteral("优惠金额大于当前收款员允许的最大优惠金额");
    texts.reductionZero = QStringLiteral("优惠金额必须大于零！");
    texts.alreadyDiscounted = QStringLiteral("整单已经打折，不能再次打折！");
    return texts;
}

TDiscountRights CashierDiscountRights()
{
    // Filled by position, so the order must follow the fields of TDiscountRights.
    return {GintDiscount, GintDiscountYH, GdouMaxDiscount, GdouMaxDiscountYH};
}

ResultOf<TDiscountDone> GiveWholeBillDiscount(const TDiscountDialog& dialog, const TDiscountRights& rights,
                                              const TDiscountState& state, const QString& rateText)
{
    const TDiscountTexts& texts = dialog.texts;
    if (rights.discount == 0)
        return Result::failure(texts.noDiscountRight);
    // Read before anything is written, because the card excess is worked out from the old due.
    auto old = shownDue(dialog.bill.oddNumbers, dialog.discountDue);
    if (!old)
        return old.result();
    // An entry of 80 becomes 0.8; an empty one becomes 1, which leaves the lines' rates as they
    // are.
    const double rate = (rateText.trimmed().isEmpty() ? 100 : enteredNumber(rateText)) / 100;
    // The factor the limit is held against. With 0.9 already given and 0.8 entered it is 0.72 for
    // a table or when limits run per opening, otherwise just 0.8.
    const double factor = rate6(cumulative(dialog)            ? rate * state.curDiscounted
                                : dialog.limitsPerOpening ? rate * state.holderZk
                                                          : rate);
    // The right is a lowest factor, so a larger number is stricter: 0.75 refuses 0.72. This test
    // precedes the range test, so an entry of 0 gets the limit text whenever the cashier has a
    // limit above 0.
    if (rate6(rights.maxDiscount) > factor)
        return Result::failure(texts.discountLimit);
    if (rate < 0.01 || rate > 1)
        return Result::failure(texts.rateRange);
    TDiscountDone done;
    done.state = state;
    // Declining is a success with applied still false and the state unchanged. Without a confirm
    // function the discount goes ahead unasked.
    if (dialog.confirm && !dialog.confirm(texts.discountQuestion))
        return done;

    if (Result written = writeDiscount(dialog, rate, dialog.writeAfterDiscountPrice, factor); !written)
        return written;
    done.applied = true;
    // Kept in every mode, since UndoOpeningDiscounts divides by exactly this product.
    done.state.holderZk = rate6(state.holderZk * rate);
    if (cumulative(dialog))
        done.state.curDiscounted = factor;
    if (Result finished = finish(dialog, dialog.discountDue, done); !finished)
        return finished;
    // The excess is the fall of the due: from 100.00 to 80.00 it is 20.00.
    if (done.lowerCardPayments)
        done.cardExcess = old.value() - done.due;
    return done;
}

ResultOf<TDiscountDone> GiveWholeBillReduction(const TDiscountDialog& dialog, const TDiscountRights& rights,
                                               const TDiscountState& state, const QString& amountText)
{
    const TDiscountTexts& texts = dialog.texts;
    if (rights.discountYH == 0)
        return Result::failure(texts.noReductionRight);
    const Currency amount = enteredMoney(amountText);
    const Currency limit = Currency::fromVariant(QVariant(rights.maxDiscountYH));
    // What remains of the cashier's allowance: with a limit of 50.00 and 30.00 already given,
    // 25.00 is refused and 20.00 passes.
    const Currency left = cumulative(dialog)            ? limit - state.curDiscountYHed
                          : dialog.limitsPerOpening ? limit - state.holderYH
                                                    : limit;
    if (left < amount)
        return Result::failure(texts.reductionLimit);
    // Negative entries are refused here too, so the sharing only ever sees a positive amount.
    if (amount <= Currency())
        return Result::failure(texts.reductionZero);
    auto due = shownDue(dialog.bill.oddNumbers, dialog.reductionDue);
    if (!due)
        return due.result();
    // A reduction has to stay below nine tenths of the due: at 100.00, 90.00 is refused and 89.99
    // passes. writeReduction then tests the amount again, against only the lines that take a
    // share.
    if (due.value().times(0.9) <= amount)
        return Result::failure(texts.reductionTooLarge);
    TDiscountDone done;
    done.state = state;
    if (dialog.confirm && !dialog.confirm(texts.reductionQuestion))
        return done;

    const Currency reductions = state.curDiscountYHed + amount;
    if (Result written = writeReduction(dialog, amount, reductions); !written)
        return written;
    done.applied = true;
    done.state.holderYH = state.holderYH + amount;
    if (cumulative(dialog))
        done.state.curDiscountYHed = reductions;
    if (Result finished = finish(dialog, dialog.reductionDue, done); !finished)
        return finished;
    if (done.lowerCardPayments)
        done.cardExcess = amount;
    return done;
}

ResultOf<TDiscountDone> UndoOpeningDiscounts(const TDiscountDialog& dialog, const TDiscountState& state)
{
    TDiscountDone done;
    done.state = state;
    // A product of 1 means nothing to take back; the test above 0 keeps the division in
    // discountLines valid.
    if (state.holderZk < 1 && state.holderZk > 0) {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        // The last argument makes the lines divide by the product of this opening's discounts, so
        // several are undone in one pass. Only holderZk is reset afterwards; curDiscounted and the
        // table row keep their values.
        if (Result lines = discountLines(dialog.bill.oddNumbers, state.holderZk, dialog.writeAfterDiscountPrice,
                                         dialog.lines, true);
            !lines)
            return lines;
        if (Result committed = tx.value().commit(); !committed)
            return committed;
        done.applied = true;
        done.state.holderZk = 1;
    }
    // Runs even when nothing was taken back, so the caller gets current totals either way.
    if (Result finished = finish(dialog, dialog.discountDue, done); !finished)
        return finished;
    return done;
}

ResultOf<TDiscountDone> GiveForcedDiscount(const TDiscountDialog& dialog, const TDiscountState& state,
                                           const QString& rateText, const std::function<bool()>& authorise)
{
    const TDiscountTexts& texts = dialog.texts;
    // The forced discount uses Record rounding before and after the write, whatever discountDue
    // says.
    auto old = shownDue(dialog.bill.oddNumbers, DueRounding::Record);
    if (!old)
        return old.result();
    // One discount per opening: compounding on an earlier one is refused, as is discounting after
    // a reduction.
    if (state.holderZk < 1)
        return Result::failure(texts.alreadyDiscounted);
    if (!state.holderYH.isZero())
        return Result::failure(texts.alreadyReduced);
    const double rate = (rateText.trimmed().isEmpty() ? 100 : enteredNumber(rateText)) / 100;
    const double factor = rate6(state.curDiscounted * rate);
    if (rate < 0.01 || rate > 1)
        return Result::failure(texts.rateRange);
    TDiscountDone done;
    done.state = state;
    // A missing authorise function counts as a refusal, unlike a missing confirm, which lets the
    // other operations go ahead.
    const bool authorised = authorise && authorise();
    // Cleared on both outcomes before anything is written, so one authorisation cannot carry over
    // to the next forced discount.
    GintForcedDiscountAuthorised = 0;
    if (!authorised)
        return done;

    // AfterDiscountPrice is left alone here even if the dialog writes it for ordinary discounts.
    if (Result written = writeDiscount(dialog, rate, false, factor); !written)
        return written;
    done.applied = true;
    done.state.holderZk = rate6(state.holderZk * rate);
    if (cumulative(dialog))
        done.state.curDiscounted = factor;
    if (Result finished = finish(dialog, DueRounding::Record, done); !finished)
        return finished;
    if (done.lowerCardPayments)
        done.cardExcess = old.value() - done.due;
    return done;
}

Result LowerCardPayments(TTransferInfoService& rio, const QString& oddNumbers, Currency excess,
                         const QString& machineNo)
{
    struct CardRow
    {
        int zj = 0;
        Currency before;
        Currency after;
    };
    SqlParams params{oddNumbers, CardPaymentPattern};
    QString onMachine;
    // The condition and its parameter are added together, after the two fixed ones, to keep the
    // placeholders in order.
    if (!machineNo.isEmpty()) {
        onMachine = QStringLiteral(" and MachineNo = ?");
        params << machineNo;
    }
    TQuery rows(QStringLiteral("select zj, PaymentMoney from fkd where Checkout = 0 and OddNumbers = ? and "
                               "PaymentMethod like ? escape '\\'") +
                    onMachine + QStringLiteral(" order by zj"),
                params);
    if (Result opened = rows.open(); !opened)
        return opened;
    QList<CardRow> lowered;
    Currency rest = excess;
    // An excess of 30.00 over rows of 20.00 and 50.00 takes the first to 0 and the second to
    // 40.00. If the rows hold less than the excess, they all go to 0 and the remainder is dropped
    // without an error.
    for (rows.first(); !rows.eof() && rest > Currency(); rows.next()) {
        CardRow row{
            rows.fieldInteger(QStringLiteral("zj")), rows.fieldMoney(QStringLiteral("PaymentMoney")), {}};
        // Zero or negative rows have nothing to give, and subtracting a negative one would enlarge
        // the rest.
        if (row.before <= Currency())
            continue;
        if (row.before >= rest) {
            row.after = row.before - rest;
            rest = Currency();
        } else {
            rest -= row.before;
            row.after = Currency();
        }
        if (row.after != row.before)
            lowered.append(row);
    }
    // No cloud call runs inside the write: the charged rows are given back first.
    for (const CardRow& row : lowered)
        if (Result given = ReverseChargedRow(rio, oddNumbers, row.zj); !given)
            return given;

    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Checkout = 0 is tested again so that a row closed since it was read keeps its amount. A row
    // lowered to 0 stays in fkd.
    for (const CardRow& row : lowered)
        if (!ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ? and Checkout = 0"),
                     {row.after.toDbValue(), row.zj}))
            return updateFailure();
    return tx.value().commit();
}
