#include "CatBrowserLayout.h"

#include <algorithm>

CatBrowserLayout layoutCatBrowser(const CatBrowserGeometry& now)
{
    CatBrowserLayout out{};
    const int r = now.rowHeight;
    out.browserHeight = r * 5 + 2;
    // Two rows and a margin at least; the box keeps its bottom edge.
    const int minimum = r * 2 + 8;
    if (now.collectHeight <= minimum)
        out.collectHeight = minimum;
    else
        out.collectHeight = now.collectButtonDown ? now.defaultCollectHeight * 2 : now.defaultCollectHeight;
    out.collectTop = now.collectTop + now.collectHeight - out.collectHeight;
    // The sentence list covers the browser lists' bottom pixel row.
    out.listTop = now.browserTop + out.browserHeight - 1;
    out.listHeight = std::max(0, out.collectTop - out.listTop - 5);
    return out;
}
