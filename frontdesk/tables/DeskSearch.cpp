/*
 * Compares typed text with board captions by the whole number in their first four characters, so
 * differing zeros or names behind it do not matter.
 */
#include "DeskSearch.h"

std::optional<int> DeskSearchNumber(const QString& text)
{
    // "0012 Hall" is cut to "0012" and gives 12.
    const QString head = text.left(4).trimmed();
    bool ok = false;
    const int number = head.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

int FindDeskItem(const QStringList& captions, const QString& text)
{
    const auto wanted = DeskSearchNumber(text.trimmed());
    if (!wanted)
        return -1;
    int found = -1;
    for (qsizetype index = captions.size() - 1; index >= 0; --index) {
        if (DeskSearchNumber(captions[index].trimmed()) == wanted)
            found = int(index);
    }
    return found;
}
