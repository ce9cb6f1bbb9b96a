/*
 * Proposes PDF paths for printouts. fileNameFor cleans a title into a name that file systems
 * accept, and proposedPdf places that name in a folder with ".pdf", using the fallback when
 * nothing is left of the title. conductSheetPdf and sentenceListPdf only build the titles and
 * fallbacks.
 */
#include "PrintFileNames.h"

#include <QDir>

namespace printfiles {
namespace {

// A file name holds at most 255 bytes: the name keeps room for ".pdf" and
// for the " (1)" a file manager may add.
constexpr qsizetype kMaxNameBytes = 200;

// Covers control and format characters plus the nine listed signs.
bool forbidden(QChar c)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || kForbidden.contains(c);
}

}  // namespace

QString fileNameFor(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        // Surrogate halves are copied unchanged so characters beyond the basic plane survive; they
        // are never taken for blanks or forbidden signs.
        if (c.isSurrogate()) {
            name += c;
            continue;
        }
        // Runs of whitespace become one blank, and leading whitespace is dropped because name is
        // still empty: "  Anna\t\tMüller" gives "Anna Müller".
        if (c.isSpace()) {
            if (!name.isEmpty() && !name.endsWith(QLatin1Char(' ')))
                name += QLatin1Char(' ');
            continue;
        }
        name += forbidden(c) ? QLatin1Char('-') : c;
    }
    // "..Anna." becomes "Anna".
    auto trimmable = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
    qsizetype begin = 0, end = name.size();
    while (begin < end && trimmable(name[begin]))
        ++begin;
    while (end > begin && trimmable(name[end - 1]))
        --end;
    name = name.mid(begin, end - begin);
    // Counts UTF-8 bytes, not characters: 150 "ü" are 300 bytes and are cut to 100. A trailing low
    // surrogate is chopped together with its high half.
    if (name.toUtf8().size() > kMaxNameBytes) {
        while (name.toUtf8().size() > kMaxNameBytes)
            name.chop(name.back().isLowSurrogate() ? 2 : 1);
        while (!name.isEmpty() && trimmable(name.back()))
            name.chop(1);
    }
    return name;
}

QString proposedPdf(const QString& folder, const QString& title, const QString& fallback)
{
    QString name = fileNameFor(title);
    if (name.isEmpty())
        name = fallback;
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString conductSheetPdf(const QString& folder, const QString& firstName, const QString& surname, bool withData)
{
    if (!withData)
        return proposedPdf(folder, QString(), QStringLiteral("Beurteilungsbogen (leer)"));
    // When both names are blank, the title " " cleans to empty and the fallback
    // "Beurteilungsbogen" is used.
    return proposedPdf(folder, firstName.trimmed() + QLatin1Char(' ') + surname.trimmed(),
                       QStringLiteral("Beurteilungsbogen"));
}

QString sentenceListPdf(const QString& folder, const QStringList& categories)
{
    // Names are simplified, and blanks and repeats are skipped; the fourth distinct name only sets
    // more. "A, B, A, C, D" gives "Satzliste A, B, C und weitere".
    QStringList named;
    bool more = false;
    for (const QString& category : categories) {
        const QString name = category.simplified();
        if (name.isEmpty() || named.contains(name))
            continue;
        if (named.size() == 3) {
            more = true;
            break;
        }
        named << name;
    }
    QString title = QStringLiteral("Satzliste");
    if (!named.isEmpty())
        title += QLatin1Char(' ') + named.join(QStringLiteral(", "));
    if (more)
        title += QStringLiteral(" und weitere");
    return proposedPdf(folder, title, QStringLiteral("Satzliste"));
}

}  // namespace printfiles
