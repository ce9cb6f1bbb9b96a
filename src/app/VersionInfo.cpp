/*
 * Makes the running program's version record once, from the QM_VERSION macros and the build date,
 * and copies it into `VersionInfo`. The text constructor reads its numbers with text::intValInt.
 */
#include "VersionInfo.h"

#include "TextFunctions.h"

const ProgramVersionData& ProgramVersionData::running()
{
    // Built on first call and kept; simplified() collapses the double space that __DATE__ puts
    // before a one-digit day.
    static const ProgramVersionData data{
        QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_PATCH, 70, 3,
        QStringLiteral(QM_VERSION),
        QStringLiteral(QM_VERSION " Build 70 (") + QStringLiteral(__DATE__).simplified() + QLatin1Char(')'),
        QStringLiteral("Quillmark"),
    };
    return data;
}

VersionInfo::VersionInfo()
{
    const ProgramVersionData& d = ProgramVersionData::running();
    pShortVersion = d.shortVersion;
    pLongVersion = d.longVersion;
    pMajorVersion = d.major;
    pMinorVersion = d.minor;
    pBugFixVersion = d.bugFix;
    pNonReleaseVersion = d.nonRelease;
}

VersionInfo::VersionInfo(const QString& longVersion, const QString& major, const QString& minor,
                         const QString& bugFix, const QString& shortVersion)
    : pShortVersion(shortVersion),
      pLongVersion(longVersion),
      pMajorVersion(text::intValInt(major)),
      pMinorVersion(text::intValInt(minor)),
      pBugFixVersion(text::intValInt(bugFix))
{
}

// For example, major 11 and minor 5 give "11.5"; the fix number is left out.
QString VersionInfo::MajorMinor() const
{
    return QString::number(pMajorVersion) + QLatin1Char('.') + QString::number(pMinorVersion);
}
