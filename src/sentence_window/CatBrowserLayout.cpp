/*
 * Computes pixel positions for the browser window: the height of the browser lists, the collect
 * box's height and top, and the sentence list filling the gap between them, plus the smallest
 * content height and how extra width is shared among browser columns. Every function is pure: it
 * takes geometry and returns new values.
 */
#include "CatBrowserLayout.h"

#include <algorithm>

CatBrowserLayout layoutCatBrowser(const CatBrowserGeometry& now)
{
    CatBrowserLayout out{};
    const int r = now.rowHeight;
    // Five rows plus 2 pixels; with rowHeight 16 that is 82.
    out.browserHeight = r * 5 + 2;
    // Two rows and a margin at least; the box keeps its bottom edge.
    const int minimum = r * 2 + 8;
    // A box at or below the minimum (40 for rowHeight 16) stays there; else it takes the default
    // height, doubled while the collect button is down.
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

int catBrowserMinimumHeight(const CatBrowserGeometry& now, int contentHeight, int listRowHeight, int listFrame)
{
    const int below = contentHeight - (now.collectTop + now.collectHeight);
    CatBrowserGeometry standard = now;
    standard.collectButtonDown = false;
    standard.collectHeight = standard.defaultCollectHeight;
    const CatBrowserLayout l = layoutCatBrowser(standard);
    // Three list rows, the frame on both sides, the 5-pixel gap, the standard collect box and the
    // space below it.
    return l.listTop + 3 * listRowHeight + 2 * listFrame + 5 + l.collectHeight + below;
}

BrowserColumns layoutBrowserColumns(const BrowserColumns& declared, int extra)
{
    BrowserColumns out = declared;
    // Shrinking narrows only column 2, never below 0, and moves column 3 left.
    if (extra <= 0) {
        out.column[2].width = std::max(0, declared.column[2].width + extra);
        out.column[3].left = declared.column[3].left + extra;
        return out;
    }
    const int shared = declared.column[0].width + declared.column[1].width + declared.column[2].width;
    int given = 0;
    for (int c = 0; c < 3; ++c) {
        // Columns 0 and 1 gain in proportion to their width, rounded down; column 2 takes the
        // rest. Widths 100, 100, 200 with extra 10 give 2, 2 and 6.
        const int more = c < 2 && shared > 0 ? extra * declared.column[c].width / shared : extra - given;
        out.column[c].left = declared.column[c].left + given;
        out.column[c].width = declared.column[c].width + more;
        given += more;
    }
    out.column[3].left = declared.column[3].left + extra;
    return out;
}
