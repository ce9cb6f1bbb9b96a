#pragma once
// The program's preferences in memory. Plain getters and setters: none checks
// a range or saves; the places that use a value clamp it themselves. A setter
// that changes a value tells whoever listens (the application object writes
// the file a moment later).

#include <QString>
#include <functional>
#include <utility>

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
    // Called after a setter changed a setting; a copy of the preferences
    // calls nobody.
    void setOnChange(std::function<void()> onChange) { m_onChange.call = std::move(onChange); }

    QString GetConnectionType() const { return pConnectionType; }
    void SetConnectionType(const QString& v) { change(pConnectionType, v); }
    int GetLastClass() const { return pLastClass; }
    void SetLastClass(int v) { change(pLastClass, v); }
    bool GetLinkLocked() const { return pLinkLocked; }
    void SetLinkLocked(bool v) { change(pLinkLocked, v); }
    QString GetTargetProcessName() const { return pTargetProcessname; }
    void SetTargetProcessname(const QString& v) { change(pTargetProcessname, v); }
    QString GetTargetProcessCreator() const { return pTargetProcessCreator; }
    void SetTargetProcessCreator(const QString& v) { change(pTargetProcessCreator, v); }
    QString GetListFontName() const { return pListFontName; }
    void SetListFontName(const QString& v) { change(pListFontName, v); }
    int GetListFontSize() const { return pListFontSize; }
    void SetListFontSize(int v) { change(pListFontSize, v); }
    QString GetSentencesDBName() const { return pSentencesDBName; }
    void SetSentencesDBName(const QString& v) { change(pSentencesDBName, v); }
    bool GetUseDu() const { return pUseDuSentences; }
    void SetUseDu(bool v) { change(pUseDuSentences, v); }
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

private:
    template <typename T>
    void change(T& setting, const T& value)
    {
        if (setting == value)
            return;
        setting = value;
        if (m_onChange.call)
            m_onChange.call();
    }
    // Not copied: a copy is nobody's to write.
    struct OnChange {
        std::function<void()> call;
        OnChange() = default;
        OnChange(const OnChange&) {}
        OnChange& operator=(const OnChange&) { return *this; }
    };
    OnChange m_onChange;
};
