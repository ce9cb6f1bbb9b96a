#pragma once
// A program version: from the running program or from five texts. A record
// is never changed after it is made.

#include <QString>

// The version data of the running program.
struct ProgramVersionData {
    int major;
    int minor;
    int bugFix;
    int nonRelease;  // the build number
    int stage;       // 3: final release; shown nowhere
    QString shortVersion;
    QString longVersion;  // the short version, the build and the build date
    QString productName;

    static const ProgramVersionData& running();
};

class VersionInfo {
public:
    // The running program's version.
    VersionInfo();
    // A version from texts: the long version, the major, minor and fix numbers
    // (each the number at the start of its text, truncated; 0 when there is
    // none) and the short version. The non-release number is 0.
    VersionInfo(const QString& longVersion, const QString& major, const QString& minor,
                const QString& bugFix, const QString& shortVersion);

    // "11.5": the major and minor numbers as the preferences file records them.
    QString MajorMinor() const;

    QString pShortVersion;
    QString pLongVersion;
    int pMajorVersion = 0;
    int pMinorVersion = 0;
    int pNonReleaseVersion = 0;
    int pBugFixVersion = 0;
};
