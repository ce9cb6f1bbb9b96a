// The wrapper built to load a library that is not installed, as on a machine
// without SQLCipher: every open fails with the German reason that names the
// library, nothing is created or changed, and the closed connection answers
// as closed.

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "SqlDatabase.h"
#include "TempDir.h"

TEST(SqlDatabaseWithoutLibrary, OpeningFailsWithTheReasonAndNothingIsWritten)
{
    const QString told = QStringLiteral(
        "Quillmark kann keine Datenbank öffnen: Die Bibliothek „libquillmark-absent.so.0“ (SQLCipher) fehlt oder "
        "lässt sich nicht laden. Bitte installieren Sie SQLCipher.");
    TempDir tmp;
    const QString existing = tmp.file("da.avo");
    const QByteArray content(4096, 'x');
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    SqlDatabase db;
    db.setEncryptionKey(QByteArrayLiteral("test key"));
    db.setDatabaseFile(existing);
    EXPECT_FALSE(db.connect());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.error());
    EXPECT_EQ(db.errorMessage().toStdString(), told.toStdString());
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);

    db.setDatabaseFile(tmp.file("neu.avo"));
    EXPECT_FALSE(db.createDatabaseFile());
    EXPECT_EQ(db.errorMessage().toStdString(), told.toStdString());
    EXPECT_FALSE(QFileInfo::exists(tmp.file("neu.avo")));

    EXPECT_FALSE(db.select(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db.execute(QStringLiteral("CREATE TABLE t (i)")));
    EXPECT_FALSE(db.insertRecord(QStringLiteral("t"), {{QStringLiteral("i"), 1}}));
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ?"));
    EXPECT_FALSE(statement.isValid());
    EXPECT_FALSE(statement.bind(1, 1));
    EXPECT_EQ(statement.parameterCount(), 0);
    EXPECT_FALSE(statement.select());
    EXPECT_FALSE(db.commit());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(db.rollback());
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(db.changes(), 0);
    db.close();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({QStringLiteral("da.avo")}));
}
