/*
 * Turns one member-card operation into a row of czjl and stores it. buildCardLogRow fills a
 * CardLogRow from the input, the login globals and the clock without touching the database;
 * appendCardLog or appendCardLogs then inserts it and hands back the keys. In between, a row can
 * live as JSON through toText and fromText. The 21 columns are described in parallel lists:
 * cardLogColumns and valuesOf must agree position by position, and TextFields with MoneyFields
 * must cover every member, so a new column has to be added to all of them.
 */
#include "CardLog.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace {

struct WordOf
{
    CardOperation operation;
    const char16_t* word;
};

// The single mapping between operations and stored words, read in both directions by operateWord
// and operationOfWord. A new CardOperation needs an entry here, or its rows get an empty Operate.
// The words are also compared with stored text, so changing one makes older rows unrecognisable to
// operationOfWord.
constexpr std::array<WordOf, 9> Words{{{CardOperation::Issue, u"办卡"},
                                       {CardOperation::TopUp, u"充值"},
                                       {CardOperation::Gift, u"赠送"},
                                       {CardOperation::PointsReturn, u"返还"},
                                       {CardOperation::Refund, u"退款"},
                                       {CardOperation::Cancel, u"注销"},
                                       {CardOperation::LossReport, u"挂失"},
                                       {CardOperation::LossUndo, u"解挂"},
                                       {CardOperation::Replacement, u"换卡"}}};

const QString Cash = QStringLiteral("现金");

// Text and money members of the row by column name, for the text form.
struct TextField
{
    const char* name;
    QString CardLogRow::*member;
};
struct MoneyField
{
    const char* name;
    Currency CardLogRow::*member;
};

// A member missing from this table or from MoneyFields would silently come back empty after toText
// and fromText. The order is free, because fromText looks values up by name.
constexpr std::array<TextField, 16> TextFields{{{"CardNo", &CardLogRow::CardNo},
                                                {"SerialNumber", &CardLogRow::SerialNumber},
                                                {"UName", &CardLogRow::UName},
                                                {"Operate", &CardLogRow::Operate},
                                                {"DateTime", &CardLogRow::DateTime},
                                                {"Time", &CardLogRow::Time},
                                                {"NewCard", &CardLogRow::NewCard},
                                                {"OldDateTime", &CardLogRow::OldDateTime},
                                                {"NewDateTime", &CardLogRow::NewDateTime},
                                                {"Operator", &CardLogRow::Operator},
                                                {"CardType", &CardLogRow::CardType},
                                                {"SalesmanNo", &CardLogRow::SalesmanNo},
                                                {"SalesmanName", &CardLogRow::SalesmanName},
                                                {"MachineNo", &CardLogRow::MachineNo},
                                                {"OddNumbers", &CardLogRow::OddNumbers},
                                                {"PaymentMethod", &CardLogRow::PaymentMethod}}};
constexpr std::array<MoneyField, 5> MoneyFields{{{"DepositMoney", &CardLogRow::DepositMoney},
                                                 {"AmountConsumpt", &CardLogRow::AmountConsumpt},
                                                 {"Integral", &CardLogRow::Integral},
                                                 {"PreviousBalance", &CardLogRow::PreviousBalance},
                                                 {"PostBalance", &CardLogRow::PostBalance}}};

// The values carry no names, so their order alone ties them to cardLogColumns: DepositMoney is
// fifth here and must stay fifth there. Swapping two text members would still insert, but into the
// wrong columns.
SqlParams valuesOf(const CardLogRow& r)
{
    return {r.CardNo,
            r.SerialNumber,
            r.UName,
            r.Operate,
            r.DepositMoney.toDbValue(),
            r.DateTime,
            r.Time,
            r.NewCard,
            r.OldDateTime,
            r.NewDateTime,
            r.Operator,
            r.CardType,
            r.AmountConsumpt.toDbValue(),
            r.Integral.toDbValue(),
            r.PreviousBalance.toDbValue(),
            r.PostBalance.toDbValue(),
            r.SalesmanNo,
            r.SalesmanName,
            r.MachineNo,
            r.OddNumbers,
            r.PaymentMethod};
}

} // namespace

QString operateWord(CardOperation operation)
{
    for (const WordOf& w : Words)
        if (w.operation == operation)
            return QString::fromUtf16(w.word);
    // Reached only by a value that has no entry in Words.
    return QString();
}

// On false the caller's operation keeps its earlier value, so the return value must be checked
// first. The match is exact: a word with surrounding spaces is not found.
bool operationOfWord(const QString& word, CardOperation& operation)
{
    for (const WordOf& w : Words)
        if (word == QString::fromUtf16(w.word)) {
            operation = w.operation;
            return true;
        }
    return false;
}

const QStringList& cardLogColumns()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList columns = {
        QStringLiteral("CardNo"),         QStringLiteral("SerialNumber"), QStringLiteral("UName"),
        QStringLiteral("Operate"),        QStringLiteral("DepositMoney"), QStringLiteral("DateTime"),
        QStringLiteral("Time"),           QStringLiteral("NewCard"),      QStringLiteral("OldDateTime"),
        QStringLiteral("NewDateTime"),    QStringLiteral("Operator"),     QStringLiteral("CardType"),
        QStringLiteral("AmountConsumpt"), QStringLiteral("Integral"),     QStringLiteral("PreviousBalance"),
        QStringLiteral("PostBalance"),    QStringLiteral("SalesmanNo"),   QStringLiteral("SalesmanName"),
        QStringLiteral("MachineNo"),      QStringLiteral("OddNumbers"),   QStringLiteral("PaymentMethod")};
    return columns;
}

CardLogRow buildCardLogRow(const CardLogInput& in)
{
    // Date and time are cut from this one value. Reading the clock twice could pair the old date
    // with the new time around midnight.
    const QDateTime moment = in.moment.isValid() ? in.moment : Clock::now();
    CardLogRow r;
    r.CardNo = in.cardNo.trimmed();
    r.SerialNumber = in.vipNo.trimmed();
    r.UName = in.name;
    r.Operate = operateWord(in.operation);
    r.DateTime = moment.toString(QStringLiteral("yyyy-MM-dd"));
    // Without an AM/PM marker hh counts 24 hours, so five past three in the afternoon gives
    // 15:05:00.
    r.Time = moment.toString(QStringLiteral("hh:mm:ss"));
    r.Operator = GstrLoginUser;
    r.CardType = in.cardType.trimmed();
    // Both balances start equal, which is already right for operations that move no money; the
    // cases below override them where needed.
    r.PreviousBalance = in.balanceBefore;
    r.PostBalance = in.balanceBefore;
    switch (in.operation) {
    case CardOperation::Issue:
        r.DepositMoney = in.amount;
        r.Integral = in.points;
        // A new card has no earlier balance, so balanceBefore is ignored: 100 prestored gives 0
        // before and 100 after.
        r.PreviousBalance = Currency();
        r.PostBalance = in.amount;
        r.SalesmanNo = in.salesmanNo;
        r.SalesmanName = in.salesmanName;
        r.MachineNo = GstrMachineNo;
        r.PaymentMethod = Cash;
        break;
    case CardOperation::TopUp:
        r.DepositMoney = in.amount;
        r.PostBalance = in.balanceBefore + in.amount;
        r.MachineNo = GstrMachineNo;
        r.PaymentMethod = in.paymentMethod;
        break;
    case CardOperation::Gift:
        r.DepositMoney = in.amount;
        // The gift row follows the top-up row booked with it, so it starts where that one ended.
        // With 100 on the card, a top-up of 50 and a gift of 10, the top-up row runs from 100 to
        // 150 and this one from 150 to 160.
        r.PreviousBalance = in.balanceBefore + in.topUp;
        r.PostBalance = in.balanceBefore + in.topUp + in.amount;
        r.MachineNo = GstrMachineNo;
        r.PaymentMethod = operateWord(CardOperation::Gift);
        break;
    case CardOperation::PointsReturn:
        // Only the points column moves, by a negative number: 200 points deducted are stored as
        // -200, while the money balances stay equal.
        r.Integral = -in.points;
        r.MachineNo = GstrMachineNo;
        break;
    case CardOperation::Refund:
        // The typed amount is positive and is negated here: refunding 30 from 80 stores -30 and a
        // balance after of 50.
        r.DepositMoney = -in.amount;
        r.PostBalance = in.balanceBefore - in.amount;
        r.MachineNo = QStringLiteral("h") + GstrMachineNo;
        r.PaymentMethod = Cash;
        break;
    case CardOperation::Cancel:
        // A cancelled card is logged with zero on both sides, whatever balanceBefore holds.
        r.PreviousBalance = Currency();
        r.PostBalance = Currency();
        break;
    case CardOperation::LossReport:
    case CardOperation::LossUndo:
        break;
    case CardOperation::Replacement:
        // Kept exactly as typed, whereas CardNo above holds the trimmed number.
        r.NewCard = in.newCardText;
        break;
    }
    return r;
}

QString CardLogRow::toText() const
{
    QJsonObject o;
    for (const TextField& f : TextFields)
        o.insert(QLatin1StringView(f.name), this->*f.member);
    // Money is written as a string with a fixed number of decimals, because a JSON number would
    // pass through a double and could lose exactness.
    for (const MoneyField& f : MoneyFields)
        o.insert(QLatin1StringView(f.name), (this->*f.member).toString(Currency::Decimals));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Strict on purpose of the round trip: each text column must be present as a JSON string, even if
// empty, and each amount must parse. One bad value rejects the whole row, so a half-filled row is
// never returned; unknown names are ignored.
ResultOf<CardLogRow> CardLogRow::fromText(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const auto damaged = [] { return ResultOf<CardLogRow>::failure(QStringLiteral("卡记录数据损坏")); };
    if (!doc.isObject())
        return damaged();
    const QJsonObject o = doc.object();
    CardLogRow r;
    for (const TextField& f : TextFields) {
        const QJsonValue v = o.value(QLatin1StringView(f.name));
        if (!v.isString())
            return damaged();
        r.*f.member = v.toString();
    }
    for (const MoneyField& f : MoneyFields) {
        // A missing or non-string amount reaches the parser as an empty string.
        const std::optional<Currency> v = Currency::parse(o.value(QLatin1StringView(f.name)).toString());
        if (!v)
            return damaged();
        r.*f.member = *v;
    }
    return r;
}

ResultOf<qint64> appendCardLog(const CardLogRow& row)
{
    return InsertRecordReturningKey(QStringLiteral("czjl"), cardLogColumns(), valuesOf(row));
}

ResultOf<QList<qint64>> appendCardLogs(const QList<CardLogRow>& rows)
{
    // Each appendCardLog below joins this transaction. A failed insert returns before commit, so
    // the keys gathered so far are dropped along with the rows. An empty list commits nothing and
    // gives an empty key list.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    QList<qint64> keys;
    for (const CardLogRow& row : rows) {
        ResultOf<qint64> key = appendCardLog(row);
        if (!key)
            return key.result();
        keys.append(key.value());
    }
    if (Result done = tx.value().commit(); !done)
        return done;
    return keys;
}

// Keys 12 and 13 give "12,13"; an empty list gives an empty string.
QString joinCardLogKeys(const QList<qint64>& keys)
{
    QStringList parts;
    for (qint64 key : keys)
        parts.append(QString::number(key));
    return parts.join(QLatin1Char(','));
}
