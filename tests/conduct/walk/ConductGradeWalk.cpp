// A pupil's conduct grades as a teacher keeps them in the real program: a new
// conduct-grade window (Ctrl+N), the names typed, three criteria rated by key,
// Ctrl+S through the real file dialog; then the saved pupil opened again, once
// handed to the running program by a second start and once by a fresh start
// with the file as its argument, showing the same result bars. Two pupils in
// two windows: a name typed without extension is saved with it in the
// documents folder, and the second pupil's "sichern unter..." onto the first
// one's file is refused. Ratings keep their criteria when the criteria are
// reworded; a German pupil on the Swiss database is warned about; a document
// an XML formatter laid out opens with the values as written. A criterion
// text refused under a lock is asked about before its window closes.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "PupilDocument.h"
#include "SentenceDatabase.h"
#include "WalkTest.h"

namespace {

// Titled by the pupil once named: "Anna Muster - Quillmark - Kopfnoten".
const QString kTitle = QStringLiteral("Quillmark - Kopfnoten$");
constexpr int kContentHeight = 379;
const QRect kList(20, 56, 565, 260);

// The green fill of each result bar the list shows, top to bottom: the widest
// run of pure green per band of rows that hold any. Equal lists mean equal bars.
QList<int> barFills(const QImage& window, int menuBar)
{
    const QRect list = kList.translated(0, menuBar);
    QList<int> fills;
    int band = 0;
    for (int y = list.top(); y <= list.bottom() && y < window.height(); ++y) {
        int green = 0;
        for (int x = list.left() + list.width() / 2; x <= list.right() && x < window.width(); ++x)
            if ((window.pixel(x, y) & 0xffffff) == 0x00ff00)
                ++green;
        if (green > 0) {
            band = std::max(band, green);
        } else if (band > 0) {
            fills.append(band);
            band = 0;
        }
    }
    if (band > 0)
        fills.append(band);
    return fills;
}

class ConductGradeWalk : public WalkTest {
protected:
    // The pupil window once it shows and is in front.
    QString pupilWindow(const x11::Program& program, const QStringList& before = {})
    {
        return newWindow(program, kTitle, before);
    }
    int menuBar(const QString& window) const { return x.geometry(window).height() - kContentHeight; }
    // "Vorname:" and "Nachname:" of a pupil window; a click puts the cursor there.
    QPoint firstNameField(const QString& window) const { return {84 + 40, 18 + 12 + menuBar(window)}; }
    QPoint lastNameField(const QString& window) const { return {293 + 40, 18 + 12 + menuBar(window)}; }
    // Types a name into one of those fields and reads it back.
    ::testing::AssertionResult typedName(const QString& window, QPoint field, const QString& name)
    {
        return typed(name, [=, this] { x.click(window, field); });
    }
    // A window of ours matching `title` that was not there `before`, in front.
    QString newWindow(const x11::Program& program, const QString& title, const QStringList& before)
    {
        const QString found = x.waitForNewWindow(title, before, 20000, program.pid());
        if (!found.isEmpty())
            x.activate(found);
        return found;
    }
    // Presses `keys` in the front pupil window and answers the save dialog
    // that opens with `name` in its file name field.
    ::testing::AssertionResult saveThroughDialog(const x11::Program& program, const QString& keys,
                                                 const QString& name, const QString& shot = QString())
    {
        const QStringList before = x.windows(QStringLiteral("."), program.pid());
        x.key(keys);
        const QString dialog = newWindow(program, QStringLiteral("Save|Speichern|Sichern"), before);
        if (dialog.isEmpty() || !x.activate(dialog))
            return ::testing::AssertionFailure() << "no save dialog in front";
        x.waitForPainted(dialog);
        if (!shot.isEmpty()) {
            EXPECT_TRUE(x.saveScreenshot(dialog, x11::shotPath(shot)));
        }
        // The dialog opens with its file name field focused.
        if (::testing::AssertionResult filled = typed(name); !filled)
            return filled;
        x.key(QStringLiteral("Return"));
        if (!x.waitForWindowGone(dialog))
            return ::testing::AssertionFailure() << "the save dialog stayed";
        return ::testing::AssertionSuccess();
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The bars of a window once the program has drawn what `done` waits
    // for (it answers the fills); saved as build/walk-shots/<shot>.png.
    template <class F>
    QList<int> fillsOnceDrawn(const QString& window, const QString& shot, F done)
    {
        const int bar = menuBar(window);
        QImage image;
        QList<int> fills;
        x11::Session::waitFor(
            [&] {
                image = x.grab(window);
                fills = image.isNull() ? QList<int>() : barFills(image, bar);
                return done(fills);
            },
            10000);
        x.waitForPainted(window);  // the last repaint settled for the picture
        x.saveScreenshot(window, x11::shotPath(shot));
        return fills;
    }
};

TEST_F(ConductGradeWalk, NewPupilRatedSavedAndOpenedAgain)
{
    x11::Program program(x);
    // A German teacher's desktop: weights show with a decimal comma.
    program.setEnvironmentValue(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    ASSERT_TRUE(program.writePreferences());
    ASSERT_FALSE(startInFront(program).isEmpty());

    // Ctrl+N: a new pupil.
    x.key(QStringLiteral("ctrl+n"));
    const QString pupil = pupilWindow(program);
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    const int bar = menuBar(pupil);
    EXPECT_GT(bar, 0);

    // The first name into "Vorname:", the last into "Nachname:", Tab past
    // the sex pop-up into the criteria list.
    ASSERT_TRUE(typedName(pupil, firstNameField(pupil), QStringLiteral("Anna")));
    ASSERT_TRUE(typedName(pupil, lastNameField(pupil), QStringLiteral("Muster")));
    x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("Tab"));
    // The first sub-category opened with the right arrow; its first three
    // criteria graded 1, 2 and 3.
    x.key(QStringLiteral("Down"));
    x.key(QStringLiteral("Right"));
    for (const char* grade : {"1", "2", "3"}) {
        x.key(QStringLiteral("Down"));
        x.key(QString::fromLatin1(grade));
    }
    // The category, the sub-category and the three criteria show green.
    const QList<int> ratedFills =
        fillsOnceDrawn(pupil, QStringLiteral("conduct-rated"), [](const QList<int>& f) { return f.size() == 5; });
    ASSERT_EQ(ratedFills.size(), 5) << program.output().toStdString();
    // Grades 1, 2, 3 are the ratings 5, 4, 3: ever fewer green segments.
    EXPECT_GT(ratedFills[2], ratedFills[3]);
    EXPECT_GT(ratedFills[3], ratedFills[4]);

    // Back on the sub-category row, closed again: the list as a document opens.
    for (int i = 0; i < 3; ++i)
        x.key(QStringLiteral("Up"));
    x.key(QStringLiteral("Left"));
    const QList<int> fills = fillsOnceDrawn(pupil, QStringLiteral("conduct-rated-closed"),
                                            [](const QList<int>& f) { return f.size() == 2; });
    // The category and its first sub-category have a result; nothing else.
    ASSERT_EQ(fills.size(), 2) << program.output().toStdString();

    // Ctrl+S: the real file dialog, the path typed into its file name field.
    const QString file = program.home() + QStringLiteral("/Muster Anna.qmkopfnoten");
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+s"), file, QStringLiteral("conduct-save-dialog")))
        << program.output().toStdString();
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(file); }, 15000))
        << program.output().toStdString();

    // The file holds the names and the three grades, every other criterion unrated.
    const pupildoc::ReadResult read = pupildoc::readFile(file);
    ASSERT_EQ(read.status, pupildoc::ReadResult::Ok) << read.message.toStdString();
    EXPECT_EQ(read.content.vorname.value_or(QString()), QStringLiteral("Anna"));
    EXPECT_EQ(read.content.name.value_or(QString()), QStringLiteral("Muster"));
    EXPECT_EQ(read.content.geschlecht.value_or(QString()), QStringLiteral("0"));
    const QString digits = read.content.kopfnoten.value_or(QString());
    ASSERT_GT(digits.size(), 3);
    EXPECT_EQ(digits.left(3), QStringLiteral("123"));
    EXPECT_EQ(digits.mid(3), QString(digits.size() - 3, QLatin1Char('0')));
    EXPECT_EQ(read.content.groups.value_or(QString()).count(QLatin1Char('|')), digits.size() - 1);

    // Saved, the window closes without a question; a second start hands the
    // file to the running program, which opens it in a new window.
    ASSERT_TRUE(x.activate(pupil));
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(pupil)) << "the saved pupil asked before closing";
    ASSERT_EQ(program.startSecond({file}), 0);
    const QString forwarded = pupilWindow(program, {pupil});
    ASSERT_FALSE(forwarded.isEmpty()) << program.output().toStdString();
    EXPECT_EQ(x.title(forwarded), QStringLiteral("Anna Muster - Quillmark - Kopfnoten"));
    EXPECT_EQ(fillsOnceDrawn(forwarded, QStringLiteral("conduct-opened-by-second-start"),
                             [&](const QList<int>& f) { return f == fills; }),
              fills);
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(forwarded));

    // A fresh start with the file as its argument shows the same pupil.
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    ASSERT_TRUE(program.start({file}));
    const QString reopened = pupilWindow(program);
    ASSERT_FALSE(reopened.isEmpty()) << program.output().toStdString();
    EXPECT_EQ(fillsOnceDrawn(reopened, QStringLiteral("conduct-opened-at-start"),
                             [&](const QList<int>& f) { return f == fills; }),
              fills);

    // Its first sub-category opened: the three ratings as they were given.
    x.click(reopened, firstNameField(reopened));
    for (int i = 0; i < 3; ++i)
        x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("Down"));
    x.key(QStringLiteral("Right"));
    EXPECT_EQ(fillsOnceDrawn(reopened, QStringLiteral("conduct-opened-rated"),
                             [&](const QList<int>& f) { return f == ratedFills; }),
              ratedFills);
    // The windows still open end before the App: the program ends cleanly.
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
}

TEST_F(ConductGradeWalk, AGermanPupilOpenedOnTheSwissDatabaseIsWarnedAbout)
{
    // A pupil rated on the German demo database: its first two criteria
    // ("Interesse und Lernbereitschaft", "Mündliche Mitarbeit") graded 1 and
    // 2; the Swiss catalogue has other criteria under both numbers.
    x11::Program program(x);
    QStringList groups;
    for (int g = 1; g <= 21; ++g)
        groups << QString::number(g);
    const QByteArray german =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten><Version>2</Version>"
        "<Vorname>Lena</Vorname><Name>Schmidt</Name><Geschlecht>1</Geschlecht>"
        "<Kopfnoten>12" + QByteArray(19, '0') + "</Kopfnoten><KopfnotenSatzgruppen>" + groups.join('|').toUtf8() +
        "</KopfnotenSatzgruppen><Kriterium Satzgruppe=\"1\">Interesse und Lernbereitschaft</Kriterium>"
        "<Kriterium Satzgruppe=\"2\">Mündliche Mitarbeit</Kriterium></QuillmarkKopfnoten>\n";
    const QString file = program.home() + QStringLiteral("/Schmidt, Lena.qmkopfnoten");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(german), german.size());
    }
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("SentencesDBName"),
                                           QStringLiteral("Rurizazaririvuzezoz2010-Schweiz.rbd")}}));
    ASSERT_TRUE(program.start({file}));

    // The warning comes while the pupil's list is still empty.
    const QString warning = x.waitForWindow(QStringLiteral("^Quillmark$"), 20000, program.pid());
    ASSERT_FALSE(warning.isEmpty()) << program.output().toStdString();
    x.waitForPainted(warning);
    EXPECT_TRUE(x.saveScreenshot(warning, x11::shotPath(QStringLiteral("conduct-other-catalogue-warning"))));
    const QStringList pupils = x.windows(kTitle, program.pid());
    for (const QString& w : pupils)
        EXPECT_TRUE(barFills(x.grab(w), menuBar(w)).isEmpty()) << "the list showed before the warning";

    // Read, the list shows the Swiss catalogue with neither rating on it.
    ASSERT_TRUE(x.activate(warning));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(warning));
    const QString pupil = pupilWindow(program);
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    const QRect list = kList.translated(0, menuBar(pupil));
    const auto rowsShown = [&] {
        const QImage image = x.grab(pupil);
        int dark = 0;
        for (int y = list.top(); y <= list.bottom() && y < image.height(); ++y)
            for (int x0 = list.left() + 4; x0 < list.left() + 200 && x0 < image.width(); ++x0)
                dark += qGray(image.pixel(x0, y)) < 60;
        return dark > 100;
    };
    ASSERT_TRUE(x11::Session::waitFor(rowsShown, 10000)) << program.output().toStdString();
    x.waitForPainted(pupil);
    x.saveScreenshot(pupil, x11::shotPath(QStringLiteral("conduct-other-catalogue-opened")));
    EXPECT_TRUE(barFills(x.grab(pupil), menuBar(pupil)).isEmpty()) << "a rating stands on another criterion";

    // Not changed on disk: closing asks nothing, the file is as it was.
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(pupil)) << "the unchanged pupil asked before closing";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), german);
}

// The German demo database's criteria the teacher may reword: group 4 is the
// fourth criterion of the first sub-category, group 7 the third of the second.
const QString kGroup4 = QStringLiteral("Bearbeitung freiwilliger Zusatzaufgaben");
const QString kGroup7 = QStringLiteral("Zeiteinteilung bei Arbeitsauftr\u00e4gen");

// The criterion text a database holds now (read beside the running program).
QString criterionText(const QString& database, int group)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(database))
        return QStringLiteral("?");
    const auto rows = db.select(QStringLiteral("SELECT Satz FROM Kopfnotensaetze WHERE Satznr = 0 AND "
                                               "Satzgruppennr = ?"),
                                {group});
    return rows && rows->rowCount() > 0 ? rows->valueAt(0, 0) : QStringLiteral("?");
}

TEST_F(ConductGradeWalk, RatingsSurviveTheEditOfTheirCriteriaTextsAndAnotherCatalogueIsStillTold)
{
    x11::Program program(x);
    // The program works in databases of this walk's own: it rewords criteria.
    const QString german = program.home() + QStringLiteral("/Kopfnoten.avo");
    const QString swiss = program.home() + QStringLiteral("/Kopfnoten-Schweiz.rbd");
    ASSERT_TRUE(QFile::copy(program.demoFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo"), german));
    ASSERT_TRUE(QFile::copy(program.demoFolder() + QStringLiteral("/Rurizazaririvuzezoz2010-Schweiz.rbd"), swiss));
    ASSERT_EQ(criterionText(german, 4), kGroup4);
    ASSERT_EQ(criterionText(german, 7), kGroup7);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("SentencesDBName"), german}}));
    // A text with a line break on the clipboard, as another program leaves it.
    receiver.setProcessEnvironment(x.environment());
    receiver.start(QStringLiteral(QM_RECEIVER),
                   {program.home() + QStringLiteral("/received.txt"), QStringLiteral("Zeiteinteilung\nbei Auftraegen")});
    ASSERT_TRUE(receiver.waitForStarted(5000));
    ASSERT_FALSE(x.waitForWindow(QStringLiteral("^Zeugnisformular$"), 15000, receiver.processId()).isEmpty());
    ASSERT_FALSE(startInFront(program).isEmpty());

    // Into a pupil's criteria list, on the first sub-category.
    const auto intoList = [&](const QString& window, const QString& firstName) {
        EXPECT_TRUE(typedName(window, firstNameField(window), firstName));
        for (int i = 0; i < 3; ++i)
            x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Right"));
    };
    // From the first sub-category to criterion 4, then to criterion 7 (both
    // reached with the second sub-category opened).
    const auto toGroup4 = [&] {
        for (int i = 0; i < 4; ++i)
            x.key(QStringLiteral("Down"));
    };
    const auto toGroup7 = [&] {
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Right"));
        for (int i = 0; i < 3; ++i)
            x.key(QStringLiteral("Down"));
    };

    // Anna, rated on the two criteria whose texts may be edited, saved.
    x.key(QStringLiteral("ctrl+n"));
    const QString anna = pupilWindow(program);
    ASSERT_FALSE(anna.isEmpty()) << program.output().toStdString();
    intoList(anna, QStringLiteral("Anna"));
    toGroup4();
    x.key(QStringLiteral("2"));
    toGroup7();
    x.key(QStringLiteral("3"));
    const QString file = program.home() + QStringLiteral("/Anna.qmkopfnoten");
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+s"), file)) << program.output().toStdString();
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(file); }, 15000));
    const QString digits = pupildoc::readFile(file).content.kopfnoten.value_or(QString());
    ASSERT_EQ(digits.mid(3, 4), QStringLiteral("2003")) << digits.toStdString();
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(anna)) << "the saved pupil asked before closing";

    // In another pupil's window both texts are reworded: criterion 4 typed,
    // criterion 7 pasted with its line break. Each edit is read back from the
    // database and made again when a key got lost.
    x.key(QStringLiteral("ctrl+n"));
    const QString other = pupilWindow(program, {anna});
    ASSERT_FALSE(other.isEmpty()) << program.output().toStdString();
    intoList(other, QStringLiteral("Ben"));
    toGroup4();
    const QString typed = QStringLiteral("Freiwillige Zusatzaufgaben erledigt");
    for (int attempt = 0; attempt < 3 && criterionText(german, 4) != typed; ++attempt) {
        x.key(QStringLiteral("F2"));
        x.key(QStringLiteral("ctrl+a"));
        x.type(typed);
        x.key(QStringLiteral("Return"));
        x11::Session::waitFor([&] { return criterionText(german, 4) == typed; }, 5000);
    }
    ASSERT_EQ(criterionText(german, 4), typed);
    toGroup7();
    const QString pasted = QStringLiteral("Zeiteinteilung bei Auftraegen");  // the line break a blank
    for (int attempt = 0; attempt < 3 && criterionText(german, 7) != pasted; ++attempt) {
        x.key(QStringLiteral("F2"));
        x.key(QStringLiteral("ctrl+a"));
        x.key(QStringLiteral("ctrl+v"));
        x.key(QStringLiteral("Return"));
        x11::Session::waitFor([&] { return criterionText(german, 7) == pasted; }, 5000);
    }
    ASSERT_EQ(criterionText(german, 7), pasted);
    x.waitForPainted(other);
    x.saveScreenshot(other, x11::shotPath(QStringLiteral("conduct-criteria-reworded")));
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+s"), program.home() + QStringLiteral("/Ben.qmkopfnoten")));
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(other)) << "the saved pupil asked before closing";

    // Anna opened again: no word of another catalogue, her results show.
    ASSERT_EQ(program.startSecond({file}), 0);
    const QString reopened = pupilWindow(program, {anna, other});
    ASSERT_FALSE(reopened.isEmpty()) << program.output().toStdString();
    const QList<int> fills = fillsOnceDrawn(reopened, QStringLiteral("conduct-reworded-reopened"),
                                            [](const QList<int>& f) { return f.size() == 3; });
    EXPECT_EQ(fills.size(), 3) << "the category and both sub-categories show a result";
    EXPECT_TRUE(x.windows(QStringLiteral("^Quillmark$"), program.pid()).isEmpty()) << "a warning came up";

    // Saved again, the file keeps both ratings beside the new texts.
    ASSERT_TRUE(x.activate(reopened));
    const QByteArray before = bytesOf(file);
    x.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return bytesOf(file) != before; }, 15000));
    const pupildoc::ReadResult saved = pupildoc::readFile(file);
    EXPECT_EQ(saved.content.kopfnoten.value_or(QString()), digits);
    QStringList texts;
    for (const auto& c : saved.content.criteria)
        texts << c.text;
    EXPECT_EQ(texts, QStringList({typed, pasted}));
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(reopened)) << "the saved pupil asked before closing";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();

    // The same German pupil on the Swiss database: told before the list shows,
    // neither rating placed, the file left as it is.
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("SentencesDBName"), swiss}}));
    const QByteArray germanPupil = bytesOf(file);
    ASSERT_TRUE(program.start({file}));
    const QString warning = x.waitForWindow(QStringLiteral("^Quillmark$"), 20000, program.pid());
    ASSERT_FALSE(warning.isEmpty()) << program.output().toStdString();
    x.waitForPainted(warning);
    EXPECT_TRUE(x.saveScreenshot(warning, x11::shotPath(QStringLiteral("conduct-german-on-swiss-warning"))));
    ASSERT_TRUE(x.activate(warning));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(warning));
    const QString onSwiss = pupilWindow(program);
    ASSERT_FALSE(onSwiss.isEmpty()) << program.output().toStdString();
    x.waitForPainted(onSwiss);
    EXPECT_TRUE(barFills(x.grab(onSwiss), menuBar(onSwiss)).isEmpty()) << "a rating stands on a Swiss criterion";
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(onSwiss)) << "the unchanged pupil asked before closing";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(bytesOf(file), germanPupil);
}

TEST_F(ConductGradeWalk, ADocumentWithValuesOnIndentedLinesOpensAsWritten)
{
    // As an XML formatter leaves a pupil document: each value on a line of its own.
    x11::Program program(x);
    QStringList groups;
    for (int g = 1; g <= 21; ++g)
        groups << QString::number(g);
    const QByteArray formatted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten>\n"
                                 "  <Version>\n    2\n  </Version>\n  <Vorname>\n    Lena\n  </Vorname>\n"
                                 "  <Name>\n    Schmidt\n  </Name>\n  <Geschlecht>\n    1\n  </Geschlecht>\n"
                                 "  <Klasse>\n    3\n  </Klasse>\n  <Kopfnoten>\n    12" +
                                 QByteArray(19, '0') + "\n  </Kopfnoten>\n  <KopfnotenSatzgruppen>\n    " +
                                 groups.join('|').toUtf8() + "\n  </KopfnotenSatzgruppen>\n</QuillmarkKopfnoten>\n";
    const QString file = program.home() + QStringLiteral("/Schmidt, Lena.qmkopfnoten");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(formatted), formatted.size());
    }
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start({file}));

    // No warning; titled by the pupil, her results show.
    const QString pupil = pupilWindow(program);
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    EXPECT_EQ(fillsOnceDrawn(pupil, QStringLiteral("conduct-formatted-document"),
                             [](const QList<int>& f) { return f.size() == 2; })
                  .size(),
              2);
    EXPECT_EQ(x.title(pupil), QStringLiteral("Lena Schmidt - Quillmark - Kopfnoten"));
    EXPECT_TRUE(x.windows(QStringLiteral("^Quillmark$"), program.pid()).isEmpty()) << "a warning came up";

    // Saved, the file holds the values as they were written: a girl in class 3.
    ASSERT_TRUE(x.activate(pupil));
    x.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return bytesOf(file) != formatted; }, 15000));
    const QByteArray saved = bytesOf(file);
    for (const char* element : {"<Vorname>Lena</Vorname>", "<Name>Schmidt</Name>", "<Geschlecht>1</Geschlecht>",
                                "<Klasse>3</Klasse>", "<Kopfnoten>120000000000000000000</Kopfnoten>"})
        EXPECT_TRUE(saved.contains(element)) << element << "\n" << saved.constData();
    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(x.waitForWindowGone(pupil)) << "the saved pupil asked before closing";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

TEST_F(ConductGradeWalk, TwoPupilsNeverShareAFileAndTypedNamesGetTheExtension)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString documents = program.home() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_FALSE(startInFront(program).isEmpty());

    // The first pupil, saved as "Lena Schmidt": the dialog starts in the
    // documents folder, the name gets its extension.
    x.key(QStringLiteral("ctrl+n"));
    const QString lena = pupilWindow(program);
    ASSERT_FALSE(lena.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(typedName(lena, firstNameField(lena), QStringLiteral("Lena")));
    ASSERT_TRUE(typedName(lena, lastNameField(lena), QStringLiteral("Schmidt")));
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+s"), QStringLiteral("Lena Schmidt"),
                                  QStringLiteral("conduct-save-in-documents")))
        << program.output().toStdString();
    const QString lenaFile = documents + QStringLiteral("/Lena Schmidt.qmkopfnoten");
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(lenaFile); }, 15000))
        << QDir(documents).entryList(QDir::Files).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(documents + QStringLiteral("/Lena Schmidt")));
    const QByteArray lenaBytes = bytesOf(lenaFile);
    EXPECT_TRUE(lenaBytes.contains("<Vorname>Lena</Vorname>"));
    EXPECT_TRUE(lenaBytes.contains("<Name>Schmidt</Name>"));

    // The second pupil's "sichern unter..." onto that file: refused, naming Lena.
    x.key(QStringLiteral("ctrl+n"));
    const QString ben = pupilWindow(program, {lena});
    ASSERT_FALSE(ben.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(typedName(ben, firstNameField(ben), QStringLiteral("Ben")));
    const QStringList before = x.windows(QStringLiteral("."), program.pid());
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+alt+s"), QStringLiteral("Lena Schmidt")))
        << program.output().toStdString();
    const QString refused = newWindow(program, QStringLiteral("^Quillmark$"), before);
    ASSERT_FALSE(refused.isEmpty()) << "no message after the refused save; " << program.output().toStdString();
    x.waitForPainted(refused);
    EXPECT_TRUE(x.saveScreenshot(refused, x11::shotPath(QStringLiteral("conduct-save-as-refused"))));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(refused));
    EXPECT_EQ(bytesOf(lenaFile), lenaBytes);
    const QStringList pupils = x.windows(kTitle, program.pid());
    EXPECT_TRUE(pupils.contains(lena));
    EXPECT_TRUE(pupils.contains(ben));

    // Ben is still Ben: saved under a name of his own.
    ASSERT_TRUE(x.activate(ben));
    ASSERT_TRUE(saveThroughDialog(program, QStringLiteral("ctrl+s"), QStringLiteral("Ben")));
    const QString benFile = documents + QStringLiteral("/Ben.qmkopfnoten");
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(benFile); }, 15000));
    EXPECT_TRUE(bytesOf(benFile).contains("<Vorname>Ben</Vorname>"));
    EXPECT_EQ(bytesOf(lenaFile), lenaBytes);

    // Both pupils saved: the program ends without a question.
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_TRUE(QDir(program.demoFolder()).entryList({QStringLiteral("*.qmkopfnoten"), QStringLiteral("Lena*")}).isEmpty());
}

// A criterion text refused while another program holds the database
// locked stays in its cell; Strg+W then asks about it before the window
// goes ("Abbrechen" keeps the window), and once the lock has ended its
// "Sichern" stores the text.
TEST_F(ConductGradeWalk, ACriterionTextRefusedUnderALockIsAskedAboutBeforeTheWindowCloses)
{
    x11::Program program(x);
    const QString german = program.home() + QStringLiteral("/Kopfnoten.avo");
    ASSERT_TRUE(QFile::copy(program.demoFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo"), german));
    ASSERT_EQ(criterionText(german, 4), kGroup4);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("SentencesDBName"), german}}));
    ASSERT_FALSE(startInFront(program).isEmpty());

    // A new pupil, nothing typed; the keyboard on criterion 4, whose text may be edited.
    x.key(QStringLiteral("ctrl+n"));
    const QString pupil = pupilWindow(program);
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    x.click(pupil, firstNameField(pupil));
    for (int i = 0; i < 3; ++i)
        x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("Down"));
    x.key(QStringLiteral("Right"));
    for (int i = 0; i < 4; ++i)
        x.key(QStringLiteral("Down"));

    // Another program holds the file locked for writing: the edit is refused, told.
    SentenceDatabase other;
    ASSERT_TRUE(other.openWithKeyOrPlain(german));
    ASSERT_TRUE(other.beginTransaction(true));
    const QString typed = QStringLiteral("Unter Sperre getippt");
    x.key(QStringLiteral("F2"));
    x.key(QStringLiteral("ctrl+a"));
    x.type(typed);
    const QStringList before = x.windows(QString(), program.pid());
    x.key(QStringLiteral("Return"));
    const QString refusal = newMessageBox(program, before);
    ASSERT_FALSE(refusal.isEmpty()) << "the refusal was not told\n" << program.output().toStdString();
    x.waitForPainted(refusal);
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(refusal));
    EXPECT_EQ(criterionText(german, 4), kGroup4) << "stored under the lock";

    // Strg+W asks; "Abbrechen" (Escape) keeps the window and the text.
    const auto question = [&] {
        EXPECT_TRUE(x.activate(pupil));
        const QStringList shown = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+w"));
        const QString asked = newMessageBox(program, shown);
        if (!asked.isEmpty())
            x.waitForPainted(asked);
        return asked;
    };
    const QString asked = question();
    ASSERT_FALSE(asked.isEmpty()) << "Strg+W closed the window without a question\n" << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(asked, x11::shotPath(QStringLiteral("conduct-refused-text-close-question"))));
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(asked));
    EXPECT_FALSE(x.windows(QStringLiteral("^Quillmark - Kopfnoten$"), program.pid()).isEmpty()) << "the window went";

    // The lock ends: asked again, "Sichern" (Return) stores the text.
    ASSERT_TRUE(other.rollback());
    const QString again = question();
    ASSERT_FALSE(again.isEmpty()) << program.output().toStdString();
    x.key(QStringLiteral("Return"));
    EXPECT_TRUE(x11::Session::waitFor([&] { return criterionText(german, 4) == typed; }, 10000))
        << criterionText(german, 4).toStdString();
}

}  // namespace
