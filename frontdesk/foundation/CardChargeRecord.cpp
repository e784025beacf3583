/*
 * Turns a card-charge record into one line of text joined by "|" and back, where a text that parse
 * cannot take whole comes back as a record in state None.
 */
#include "CardChargeRecord.h"

#include <QStringList>

namespace {

const QString Sent = QStringLiteral("sent");
const QString Charged = QStringLiteral("charged");
const QString Reversing = QStringLiteral("reversing");
const QChar Separator = u'|';
constexpr int Fields = 6; // state, balance, points, card, card type, name (last: it may hold the separator)

} // namespace

CardChargeRecord CardChargeRecord::parse(const QVariant& value)
{
    const QString text = value.toString();
    CardChargeRecord record;
    const QString state = text.section(Separator, 0, 0);
    const auto balance = Currency::parse(text.section(Separator, 1, 1));
    const auto points = Currency::parse(text.section(Separator, 2, 2));
    // Six fields need at least five separators, so a text cut short is refused even when its first
    // three fields read well.
    if ((state != Sent && state != Charged && state != Reversing) || !balance || !points ||
        text.count(Separator) < Fields - 1)
        return record;
    record.state = state == Sent ? State::Sent : state == Charged ? State::Charged : State::Reversing;
    record.balance = *balance;
    record.points = *points;
    record.cardNo = text.section(Separator, 3, 3);
    record.cardType = text.section(Separator, 4, 4);
    // Takes everything from the sixth field on, so a name such as "A|B" comes back whole.
    record.memberName = text.section(Separator, 5);
    return record;
}

QString CardChargeRecord::toText() const
{
    if (state == State::None)
        return QString();
    QString card = cardNo;
    QString type = cardType;
    // A separator inside the card number or type would shift the fields after it, so card "12|3"
    // is written as "123".
    card.remove(Separator);
    type.remove(Separator);
    const QString word = state == State::Sent ? Sent : state == State::Charged ? Charged : Reversing;
    return QStringList{word, balance.toText(), points.toText(), card, type, memberName}.join(Separator);
}
