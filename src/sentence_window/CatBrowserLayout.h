#pragma once
// The vertical layout of the tab "Satzliste": browser lists five rows high,
// the collect box growing upward while the collect button is down, and the
// sentence list in between. Integer pixels throughout.

struct CatBrowserLayout {
    int browserHeight;  // each of the four browser lists
    int collectTop;
    int collectHeight;
    int listTop;        // the sentence list
    int listHeight;     // never below 0
};

struct CatBrowserGeometry {
    int rowHeight;       // of the browser lists' font
    int browserTop;
    int collectTop;      // the collect box as it stands now
    int collectHeight;
    bool collectButtonDown;
    int defaultCollectHeight = 50;
};

CatBrowserLayout layoutCatBrowser(const CatBrowserGeometry& now);

// The least content height of the window at which the sentence list shows
// three rows in the list font as it is now, the collect box at its standard
// height (the collect button up). `contentHeight` is the window's content height at
// `now`; the collect box keeps its distance to the bottom edge.
int catBrowserMinimumHeight(const CatBrowserGeometry& now, int contentHeight, int listRowHeight, int listFrame);

// The four browser lists side by side, from the left, each overlapping its
// neighbour by one pixel: their lefts and widths at a panel `extra` pixels
// wider than declared. Narrower, the third list gives the difference (the
// fourth keeps its distance to the right edge); wider, the first three share
// it in proportion to their declared widths.
struct BrowserColumn {
    int left;
    int width;
};
struct BrowserColumns {
    BrowserColumn column[4];
};
BrowserColumns layoutBrowserColumns(const BrowserColumns& declared, int extra);
