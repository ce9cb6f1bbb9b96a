// Builds one encrypted demo sentence database from its readable sources.
//
//   build_demo_db <source folder> <database file>
//
// The source folder holds saetze.txt, standardsaetze.txt and kopfnoten.txt
// (data/README.md). The database is made the way the program makes one: a new
// file encrypted with the program's key, the program's table statements, and
// every row through the program's insert methods. The new file is written
// beside the target and renamed over it only when it is complete, so a failed
// build never leaves half a database behind.
//
// After the rows the builder adds the optional indexes of our own files
// (SentenceDatabase::createIndexes). They only speed the queries up; the
// program works the same on a file without them.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "DemoSource.h"
#include "SentenceDatabase.h"

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "build_demo_db: %s\n", text.toLocal8Bit().constData());
}

// Writes the rows; an empty text on success, else what went wrong.
QString fill(SentenceDatabase& db, const demo::Sources& src)
{
    const QStringList errors = db.createTables(true, true, true);
    if (!errors.isEmpty())
        return QStringLiteral("Tabellen nicht angelegt: ") + errors.join(QStringLiteral("; "));
    // One transaction for the whole file: the inserts themselves commit nothing.
    if (!db.beginTransaction())
        return db.errorMessage();
    QString report;
    for (const demo::SentenceRecord& r : src.records) {
        if (!db.insertDBRec(r.oberkategorie, r.kategorie, r.subkategorie, r.note, r.startklasse, r.endklasse,
                            r.nr, r.sentencesText(), r.duSentencesText(), &report))
            return report;
    }
    for (const demo::StandardRow& s : src.standardRows) {
        if (!db.insertStdDBRec(s.kategorie, s.katnr, s.satznr, s.appendixnr, s.sentence, &report))
            return report;
    }
    for (const demo::Criterion& c : src.criteria) {
        for (int k = 0; k <= 5; ++k) {
            // Aenderbar belongs to the criterion row; the sentence rows carry 0.
            const QString aenderbar = (k == 0 && c.aenderbar) ? QStringLiteral("1") : QStringLiteral("0");
            if (!db.insertKopfnotenDBRec(c.kategorie, c.unterkategorie, c.satzgruppennr, k, c.satz[k],
                                         c.duSatz[k], aenderbar, &report))
                return report;
        }
        // The insert writes the weight 1; other weights as the teacher's edit does.
        if (c.gewicht != 1) {
            const auto out = db.putGewicht2SGN(c.kategorie, c.unterkategorie, QString::number(c.satzgruppennr),
                                               c.gewicht);
            if (!out.ok())
                return QStringLiteral("Gewicht von Kriterium %1: %2").arg(c.satzgruppennr).arg(out.errorMessage);
        }
    }
    const QStringList indexErrors = db.createIndexes();
    if (!indexErrors.isEmpty())
        return QStringLiteral("Indizes nicht angelegt: ") + indexErrors.join(QStringLiteral("; "));
    if (!db.commit())
        return db.errorMessage();
    return QString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        say(QStringLiteral("Aufruf: build_demo_db <Quellordner> <Datenbankdatei>"));
        return 2;
    }
    const QString folder = args[1];
    const QString target = QFileInfo(args[2]).absoluteFilePath();

    demo::Sources src;
    try {
        src = demo::readFolder(folder);
    } catch (const demo::SourceError& e) {
        say(QString::fromUtf8(e.what()));
        return 1;
    }

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temporary = target + QStringLiteral(".new");
    QFile::remove(temporary);
    QString problem;
    {
        SentenceDatabase db;
        db.setDatabaseFile(temporary);
        if (!db.createDatabaseFile())
            problem = QStringLiteral("Datei nicht angelegt: ") + db.errorMessage();
        else
            problem = fill(db, src);
        db.close();
    }
    if (!problem.isEmpty()) {
        QFile::remove(temporary);
        say(target + QStringLiteral(": ") + problem);
        return 1;
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        say(target + QStringLiteral(": nicht geschrieben"));
        return 1;
    }
    say(QStringLiteral("%1: %2 Satzgruppen, %3 Standardsätze, %4 Kopfnoten-Kriterien")
            .arg(QFileInfo(target).fileName())
            .arg(src.records.size())
            .arg(src.standardRows.size())
            .arg(src.criteria.size()));
    return 0;
}
