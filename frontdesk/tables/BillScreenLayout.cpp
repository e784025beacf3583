#include "BillScreenLayout.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int DesignedWidth = 1024;

} // namespace

QRect BillScreenArea(const QRect& mainWindow, const QRect& screen, int height)
{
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

QList<int> FitColumnWidths(const QList<int>& widths, int available, int minimum)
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
    int floors = 0;
    int spare = 0; // what the columns hold above their floor
    for (int w : widths) {
        floors += std::min(w, minimum);
        spare += w - std::min(w, minimum);
    }
    int used = 0;
    for (int& w : fitted) {
        if (w <= 0)
            continue;
        if (floors >= available) // not even the floors fit: all shrink alike
            w = int(qint64(w) * available / designed);
        else
            w = std::min(w, minimum) + int(qint64(w - std::min(w, minimum)) * (available - floors) / spare);
        used += w;
    }
    *last += available - used;
    return fitted;
}
