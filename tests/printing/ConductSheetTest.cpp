// The conduct-grade sheet: one landscape page, empty and filled, read back
// with poppler (word boxes) and rendered at 72 dpi (one pixel per point);
// the hidden form window that carries the print methods, and the form
// filled for the same pupil beside the printed sheet.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <stdexcept>

#include "KopfnotenTable.h"
#include "KopfnotenFormular.h"
#include "PdfProbe.h"
#include "AloneInProcess.h"
#include "AppFixture.h"
#include "SentenceDbFixture.h"
#include "PrintKopfnotenformularWindow.h"
#include "Schueler.h"

namespace {

// Table geometry of the sheet: first table at (20, 53), 342 wide, rows 15.
constexpr int kRow = 15;
constexpr int kRight = 20 + 342;
// The centre of rating column c (1 "G" to 6 "++") of the first main category.
constexpr double columnCentre(int c)
{
    return kRight - (7 - c) * kRow + kRow / 2.0;
}
// The baseline of criterion k (from 1) of the table whose top is `top`.
constexpr double baseline(int top, int k)
{
    return top + (k + 1) * kRow - 3;
}

class ConductSheet : public AppFixture {
protected:
    ConductSheet() : AppFixture({.prefs = true, .pdfPrinter = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        SentenceDbFixture fx(home.file("k.avo"));
        fx.saetze("Fächer", "Deutsch", "Lesen", 1, 1, 4, 1, {"Liest."})
            .criterion("Arbeitsverhalten", "Lernbereitschaft", 1, "Beteiligt sich")
            .criterion("Arbeitsverhalten", "Lernbereitschaft", 2, "Fragt nach")
            .criterion("Arbeitsverhalten", "Sorgfalt", 3, "Arbeitet sauber")
            .criterion("Sozialverhalten", "Hilfsbereitschaft", 4, "Hilft anderen");
        fx.close();
        open(fx.path());
        ASSERT_TRUE(initKopfnotensaetzeTable(pupil, *app->sentenceDatabase()));
        pupil.setVorname("Mia");
        pupil.setName("Sommer");
        pupil.setGewicht("Arbeitsverhalten", "Lernbereitschaft", "2", 1.5);
    }
    // Prints through both dialogs (confirmed) and reads the one page back.
    pdf::Page print(bool withData)
    {
        answerDialogs(true, true);
        PrintKopfnotenformularWindow::instance().PrintWindow(pupil, withData);
        EXPECT_EQ(pdf::pageCount(pdfPath()), 1);
        const auto pages = pdf::words(pdfPath());
        return pages.empty() ? pdf::Page{} : pages.front();
    }
    // The words on the line of `baselineY`.
    static std::vector<pdf::Word> onLine(const pdf::Page& page, const QString& text, double baselineY)
    {
        std::vector<pdf::Word> found;
        for (const pdf::Word& w : page.find(text))
            if (w.box.top() < baselineY && w.box.bottom() > baselineY - 2)
                found.push_back(w);
        return found;
    }
    // The width of the green fill on row y between x0 and x1 (first to last
    // green pixel; the segment outlines cover its first and last column).
    static int greenRun(const QImage& image, int y, int x0, int x1)
    {
        int first = -1, last = -2;
        for (int x = x0; x <= x1; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 200 && c.red() < 100 && c.blue() < 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return last - first + 1;
    }
    // The fill of a bar `w` wide for `value` of 4, as the sheet computes it.
    static int fillWidth(int w, double value)
    {
        const int s = (w - 9) / 4;
        const int p = std::min(100, int(value * 100 / 4));
        return p * s * 4 / 100;
    }

    Schueler pupil;
};

TEST_F(ConductSheet, FilledSheetOnOneLandscapePage)
{
    pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", "1", 5);
    pupil.setRating("Arbeitsverhalten", "Sorgfalt", "3", 1);
    const pdf::Page page = print(true);
    EXPECT_EQ(fake->printing->log, QStringList({"pageSetup none", "print none"}));
    EXPECT_EQ(fake->printing->printedLayout.orientation(), QPageLayout::Landscape);
    EXPECT_GT(page.size.width(), page.size.height());

    // Title with the pupil's names at (254, 27).
    const auto title = onLine(page, "Beurteilungsbogen", 27);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_NEAR(title[0].box.left(), 254, 1);
    EXPECT_EQ(onLine(page, "Mia", 27).size(), 1u);
    EXPECT_EQ(onLine(page, "Sommer", 27).size(), 1u);

    // Main categories side by side, 400 apart.
    const auto first = onLine(page, "Arbeitsverhalten", 43.75);
    const auto second = onLine(page, "Sozialverhalten", 43.75);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(first[0].box.left(), 20, 1);
    EXPECT_NEAR(second[0].box.left(), 420, 1);

    // Weights centred in "G": 1 and 1.5 in the first table, 1 in the second.
    auto w1 = onLine(page, "1", baseline(53, 1));
    std::erase_if(w1, [](const pdf::Word& w) { return w.box.left() > 400; });
    const auto w15 = onLine(page, "1.5", baseline(53, 2));
    ASSERT_EQ(w1.size(), 1u);
    ASSERT_EQ(w15.size(), 1u);
    EXPECT_NEAR(w1[0].box.center().x(), columnCentre(1), 1);
    EXPECT_NEAR(w15[0].box.center().x(), columnCentre(1), 1);
    EXPECT_EQ(onLine(page, "Beteiligt", baseline(53, 1)).size(), 1u);

    // Rating 5: "X" under "++"; rating 0: no mark; rating 1: under "--".
    const auto x5 = onLine(page, "X", baseline(53, 1));
    ASSERT_EQ(x5.size(), 1u);
    EXPECT_NEAR(x5[0].box.center().x(), columnCentre(6), 1);
    const auto plusPlus = onLine(page, "++", 53 + kRow - 3);
    ASSERT_FALSE(plusPlus.empty());
    EXPECT_NEAR(plusPlus[0].box.center().x(), columnCentre(6), 1);
    EXPECT_TRUE(onLine(page, "X", baseline(53, 2)).empty());
    const auto x1 = onLine(page, "X", baseline(53 + 160, 1));
    ASSERT_EQ(x1.size(), 1u);
    EXPECT_NEAR(x1[0].box.center().x(), columnCentre(2), 1);
    EXPECT_EQ(page.find("X").size(), 2u);

    // Bars: the category bar's fill from x 153, 5 high from y 37; the first
    // sub-category bar's from x 137, 3 high from y 57.
    const QImage image = pdf::render(pdfPath(), 1);
    if (const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS"); !keep.isEmpty())
        image.save(keep + "/ConductSheetFilled.png");
    const double category = pupil.getRating("Arbeitsverhalten", {}, {});
    const double sub = pupil.getRating("Arbeitsverhalten", "Lernbereitschaft", {});
    ASSERT_GT(category, 0);
    EXPECT_NEAR(greenRun(image, 39, 140, 370) + 2, fillWidth(212, category), 1);
    EXPECT_NEAR(greenRun(image, 58, 130, 270) + 2, fillWidth(128, sub), 1);
    EXPECT_EQ(greenRun(image, 39, 540, 770), 0);  // the second category is not rated
}

TEST_F(ConductSheet, FullResultFillsTheWholeBarAndNoMore)
{
    for (const char* group : {"1", "2"})
        pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", group, 5);
    pupil.setRating("Arbeitsverhalten", "Sorgfalt", "3", 5);
    print(true);
    ASSERT_DOUBLE_EQ(pupil.getRating("Arbeitsverhalten", {}, {}), 4);
    const QImage image = pdf::render(pdfPath(), 1);
    EXPECT_NEAR(greenRun(image, 39, 140, 370) + 2, 200, 1);
    EXPECT_NEAR(greenRun(image, 58, 130, 270) + 2, 116, 1);
}

TEST_F(ConductSheet, EmptySheetHasTheFormWithoutNamesBarsOrMarks)
{
    pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", "1", 5);
    const pdf::Page page = print(false);
    const auto title = onLine(page, "Beurteilungsbogen", 27);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_TRUE(page.find("Mia").empty());
    EXPECT_TRUE(page.find("Sommer").empty());
    EXPECT_TRUE(page.find("X").empty());
    for (const char* word : {"Lernbereitschaft", "Sorgfalt", "Hilfsbereitschaft", "Beteiligt", "Hilft", "1.5"})
        EXPECT_FALSE(page.find(word).empty()) << word;
    for (const char* heading : {"G", "--", "-", "o", "+", "++"})
        EXPECT_EQ(page.find(heading).size(), 3u) << heading;
    EXPECT_TRUE(page.find("sgt").empty());
    const QImage image = pdf::render(pdfPath(), 1);
    if (const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS"); !keep.isEmpty())
        image.save(keep + "/ConductSheetEmpty.png");
    EXPECT_EQ(greenRun(image, 39, 0, image.width() - 1), 0);
}

TEST_F(ConductSheet, ALongCriterionTextGoesOnTwoLinesAndIsCutOnlyWhenTwoCannotHoldItAndAWideWeightStaysInItsColumn)
{
    pupil.setGewicht("Arbeitsverhalten", "Sorgfalt", "3", 12.25);
    const QString twoLines =
        QStringLiteral("Beteiligt sich aktiv, ausdauernd und mit großem Interesse an allen Formen des Unterrichts");
    pupil.setSatz("Arbeitsverhalten", "Lernbereitschaft", "1", twoLines);
    QString tooLong;
    for (int i = 1; i <= 12; ++i)
        tooLong += QStringLiteral("Fragt nach Wort%1 ").arg(i);
    pupil.setSatz("Arbeitsverhalten", "Lernbereitschaft", "2", tooLong.trimmed());
    pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", "1", 5);
    const pdf::Page page = print(true);

    // The words within criterion k's row, left of the columns.
    auto wordsInRow = [&](int k) {
        std::vector<pdf::Word> words;
        for (const pdf::Word& w : page.words)
            if (w.box.center().y() > 53 + k * kRow && w.box.center().y() < 53 + (k + 1) * kRow &&
                w.box.left() < columnCentre(1) - 8)
                words.push_back(w);
        return words;
    };
    // Set smaller, on two lines within its row, every word whole, none
    // under the columns.
    const std::vector<pdf::Word> first = wordsInRow(1);
    QStringList read;
    std::set<int> lines;
    for (const pdf::Word& w : first) {
        read << w.text.normalized(QString::NormalizationForm_KC);
        lines.insert(qRound(w.box.bottom()));
        EXPECT_LT(w.box.right(), kRight - 6 * kRow) << w.text.toStdString();
        EXPECT_GE(w.box.top(), 53 + kRow - 1) << w.text.toStdString();
        EXPECT_LE(w.box.bottom(), 53 + 2 * kRow + 1) << w.text.toStdString();
    }
    EXPECT_EQ(read.join(' '), twoLines);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(onLine(page, "X", baseline(53, 1)).size(), 1u);

    // Too long for two lines at the smallest size: cut with "…" at its end,
    // still left of the columns.
    const std::vector<pdf::Word> second = wordsInRow(2);
    ASSERT_GT(second.size(), 3u);
    for (const pdf::Word& w : second)
        EXPECT_LT(w.box.right(), kRight - 6 * kRow) << w.text.toStdString();
    EXPECT_TRUE(second.back().text.normalized(QString::NormalizationForm_KC).endsWith("..."))
        << second.back().text.toStdString();
    // Only there: the first line holds whole words.
    EXPECT_EQ(std::count_if(second.begin(), second.end(),
                            [](const pdf::Word& w) {
                                return w.text.normalized(QString::NormalizationForm_KC).contains("...");
                            }),
              1);

    const auto weight = page.find("12.25");
    ASSERT_EQ(weight.size(), 1u);
    EXPECT_GE(weight[0].box.left(), kRight - 6 * kRow);
    EXPECT_LE(weight[0].box.right(), kRight - 5 * kRow);
    EXPECT_NEAR(weight[0].box.center().x(), columnCentre(1), 1);
}

TEST_F(ConductSheet, LongCategoryNamesGoOnTwoLinesClearOfTheirBars)
{
    SentenceDbFixture fx(home.file("long.avo"));
    fx.saetze("Fächer", "Deutsch", "Lesen", 1, 1, 4, 1, {"Liest."})
        .criterion("Arbeits- und Sozialverhalten im Schulalltag", "Sorgfalt und Selbstständigkeit", 1, "Arbeitet")
        .criterion("Arbeits- und Sozialverhalten im Schulalltag", "Sorgfalt und Selbstständigkeit", 2, "Prüft");
    fx.close();
    open(fx.path());
    Schueler other;
    ASSERT_TRUE(initKopfnotensaetzeTable(other, *app->sentenceDatabase()));
    other.setRating("Arbeits- und Sozialverhalten im Schulalltag", "Sorgfalt und Selbstständigkeit", "1", 4);
    answerDialogs(true, true);
    PrintKopfnotenformularWindow::instance().PrintWindow(other, true);
    const auto pages = pdf::words(pdfPath());
    ASSERT_EQ(pages.size(), 1u);
    const pdf::Page& page = pages.front();

    struct Case {
        QString name;
        QRectF room;  // left of the bar's outline, between the title and the table, or within the head row
    };
    const Case cases[] = {
        {"Arbeits- und Sozialverhalten im Schulalltag", QRectF(QPointF(20, 29), QPointF(150 + 3, 53))},
        {"Sorgfalt und Selbstständigkeit", QRectF(QPointF(20, 53), QPointF(20 + 114 + 3, 53 + kRow))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QStringList read;
        std::set<int> lines;
        for (const pdf::Word& w : page.words) {
            if (!c.room.contains(w.box.center()))
                continue;
            read << w.text.normalized(QString::NormalizationForm_KC);
            lines.insert(qRound(w.box.bottom()));
            EXPECT_LE(w.box.right(), c.room.right()) << w.text.toStdString();
            EXPECT_GE(w.box.top(), c.room.top() - 1) << w.text.toStdString();
            EXPECT_LE(w.box.bottom(), c.room.bottom() + 1) << w.text.toStdString();
        }
        EXPECT_EQ(read.join(' '), c.name);
        EXPECT_EQ(lines.size(), 2u);
    }
}

TEST_F(ConductSheet, GradeLabelsStandBelowTheBarOutlinesClearOfThem)
{
    pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", "1", 3);
    print(true);
    // Four pixels per point.
    QTemporaryDir dir;
    pdf::run("pdftoppm", {"-r", "288", "-png", "-singlefile", pdfPath(), dir.filePath("page")});
    const QImage image(dir.filePath("page.png"));
    ASSERT_FALSE(image.isNull());
    // Dark pixels (the labels' grey; the outlines are light, the fill green)
    // within the rectangle, in points.
    auto darkPixels = [&](const QRectF& points) {
        int dark = 0;
        const QRect r(QPoint(int(points.left() * 4), int(points.top() * 4)),
                      QPoint(int(points.right() * 4), int(points.bottom() * 4)));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                dark += c.red() < 140 && c.green() < 140 && c.blue() < 140;
            }
        return dark;
    };
    struct Case {
        const char* bar;
        QRectF outlines;  // the band of the segment outlines
        QRectF below;     // from the outlines to half a point below the bar's box
    };
    // The category bar at (150, 35), 212 x 14: outlines from y 36, 7 high;
    // the first sub-category bar at (134, 55), 128 x 12: outlines from y 56,
    // 5 high, above the table's first rule at y 68.
    const Case cases[] = {
        {"category", QRectF(153, 36, 200, 7), QRectF(153, 43.5, 212, 6)},
        {"sub-category", QRectF(137, 56, 116, 5), QRectF(137, 61.5, 128, 5.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        EXPECT_EQ(darkPixels(c.outlines), 0);
        EXPECT_GT(darkPixels(c.below), 40) << "the labels stand below the outlines";
    }
}

// The paper does not depend on the screen: on a desktop scaled to twice the
// size (run in a process of its own, the scale being fixed at start) the
// sheet has the same words at the same sizes in the same places.
TEST_F(ConductSheet, AScaledDesktopPrintsTheSameSheet)
{
    pupil.setRating("Arbeitsverhalten", "Lernbereitschaft", "1", 3);
    const pdf::Page here = print(true);
    if (!alone::inOwnProcess()) {
        ASSERT_EQ(qApp->devicePixelRatio(), 1.0);
        QTemporaryDir keep;
        const QString atScaleOne = keep.filePath("one.pdf");
        ASSERT_TRUE(QFile::copy(pdfPath(), atScaleOne));
        EXPECT_TRUE(alone::passesInOwnProcess(
            {{"QT_SCALE_FACTOR", "2"}, {"QM_TEST_SHEET_AT_SCALE_ONE", atScaleOne}}));
        return;
    }
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    const std::vector<pdf::Page> one = pdf::words(qEnvironmentVariable("QM_TEST_SHEET_AT_SCALE_ONE"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(one.front().find("gut").empty()) << "the bars' labels are among the words";
    ASSERT_EQ(here.words.size(), one.front().words.size());
    for (std::size_t i = 0; i < here.words.size(); ++i) {
        const pdf::Word& scaled = here.words[i];
        const pdf::Word& plain = one.front().words[i];
        SCOPED_TRACE(plain.text.toStdString());
        EXPECT_EQ(scaled.text, plain.text);
        EXPECT_NEAR(scaled.box.left(), plain.box.left(), 0.01);
        EXPECT_NEAR(scaled.box.top(), plain.box.top(), 0.01);
        EXPECT_NEAR(scaled.box.width(), plain.box.width(), 0.01);
        EXPECT_NEAR(scaled.box.height(), plain.box.height(), 0.01);
    }
}

TEST_F(ConductSheet, WithoutCriteriaNothingIsPrintedAndTheTeacherIsTold)
{
    SentenceDbFixture fx(home.file("none.avo"));
    fx.saetze("Fächer", "Deutsch", "Lesen", 1, 1, 4, 1, {"Liest."});
    fx.close();
    open(fx.path());
    Schueler empty;
    initKopfnotensaetzeTable(empty, *app->sentenceDatabase());
    QStringList shown;
    recordNextMessage(shown);
    answerDialogs(true, true);
    PrintKopfnotenformularWindow::instance().PrintWindow(empty, true);
    EXPECT_EQ(fake->printing->log.size(), 2);
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(shown.contains("Nichts zu drucken!")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("Die Datenbank enthält keine Kopfnoten-Kriterien. Es wurde nichts gedruckt."));
}

// The sheet prints each weight as the criteria list shows it: "1,5" on a
// German desktop, "1.5" on an English one.
TEST_F(ConductSheet, WeightsWithTheDecimalSeparatorOfTheList)
{
    const QLocale before;
    const struct {
        QLocale locale;
        QString weight;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), "1,5"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight.toStdString());
        QLocale::setDefault(c.locale);
        const pdf::Page page = print(false);
        QLocale::setDefault(before);
        const auto weight = onLine(page, c.weight, baseline(53, 2));
        ASSERT_EQ(weight.size(), 1u);
        EXPECT_NEAR(weight[0].box.center().x(), columnCentre(1), 1);
    }
}

// A message about the sheet stands above the pupil's window that printed it.
TEST_F(ConductSheet, AnOutputThatCannotBeOpenedIsToldWhyAboveThePupilsWindow)
{
    QWidget pupilWindow;
    pupilWindow.setObjectName("PupilWindow");
    bringToFront(&pupilWindow);
    fake->printing->pdfPath = home.file("Fehlt/Bogen.pdf");
    QStringList shown;
    QWidget* parent = nullptr;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>())
            shown << label->text();
        parent = d.parentWidget();
        return 0;
    });
    answerDialogs(true, true);
    PrintKopfnotenformularWindow::instance().PrintWindow(pupil, true);
    EXPECT_EQ(shown, QStringList({"Drucken nicht möglich!", "Den Ordner „" + home.file("Fehlt") +
                                                                "“ gibt es nicht. Bitte wählen Sie einen "
                                                                "vorhandenen Ordner."}));
    EXPECT_EQ(parent, &pupilWindow);
}

TEST_F(ConductSheet, CancelAtEitherDialogPrintsNothing)
{
    fake->printing->pageSetupAnswers = {false};
    PrintKopfnotenformularWindow::instance().PrintWindow(pupil, true);
    EXPECT_EQ(fake->printing->log, QStringList({"pageSetup none"}));
    fake->printing->pageSetupAnswers = {true};
    fake->printing->printAnswers = {false};
    PrintKopfnotenformularWindow::instance().PrintWindow(pupil, true);
    EXPECT_EQ(fake->printing->log.size(), 3);
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
    EXPECT_FALSE(PrintKopfnotenformularWindow::instance().isVisible());
}

TEST_F(ConductSheet, TheSheetComesFromTheOneHiddenFormWindowWhichAFailedMakingLeavesUnmade)
{
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    fake->pictures->failing << "RasterKopfnotenformular1";
    answerDialogs(true, true);
    EXPECT_THROW(PrintKopfnotenformularWindow::instance().PrintWindow(pupil, true), std::runtime_error);
    EXPECT_FALSE(PrintKopfnotenformularWindow::exists());
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_FALSE(QFile::exists(pdfPath()));

    // The next request makes the window anew, whole, and keeps it.
    fake->pictures->failing.clear();
    fake->printing->pageSetupAnswers.clear();
    fake->printing->printAnswers.clear();
    PrintKopfnotenformularWindow& window = PrintKopfnotenformularWindow::instance();
    const KopfnotenFormular& form = window;
    EXPECT_EQ(form.registry().size(), 438u);
    EXPECT_EQ(form.windowTitle(), "Kopfnoten");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(&PrintKopfnotenformularWindow::instance(), &window);
    const pdf::Page page = print(true);
    EXPECT_EQ(onLine(page, "Mia", 27).size(), 1u);
    EXPECT_EQ(form.NameStaticText()->text(), "");  // printing reads and writes none of the controls
}

// The form filled for a pupil of the German demo database beside the sheet
// printed for the same pupil.
class FormBesideSheet : public AppFixture {
protected:
    FormBesideSheet() : AppFixture({.prefs = true, .pdfPrinter = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        const QImage grid(QStringLiteral(QM_TEST_SOURCE_DIR "/resources/pictures/RasterKopfnotenformular1.png"));
        ASSERT_FALSE(grid.isNull());
        fake->pictures->images[QStringLiteral("RasterKopfnotenformular1")] = grid;
        open(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo"));
        ASSERT_TRUE(initKopfnotensaetzeTable(pupil, *app->sentenceDatabase()));
        pupil.setVorname("Lea-Sophie");
        pupil.setName("Müller-Lüdenscheidt");
        // Every rating, unrated included, somewhere on the sheet.
        int k = 0;
        for (const knform::SheetMainCategory& main : knform::readSheet(pupil, false).mainCategories)
            for (const knform::SheetSubCategory& sub : main.subCategories)
                for (const knform::SheetCriterion& c : sub.criteria)
                    pupil.setRating(main.name, sub.name, c.group, ++k % 6);
    }
    Schueler pupil;
};

TEST_F(FormBesideSheet, FormAndSheetShowTheSameWordsInTheSamePlaces)
{
    PrintKopfnotenformularWindow& form = PrintKopfnotenformularWindow::instance();
    form.FillForm_depreciated(&pupil, true);
    answerDialogs(true, true);
    form.PrintWindow(pupil, true);
    const auto pages = pdf::words(pdfPath());
    ASSERT_EQ(pages.size(), 1u);
    if (const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS"); !keep.isEmpty()) {
        form.grab().save(keep + "/FormFilled.png");
        pdf::render(pdfPath(), 1).save(keep + "/SheetFilled.png");
    }
    // Words as poppler reads them (ligatures undone).
    std::vector<pdf::Word> printed = pages.front().words;
    for (pdf::Word& w : printed)
        w.text = w.text.normalized(QString::NormalizationForm_KC);
    auto centreY = [](const QRectF& r) { return r.center().y(); };
    constexpr double kNear = 6;  // the two layouts differ by a few pixels here and there

    // Every text of the form stands on the sheet where the form shows it:
    // left-aligned texts begin, centred ones are centred, at the same height.
    int compared = 0;
    std::vector<bool> matched(printed.size());
    for (const knform::ControlSheet& s : knform::standardFormLayout()) {
        const auto* label = qobject_cast<QLabel*>(form.findControl(s.name, s.index));
        // Skipped: empty cells, rows the catalogue leaves empty ("-", while
        // the head "-" counts), and the bullet head the sheet prints as "o".
        if (!label || label->text().isEmpty() || label->text() == "\u2022" ||
            (label->text() == "-" && s.kind != knform::ControlKind::Label))
            continue;
        const QStringList words = label->text().split(' ', Qt::SkipEmptyParts);
        QRectF box(label->mapTo(&form, QPoint(0, 0)), label->size());
        if (s.name == "NameStaticText") {
            // The sheet prints the name on the title's line, one blank after it.
            const auto title = std::find_if(printed.begin(), printed.end(),
                                            [](const pdf::Word& w) { return w.text == QStringLiteral("für:"); });
            ASSERT_NE(title, printed.end());
            box.moveLeft(title->box.right() + 3);
        }
        bool found = false;
        for (std::size_t i = 0; i < printed.size() && !found; ++i) {
            const pdf::Word& w = printed[i];
            const bool across = s.alignment == knform::Align::Center
                                    ? std::abs(w.box.center().x() - box.center().x()) <= kNear
                                    : std::abs(w.box.left() - box.left()) <= kNear;
            found = w.text == words.first() && across && std::abs(centreY(w.box) - centreY(box)) <= kNear;
        }
        EXPECT_TRUE(found) << knform::controlKey(s.name, s.index).toStdString() << " " << label->text().toStdString();
        ++compared;
        // The words of this text on the sheet; a word cut with "…" (read
        // back as "...") counts as the word it begins.
        auto isWordOfText = [&](const QString& word) {
            if (words.contains(word))
                return true;
            const QString stem = word.endsWith("...") ? word.chopped(3) : QString();
            return !stem.isEmpty() && std::any_of(words.begin(), words.end(),
                                                  [&](const QString& whole) { return whole.startsWith(stem); });
        };
        for (std::size_t i = 0; i < printed.size(); ++i)
            if (isWordOfText(printed[i].text) && std::abs(centreY(printed[i].box) - centreY(box)) <= kNear)
                matched[i] = true;
    }
    EXPECT_GT(compared, 80);

    // A sub-category's title ends before its bar ("Sorgfalt und
    // Selbstständigkeit" is cut), on the form and on the sheet.
    for (int section = 1; section <= 6; ++section) {
        const auto* title = qobject_cast<KNFormText*>(form.findControl(knform::labelArrayName(section), 0));
        ASSERT_NE(title, nullptr);
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->shownText()), 119 - 5) << section;
    }
    for (const pdf::Word& w : printed) {
        const int table = int(w.box.left()) / 400, row = (int(w.box.top()) - 53) / 160;
        const double left = 20 + table * 400, top = 53 + row * 160;
        if (w.box.top() > top && w.box.bottom() < top + kRow && w.box.left() < left + 114) {
            EXPECT_LE(w.box.right(), left + 117) << w.text.toStdString();
        }
    }

    // And the sheet prints nothing the form lacks but the bars' scale and the
    // letter o over the middle rating (the form's bullet).
    const QStringList sheetOnly = {"ubf", "bfr", "gut", "sgt", "o"};
    for (std::size_t i = 0; i < printed.size(); ++i)
        EXPECT_TRUE(matched[i] || sheetOnly.contains(printed[i].text))
            << printed[i].text.toStdString() << " at " << printed[i].box.left() << "," << printed[i].box.top();
}

}  // namespace
