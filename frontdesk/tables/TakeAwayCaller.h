#pragma once

// What a shared line dialog needs of the take-away screen that opened it (caller tag "kc"): its current line,
// its line query standing on that line, and the reload of its lines after the dialog wrote them. The take-away
// screen implements it.

#include <QtGlobal>

class TQuery;

class TTakeAwayCaller
{
public:
    virtual ~TTakeAwayCaller() = default;
    // The key (zj) of the screen's current line; 0 when it has none.
    virtual qint64 CurrentLineKey() const = 0;
    // The screen's line query (its qkcmx) on the current line; nullptr when a caller gives none, and a dialog
    // reading it then has no current line.
    virtual TQuery* LinesQuery() { return nullptr; }
    // Reopens the screen's lines (its qkcmx) with the last line current.
    virtual void ReloadLines() = 0;
};
