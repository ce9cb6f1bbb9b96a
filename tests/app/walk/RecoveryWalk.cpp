// The X server ends under the program (a display manager stopping the
// session, a remote desktop dropped, a crash of the desktop): no signal, no
// session manager, the program dies of its broken connection. Two pupils
// named and rated but never saved were kept as recovery copies a moment
// after each change, so the next start, on a new X server, brings both back
// with their names and ratings.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>

#include "WalkTest.h"

namespace {


class RecoveryWalk : public WalkTest {
protected:
    // What the recovery copies in the folder hold, one after the other.
    static QByteArray copies(const x11::Program& program)
    {
        QByteArray all;
        const QString folder = recoveryFolder(program);
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.qmkopie")}, QDir::Files))
            all += readBytes(folder + QLatin1Char('/') + name);
        return all;
    }
    static int copyCount(const x11::Program& program)
    {
        return int(QDir(recoveryFolder(program)).entryList({QStringLiteral("*.qmkopie")}, QDir::Files).size());
    }
    static QString titleOf(const QString& first, const QString& last)
    {
        return first + QLatin1Char(' ') + last + QStringLiteral(" - Quillmark - Kopfnoten");
    }

    // Ctrl+S in `pupil`, never saved: the save dialog, where `file` is typed.
    // What the file holds once written.
    QByteArray saveAs(const x11::Program& program, const QString& pupil, const QString& file)
    {
        if (!x.activate(pupil)) {
            ADD_FAILURE() << "the pupil window did not come to the front";
            return QByteArray();
        }
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+s"));
        const QString dialog = x.waitForNewWindow(QStringLiteral("Speichern"), before, 20000, program.pid());
        if (dialog.isEmpty() || !x.activate(dialog)) {
            ADD_FAILURE() << "no save dialog\n" << program.output().toStdString();
            return QByteArray();
        }
        x.waitForPainted(dialog);
        x.key(QStringLiteral("ctrl+a"));
        x.type(file);
        x.waitForPainted(dialog);
        x.key(QStringLiteral("Return"));
        EXPECT_TRUE(x.waitForWindowGone(dialog));
        if (!x11::Session::waitFor([&] { return QFile::exists(file); }, 15000)) {
            ADD_FAILURE() << "not saved\n" << program.output().toStdString();
            return QByteArray();
        }
        return readBytes(file);
    }
};

TEST_F(RecoveryWalk, TwoUnsavedPupilsComeBackAfterTheXServerEnded)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    const QString anna = newRatedPupil(program, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("1"));
    ASSERT_FALSE(anna.isEmpty());
    const QString ben = newRatedPupil(program, QStringLiteral("Ben"), QStringLiteral("Kurz"), QStringLiteral("2"));
    ASSERT_FALSE(ben.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(QString(), x11::shotPath(QStringLiteral("recovery-before-the-x-server-ends"))));

    // A moment after the last change both are kept, as the windows hold them.
    const auto kept = [&] {
        const QByteArray all = copies(program);
        return copyCount(program) == 2 && all.contains("<Vorname>Anna</Vorname>") &&
               all.contains("<Name>Muster</Name>") && all.contains("<Kopfnoten>1") &&
               all.contains("<Vorname>Ben</Vorname>") && all.contains("<Name>Kurz</Name>") &&
               all.contains("<Kopfnoten>2");
    };
    ASSERT_TRUE(x11::Session::waitFor(kept, 20000)) << copies(program).toStdString();

    // The X server ends; the program learns it only from its connection.
    x.endServer();
    ASSERT_TRUE(program.waitForExit(30000)) << "the program outlived its X server";
    std::cout << "the program's last words: " << program.output().toStdString() << std::endl;
    EXPECT_TRUE(kept());

    // A new X server, and the program again: the message names both pupils,
    // and each is back in its window.
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    ASSERT_TRUE(program.start());
    const QString message = x.waitForWindow(QStringLiteral("^Quillmark$"), 30000, program.pid());
    ASSERT_FALSE(message.isEmpty()) << "no message names the pupils brought back\n" << program.output().toStdString();
    x.waitForPainted(message);
    EXPECT_TRUE(x.saveScreenshot(message, x11::shotPath(QStringLiteral("recovery-after-the-x-server-ended"))));
    for (const QString& title : {titleOf(QStringLiteral("Anna"), QStringLiteral("Muster")),
                                 titleOf(QStringLiteral("Ben"), QStringLiteral("Kurz"))})
        EXPECT_EQ(x.windows(QStringLiteral("^") + QRegularExpression::escape(title) + "$", program.pid()).size(), 1)
            << title.toStdString() << " is back once";
    ASSERT_TRUE(x.activate(message));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(message));

    // Their ratings came back too: saved, each file holds the pupil as the
    // teacher left it, and the copies go.
    const struct {
        QString title, file;
        QByteArrayList holds;
    } pupils[] = {
        {titleOf(QStringLiteral("Anna"), QStringLiteral("Muster")), program.home() + QStringLiteral("/Anna.qmkopfnoten"),
         {"<Vorname>Anna</Vorname>", "<Name>Muster</Name>", "<Kopfnoten>1"}},
        {titleOf(QStringLiteral("Ben"), QStringLiteral("Kurz")), program.home() + QStringLiteral("/Ben.qmkopfnoten"),
         {"<Vorname>Ben</Vorname>", "<Name>Kurz</Name>", "<Kopfnoten>2"}},
    };
    for (const auto& p : pupils) {
        const QStringList windows =
            x.windows(QStringLiteral("^") + QRegularExpression::escape(p.title) + "$", program.pid());
        ASSERT_EQ(windows.size(), 1) << p.title.toStdString();
        const QByteArray saved = saveAs(program, windows.first(), p.file);
        for (const QByteArray& part : p.holds)
            EXPECT_TRUE(saved.contains(part)) << part.toStdString() << " not in\n" << saved.toStdString();
    }
    EXPECT_TRUE(x11::Session::waitFor([&] { return copyCount(program) == 0; }, 10000))
        << QDir(recoveryFolder(program)).entryList(QDir::Files).join(' ').toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
