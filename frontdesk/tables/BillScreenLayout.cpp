/*
 * Computes where the bill screen stands and how wide its grid columns are, working only on the
 * rectangles and numbers passed in. The two functions are independent and keep no state.
 */
#include "BillScreenLayout.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int DesignedWidth = 1024;

} // namespace

QRect BillScreenArea(const QRect& mainWindow, const QRect& screen, int height)
{
    // A main window lying wholly off the screen leaves an empty intersection, so the code falls
    // through to the centred placement.
    if (!mainWindow.isEmpty()) {
        const QRect inside = screen.isEmpty() ? mainWindow : mainWindow.intersected(screen);
        if (!inside.isEmpty())
            return inside;
    }
    if (screen.isEmpty())
        return QRect(0, 0, DesignedWidth, height);
    QRect area(0, 0, std::min(DesignedWidth, screen.width()), std::min(height, screen.height()));
    area.moveCenter(screen.center());
    return area;
}

QList<int> FitColumnWidths(const QList<int>& widths, const QList<int>& least, int available)
{
    QList<int> fitted = widths;
    const auto last = std::find_if(fitted.rbegin(), fitted.rend(), [](int w) { return w > 0; });
    if (last == fitted.rend() || available <= 0)
        return fitted;
    const int designed = std::accumulate(widths.begin(), widths.end(), 0);
    if (designed <= available) {
        *last += available - designed;
        return fitted;
    }
    const auto floorOf = [&](int column) {
        // A missing least width reads as 0 and is raised to 1, so a visible column keeps a floor
        // of at least one pixel.
        return widths[column] <= 0 ? 0 : std::clamp(least.value(column), 1, widths[column]);
    };
    int floors = 0;
    for (int column = 0; column < widths.size(); ++column)
        floors += floorOf(column);
    const int spare = designed - floors; // what the columns hold above their least widths
    int used = 0;
    for (int column = 0; column < fitted.size(); ++column) {
        if (fitted[column] <= 0)
            continue;
        const int floor = floorOf(column);
        // Widths 100, 200, 100 with floors of 50 and 251 available give 70, 110, 70; the last
        // visible column takes the leftover pixel. Equal floors and designed widths land in the
        // first branch, so spare is never a zero divisor.
        if (floors >= available)
            fitted[column] = int(qint64(floor) * available / floors);
        else
            fitted[column] = floor + int(qint64(widths[column] - floor) * (available - floors) / spare);
        used += fitted[column];
    }
    *last += available - used;
    return fitted;
}
