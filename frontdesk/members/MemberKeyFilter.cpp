/*
 * Decides for one typed character whether a member edit takes it, by joining small character tests
 * per filter; the text already in the edit matters only to the one-dot filters.
 */
#include "MemberKeyFilter.h"

namespace {

bool digit(QChar c)
{
    // Compares with the ASCII range, so full-width digits, which QChar::isDigit would accept, are
    // refused.
    return c >= u'0' && c <= u'9';
}

bool letter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Codes 65-122: the letters and "[", "\", "]", "^", "_", "`" between them.
bool cardSign(QChar c)
{
    return c.unicode() >= 65 && c.unicode() <= 122;
}

// With once set, a dot is refused when text already holds one: after "1.5" another "." fails,
// while with once false it passes.
bool dot(QChar c, bool once, const QString& text)
{
    return c == u'.' && !(once && text.contains(u'.'));
}

} // namespace

bool MemberKeyAccepted(TMemberKeyFilter filter, QChar typed, const QString& text)
{
    if (typed == u'\b' || typed == u'\r' || typed == u'\n')
        return true;
    switch (filter) {
    case TMemberKeyFilter::Any:
        return true;
    case TMemberKeyFilter::Card:
        return digit(typed) || cardSign(typed);
    case TMemberKeyFilter::CardAlnum:
        return digit(typed) || letter(typed);
    case TMemberKeyFilter::Number:
        return digit(typed);
    case TMemberKeyFilter::Amount:
        return digit(typed) || dot(typed, false, text);
    case TMemberKeyFilter::AmountOneDot:
        return digit(typed) || dot(typed, true, text);
    case TMemberKeyFilter::MemberNo:
        return digit(typed) || letter(typed) || dot(typed, false, text);
    case TMemberKeyFilter::MemberNoOneDot:
        return digit(typed) || letter(typed) || dot(typed, true, text);
    }
    return false;
}
