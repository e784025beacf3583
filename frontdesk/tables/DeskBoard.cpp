/*
 * Turns the zzgl table rows and the xsmx bill lines into board items, table records and the status
 * pane's contents. Listings go through list(), which runs one joined query and refills m_items
 * between aboutToRelist and relisted. Records are created here by the initial load alone; later
 * reloads overwrite them in place, so pointers to them stay usable. An item holds no link to its
 * record: the two are matched by the table number in the caption. Selecting a table reloads its
 * record first, then derives the buttons, the pane and the item's new caption from it.
 */
#include "DeskBoard.h"

#include "DeskCaption.h"
#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

// The words expected in the Status column. They choose which lines an amount covers and whether
// the pane shows bill details; the numeric Flag drives the picture and the buttons separately.
const QString StatusFree = QStringLiteral("空闲");
const QString StatusOccupied = QStringLiteral("占用");
const QString StatusReserved = QStringLiteral("预订");

// The tables with the sums of PaidIn over each table's bill: all lines, and the open ones (Checkout=0). One
// statement for the whole board instead of one per table.
QString listSql(const QString& condition)
{
    // The LEFT JOIN keeps tables without a bill on the board. Lines must match both table number
    // and bill number, so older bills of the same table add nothing. With a settled line of 30 and
    // an open one of 20, PaidIns is 50 and OpenPaidIns 20. The condition is pasted in as SQL text,
    // so values belong in its ? parameters.
    return QStringLiteral("SELECT z.*, a.PaidIns, a.OpenPaidIns FROM zzgl z LEFT JOIN ("
                          "SELECT SerialNumber, OddNumbers, sum(PaidIn) AS PaidIns,"
                          " sum(CASE WHEN Checkout = 0 THEN PaidIn ELSE 0 END) AS OpenPaidIns"
                          " FROM xsmx WHERE OddNumbers IN (SELECT OddNumbers FROM zzgl) GROUP BY "
                          "SerialNumber, OddNumbers) a"
                          " ON a.SerialNumber = z.SerialNumber AND a.OddNumbers = z.OddNumbers WHERE ") +
           condition + QStringLiteral(" ORDER BY z.SerialNumber, z.zj");
}

// The caption of a listed row; the amount counts only open lines while the row's Status is "占用".
TDeskItem rowItem(const TQuery& row)
{
    const bool occupied = row.fieldString(QStringLiteral("Status")).trimmed() == StatusOccupied;
    const Currency amount =
        row.fieldMoney(occupied ? QStringLiteral("OpenPaidIns") : QStringLiteral("PaidIns"));
    const int flag = row.fieldInteger(QStringLiteral("Flag"));
    return {DeskCaption(flag, row.fieldString(QStringLiteral("SerialNumber")),
                        row.fieldString(QStringLiteral("DeskName")),
                        row.fieldString(QStringLiteral("StartTime")), DeskMoneyText(amount)),
            flag};
}

// The open amount of a table's bill, over its open lines only when asked to.
ResultOf<Currency> openAmount(const TLstvData& data, bool openLinesOnly)
{
    // Both keys are needed: the table number alone would also sum the table's other bills.
    QString sql =
        QStringLiteral("SELECT sum(PaidIn) AS PaidIns FROM xsmx WHERE SerialNumber = ? AND OddNumbers = ?");
    if (openLinesOnly)
        sql += QStringLiteral(" AND Checkout = 0");
    auto sum = GetFieldString(sql, {data.strSerialNumber, data.strOddNumbers}, QStringLiteral("PaidIns"));
    if (!sum)
        return sum.result();
    return Currency::fromVariant(sum.value());
}

} // namespace

// State 0 allows opening and reserving, state 2 opening and clearing. State 1 allows change,
// merge, pre-bill, dish check and checkout, and clearing only once no line is open. State 4 allows
// clearing, plus anti-checkout when antiSettlement is set. hasSettledLines counts only in state 0
// and hasNoOpenLines only in state 1, so callers may pass false for them elsewhere.
TFunctionKeys FunctionKeysForState(int flag, bool antiSettlement, bool hasSettledLines, bool hasNoOpenLines)
{
    TFunctionKeys keys;
    const bool occupied = flag == 1;
    keys.SpeedButtonOA = flag == 0 || flag == 2;
    keys.SpeedButtonCA = occupied;
    keys.SpeedButtonMA = occupied;
    keys.SpeedButtonSA = flag == 0;
    keys.SpeedButtonPreCheck = occupied;
    keys.SpeedButtonHCD = occupied;
    keys.SpeedButtonBackMoney = antiSettlement && (flag == 4 || (flag == 0 && hasSettledLines));
    keys.sbtnCheckOut = occupied;
    keys.SpeedButtonClearA = flag == 2 || flag == 4 || (occupied && hasNoOpenLines);
    return keys;
}

TDeskBoard::TDeskBoard(QObject* parent) : QObject(parent) {}

// m_loaded is set only on success, so a failed load can be repeated. The repeat makes no duplicate
// records, because a query that fails to open adds none.
Result TDeskBoard::loadDeskAccount()
{
    if (m_loaded)
        return Result::success();
    Result result = list(QStringLiteral("z.zj > 0"), {}, true);
    m_loaded = result.ok();
    return result;
}

// Also puts the strip's highlight back to the loaded colour, even when the query fails, which
// undoes the colour set by ShowDeskClass.
void TDeskBoard::loadDeskType()
{
    m_classes.clear();
    TQuery query(QStringLiteral("SELECT * FROM zzfl ORDER BY zj"), {});
    if (query.open()) {
        for (; !query.eof(); query.next())
            m_classes.append(query.fieldString(QStringLiteral("DeskClass")));
    }
    m_classColor = ClassStripLoadedColor;
}

PLstvData TDeskBoard::GetLstvData(const QString& astrSerialNumber) const
{
    return FLstvDataList.find(astrSerialNumber);
}

PLstvData TDeskBoard::GetLstvDataFromLstvCaption(const QString& aLstvCaption) const
{
    return GetLstvData(GetSerialNumberFromLstv(aLstvCaption));
}

// A record can exist without an item, since a filtered listing holds only some tables; that gives
// -1, as a null record does. The index holds only until the next listing.
int TDeskBoard::GetLstvItemsfromLstvData(PLstvData aLstvData) const
{
    if (!aLstvData)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (GetSerialNumberFromLstv(m_items[i].caption) == aLstvData->strSerialNumber)
            return i;
    }
    return -1;
}

void TDeskBoard::refreshDeskAccount(PLstvData aLstvData)
{
    if (!aLstvData || !networkEdition())
        return;
    // Should several rows share a table number, the one with the lowest zj is taken.
    TQuery query(QStringLiteral("SELECT * FROM zzgl WHERE SerialNumber = ? ORDER BY zj LIMIT 1"),
                 {aLstvData->strSerialNumber});
    if (query.open() && !query.isEmpty())
        FillLstvData(*aLstvData, query, false);
}

// Changes the record in memory only: nothing is written to zzgl and no signal is sent. The item
// keeps its old caption and picture until it is updated separately.
void TDeskBoard::SetLstvDataState(PLstvData aLstvData, int flag, int waterNo, int guestNumber,
                                  const QString& status, const QString& oddNumbers, const QString& guestInfo,
                                  const QString& servicerNo, const QString& startTime)
{
    if (!aLstvData)
        return;
    aLstvData->intFlag = flag;
    aLstvData->intWaterNo = waterNo;
    aLstvData->intGuestNumber = guestNumber;
    aLstvData->strStatus = status;
    aLstvData->strOddNumbers = oddNumbers;
    aLstvData->strGuestInfo = guestInfo;
    aLstvData->strServicerNo = servicerNo;
    aLstvData->strStartTime = startTime;
}

// Leaves the caption alone. An index outside the list or an unchanged state is ignored without a
// signal, so callers may pass the -1 of GetLstvItemsfromLstvData directly.
void TDeskBoard::UpdateLstvItem(int index, int aintStatus)
{
    if (index < 0 || index >= m_items.size() || m_items[index].flag == aintStatus)
        return;
    m_items[index].flag = aintStatus;
    emit itemChanged(index);
}

// Does not check the index, so the caller must have done so. An identical item sends no
// itemChanged.
void TDeskBoard::setItem(int index, const TDeskItem& item)
{
    TDeskItem& current = m_items[index];
    if (current.caption == item.caption && current.flag == item.flag)
        return;
    current = item;
    emit itemChanged(index);
}

// The relist signals are sent and the items cleared even when the query fails, so a failed listing
// leaves an empty board rather than stale tables.
Result TDeskBoard::list(const QString& condition, const QVariantList& params, bool initialLoad)
{
    TQuery query(listSql(condition), params);
    Result result = query.open();
    emit aboutToRelist();
    m_items.clear();
    if (result) {
        // Only the network edition copies listed rows into existing records; otherwise the records
        // keep their values in memory.
        const bool reload = !initialLoad && networkEdition();
        for (; !query.eof(); query.next()) {
            m_items.append(rowItem(query));
            if (initialLoad) {
                auto data = std::make_unique<TLstvData>();
                FillLstvData(*data, query, true);
                // Ownership passes to the list here; the raw pointers handed out elsewhere refer
                // to this object.
                FLstvDataList.add(std::move(data));
            } else if (reload) {
                // The listing row is the record's row: copying it is the reload, without a second query.
                if (PLstvData data = GetLstvData(query.fieldString(QStringLiteral("SerialNumber"))))
                    FillLstvData(*data, query, false);
            }
        }
    }
    emit relisted();
    return result;
}

// Surrounding blanks are ignored: " 4 " lists state 4, blanks alone list all tables with zj above
// 0, and "abc" empties the board and fails. The class strip is read again in each case, so its
// highlight colour is reset too.
Result TDeskBoard::ListDesksByFlag(const QString& flag)
{
    Result result = Result::success();
    if (flag.trimmed().isEmpty()) {
        result = list(QStringLiteral("z.zj > 0"), {}, false);
    } else {
        bool ok = false;
        const int state = flag.trimmed().toInt(&ok);
        if (ok) {
            result = list(QStringLiteral("z.Flag = ?"), {state}, false);
        } else {
            // The board is cleared first, as for any listing.
            emit aboutToRelist();
            m_items.clear();
            emit relisted();
            result = Result::failure(QStringLiteral("无效的桌台状态：%1").arg(flag));
        }
    }
    loadDeskType();
    return result;
}

// The filter colour is set before the query, so it stays even when the listing fails, until the
// next loadDeskType.
Result TDeskBoard::ShowDeskClass(const QString& deskClass)
{
    m_classColor = ClassStripFilterColor;
    return list(QStringLiteral("z.Class = ?"), {deskClass}, false);
}

// Looks at the table number only, so settled lines of earlier bills count too. count(WaterNo)
// skips lines whose WaterNo is NULL. A null record counts as having none.
ResultOf<bool> TDeskBoard::HasSettledLines(PLstvData aLstvData)
{
    if (!aLstvData)
        return false;
    auto count = GetFieldInteger(
        QStringLiteral("SELECT count(WaterNo) AS n FROM xsmx WHERE Checkout = 1 AND SerialNumber = ?"),
        {aLstvData->strSerialNumber}, QStringLiteral("n"));
    if (!count)
        return count.result();
    return count.value() > 0;
}

// True for a null record and for a table without lines, since both leave nothing open. Like
// HasSettledLines, it covers all bills of the table.
ResultOf<bool> TDeskBoard::HasNoOpenLines(PLstvData aLstvData)
{
    if (!aLstvData)
        return true;
    auto count = GetFieldInteger(
        QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE Checkout = 0 AND SerialNumber = ?"),
        {aLstvData->strSerialNumber}, QStringLiteral("n"));
    if (!count)
        return count.result();
    return count.value() == 0;
}

// The line tests are queried only in the state whose rule uses them: state 0 with anti-settlement
// on, or state 1. A table in state 2 or 4 costs no query.
TFunctionKeys TDeskBoard::EnabledFunctionKeysStatus(PLstvData aCurLstvData)
{
    if (!aCurLstvData)
        return {};
    const int flag = aCurLstvData->intFlag;
    const bool antiSettlement = GintIsAntiSettlement == 1;
    // A failed line test keeps its button disabled.
    const bool settled = antiSettlement && flag == 0 && HasSettledLines(aCurLstvData).valueOr(false);
    const bool noOpenLines = flag == 1 && HasNoOpenLines(aCurLstvData).valueOr(false);
    return FunctionKeysForState(flag, antiSettlement, settled, noOpenLines);
}

ResultOf<TDeskStatus> TDeskBoard::RefreshLstvtoRightStatus2(int index)
{
    TDeskStatus status;
    if (index < 0 || index >= m_items.size()) {
        // With no table selected only the reservation button can be enabled, and only if at least
        // one table is free.
        auto free = OpenQuery(QStringLiteral(
            "SELECT SerialNumber, DeskName FROM zzgl WHERE Flag = 0 ORDER BY SerialNumber LIMIT 1"));
        if (!free)
            return free.result();
        status.keys.SpeedButtonSA = !free.value()->isEmpty();
        return status;
    }
    PLstvData data = GetLstvDataFromLstvCaption(m_items[index].caption);
    if (!data) {
        // A table added after start-up has no record: it is shown, but nothing can be done with it.
        status.desk = m_items[index].caption.section(QStringLiteral("\r\n"), 0, 0);
        status.search = GetSerialNumberFromLstv(m_items[index].caption);
        return status;
    }
    // Must come first: the keys, the pane and the caption below all read the record, which another
    // till may have changed.
    refreshDeskAccount(data);
    UpdateLstvItem(index, data->intFlag);
    status.keys = EnabledFunctionKeysStatus(data);
    status.search = data->strSerialNumber;
    status.desk = data->strSerialNumber + u'|' + data->strDeskName;
    status.state = data->strStatus;
    const int flag = data->intFlag;
    const QString shortCaption = DeskShortCaption(data->strSerialNumber, data->strDeskName);

    // Free and reserved tables show no bill details, so the tile loses its amount and time and no
    // line is read. With any other flag the caption stays as it was.
    if (data->strStatus == StatusFree || data->strStatus == StatusReserved) {
        if (flag == 0 || flag == 2 || flag == 4)
            setItem(index, {shortCaption, flag});
        return status;
    }

    status.detailsVisible = true;
    status.guests = data->intGuestNumber == 0 ? QString() : QString::number(data->intGuestNumber);
    status.oddNumbers = data->strOddNumbers;
    status.startTime = data->strStartTime;
    Currency moneys;
    Currency paidIns;
    double numbers = 0;
    // Without a bill number there are no lines: an empty number must not pick up another bill's lines.
    if (!data->strOddNumbers.isEmpty()) {
        TQuery lines(QStringLiteral("SELECT ProductName, Number, Price FROM xsmx WHERE OddNumbers = ? AND "
                                    "Checkout = 0 ORDER BY zj"),
                     {data->strOddNumbers});
        Result opened = lines.open();
        if (!opened)
            return opened;
        for (; !lines.eof(); lines.next()) {
            // The amount shown is Price times Number, not the stored Money, so the listed amounts
            // need not add up to the total below.
            const double number = lines.fieldDouble(QStringLiteral("Number"));
            status.lines.append({lines.fieldString(QStringLiteral("ProductName")), DeskQuantityText(number),
                                 lines.fieldMoney(QStringLiteral("Price")).times(number).toString(2)});
        }
        // Aggregates without GROUP BY return exactly one row, even with no matching line, so the
        // fields are read without an end check.
        TQuery totals(
            QStringLiteral("SELECT sum(Number) AS Numbers, sum(Money) AS moneys, sum(PaidIn) AS PaidIns "
                           "FROM xsmx WHERE Checkout = 0 AND OddNumbers = ?"),
            {data->strOddNumbers});
        opened = totals.open();
        if (!opened)
            return opened;
        numbers = totals.fieldDouble(QStringLiteral("Numbers"));
        moneys = totals.fieldMoney(QStringLiteral("moneys"));
        paidIns = totals.fieldMoney(QStringLiteral("PaidIns"));
    }
    status.numbers = DeskQuantityText(numbers);
    status.moneys = DeskMoneyText(moneys);
    status.paidIns = DeskMoneyText(paidIns);

    // In states 4 and 0 the tile shows only the short caption, although the pane still gives the
    // bill's details.
    if (flag == 4 || flag == 0) {
        setItem(index, {shortCaption, flag});
    } else {
        Currency amount;
        if (!data->strOddNumbers.isEmpty()) {
            // Makes the same choice as rowItem, open lines for an occupied table and the whole
            // bill otherwise, so selecting a tile does not switch its amount to another basis.
            auto sum = openAmount(*data, data->strStatus == StatusOccupied);
            if (!sum)
                return sum.result();
            amount = sum.value();
        }
        setItem(index, {DeskCaption(flag, data->strSerialNumber, data->strDeskName, data->strStartTime,
                                    DeskMoneyText(amount)),
                        flag});
    }
    return status;
}
