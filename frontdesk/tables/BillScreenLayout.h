#pragma once

// Where the bill screen stands and how its line grid shares its width: plain geometry, no widgets.

#include <QList>
#include <QRect>

// The bill screen's place: over the main window's area (the board it is opened from), kept inside the screen.
// Without a main window: a window 1024 wide of the given height, centred on the screen. An empty screen
// rectangle means the screen is unknown.
QRect BillScreenArea(const QRect& mainWindow, const QRect& screen, int height);

// The line grid's column widths for a viewport that many pixels wide, from each column's designed width and
// the least width its content needs. The designed widths when they fit, the last column taking what is left;
// otherwise every column keeps its least width and the room above it is shared in proportion to what each
// column gives up; when not even the least widths fit, they shrink alike. Either way all columns show side by
// side and together fill the viewport exactly. A designed width of 0 is a hidden column and stays 0.
QList<int> FitColumnWidths(const QList<int>& widths, const QList<int>& least, int available);
