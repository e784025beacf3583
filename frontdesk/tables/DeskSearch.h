#pragma once

// Finding a table on the board by the number typed into the search box.

#include <QStringList>

#include <optional>

// The number of a search text or a board caption: its first four characters, trimmed, as a whole number;
// nothing when they are no number.
std::optional<int> DeskSearchNumber(const QString& text);
// The item the search ends on: walking from the last caption to the first, the last one whose number equals
// the search text's (so the first on the board); -1 when none matches or the text is no number.
int FindDeskItem(const QStringList& captions, const QString& text);
