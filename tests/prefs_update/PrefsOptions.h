#pragma once
// How the tests of this folder set up the App: preferences and version
// information, folders of their own, two sentence databases ("a.avo" open)
// and a stand-in main window.

#include "AppFixture.h"

inline const AppOptions kPrefsOptions = {.prefs = true, .versionInfo = true, .ownFolders = true, .databases = {{"a.avo", "Erste"}, {"b.avo", "Zweite"}}, .mainStandIn = true};
