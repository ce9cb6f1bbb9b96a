#include "PreferencesClass.h"

#include <utility>

#include <QRegularExpression>
#include <QTextStream>

#include "TextFunctions.h"
#include "VersionInfo.h"

namespace {

bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool PreferencesClass::Write(QTextStream& out, const VersionInfo& version) const
{
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Version"), version.MajorMinor()},
        {QStringLiteral("Connection"), GetConnectionType()},
        {QStringLiteral("LastClass"), QString::number(GetLastClass())},
        {QStringLiteral("TargetProcessname"), GetTargetProcessName()},
        {QStringLiteral("TargetProcessCreator"), GetTargetProcessCreator()},
        {QStringLiteral("LinkLocked"), BoolAsString(GetLinkLocked())},
        {QStringLiteral("ListFontName"), GetListFontName()},
        {QStringLiteral("ListFontSize"), QString::number(GetListFontSize())},
        {QStringLiteral("SentencesDBName"), GetSentencesDBName()},
        {QStringLiteral("UseDuForm"), BoolAsString(GetUseDu())},
    };
    // Whatever a value holds and wherever it came from, it stays on its line
    // (a line end inside it would end the file for the reader), and no value
    // pushes the lines after it beyond what the reader takes.
    for (const auto& [key, value] : lines) {
        const QString kept = value.size() > kMaxValueLength ? QString() : value;
        out << key << QLatin1Char('=') << text::withoutControlCharacters(kept) << text::kLineEnd;
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}

void PreferencesClass::Read(QTextStream& in)
{
    // Files from older systems may end their lines with CR or CR LF.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = in.readAll().split(lineEnd);
    for (const QString& line : lines) {
        if (line.isEmpty())
            break;  // reading stops at the first empty line (and at the end)
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        // The whole rest of the line: a path may itself hold "=".
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

        if (is("Connection"))
            pConnectionType = value.compare(QLatin1String("ConectCustom"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("ConectCustom")
                                  : QStringLiteral("ConnectGeneric");
        else if (is("LastClass"))
            pLastClass = text::intValInt(value);
        else if (is("ListFontSize"))
            pListFontSize = text::intValInt(value);
        else if (is("LinkLocked"))
            pLinkLocked = isTrue(value);
        else if (is("UseDuForm"))
            pUseDuSentences = isTrue(value);
        else if (is("TargetProcessname"))
            pTargetProcessname = value;
        else if (is("TargetProcessCreator"))
            pTargetProcessCreator = value;
        else if (is("ListFontName"))
            pListFontName = value;
        else if (is("SentencesDBName"))
            pSentencesDBName = value;
        else if (is("Version"))
            pVersionLastSaved = value;
    }
}

bool PreferencesClass::AppVersionEqualToVersionLastSaved(const VersionInfo& running) const
{
    return running.MajorMinor().compare(pVersionLastSaved, Qt::CaseInsensitive) == 0;
}
