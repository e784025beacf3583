/*
 * Keeps the till's record of money bookings on member cards, so that a booking whose outcome is
 * unknown blocks the next one on the same card. An entry starts in open with State 0 and leaves it
 * once, through closeBooked or closeNotBooked; endWait only clears the waiting mark. The closing
 * updates test State = 0 in their where clause, so the first to close an entry decides. Reading
 * goes through entriesOf and entryOf, which turn table rows back into BookingEntry values.
 */
#include "BookingJournal.h"

#include "Clock.h"
#include "RunningNumbers.h"
#include "untDataBase.h"

namespace {

const QString TableName = QString::fromLatin1(BookingJournal::Table);

// The order is a contract with open, which lists its values position by position; a column added
// here needs its value at the same place there. The key zj is missing because the insert returns
// it.
const QStringList& entryColumns()
{
    static const QStringList columns = {
        QStringLiteral("CreateTime"),  QStringLiteral("MachineNo"),    QStringLiteral("Operator"),
        QStringLiteral("CardNo"),      QStringLiteral("SerialNumber"), QStringLiteral("Kind"),
        QStringLiteral("Amount"),      QStringLiteral("Gift"),         QStringLiteral("Points"),
        QStringLiteral("BeforeValue"), QStringLiteral("AfterValue"),   QStringLiteral("CardRows"),
        QStringLiteral("Waiting"),     QStringLiteral("State"),        QStringLiteral("CardKeys"),
        QStringLiteral("CloseTime")};
    return columns;
}

// Stores one card log row per line. entryOf splits at the same line break, so the text of a row
// must not contain one.
QString rowsText(const QList<CardLogRow>& rows)
{
    QStringList texts;
    for (const CardLogRow& row : rows)
        texts.append(row.toText());
    return texts.join(QLatin1Char('\n'));
}

ResultOf<BookingEntry> entryOf(const TQuery& q)
{
    BookingEntry e;
    e.key = q.value(QStringLiteral("zj")).toLongLong();
    e.createTime = q.fieldString(QStringLiteral("CreateTime"));
    e.machineNo = q.fieldString(QStringLiteral("MachineNo"));
    e.cashier = q.fieldString(QStringLiteral("Operator"));
    e.cardNo = q.fieldString(QStringLiteral("CardNo"));
    e.vipNo = q.fieldString(QStringLiteral("SerialNumber"));
    // The number is checked before it is cast: 0 to 3 are the known kinds, and a stored 4 makes
    // the whole read fail instead of yielding a kind that no switch handles.
    const int kind = q.fieldInteger(QStringLiteral("Kind"));
    if (kind < 0 || kind > int(BookingKind::Refund))
        return ResultOf<BookingEntry>::failure(QStringLiteral("会员卡操作登记损坏"));
    e.kind = BookingKind(kind);
    e.amount = q.fieldMoney(QStringLiteral("Amount"));
    e.gift = q.fieldMoney(QStringLiteral("Gift"));
    e.points = q.fieldMoney(QStringLiteral("Points"));
    e.before = q.fieldMoney(QStringLiteral("BeforeValue"));
    e.after = q.fieldMoney(QStringLiteral("AfterValue"));
    const QString rows = q.fieldString(QStringLiteral("CardRows"));
    // Skipping empty parts makes an empty column give no rows, not one unreadable row.
    for (const QString& text : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ResultOf<CardLogRow> row = CardLogRow::fromText(text);
        if (!row)
            return row.result();
        e.rows.append(row.value());
    }
    e.waiting = q.fieldInteger(QStringLiteral("Waiting")) != 0;
    e.state = BookingEntry::State(q.fieldInteger(QStringLiteral("State")));
    e.keys = q.fieldString(QStringLiteral("CardKeys"));
    return e;
}

// The where text goes into the statement as it stands, so it must be fixed text from this file,
// with values passed in params. One unreadable entry fails the whole list. Sorting by zj lets
// callers take the first as the oldest.
ResultOf<QList<BookingEntry>> entriesOf(const QString& where, const SqlParams& params)
{
    auto q = OpenQuery(QStringLiteral("select * from hyczdj where ") + where + QStringLiteral(" order by zj"),
                       params);
    if (!q)
        return q.result();
    QList<BookingEntry> entries;
    TQuery& query = *q.value();
    for (query.first(); !query.eof(); query.next()) {
        ResultOf<BookingEntry> e = entryOf(query);
        if (!e)
            return e.result();
        entries.append(e.value());
    }
    return entries;
}

// An empty number matches nothing.
QString cardMatch()
{
    // The two placeholders expect the card number first and the member number second. Callers trim
    // both, as open does before storing them.
    return QStringLiteral(
        "State = 0 and ((CardNo <> '' and CardNo = ?) or (SerialNumber <> '' and SerialNumber = ?))");
}

// The State = 0 condition leaves an entry that is already closed as it was, with its state, keys
// and closing time.
Result close(qint64 key, BookingEntry::State state, const QString& keys)
{
    if (!ExecSql(QStringLiteral("update hyczdj set State = ?, Waiting = 0, CardKeys = ?, CloseTime = ? "
                                "where zj = ? and State = 0"),
                 {int(state), keys, Clock::nowText(), key}))
        return Result::failure(QStringLiteral("会员卡操作登记写入失败"));
    return Result::success();
}

} // namespace

QString BookingEntry::operationText() const
{
    switch (kind) {
    case BookingKind::Issue:
        return QStringLiteral("办卡");
    case BookingKind::TopUp:
        return QStringLiteral("充值");
    case BookingKind::PointsReturn:
        return QStringLiteral("积分返还");
    case BookingKind::Refund:
        return QStringLiteral("退款");
    }
    return QString();
}

// A top-up counts with its gift, so 100 with a gift of 20 is shown as 120; the other money kinds
// show the amount alone.
QString BookingEntry::amountText() const
{
    switch (kind) {
    case BookingKind::PointsReturn:
        return points.toText() + QStringLiteral("分");
    case BookingKind::TopUp:
        return (amount + gift).toText() + QStringLiteral("元");
    case BookingKind::Issue:
    case BookingKind::Refund:
        break;
    }
    return amount.toText() + QStringLiteral("元");
}

namespace BookingJournal {

QString undecidedText(const BookingEntry& e)
{
    return QStringLiteral("此卡有未确认的%1（%2 %3），请到云端后台核对后再操作！")
        .arg(e.operationText(), e.createTime, e.amountText());
}

QString completedText(const BookingEntry& e)
{
    return QStringLiteral("上次%1已在云端完成，本机已补记。").arg(e.operationText());
}

QString localFailedText(const BookingEntry& e, const QString& reason)
{
    return QStringLiteral("云端已%1成功，本机记录写入失败：%2").arg(e.operationText(), reason);
}

// Checks for an open entry and inserts the new one under the same lock and transaction; otherwise
// two tills could both find none. Every failure returns before the commit.
ResultOf<qint64> open(const BookingEntry& e)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Two tills opening an entry of one card at once: the second waits here and then finds the first.
    if (Result locked = LockRunningNumber(QStringLiteral("会员卡操作登记")); !locked)
        return locked;
    ResultOf<QList<BookingEntry>> pending = entriesOf(cardMatch(), {e.cardNo.trimmed(), e.vipNo.trimmed()});
    if (!pending)
        return pending.result();
    if (!pending.value().isEmpty())
        return ResultOf<qint64>::failure(undecidedText(pending.value().first()));
    // A new entry is written as waiting and open, without keys or closing time, whatever those
    // fields of e hold. An empty createTime is replaced by the current time.
    ResultOf<qint64> key = InsertRecordReturningKey(
        TableName, entryColumns(),
        {e.createTime.isEmpty() ? Clock::nowText() : e.createTime, e.machineNo, e.cashier, e.cardNo.trimmed(),
         e.vipNo.trimmed(), int(e.kind), e.amount.toDbValue(), e.gift.toDbValue(), e.points.toDbValue(),
         e.before.toDbValue(), e.after.toDbValue(), rowsText(e.rows), 1, int(BookingEntry::State::Open),
         QString(), QString()});
    if (!key)
        return key;
    if (Result done = tx.value().commit(); !done)
        return done;
    return key;
}

// Finds an entry in any state, closed ones included; a missing key is a failure, not an empty
// result.
ResultOf<BookingEntry> find(qint64 key)
{
    ResultOf<QList<BookingEntry>> found = entriesOf(QStringLiteral("zj = ?"), {key});
    if (!found)
        return found.result();
    if (found.value().isEmpty())
        return ResultOf<BookingEntry>::failure(QStringLiteral("会员卡操作登记不存在"));
    return found.value().first();
}

ResultOf<QList<BookingEntry>> openEntries(const QString& cardNo, const QString& vipNo)
{
    return entriesOf(cardMatch(), {cardNo.trimmed(), vipNo.trimmed()});
}

ResultOf<QList<BookingEntry>> openEntriesOfMachine(const QString& machineNo)
{
    return entriesOf(QStringLiteral("State = 0 and MachineNo = ?"), {machineNo});
}

ResultOf<QList<qint64>> closeBooked(qint64 key)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Read before the update for the sake of its card log rows, which are written further down.
    ResultOf<BookingEntry> entry = find(key);
    if (!entry)
        return entry.result();
    // Taking the entry first: of two tills settling it at once, only the one whose update found it open
    // writes the rows (the other waits for the row and then finds it closed).
    auto taken = OpenQuery(QStringLiteral("update hyczdj set State = ?, Waiting = 0, CloseTime = ? "
                                          "where zj = ? and State = 0 returning zj"),
                           {int(BookingEntry::State::Booked), Clock::nowText(), key});
    if (!taken)
        return taken.result();
    // Another till was faster, which counts as success. An entry stored without rows also ends
    // with an empty list, so callers cannot tell the two apart by the keys.
    if (taken.value()->isEmpty())
        return QList<qint64>();
    QList<qint64> keys;
    for (const CardLogRow& row : entry.value().rows) {
        // A failed row returns before the commit, so the state change made above does not stand
        // without its rows.
        ResultOf<qint64> written = appendCardLog(row);
        if (!written)
            return written.result();
        keys.append(written.value());
    }
    // A second update is needed because the keys exist only after the rows have been appended.
    if (!ExecSql(QStringLiteral("update hyczdj set CardKeys = ? where zj = ?"), {joinCardLogKeys(keys), key}))
        return ResultOf<QList<qint64>>::failure(QStringLiteral("会员卡操作登记写入失败"));
    if (Result done = tx.value().commit(); !done)
        return done;
    return keys;
}

Result closeNotBooked(qint64 key)
{
    return close(key, BookingEntry::State::NotBooked, QString());
}

// Leaves State alone, so the entry goes on blocking its card until one of the closing calls
// settles it.
Result endWait(qint64 key)
{
    if (!ExecSql(QStringLiteral("update hyczdj set Waiting = 0 where zj = ?"), {key}))
        return Result::failure(QStringLiteral("会员卡操作登记写入失败"));
    return Result::success();
}

} // namespace BookingJournal
