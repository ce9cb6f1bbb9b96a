#pragma once
// Builds a small sentence database for a test: the three tables, encrypted
// with the program's key (or a plain SQLite file), filled with the rows the
// test adds. Link the test with qm_sentence_db (qm_app links it already).
//
//   TempDir tmp;
//   SentenceDbFixture fx(tmp.file("s.avo"));
//   fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 12, {"A", "B"});
//   fx.standard("Zeugnis", 1, 1, 0, "Satz");
//   fx.kopfnote("Arbeitsverhalten", "Lernbereitschaft", 1, 0, "Kriterium");
//   fx.close();  // then open fx.path() in the code under test

#include <QStringList>
#include <gtest/gtest.h>

#include "SentenceDatabase.h"

// How many records of the database at `path` hold `text` in their sentences,
// read as another program reads them; -1 when the file does not open.
inline int recordsHolding(const QString& path, const QString& text)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(path))
        return -1;
    const std::optional<SqlResultSet> found =
        db.select(QStringLiteral("SELECT count(*) FROM Saetze WHERE instr(CAST(Sentences AS TEXT), ?) > 0"), {text});
    return found && found->rowCount() == 1 ? found->valueAt(0, 0).toInt() : -1;
}

class SentenceDbFixture {
public:
    enum Encryption { Encrypted, Plain };

    explicit SentenceDbFixture(const QString& path, Encryption encryption = Encrypted) : m_path(path)
    {
        if (encryption == Plain)
            m_db.setEncryptionKey(QByteArray());
        m_db.setDatabaseFile(path);
        EXPECT_TRUE(m_db.createDatabaseFile()) << m_db.errorMessage().toStdString();
        EXPECT_TRUE(m_db.createTables(true, true, true).isEmpty());
    }

    const QString& path() const { return m_path; }
    SentenceDatabase& db() { return m_db; }

    // A record of Saetze; its sentence lines are joined with carriage returns
    // as the program stores them.
    SentenceDbFixture& saetze(const QString& superCategory, const QString& category, const QString& subCategory,
                              qint64 grade, qint64 firstClass, qint64 lastClass, qint64 nr,
                              const QStringList& sentences, const QStringList& duSentences = {})
    {
        EXPECT_TRUE(m_db.insertDBRec(superCategory, category, subCategory, grade, firstClass, lastClass, nr,
                                     sentences.join(QLatin1Char('\r')), duSentences.join(QLatin1Char('\r'))))
            << m_db.errorMessage().toStdString();
        return *this;
    }

    SentenceDbFixture& standard(const QString& category, qint64 katnr, qint64 satznr, qint64 appendixnr,
                                const QString& sentence)
    {
        EXPECT_TRUE(m_db.insertStdDBRec(category, katnr, satznr, appendixnr, sentence))
            << m_db.errorMessage().toStdString();
        return *this;
    }

    SentenceDbFixture& kopfnote(const QString& category, const QString& subCategory, qint64 satzgruppennr,
                                qint64 satznr, const QString& satz, const QString& duSatz = QString(),
                                const QString& aenderbar = QStringLiteral("0"))
    {
        EXPECT_TRUE(m_db.insertKopfnotenDBRec(category, subCategory, satzgruppennr, satznr, satz, duSatz, aenderbar))
            << m_db.errorMessage().toStdString();
        return *this;
    }

    // A criterion of the conduct-grade catalogue: its row (Satznr 0) and the
    // sentences for the school grades 1 to 5, as "<text> 1" to "<text> 5".
    SentenceDbFixture& criterion(const QString& category, const QString& subCategory, qint64 satzgruppennr,
                                 const QString& text, const QString& aenderbar = QStringLiteral("0"))
    {
        kopfnote(category, subCategory, satzgruppennr, 0, text, QString(), aenderbar);
        for (int satznr = 1; satznr <= 5; ++satznr)
            kopfnote(category, subCategory, satzgruppennr, satznr, text + QLatin1Char(' ') + QString::number(satznr),
                     QStringLiteral("Du ") + text + QLatin1Char(' ') + QString::number(satznr));
        return *this;
    }

    // Closes the builder's connection (the code under test opens its own).
    void close() { m_db.close(); }

private:
    QString m_path;
    SentenceDatabase m_db;
};
