// The real program on a plain SQLite copy of the demo database (what the
// sqlcipher shell's sqlcipher_export makes): it opens without a word, shows
// the copy's categories and sentences, and the copy stays plain.

#include <gtest/gtest.h>

#include <QFile>

#include "DemoSentences.h"
#include "SentenceDatabase.h"
#include "SentenceForming.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

class PlainDatabaseWalk : public WalkTest {};

const QByteArray kPlainHeader("SQLite format 3\0", 16);

QByteArray headerOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray();
}

// A plain copy of the encrypted `demo` at `path`, whose first sentence for
// class level 5 is `first`, so that only the copy can show it.
bool makePlainCopy(const QString& demo, const QString& path, const QString& first)
{
    {
        // Into an empty file: the connection creates none.
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly))
            return false;
        empty.close();
        SentenceDatabase db;
        if (!db.openWithKeyOrPlain(demo) || !db.hasEncryptionKey() ||
            !db.execute(QStringLiteral("ATTACH DATABASE ? AS plaintext KEY ''"), {path}) ||
            !db.select(QStringLiteral("SELECT sqlcipher_export('plaintext')")) ||
            !db.execute(QStringLiteral("DETACH DATABASE plaintext")))
            return false;
    }
    SentenceDatabase copy;
    if (!copy.openWithKeyOrPlain(path) || copy.hasEncryptionKey())
        return false;
    const QString super = copy.getSuperCategories(QStringLiteral("5")).split('\n').value(0);
    const QString category = copy.getMainCats(QStringLiteral("5"), super).split('\n').value(0);
    const QString sub = copy.getSubCats(QStringLiteral("5"), super, category).split('\n').value(0);
    const QString grade = copy.getSubCatSections(QStringLiteral("5"), super, category, sub).split('\n').value(0);
    const QStringList sentences = firstSentences(path, 5);
    return !sentences.isEmpty() &&
           copy.putSentences2Category(super, category, sub, grade, 5, false,
                                      (QStringList{first} + sentences).join(QLatin1Char('\r')))
               .ok();
}

}  // namespace

TEST_F(PlainDatabaseWalk, APlainCopyOfTheDemoDatabaseOpensShowsItsSentencesAndStaysPlain)
{
    x11::Program program(x);
    const QString plain = program.home() + QStringLiteral("/Formulierungen-unverschlüsselt.avo");
    const QString first = QStringLiteral("_ liest in der Kopie ohne Schlüssel besonders gern.");
    ASSERT_TRUE(makePlainCopy(program.demoFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo"), plain, first));
    ASSERT_EQ(headerOf(plain), kPlainHeader);
    ASSERT_EQ(firstSentence(plain, 5), first);
    ASSERT_TRUE(program.writePreferences(
        {{QStringLiteral("LastClass"), QStringLiteral("5")}, {QStringLiteral("SentencesDBName"), plain}}));

    const QString writer = startReceiver(QStringLiteral(QM_RECEIVER), program);
    ASSERT_FALSE(writer.isEmpty());
    // The main window comes up: no message about the file, no chooser.
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("plain-database-main-window"))));

    // The categories of the copy lead to its first sentence, which reaches
    // the word processor.
    nameAndFirstSentence(main, QStringLiteral("Jonas"));
    ASSERT_TRUE(makeTarget(main, writer));
    x.click(main, nameField(main));
    // A hand-over ends with one blank, for the next sentence to follow.
    const QString jonas = handedOver(transfer::formSentence(first, true, QStringLiteral("Jonas")));
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == jonas; },
                                 QStringLiteral("plain-database")))
        << receivedText().toStdString() << " / " << jonas.toStdString() << "\n"
        << program.output().toStdString();

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program.quit()) << program.output().toStdString();
    // Nothing encrypted it.
    EXPECT_EQ(headerOf(plain), kPlainHeader);
    EXPECT_EQ(firstSentence(plain, 5), first);
}
