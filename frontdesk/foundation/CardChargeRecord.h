#pragma once

// The card-charge record of a member payment row (fkd.CardCharge): "sent" is written before the cloud is
// asked to charge the card, with the member as the look-up gave it; "charged" once the cloud took the charge;
// "reversing" before the cloud is asked to give it back, with the card as it was then. A row with any record
// is never dropped with the unsettled payments: its card may hold the money.

#include "Currency.h"

#include <QString>
#include <QVariant>

struct CardChargeRecord
{
    enum class State
    {
        None,
        Sent,
        Charged,
        Reversing
    };

    State state = State::None;
    Currency balance; // before the call the record stands for
    Currency points;
    QString cardNo;
    QString cardType;
    QString memberName;

    // An empty or unreadable text is no record.
    static CardChargeRecord parse(const QVariant& text);
    // Empty for no record.
    QString toText() const;
};
