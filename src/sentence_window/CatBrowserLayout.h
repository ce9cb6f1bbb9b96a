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
