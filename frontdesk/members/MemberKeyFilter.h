#pragma once

// The key filters of the member edits. Backspace and Enter always pass; a refused key is discarded.

#include <QChar>
#include <QString>

enum class TMemberKeyFilter
{
    Any,           // every key
    Card,          // codes 48-57 and 65-122: digits, letters and the six signs between the two alphabets
    CardAlnum,     // digits and letters only (the refund's card edit)
    Number,        // digits
    Amount,        // digits and "."
    AmountOneDot,  // digits and one "."
    MemberNo,      // digits, letters and "."
    MemberNoOneDot // digits, letters and one "."
};

// Whether the typed character may reach an edit holding text.
bool MemberKeyAccepted(TMemberKeyFilter filter, QChar typed, const QString& text);
