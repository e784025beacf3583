#pragma once

// The text a flavour or remark dialog builds from phrases: each phrase followed by one blank, none twice, and
// the add-on of the priced phrases picked since the dialog was shown.

#include "Currency.h"

#include <QString>

class TQuery;

class TPhraseChoice
{
public:
    // A new showing: the caller's text, no add-on, nothing cleared.
    void start(const QString& preset);
    // A phrase of the list; false when the text holds it already (nothing changes then).
    bool pick(const QString& phrase, Currency addPrice = {});
    // A typed phrase, trimmed; it costs nothing. False when empty or already there.
    bool addTemporary(const QString& typed);
    void clear();

    const QString& text() const { return m_text; }
    Currency addOnSum() const { return m_addOnSum; }
    // "清除" was pressed during this showing, whatever was picked after it.
    bool clearedThisShowing() const { return m_cleared; }

private:
    bool append(const QString& phrase);

    QString m_text;
    Currency m_addOnSum;
    bool m_cleared = false;
};

// The whole phrase, not a part of a longer one: "辣" is not in "不要辣 ".
bool ContainsPhrase(const QString& text, const QString& phrase);
// A typed phrase may not hold these characters.
bool IsPhraseCharacterRefused(QChar c);
// The phrases of kw, in their order.
void SetPhraseList(TQuery& query);
