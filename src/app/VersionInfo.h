#pragma once
// A program version: from the running program or from five texts.

#include <QString>

class VersionInfo {
public:
    QString pShortVersion;
    QString pLongVersion;
    int pMajorVersion = 0;
    int pMinorVersion = 0;
    int pBugFixVersion = 0;
    int pNonReleaseVersion = 0;
};
