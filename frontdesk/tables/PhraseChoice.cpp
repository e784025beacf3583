/*
 * Builds a text of phrases, each closed by a blank. Both ways of adding go through one append step
 * that refuses empty and repeated phrases, and the add-on grows only after that step succeeds, so
 * a refused phrase costs nothing.
 */
#include "PhraseChoice.h"

#include "untDataBase.h"

void TPhraseChoice::start(const QString& preset)
{
    m_text = preset;
    m_addOnSum = Currency();
    m_cleared = false;
}

bool TPhraseChoice::pick(const QString& phrase, Currency addPrice)
{
    if (!append(phrase))
        return false;
    m_addOnSum += addPrice;
    return true;
}

bool TPhraseChoice::addTemporary(const QString& typed)
{
    return append(typed.trimmed());
}

void TPhraseChoice::clear()
{
    m_text.clear();
    m_addOnSum = Currency();
    m_cleared = true;
}

bool TPhraseChoice::append(const QString& phrase)
{
    if (phrase.isEmpty() || ContainsPhrase(m_text, phrase))
        return false;
    // A preset written elsewhere may lack its closing blank.
    if (!m_text.isEmpty() && !m_text.endsWith(u' '))
        m_text += u' ';
    m_text += phrase + u' ';
    return true;
}

bool ContainsPhrase(const QString& text, const QString& phrase)
{
    // Blanks around both sides let the first and last phrase match like a middle one: " b " is
    // found in " a b " but not in " ab ".
    const QString padded = u' ' + text + u' ';
    return padded.contains(QString(u' ' + phrase + u' '));
}

bool IsPhraseCharacterRefused(QChar c)
{
    return QStringView(u"',[]{}").contains(c);
}

void SetPhraseList(TQuery& query)
{
    query.setSql(QStringLiteral("select * from kw order by SerialNumber"));
}
