/*
 * Takes lines off an open bill in two stages. SelectReturnLines widens the picked lines to whole
 * set meals and reports what still has to be asked; BookReturn then deletes unsent lines, books
 * negative lines for the sent ones and sends these to the kitchen. Inside BookReturn the
 * IsSelected column carries the choice from one statement to the next. On a source line bf1 adds
 * up the quantity already returned, so Number minus bf1 is what is left.
 */
#include "BillReturn.h"

#include "Clock.h"
#include "KitchenTickets.h"
#include "untDataBase.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

const QString SetMeal = QStringLiteral("套餐");
const QString SetMealUnit = QStringLiteral("套");
const QString DineIn = QStringLiteral("zc");

Result updateFailure()
{
    return Result::failure(QStringLiteral("退菜失败，账单没有改变"));
}

void trace(const QString& head, const char* mark)
{
    WriteDebugTrace(head + TraceTime() + QString::fromLatin1(mark));
}

// Pairs a line with its row key, by which BookReturn addresses the row it updates.
struct SourceLine
{
    qint64 zj = 0;
    TDeskAccountData line;
};

// Copies all rows into a list before returning, so callers can update xsmx while they walk the
// result.
ResultOf<QList<SourceLine>> readLines(const QString& sql, const SqlParams& params)
{
    auto q = OpenQuery(sql, params);
    if (!q)
        return q.result();
    QList<SourceLine> lines;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        lines.append({qint64(r.value(QStringLiteral("zj")).toLongLong()), XsmxFromQuery(r)});
    return lines;
}

// Appends the keys to params and returns the placeholders for them. Since parameters are
// positional, it has to be called exactly when the IN list is next in the order of the statement's
// question marks.
QString keyList(const QList<qint64>& keys, SqlParams& params)
{
    for (qint64 key : keys)
        params.append(key);
    return SqlPlaceholders(keys.size());
}

// SmallClass tells the head from its components: a component keeps the small class of its own dish
// and shows the set meal only in PriceMode.
bool isHead(const TDeskAccountData& line)
{
    return line.strSmallClass.trimmed() == SetMeal;
}

// A line without a link is handled as a single line even when it is marked as a set meal. Its
// partners could not be found, and an empty link would turn the LIKE pattern into one that matches
// unrelated lines.
bool onSetMeal(const TDeskAccountData& line)
{
    return !line.strbs1.isEmpty() && (isHead(line) || line.strPriceMode.trimmed() == SetMeal);
}

// With Number 3 and bf1 1, 2 can still be returned.
double remainder(const TDeskAccountData& line)
{
    return line.douNumber - line.doubf1;
}

// amount × part ÷ whole; nothing of a line without quantity. The whole is taken to two decimals, as
// quantities are typed.
Currency prorate(Currency amount, double part, double whole)
{
    // Works in whole hundredths, so the zero test is exact and a quantity such as 0.004 counts as
    // none. For an amount of 30.00, part -1 and whole 3 this gives 300 hundredths, and 30.00 × -1
    // × 100 ÷ 300 = -10.00.
    const auto hundredths = std::llround(whole * 100);
    if (hundredths == 0)
        return Currency();
    return amount.times(part).times(100).dividedBy(hundredths);
}

// The set meals' lines of the bill whose link contains link, in zj order.
ResultOf<QList<SourceLine>> setMealLines(const QString& oddNumbers, const QString& link)
{
    return readLines(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND bs1 LIKE ? ESCAPE '\\' "
                                    "ORDER BY zj"),
                     {oddNumbers, QString(u'%' + LikeLiteral(link) + u'%')});
}

} // namespace

Result SelectSetMealLines(const QString& oddNumbers, int flag, const QString& link)
{
    return ExecSql(QStringLiteral(
                       "UPDATE xsmx SET IsSelected = ? WHERE OddNumbers = ? AND bs1 LIKE ? ESCAPE '\\'"),
                   {flag, oddNumbers, QString(u'%' + LikeLiteral(link) + u'%')})
               ? Result::success()
               : updateFailure();
}

Result ClearLineSelection(const QString& oddNumbers)
{
    return ExecSql(QStringLiteral("UPDATE xsmx SET IsSelected = 0 WHERE OddNumbers = ?"), {oddNumbers})
               ? Result::success()
               : updateFailure();
}

// Finds its lines by their ticks, so it has to run before ClearLineSelection. Number > 0 keeps
// earlier return lines out, and COALESCE lets a NULL bf1 count as nothing returned; without it the
// comparison would be NULL and skip the line.
Result RefreshRetreat(const QString& oddNumbers, const QString& reason)
{
    return ExecSql(
               QStringLiteral("UPDATE xsmx SET RetreatReason = ? WHERE IsSelected = 1 AND IsOrder = 1 AND "
                              "Checkout = 0 AND OddNumbers = ? AND Number > 0 AND "
                              "Number - COALESCE(bf1, 0) <> 0"),
               {reason, oddNumbers})
               ? Result::success()
               : updateFailure();
}

ResultOf<QList<qint64>> TickedLines(const QString& oddNumbers)
{
    auto q =
        OpenQuery(QStringLiteral("SELECT zj FROM xsmx WHERE OddNumbers = ? AND IsSelected = 1 ORDER BY zj"),
                  {oddNumbers});
    if (!q)
        return q.result();
    QList<qint64> keys;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        keys.append(r.value(QStringLiteral("zj")).toLongLong());
    return keys;
}

// Reads the lines twice: first to find the picked lines and widen them to their sets, then to keep
// only those still open. It changes nothing in the database; BookReturn reads the lines again,
// because they may have changed while the dialog was open.
ResultOf<TReturnSelection> SelectReturnLines(const QString& serialNumber, const QString& oddNumbers,
                                             const QList<qint64>& keys, bool mayReturn)
{
    if (keys.isEmpty())
        return Result::failure(ReturnText::NothingToReturn);
    SqlParams params{serialNumber, oddNumbers};
    const QString in = keyList(keys, params);
    auto picked =
        readLines(QStringLiteral("SELECT * FROM xsmx WHERE SerialNumber = ? AND OddNumbers = ? AND zj IN (") +
                      in + QStringLiteral(") ORDER BY zj"),
                  params);
    if (!picked)
        return picked.result();
    // A line of a set meal selects the whole set.
    QList<qint64> selected;
    for (const SourceLine& s : picked.value()) {
        if (!onSetMeal(s.line)) {
            selected.append(s.zj);
            continue;
        }
        // The link search has no filter on open quantity or settlement, so it can bring in
        // finished lines of the set. The second read below drops them.
        auto set = setMealLines(oddNumbers, s.line.strbs1);
        if (!set)
            return set.result();
        for (const SourceLine& c : set.value())
            selected.append(c.zj);
    }
    // Two picked lines of one set each add the whole set. Picking 11 and 12 of a set 10, 11, 12
    // yields 10, 11, 12, 10, 11, 12; std::unique removes only neighbouring duplicates, so the sort
    // must come first.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());

    SqlParams openParams{serialNumber, oddNumbers};
    const QString openIn = keyList(selected, openParams);
    auto open = readLines(
        QStringLiteral("SELECT * FROM xsmx WHERE SerialNumber = ? AND OddNumbers = ? AND zj IN (") + openIn +
            QStringLiteral(") AND Number > 0 AND Number - COALESCE(bf1, 0) > 0 AND Checkout = 0 "
                           "ORDER BY zj"),
        openParams);
    if (!open)
        return open.result();
    if (open.value().isEmpty())
        return Result::failure(ReturnText::NothingToReturn);

    TReturnSelection selection;
    // These point into the list held by open, which stays alive and unchanged until the function
    // ends.
    QList<const SourceLine*> sent, heads;
    for (const SourceLine& s : open.value()) {
        selection.keys.append(s.zj);
        if (s.line.intIsOrder == 1) {
            sent.append(&s);
            // Components carry the large class of their own dish, so a set meal adds its head line
            // here and not its components.
            if (s.line.strLargeClass.trimmed() == SetMeal)
                heads.append(&s);
        }
    }
    selection.sent = !sent.isEmpty();
    // The right matters only for sent lines; a selection of unsent lines passes without it, as
    // those are simply deleted.
    if (selection.sent && !mayReturn)
        return Result::failure(ReturnText::NoReturnRight);
    if (selection.sent) {
        // A selected set meal counts as one item.
        const QList<const SourceLine*>& items = sent.size() == 1 ? sent : heads;
        // One sent line is itself the item, otherwise the heads are counted. A set meal with three
        // components gives four sent lines but one head, so it is single; two plain dishes give no
        // head, so they are not.
        selection.single = items.size() == 1;
        if (selection.single)
            selection.remaining = remainder(items.first()->line);
    }
    return selection;
}

// Builds the line in memory only; BookReturn appends it. Dish, price, staff and member data come
// from the source, while machine, guest data and order time come from the current session's
// globals. The line starts as unsent and unprinted, so that the kitchen steps in BookReturn can
// handle it like a fresh one.
TDeskAccountData ReturnLine(const TDeskAccountData& source, double returned, const QString& reason,
                            const QString& link, const QString& orderName, const QString& dailyNumber)
{
    TDeskAccountData r;
    r.strOddNumbers = source.strOddNumbers;
    r.intWaterNo = source.intWaterNo;
    r.strStartTime = source.strStartTime;
    r.strCheckoutTime = source.strCheckoutTime;
    r.strSerialNumber = source.strSerialNumber;
    r.strDeskName = source.strDeskName;
    r.strProductNo = source.strProductNo;
    r.strBarCode = source.strBarCode;
    r.strProductName = source.strProductName;
    r.strename = source.strename;
    r.strUnit = source.strUnit;
    r.douPrice = source.douPrice;
    r.strFlavor = source.strFlavor;
    r.douDiscountRate = source.douDiscountRate;
    // The negative quantity has to be set first, because the amounts below are computed from it.
    // Price 20.00, bf2 2.00, rate 80 and 2 returned give Number -2, Money 22.00 × -2 = -44.00 and
    // DiscountMoney -44.00 × 0.2 = -8.80.
    r.douNumber = -returned;
    r.douMoney = (source.douPrice + source.doubf2).times(r.douNumber);
    r.douDiscountMoney = r.douMoney.times(1 - source.douDiscountRate / 100);
    r.douDiscountYHMoney = prorate(source.douDiscountYHMoney, r.douNumber, source.douNumber);
    r.douAfterDiscountPrice = source.douAfterDiscountPrice;
    // Taken as a share of what was really charged, not recomputed from the price: a paid-in of
    // 54.00 for 3 gives -18.00 for 1 returned.
    r.douPaidIn = prorate(source.douPaidIn, r.douNumber, source.douNumber);
    r.strServiceMark = source.strServiceMark;
    r.strPriceMode = source.strPriceMode;
    r.strIsDiscount = source.strIsDiscount;
    r.strLargeClass = source.strLargeClass;
    r.strInClass = source.strInClass;
    r.strSmallClass = source.strSmallClass;
    r.strMemberNo = source.strMemberNo;
    r.strMemberCardCode = source.strMemberCardCode;
    r.strCashierNo = source.strCashierNo;
    r.strCashierName = source.strCashierName;
    r.strServicerNo = source.strServicerNo;
    r.strServicerName = source.strServicerName;
    r.douCostPrice = source.douCostPrice;
    r.strMachineNo = GstrMachineNo;
    r.strFlag = LineText::Return;
    r.strRetreatReason = reason;
    r.douGuestNumber = GintGuestNumber;
    r.strGuestInfo = GstrGuestInfo;
    r.strIsCommission = source.strIsCommission;
    r.douCommissionMoney = source.douCommissionMoney;
    r.douIntegralMulti = source.douIntegralMulti;
    r.strKitchenPrinting = source.strKitchenPrinting;
    r.intCheckout = 0;
    r.intKitchenPrintingTimes = 0;
    r.strOrderMachine = GstrMachineNo + LineText::FrontDesk;
    r.strOrderName = orderName;
    r.intIsOrder = 0;
    r.intOrderTimes = GintOrderTimes;
    r.strOrderTime = GstrOrderTime;
    r.strbs1 = link;
    r.doubf1 = 0;
    r.doubf2 = -source.doubf2;
    r.doubf3 = source.douPrice;
    r.strbz9 = dailyNumber;
    return r;
}

// The order of the steps matters: ticks are set first because the delete and the read of the
// sources go by them, the new lines must exist before they get a batch and tickets, and the commit
// comes last so that each earlier return leaves the transaction uncommitted.
ResultOf<TBookedReturn> BookReturn(const TReturnRequest& request, const PrintServiceClick& click)
{
    const QString head = QStringLiteral("delete---");
    const QString& bill = request.oddNumbers;
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();

    // The marks of the bill are the selection's.
    if (!request.keys.isEmpty()) {
        SqlParams params;
        const QString in = keyList(request.keys, params);
        // The bill goes in after the keys because its question mark stands behind the IN list.
        params.append(bill);
        if (!ExecSql(QStringLiteral("UPDATE xsmx SET IsSelected = CASE WHEN zj IN (") + in +
                         QStringLiteral(") THEN 1 ELSE 0 END WHERE OddNumbers = ?"),
                     params))
            return updateFailure();
    }
    // Counted before the delete: afterwards a selection of unsent lines only and a selection that
    // has vanished would look the same, both leaving no sources.
    auto unsent = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND "
                                                 "Checkout = 0 AND IsOrder = 0 AND IsSelected = 1"),
                                  {bill}, QStringLiteral("n"));
    if (!unsent)
        return unsent.result();
    if (!ExecSql(QStringLiteral("DELETE FROM xsmx WHERE OddNumbers = ? AND Checkout = 0 AND IsOrder = 0 AND "
                                "IsSelected = 1"),
                 {bill}))
        return updateFailure();

    // Set meal components are left out, as their head brings them in through the link below;
    // listed here as well, they would be returned twice. COALESCE matters because a NULL inside
    // the NOT could make the whole condition NULL and lose an ordinary line.
    auto sources =
        readLines(QStringLiteral("SELECT * FROM xsmx WHERE Checkout = 0 AND IsOrder = 1 AND "
                                 "IsSelected = 1 AND Number > 0 AND Number - COALESCE(bf1, 0) > 0 AND "
                                 "OddNumbers = ? AND NOT (COALESCE(PriceMode, '') = ? AND "
                                 "COALESCE(SmallClass, '') <> ?) ORDER BY zj"),
                  {bill, SetMeal, SetMeal});
    if (!sources)
        return sources.result();
    // Another till removed the lines, or sent one that was asked as unsent (no reason was given for it).
    if (unsent.value() == 0 && sources.value().isEmpty())
        return Result::failure(ReturnText::NothingToReturn);
    if (request.reason.isEmpty() && !sources.value().isEmpty())
        return Result::failure(ReturnText::ChangedMeanwhile);
    trace(head, "------01");

    TBookedReturn booked;
    // Collects the key of each new line, since batch, tickets and sent marks below must touch
    // these rows only.
    const auto append = [&booked](TDeskAccountData& line) -> Result {
        auto key = AppendDeskAccountLine(line);
        if (!key)
            return key.result();
        booked.returnLines.append(key.value());
        return Result::success();
    };
    const QDateTime now = Clock::now();
    int sets = 0;
    for (const SourceLine& s : sources.value()) {
        const double left = remainder(s.line);
        // The remainder is the one just read in this transaction, so a quantity chosen earlier
        // cannot exceed it: with 2 left and 3 asked, 2 are returned.
        const double returned = request.single ? std::min(request.quantity, left) : left;
        if (returned <= 0)
            continue;
        if (isHead(s.line)) {
            trace(head, "------05");
            // The head's full quantity, not its remainder, because the components' quantities are
            // totals for that many sets. The query above guarantees it is greater than zero.
            const double setCount = s.line.douNumber;
            // Two sets of one return get links of their own.
            const QString link =
                SetMealUnit + now.addMSecs(sets++).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
            // The result includes the head itself, so its bf1 and its return line are written in
            // the same loop as those of the components.
            auto set = setMealLines(bill, s.line.strbs1);
            if (!set)
                return set.result();
            trace(head, "------06");
            for (const SourceLine& c : set.value()) {
                // A return line that matches the link is not a source and must not be returned
                // again.
                if (c.line.strFlag.trimmed() == LineText::Return)
                    continue;
                // With 2 sets on the head and 6 of a component, returning 1 set gives 6 × 1 ÷ 2 =
                // 3 of the component, and 2 × 1 ÷ 2 = 1 for the head.
                const double part = c.line.douNumber * returned / setCount;
                trace(head, "------06-1");
                if (!ExecSql(QStringLiteral("UPDATE xsmx SET RetreatReason = ?, bf1 = ? WHERE zj = ?"),
                             {request.reason, c.line.doubf1 + part, c.zj}))
                    return updateFailure();
                trace(head, "------06-2");
                // The new link ties the return lines of this set to each other and keeps them
                // apart from the lines they were returned from.
                TDeskAccountData row =
                    ReturnLine(c.line, part, request.reason, link, s.line.strOrderName, s.line.strbz9);
                if (const Result r = append(row); !r)
                    return r;
                trace(head, "------06-3");
            }
            trace(head, "------08");
            trace(head, "------09");
        } else {
            // The reason also goes on a line returned in full, which RefreshRetreat no longer finds.
            if (!ExecSql(QStringLiteral("UPDATE xsmx SET RetreatReason = ?, bf1 = ? WHERE zj = ?"),
                         {request.reason, s.line.doubf1 + returned, s.zj}))
                return updateFailure();
            trace(head, "------02");
            trace(head, "------03");
            TDeskAccountData row =
                ReturnLine(s.line, returned, request.reason, QString(), s.line.strOrderName, s.line.strbz9);
            if (const Result r = append(row); !r)
                return r;
            trace(head, "------04");
        }
    }
    if (const Result r = RefreshRetreat(bill, request.reason); !r)
        return r;
    if (const Result r = ClearLineSelection(bill); !r)
        return r;

    // Deleting unsent lines alone creates no return lines, so it needs neither batch nor ticket.
    if (!booked.returnLines.isEmpty()) {
        const QString placing = QStringLiteral("下单按钮---");
        auto batches = FreeKitchenBatches(bill, now);
        if (!batches)
            return batches.result();
        booked.batch = batches.value().second;
        // The batch goes in before the keys because bs2 = ? comes ahead of the IN list.
        SqlParams params{booked.batch};
        const QString in = keyList(booked.returnLines, params);
        if (!ExecSql(QStringLiteral("UPDATE xsmx SET bs2 = ? WHERE zj IN (") + in + u')', params))
            return updateFailure();

        trace(placing, "------10");
        PrintServiceInput service;
        service.edzh = request.deskNo;
        service.edkd = request.accountWidth;
        service.eddh = bill;
        service.eddcdfb = booked.batch;
        if (request.printMenuCopy) {
            trace(placing, "------11");
            if (const Result r = click(QStringLiteral("bdcfb"), service); !r)
                return r;
        }
        QList<UnroutedLine> unsent;
        if (request.kitchenPrint) {
            trace(placing, "------12");
            BusinessModeTag = DineIn;
            service.kitchenLines = booked.returnLines;
            if (const Result r = click(QStringLiteral("bcf"), service); !r)
                return r;
            // The call covers the whole bill, so the result is narrowed to the new lines; other
            // unsent dishes would otherwise appear in the cashier's notice.
            auto left = UnroutedLines(bill);
            if (!left)
                return left.result();
            for (const UnroutedLine& line : left.value()) {
                if (booked.returnLines.contains(line.zj))
                    unsent.append(line);
            }
        }
        trace(placing, "------13");
        QList<qint64> marked;
        // With kitchen printing off, unsent is empty and all return lines are marked. Otherwise a
        // line without a route keeps IsOrder 0 and is named in the notice.
        for (qint64 key : booked.returnLines) {
            if (std::none_of(unsent.begin(), unsent.end(),
                             [key](const UnroutedLine& l) { return l.zj == key; }))
                marked.append(key);
        }
        if (!marked.isEmpty()) {
            SqlParams markParams;
            const QString markIn = keyList(marked, markParams);
            if (!ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 1 WHERE IsOrder = 0 AND zj IN (") +
                             markIn + u')',
                         markParams))
                return updateFailure();
        }
        trace(placing, "------14");
        booked.notice = UnroutedNotice(unsent);
    }
    // Committed only after the print steps have succeeded, so a failed click leaves neither return
    // lines nor deletions behind.
    if (const Result r = transaction.value().commit(); !r)
        return r;
    return booked;
}
