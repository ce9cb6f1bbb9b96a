#pragma once
// The program's preferences in memory. Plain getters and setters: none checks
// a range or saves; the places that use a value clamp it themselves.

#include <QString>

class QTextStream;
class VersionInfo;

class PreferencesClass {
public:
    // The file of this version, and the previous version's file, which is only
    // read (or created empty on a first start), in the preferences folder.
    static inline const QString kFileName = QStringLiteral("de.quillmark.qm11.prf");
    static inline const QString kPreviousFileName = QStringLiteral("de.quillmark.qm10.prf");

    // A preferences file is a few hundred bytes: the reader takes this much of
    // a file and no more, and the writer keeps every file it writes below it.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // No setting is longer than a path can be: a longer value is written as
    // empty (its default at the next start) so the whole file stays readable.
    static constexpr qsizetype kMaxValueLength = 4096;

    PreferencesClass() = default;

    // Writes the ten lines "key=value", each ending with the line end, with the
    // major.minor of `version` as "Version". True when the stream took them.
    bool Write(QTextStream& out, const VersionInfo& version) const;
    // Reads "key=value" lines until the first empty line or the end. Keys and
    // truth values ignore case; the value is everything after the first "=";
    // unknown keys are ignored, missing keys keep their values.
    void Read(QTextStream& in);
    static QString BoolAsString(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    // Whether the file can hold `value` as it is: a line break would end its
    // line (and reading at an empty one).
    static bool CanKeep(const QString& value)
    {
        return !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
    }
    // True when the file was last saved by the major.minor of `running`.
    bool AppVersionEqualToVersionLastSaved(const VersionInfo& running) const;

    QString GetConnectionType() const { return pConnectionType; }
    void SetConnectionType(const QString& v) { pConnectionType = v; }
    int GetLastClass() const { return pLastClass; }
    void SetLastClass(int v) { pLastClass = v; }
    bool GetLinkLocked() const { return pLinkLocked; }
    void SetLinkLocked(bool v) { pLinkLocked = v; }
    QString GetTargetProcessName() const { return pTargetProcessname; }
    void SetTargetProcessname(const QString& v) { pTargetProcessname = v; }
    QString GetTargetProcessCreator() const { return pTargetProcessCreator; }
    void SetTargetProcessCreator(const QString& v) { pTargetProcessCreator = v; }
    QString GetListFontName() const { return pListFontName; }
    void SetListFontName(const QString& v) { pListFontName = v; }
    int GetListFontSize() const { return pListFontSize; }
    void SetListFontSize(int v) { pListFontSize = v; }
    QString GetSentencesDBName() const { return pSentencesDBName; }
    void SetSentencesDBName(const QString& v) { pSentencesDBName = v; }
    bool GetUseDu() const { return pUseDuSentences; }
    void SetUseDu(bool v) { pUseDuSentences = v; }
    QString GetVersionLastSaved() const { return pVersionLastSaved; }
    void SetVersionLastSaved(const QString& v) { pVersionLastSaved = v; }

    QString pConnectionType = QStringLiteral("ConnectGeneric");
    int pLastClass = 1;
    bool pLinkLocked = false;
    QString pTargetProcessname;
    QString pTargetProcessCreator;
    QString pListFontName = QStringLiteral("System");
    int pListFontSize = 13;
    QString pSentencesDBName = QStringLiteral("Rodazizizaroveverid2010.avo");
    bool pUseDuSentences = false;
    QString pVersionLastSaved;
};
