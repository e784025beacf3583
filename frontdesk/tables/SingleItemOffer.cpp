/*
 * Checks, calculates and stores price offers on a single bill line. CheckSingleItemOffer tests
 * rights and input, then for a discount, reduction or new price runs ApplySingleItemOffer on a
 * copy, so the check and the write follow the same money rules. WriteSingleItemOffer reads the
 * open line again inside a transaction and repeats the check before it applies and stores the
 * result, because the line may have changed since the cashier was asked. Cancelling a gift has its
 * own path, which checks no rights.
 */
#include "SingleItemOffer.h"

#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

const QString NotAllowed = QStringLiteral("否");

// An empty or unreadable text counts as fallback.
Currency moneyOf(const QString& text, Currency fallback)
{
    const std::optional<Currency> value = Currency::parse(text.trimmed());
    return value ? *value : fallback;
}

double rateOf(const QString& text)
{
    bool ok = false;
    // Unreadable text gives 0, which lies below the lowest permitted rate of 1 and is therefore
    // refused by the range tests.
    const double rate = text.trimmed().toDouble(&ok);
    return ok ? rate : 0;
}

bool isGift(const TDeskAccountData& line)
{
    return line.strFlag.trimmed() == LineText::Gift;
}

// The new unit price keeps the line's rate: the rate discounts the price, the flavour add-on is charged
// in full.
void applyNewPrice(TDeskAccountData& line, Currency price)
{
    // The price must be set before LineMoney and RecomputePaidIn are given the line. With price
    // 20, quantity 2 and rate 90, the discount money is 20 * 2 * 0.10 = 4 and the discounted unit
    // price is 18.
    const double rate = line.douDiscountRate;
    line.douPrice = price;
    line.douMoney = LineMoney(line);
    line.douDiscountMoney = price.times(line.douNumber).times((100 - rate) / 100);
    line.douAfterDiscountPrice = price.times(rate / 100);
    RecomputePaidIn(line);
}

// Makes doubf3 the unit price again and drops both the discount and the reduction, so the paid-in
// amount equals the line's money. The gift flag and the product name are not touched here.
void applyPriceAtEntry(TDeskAccountData& line)
{
    line.douPrice = line.doubf3;
    line.douMoney = LineMoney(line);
    line.douAfterDiscountPrice = line.doubf3;
    line.douDiscountRate = 100;
    line.douDiscountYHMoney = Currency();
    line.douDiscountMoney = Currency();
    line.douPaidIn = line.douMoney;
}

// A reduction may not exceed what the discount leaves charged.
Result reductionStillFits(const TDeskAccountData& line)
{
    // With money 100 and discount money 10, a reduction of 90 still fits and 90.01 is refused.
    if (line.douDiscountYHMoney > line.douMoney - line.douDiscountMoney)
        return Result::failure(SingleItemText::ReductionTooLarge);
    return Result::success();
}

// The open line zj; LineGone when it is no longer on the bill.
ResultOf<TDeskAccountData> openLine(qint64 zj)
{
    // A settled line and a deleted one both give an empty result here, so callers get the same
    // LineGone for either.
    auto row = OpenQuery(QStringLiteral("select * from xsmx where zj = ? and Checkout = 0"), {zj});
    if (!row)
        return row.result();
    if (row.value()->isEmpty())
        return ResultOf<TDeskAccountData>::failure(SingleItemText::LineGone);
    return XsmxFromQuery(*row.value());
}

} // namespace

TOfferRights LoggedInOfferRights()
{
    return {GintDiscount, GintDiscountYH, GintGive, GintChangePrice};
}

QString SingleItemLabel(const TDeskAccountData& line)
{
    return QStringLiteral("[") + line.strProductNo + QStringLiteral("] ") + line.strProductName;
}

Result CheckSingleItemOffer(const TDeskAccountData& line, const TSingleItemRequest& request,
                            const TOfferRights& rights)
{
    // The dish's own ban applies to discount and reduction only; gift, new price and restore do
    // not look at it.
    const bool banned = line.strIsDiscount.trimmed() == NotAllowed;
    switch (request.Action) {
    case TSingleItemAction::Discount: {
        if (rights.Discount == 0)
            return Result::failure(SingleItemText::NoDiscountRight);
        if (banned)
            return Result::failure(SingleItemLabel(line) + SingleItemText::NoDiscountAllowed);
        const double rate = rateOf(request.Text);
        // Written as a negated range so that a value that is not a number, for which both
        // comparisons are false, is refused too.
        if (!(rate >= 1 && rate <= 100))
            return Result::failure(SingleItemText::RateRange);
        // The trial runs on a copy because the line is only being checked; it finds an existing
        // reduction that no longer fits under the new rate.
        TDeskAccountData after = line;
        return ApplySingleItemOffer(after, request);
    }
    case TSingleItemAction::Reduction: {
        if (rights.Reduction == 0)
            return Result::failure(SingleItemText::NoReductionRight);
        if (banned)
            return Result::failure(SingleItemLabel(line) + SingleItemText::NoReductionAllowed);
        TDeskAccountData after = line;
        return ApplySingleItemOffer(after, request);
    }
    case TSingleItemAction::Gift:
        if (rights.Gift == 0)
            return Result::failure(SingleItemText::NoGiftRight);
        return Result::success();
    case TSingleItemAction::NewPrice: {
        if (rights.ChangePrice == 0)
            return Result::failure(SingleItemText::NoPriceRight);
        if (!line.strRetreatReason.trimmed().isEmpty())
            return Result::failure(SingleItemText::PriceOfReturn);
        if (isGift(line))
            return Result::failure(SingleItemText::PriceOfGift);
        const QString text = request.Text.trimmed();
        // Empty text is tested first because moneyOf would turn it into the line's present price
        // instead of the zero refused below. Text that cannot be read does fall back to the
        // present price. ApplySingleItemOffer reads the text in the same way, and the two must
        // stay alike.
        const Currency price = text.isEmpty() ? Currency() : moneyOf(text, line.douPrice);
        if (price.isZero())
            return Result::failure(SingleItemText::PriceZero);
        TDeskAccountData after = line;
        return ApplySingleItemOffer(after, request);
    }
    case TSingleItemAction::Restore:
        return Result::success();
    }
    return Result::success();
}

Result CheckSingleItemOfferAt(qint64 zj, const TSingleItemRequest& request, const TOfferRights& rights)
{
    auto line = openLine(zj);
    if (!line)
        return line.result();
    return CheckSingleItemOffer(line.value(), request, rights);
}

Result ApplySingleItemOffer(TDeskAccountData& line, const TSingleItemRequest& request)
{
    // All work is done on a copy that replaces the line only at the end, so a refused request
    // leaves the caller's line unchanged.
    TDeskAccountData after = line;
    switch (request.Action) {
    case TSingleItemAction::Discount:
        if (Result rated = ApplyDiscountRate(after, rateOf(request.Text)); !rated)
            return Result::failure(SingleItemText::RateRange);
        // The rate is changed first, since the room left for the reduction depends on the new
        // discount money.
        if (Result fits = reductionStillFits(after); !fits)
            return fits;
        break;
    case TSingleItemAction::Reduction:
        // Empty or unreadable text counts as a reduction of zero. Whatever the reason
        // ApplyReduction fails for, the cashier is told that the amount is too large.
        if (Result reduced = ApplyReduction(after, moneyOf(request.Text, Currency())); !reduced)
            return Result::failure(SingleItemText::ReductionTooLarge);
        break;
    case TSingleItemAction::Gift:
        MakeGift(after);
        break;
    case TSingleItemAction::NewPrice: {
        const QString text = request.Text.trimmed();
        const Currency price = text.isEmpty() ? Currency() : moneyOf(text, line.douPrice);
        if (price.isZero())
            return Result::failure(SingleItemText::PriceZero);
        applyNewPrice(after, price);
        if (Result fits = reductionStillFits(after); !fits)
            return fits;
        break;
    }
    case TSingleItemAction::Restore:
        applyPriceAtEntry(after);
        break;
    }
    line = after;
    return Result::success();
}

Result WriteSingleItemOffer(qint64 zj, const TSingleItemRequest& request, const TOfferRights& rights)
{
    // The transaction begins before the line is read, so that reading, checking and updating
    // belong together. Every refusal below returns before the commit.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto row = openLine(zj);
    if (!row)
        return row.result();
    TDeskAccountData line = row.value();
    if (Result allowed = CheckSingleItemOffer(line, request, rights); !allowed)
        return allowed;
    if (Result applied = ApplySingleItemOffer(line, request); !applied)
        return applied;
    // The update writes all columns an action can change, whichever action was asked for: Flag,
    // ProductName and bf2 are written along with the money columns. A new action that changes
    // another field needs its column added here.
    if (!ExecSql(QStringLiteral("update xsmx set Price = ?, Money = ?, DiscountRate = ?, DiscountMoney = ?, "
                                "DiscountYHMoney = ?, AfterDiscountPrice = ?, PaidIn = ?, Flag = ?, "
                                "ProductName = ?, bf2 = ? where zj = ?"),
                 {line.douPrice.toDbValue(), line.douMoney.toDbValue(), line.douDiscountRate,
                  line.douDiscountMoney.toDbValue(), line.douDiscountYHMoney.toDbValue(),
                  line.douAfterDiscountPrice.toDbValue(), line.douPaidIn.toDbValue(), line.strFlag,
                  line.strProductName, line.doubf2.toDbValue(), zj}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return tx.value().commit();
}

ResultOf<std::optional<qint64>> SingleOfferCandidate(const QString& oddNumbers)
{
    auto rows = OpenQuery(QStringLiteral("select zj from xsmx where not (PriceMode = '套餐' and "
                                         "COALESCE(SmallClass, '') = '') and OddNumbers = ? and IsSelected = 1 "
                                         "and Number > 0 and Checkout = 0 order by zj"),
                          {oddNumbers.trimmed()});
    if (!rows)
        return rows.result();
    // No ticked line and several ticked lines both give a successful but empty result, so a caller
    // tells them from a database error by testing the result before the optional.
    if (rows.value()->recordCount() != 1)
        return std::optional<qint64>();
    return std::optional<qint64>(rows.value()->value(QStringLiteral("zj")).toLongLong());
}

Result CancelLineGift(qint64 zj)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto row = openLine(zj);
    if (!row)
        return row.result();
    TDeskAccountData line = row.value();
    // A line that is not a gift any more needs no change; the empty transaction is committed and
    // the call succeeds, so cancelling twice does no harm.
    if (!isGift(line))
        return tx.value().commit();
    CancelGift(line);
    // Only the columns listed are stored; the unit price, rate and discount money in the table
    // stay as they were.
    if (!ExecSql(QStringLiteral("update xsmx set ProductName = ?, Flag = ?, DiscountYHMoney = ?, PaidIn = ? "
                                "where zj = ?"),
                 {line.strProductName, line.strFlag, line.douDiscountYHMoney.toDbValue(),
                  line.douPaidIn.toDbValue(), zj}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return tx.value().commit();
}

bool RateOverLimit(const QString& text)
{
    // Shorter text passes so that a rate can be typed digit by digit. "95" is not tested, "100"
    // passes, and "101" and "0.5" are refused. The length is that of the text as typed, blanks
    // included.
    if (text.size() < 3)
        return false;
    const double rate = rateOf(text);
    return rate > 100 || rate < 1;
}
