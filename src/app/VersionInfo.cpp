#include "VersionInfo.h"

#include "TextFunctions.h"

const ProgramVersionData& ProgramVersionData::running()
{
    static const ProgramVersionData data{
        11, 5, 5, 70, 3,
        QStringLiteral("11.5.5"),
        QStringLiteral("11.5.5 Build 70 (") + QStringLiteral(__DATE__).simplified() + QLatin1Char(')'),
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

QString VersionInfo::MajorMinor() const
{
    return QString::number(pMajorVersion) + QLatin1Char('.') + QString::number(pMinorVersion);
}
