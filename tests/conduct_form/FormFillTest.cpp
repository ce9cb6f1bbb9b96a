// Filling the conduct-grade form from a pupil record: what is written with
// and without the pupil's own values, where the form has no room, the early
// ends, and the single marks.

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <limits>
#include <map>

#include "AppFixture.h"
#include "KopfnotenFormular.h"
#include "SentenceDbFixture.h"
#include "Schueler.h"
#include "TempDir.h"

using namespace knform;

namespace {

// What the form shows: every label's text and every bar's value and count.
using Snapshot = std::map<QString, QString>;

// Walks the standard form layout and, for each entry, looks up the control by name and index; a
// label gives its text, a rating bar gives "value of max". Any other control type, or no control
// at all, leaves no entry.
Snapshot snapshot(const KopfnotenFormular& form)
{
    Snapshot shown;
    for (const ControlSheet& s : standardFormLayout()) {
        QWidget* control = form.findControl(s.name, s.index);
        const QString key = controlKey(s.name, s.index);
        // qobject_cast yields null both for a missing control and for one of another type, so
        // neither branch runs for those entries.
        if (auto* label = qobject_cast<QLabel*>(control))
            shown[key] = label->text();
        else if (auto* bar = qobject_cast<KNRatingBarCanvas*>(control))
            shown[key] = QStringLiteral("%1 of %2").arg(bar->value).arg(bar->max());
    }
    return shown;
}

// The entries of `after` that differ from `before`.
Snapshot changes(const Snapshot& before, const Snapshot& after)
{
    // Only keys of `after` are visited, and before.at throws if a key is absent from `before`;
    // both snapshots come from the same layout, so their keys match.
    Snapshot changed;
    for (const auto& [key, value] : after)
        if (before.at(key) != value)
            changed[key] = value;
    return changed;
}

// One criterion of the test catalogue; `group` numbers criteria across the whole catalogue and, as
// text, is the third key of the pupil's table rows and ratings.
struct Criterion {
    QString main, sub;
    int group;
    QString text;
    double weight;
    double rating;
};

// The catalogue: a first main category with four sub-categories (the
// fourth has no section), a second with two, the first of which has ten
// criteria (the tenth has no row), and a third main category (no room).
const std::vector<Criterion>& catalogue()
{
    // Built once, on the first call, and shared by every test.
    static const std::vector<Criterion> criteria = [] {
        std::vector<Criterion> c;
        int group = 1;
        // `group` runs on across calls, so the groups are 1–3 Lernbereitschaft, 4–8 Sorgfalt, 9–17
        // Selbständigkeit, 18–19 Ausdauer, 20–29 Hilfsbereitschaft, 30 Konfliktverhalten and 31
        // Pünktlichkeit. Every third criterion weighs 1.5, the others 1. Ratings count up from
        // firstRating and wrap at 6: Selbständigkeit starting at 5 gives 5, 0, 1, 2 and so on.
        auto add = [&](const QString& main, const QString& sub, int count, double firstRating) {
            for (int k = 1; k <= count; ++k, ++group)
                c.push_back({main, sub, group, QStringLiteral("%1 Kriterium %2").arg(sub).arg(k),
                             k % 3 == 0 ? 1.5 : 1, std::fmod(firstRating + k - 1, 6)});
        };
        add("Arbeitsverhalten", "Lernbereitschaft", 3, 1);
        add("Arbeitsverhalten", "Sorgfalt", 5, 3);
        add("Arbeitsverhalten", "Selbständigkeit", 9, 5);
        add("Arbeitsverhalten", "Ausdauer", 2, 4);
        add("Sozialverhalten", "Hilfsbereitschaft", 10, 2);
        add("Sozialverhalten", "Konfliktverhalten", 1, 0);
        add("Ordnung", "Pünktlichkeit", 1, 5);
        return c;
    }();
    return criteria;
}

// Each test gets a fresh fixture, with the grid picture registered so that picture() can return it
// later.
class FormFill : public AppFixture {
protected:
    FormFill() : AppFixture({.pictures = {QStringLiteral("RasterKopfnotenformular1")}}) {}
    TempDir tmp;
    Schueler pupil;

    // Working and preference paths point into the per-test temporary directory before new
    // preferences are set, so nothing outside it is read or written.
    void SetUp() override
    {
        AppFixture::SetUp();
        fake->paths->working = tmp.path();
        fake->paths->prefs = tmp.path();
        app->setPrefs(std::make_unique<PreferencesClass>());
        pupil.setVorname("Anna");
        pupil.setName("Muster");
        int id = 0;
        QString lastMain, lastSub;
        // A main row is added whenever the main category changes and a sub row whenever the
        // sub-category changes, each with weight 0 and a false last flag. Each criterion row
        // follows with its weight and true. Ids run on from 1.
        for (const Criterion& c : catalogue()) {
            if (c.main != lastMain)
                pupil.AddKNTableRow(++id, c.main, "", "", c.main, 0, 0, false);
            if (c.sub != lastSub)
                pupil.AddKNTableRow(++id, c.main, c.sub, "", c.sub, 0, 0, false);
            lastMain = c.main;
            lastSub = c.sub;
            pupil.AddKNTableRow(++id, c.main, c.sub, QString::number(c.group), c.text, c.weight, 0, true);
        }
        // Ratings are set only after the table holds every row, since setRating addresses rows by
        // main, sub and group.
        for (const Criterion& c : catalogue())
            pupil.setRating(c.main, c.sub, QString::number(c.group), c.rating);
    }

    // Opens a database whose catalogue holds `criteria`.
    void openCatalogue(const std::vector<Criterion>& criteria)
    {
        // Each call writes a new file, k1.avo, k2.avo and so on, so a second catalogue in one test
        // never reuses the first database.
        const QString path = tmp.file(QStringLiteral("k%1.avo").arg(++m_databases));
        {
            // The inner scope ends the fixture's life after close, before the program opens the
            // file.
            SentenceDbFixture fx(path);
            for (const Criterion& c : criteria)
                fx.criterion(c.main, c.sub, c.group, c.text);
            fx.close();
        }
        // An ASSERT here returns only from this helper; callers do not check for fatal failures.
        ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    }

private:
    int m_databases = 0;
};

}  // namespace

// The fresh snapshot is taken before the fill, so `changed` holds only what the fill wrote.
TEST_F(FormFill, WithDataWritesNamesResultsTextsWeightsAndMarks)
{
    openCatalogue(catalogue());
    KopfnotenFormular form;
    const Snapshot fresh = snapshot(form);
    form.FillForm_depreciated(&pupil, true);
    const Snapshot changed = changes(fresh, snapshot(form));

    EXPECT_EQ(form.NameStaticText()->text(), "Anna Muster");
    EXPECT_EQ(form.MainCat_StaticText(0)->text(), "Arbeitsverhalten");
    EXPECT_EQ(form.MainCat_StaticText(1)->text(), "Sozialverhalten");
    EXPECT_DOUBLE_EQ(form.KNRatingBarMain(0)->value, pupil.getRating("Arbeitsverhalten", "", ""));
    EXPECT_GT(form.KNRatingBarMain(0)->value, 0);
    EXPECT_EQ(form.KNRatingBarMain(1)->max(), 4);

    // Section by section: title, result, criteria.
    const QString titles[6] = {"Lernbereitschaft", "Sorgfalt", "Selbständigkeit", "Hilfsbereitschaft",
                               "Konfliktverhalten", "-"};
    // Sections 1 to 3 take the first three sub-categories of the first main category and sections
    // 4 and 5 those of the second. Section 6 has none and keeps "-".
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(form.findControl(labelArrayName(s), 0)->property("text").toString(), titles[s - 1]);
    EXPECT_DOUBLE_EQ(form.KNRatingBarCanvas1(1)->value, pupil.getRating("Arbeitsverhalten", "Sorgfalt", ""));
    EXPECT_EQ(form.KNRatingBarCanvas1(5)->max(), 4);  // untouched, still the class's 4
    EXPECT_EQ(form.KNStaticText_4(1)->text(), "Hilfsbereitschaft Kriterium 1");
    EXPECT_EQ(form.KNStaticText_4(9)->text(), "Hilfsbereitschaft Kriterium 9");
    // Rows 0 and 2 of section 4 are Hilfsbereitschaft's first and third criteria, weights 1 and
    // 1.5.
    EXPECT_EQ(form.KNGewichtCol_4(0)->text(), "1");
    EXPECT_EQ(form.KNGewichtCol_4(2)->text(), "1.5");
    EXPECT_EQ(form.KNStaticText_2(5)->text(), "Sorgfalt Kriterium 5");
    EXPECT_EQ(form.KNStaticText_2(6)->text(), "-");  // five criteria: rows 6 to 9 keep theirs
    EXPECT_EQ(form.KNGewichtCol_2(5)->text(), "-");

    // Marks: one per rated criterion on the form, in the column of its rating.
    int marks = 0;
    // Counts every cell the fill set to "X", wherever it lies on the form.
    for (const auto& [key, value] : changed)
        marks += value == "X";
    // The expected marks are derived independently of the form. The main number comes from the
    // name, the sub number from the order in which sub-categories first appear under that main,
    // and the row from the count of same-sub criteria up to this group. For example, Sorgfalt
    // Kriterium 2 is main 1, sub 2, row 2 with rating 4, so only column 4 of its section's row
    // index 1 holds "X".
    int expectedMarks = 0;
    for (const Criterion& c : catalogue()) {
        const int rating = int(c.rating);
        int main = c.main == "Arbeitsverhalten" ? 1 : c.main == "Sozialverhalten" ? 2 : 3;
        // Sub-category number and row of c within the catalogue.
        int row = 0;
        QStringList subs;
        for (const Criterion& d : catalogue())
            if (d.main == c.main && !subs.contains(d.sub))
                subs << d.sub;
        const int sub = int(subs.indexOf(c.sub)) + 1;
        for (const Criterion& d : catalogue())
            if (d.sub == c.sub && d.group <= c.group)
                ++row;
        const int section = sectionOf(main, sub);
        // Skipped: no section for this main/sub (sectionOf gives 0), a row past the nine on the
        // form, or a whole rating below 1.
        if (section == 0 || row > 9 || rating < 1)
            continue;
        ++expectedMarks;
        for (int v = 1; v <= 5; ++v)
            EXPECT_EQ(form.findControl(ratingArrayName(v, section), row - 1)->property("text").toString(),
                      v == rating ? "X" : "")
                << c.text.toStdString() << " rating " << v;
    }
    // Equal counts together with the per-cell checks above mean no mark lies anywhere else.
    EXPECT_EQ(marks, expectedMarks);

    // Nothing of the fourth sub-category, the tenth criterion or the third
    // main category reached the form.
    for (const auto& [key, value] : changed) {
        EXPECT_FALSE(value.contains("Ausdauer")) << key.toStdString();
        EXPECT_FALSE(value.contains("Kriterium 10")) << key.toStdString();
        EXPECT_FALSE(value.contains("Ordnung") || value.contains("Pünktlichkeit")) << key.toStdString();
    }
}

// A form filled with data serves as the reference for what a fill without data must also write.
TEST_F(FormFill, WithoutDataWritesTheCatalogueAndCountsOnly)
{
    openCatalogue(catalogue());
    KopfnotenFormular filled;
    filled.FillForm_depreciated(&pupil, true);

    // Preset values show which parts a fill without data leaves and which it resets.
    KopfnotenFormular form;
    form.NameStaticText()->setText("Vorher");
    form.KNRatingBarMain(0)->setValue(3);
    form.KNRatingBarMain(0)->setMax(7);
    form.KNRatingBarCanvas1(0)->setMax(2);
    form.FillForm_depreciated(&pupil, false);

    EXPECT_EQ(form.NameStaticText()->text(), "Vorher");
    EXPECT_EQ(form.KNRatingBarMain(0)->value, 3);
    // The maxima go back to 4 even though they were set to other values first.
    EXPECT_EQ(form.KNRatingBarMain(0)->max(), 4);
    EXPECT_EQ(form.KNRatingBarCanvas1(0)->max(), 4);
    EXPECT_EQ(form.KNRatingBarCanvas1(3)->value, 0);

    // Texts and weights as with the pupil's values; no mark anywhere.
    const Snapshot without = snapshot(form);
    const Snapshot with = snapshot(filled);
    // Rating cells must be empty, and texts, weights and main titles must match the filled form.
    // Keys of other kinds, such as bars and the name, are not compared here.
    for (const auto& [key, value] : with) {
        if (key.startsWith("KNRating_")) {
            EXPECT_EQ(without.at(key), "") << key.toStdString();
        } else if (key.startsWith("KNStaticText_") || key.startsWith("KNGewichtCol_") || key.startsWith("MainCat_")) {
            EXPECT_EQ(without.at(key), value) << key.toStdString();
        }
    }
}

TEST_F(FormFill, EndsEarlyWithoutPupilOrCatalogue)
{
    // No pupil: the name is emptied and nothing else changes.
    openCatalogue(catalogue());
    // The name is preset so that its clearing shows up as a change.
    KopfnotenFormular form;
    form.NameStaticText()->setText("Vorher");
    Snapshot before = snapshot(form);
    form.FillForm_depreciated(nullptr, true);
    Snapshot changed = changes(before, snapshot(form));
    EXPECT_EQ(changed, (Snapshot{{"NameStaticText", ""}}));

    // No main category: only the name.
    openCatalogue({});
    before = snapshot(form);
    form.FillForm_depreciated(&pupil, true);
    EXPECT_EQ(changes(before, snapshot(form)), (Snapshot{{"NameStaticText", "Anna Muster"}}));

    // A pupil with empty names gets a single blank.
    Schueler nameless;
    // Empty first and last names are joined by one space.
    form.FillForm_depreciated(&nameless, true);
    EXPECT_EQ(form.NameStaticText()->text(), " ");
}

// The catalogue's "Neu" comes first, so it takes section 1, and the pupil's Lernbereitschaft takes
// section 2.
TEST_F(FormFill, ASubCategoryThePupilDoesNotHoldHasNoCriteria)
{
    // The catalogue lists a sub-category the pupil's table lacks: its title
    // and bar are written, its rows stay as they were.
    std::vector<Criterion> criteria = {{"Arbeitsverhalten", "Neu", 1, "Neu Kriterium 1", 1, 0},
                                       {"Arbeitsverhalten", "Lernbereitschaft", 2, "Lernbereitschaft Kriterium 1", 1, 0}};
    openCatalogue(criteria);
    KopfnotenFormular form;
    const Snapshot before = snapshot(form);
    form.FillForm_depreciated(&pupil, true);
    const Snapshot changed = changes(before, snapshot(form));
    EXPECT_EQ(form.KNStaticText_1(0)->text(), "Neu");
    EXPECT_EQ(form.KNStaticText_2(0)->text(), "Lernbereitschaft");
    // No criterion row of section 1 may change; only its title at index 0 may.
    for (const auto& [key, value] : changed)
        EXPECT_FALSE(key.startsWith("KNStaticText_1(") && key != "KNStaticText_1(0)") << key.toStdString();
    EXPECT_EQ(form.KNGewichtCol_1(0)->text(), "-");

    // A main category without sub-categories gets its title and bar only.
    openCatalogue({{"Leer", "", 1, "", 1, 0}});
    KopfnotenFormular empty;
    const Snapshot fresh = snapshot(empty);
    empty.FillForm_depreciated(&pupil, false);
    EXPECT_EQ(changes(fresh, snapshot(empty)), (Snapshot{{"MainCat_StaticText(0)", "Leer"}}));
}

// Each case uses a fresh form and expects either one named cell set to "X" or no change at all.
TEST_F(FormFill, MarkRatingBoxWritesOneCellOrNothing)
{
    struct Case {
        qint64 main, sub, row, rating;
        const char* cell;  // the one cell marked, or nothing
    };
    // The cases place ratings 1 to 5 in columns MM, M, O, P and PP, at row index row − 1. Main 2
    // with sub 1 or 3 lands in section 4 or 6. Main 3, sub 4 of main 1, zeros, ratings 0, 6 or −1,
    // rows 0 or 10, and all −1 must mark nothing.
    const Case cases[] = {
        {1, 2, 4, 3, "KNRating_O_2(3)"}, {2, 3, 9, 5, "KNRating_PP_6(8)"}, {1, 1, 1, 1, "KNRating_MM_1(0)"},
        {2, 1, 5, 2, "KNRating_M_4(4)"}, {1, 3, 2, 4, "KNRating_P_3(1)"},  {3, 1, 1, 1, nullptr},
        {1, 4, 1, 1, nullptr},           {1, 0, 1, 1, nullptr},            {0, 1, 1, 1, nullptr},
        {1, 1, 1, 0, nullptr},           {1, 1, 1, 6, nullptr},            {1, 1, 1, -1, nullptr},
        {1, 1, 0, 1, nullptr},           {1, 1, 10, 1, nullptr},           {-1, -1, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        KopfnotenFormular form;
        const Snapshot before = snapshot(form);
        form.MarkRatingBox(c.main, c.sub, c.row, c.rating);
        const Snapshot expected = c.cell ? Snapshot{{c.cell, "X"}} : Snapshot{};
        EXPECT_EQ(changes(before, snapshot(form)), expected) << c.main << c.sub << c.row << c.rating;
    }
}

// The form is drawn with grab while it stays hidden. The image is saved for inspection, and the
// checks confirm that grabbing did not show the form.
TEST_F(FormFill, TheFilledHiddenFormDrawsNameGridMarksAndBars)
{
    openCatalogue(catalogue());
    KopfnotenFormular form;
    form.FillForm_depreciated(&pupil, true);
    ASSERT_FALSE(form.isVisible());
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(779, 539));
    shot.save(QStringLiteral(QM_TEST_BINARY_DIR "/conduct_form_filled.png"));
    EXPECT_FALSE(form.isVisible());

    // Counts pixels darker than gray 90 in the box, edges included.
    auto darkIn = [&](const QRect& box) {
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 90;
        return dark;
    };
    // Looks up a control's rectangle in the layout; an unknown name or index gives an empty QRect.
    auto rectOf = [](const QString& name, qint64 index) {
        for (const ControlSheet& s : standardFormLayout())
            if (s.name == name && s.index == index)
                return s.rect;
        return QRect();
    };

    // White paper around the sections.
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(770, 530), qRgb(255, 255, 255));
    // The name, the titles and a criterion text are drawn.
    EXPECT_GT(darkIn(rectOf("NameStaticText", kNoIndex)), 20);
    EXPECT_GT(darkIn(rectOf("MainCat_StaticText", 1)), 20);
    EXPECT_GT(darkIn(rectOf("KNStaticText_4", 1)), 20);

    // The frames show the grid wherever no control of theirs lies.
    const QImage paper = picture("RasterKopfnotenformular1").convertToFormat(QImage::Format_RGB32);
    int compared = 0;
    // Every third pixel of each frame is compared with the grid picture at the same offset within
    // the frame. Points covered by any control placed in that frame are skipped, and the first
    // mismatch stops the test.
    for (int section = 1; section <= 6; ++section) {
        const QRect frame = rectOf(frameName(section), kNoIndex);
        for (int y = 0; y < kFrameHeight; y += 3)
            for (int x = 0; x < kFrameWidth; x += 3) {
                const QPoint at = frame.topLeft() + QPoint(x, y);
                bool covered = false;
                for (const ControlSheet& s : standardFormLayout())
                    covered = covered || (s.parent == frameName(section) && s.rect.contains(at));
                if (covered)
                    continue;
                ++compared;
                ASSERT_EQ(shot.pixel(at), paper.pixel(x, y)) << "section " << section << " at " << x << "," << y;
            }
    }
    // Makes sure the skipping left enough samples for the comparison to mean something.
    EXPECT_GT(compared, 3000);

    // Each rated criterion's mark shows in its cell, and only there.
    for (int row = 1; row <= 3; ++row)
        for (int rating = 1; rating <= 5; ++rating) {
            const QRect cell = rectOf(ratingArrayName(rating, 1), row - 1);
            if (rating == row)  // Lernbereitschaft: ratings 1, 2, 3 on rows 1, 2, 3
                EXPECT_GT(darkIn(cell), 6) << row << "/" << rating;
            else
                EXPECT_EQ(darkIn(cell), 0) << row << "/" << rating;
        }

    // The bars: green up to the pupil's result.
    auto greenRun = [&](const QRect& bar, int fillHeight) {
        const int y = bar.top() + 2 + fillHeight / 2;
        int last = -1;
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80)
                last = x;
        }
        return last < 0 ? 0 : last + 1 - (bar.left() + 3);
    };
    const double result = pupil.getRating("Arbeitsverhalten", "", "");
    // The result is turned into a whole percentage of 4, capped at 100, and scaled to a 200-pixel
    // run. For example, a result of 2 gives 50 %, so 100 pixels; the sub bar below uses 116, so
    // the same result gives 58. One pixel of slack is allowed.
    const int expected = int(std::trunc(std::min(100.0, std::trunc(result * 100 / 4)) * 200 / 100));
    EXPECT_NEAR(greenRun(rectOf("KNRatingBarMain", 0), 7), expected, 1);
    const double sub = pupil.getRating("Arbeitsverhalten", "Lernbereitschaft", "");
    const int subExpected = int(std::trunc(std::min(100.0, std::trunc(sub * 100 / 4)) * 116 / 100));
    EXPECT_NEAR(greenRun(rectOf("KNRatingBarCanvas1", 0), 3), subExpected, 1);
}

TEST(SheetContent, ARatingMarksTheColumnOfItsWholePartFromOneToFive)
{
    // Only a whole part of 1 to 5 picks a column. Fractions below 1, 6 and above, negatives, NaN
    // and infinity all give 0.
    const std::pair<double, int> cases[] = {{0, 0},   {0.99, 0}, {1, 1},   {2.5, 2},  {5, 5},
                                            {5.99, 5}, {6, 0},    {-1, 0},  {1e300, 0},
                                            {std::numeric_limits<double>::quiet_NaN(), 0},
                                            {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& [rating, mark] : cases)
        EXPECT_EQ(markOf(rating), mark) << rating;
}

TEST_F(FormFill, AWeightTooWideForItsCellIsSetSmallerAndBackWhenItFits)
{
    openCatalogue(catalogue());
    KopfnotenFormular form;
    form.FillForm_depreciated(&pupil, false);
    QLabel* whole = form.KNGewichtCol_4(0);
    QLabel* half = form.KNGewichtCol_4(2);
    ASSERT_EQ(whole->text(), "1");
    ASSERT_EQ(half->text(), "1.5");
    // A one-character weight keeps the full 10-pixel size. "1.5" shrinks to a size from 7 to 9
    // that fits its cell.
    EXPECT_EQ(whole->font().pixelSize(), 10);
    EXPECT_LE(QFontMetrics(half->font()).horizontalAdvance("1.5"), half->width());
    EXPECT_GE(half->font().pixelSize(), 7);
    EXPECT_LT(half->font().pixelSize(), 10);

    // Group 22 is Hilfsbereitschaft's third criterion, the cell holding "1.5". A refill with "2"
    // must restore the full size.
    pupil.setGewicht("Sozialverhalten", "Hilfsbereitschaft", "22", 2);  // its third criterion
    form.FillForm_depreciated(&pupil, false);
    EXPECT_EQ(half->text(), "2");
    EXPECT_EQ(half->font().pixelSize(), 10);
}

TEST_F(FormFill, WeightsAndNamesAreFittedAsOnThePrintedSheet)
{
    const QString longMain = QStringLiteral("Arbeits- und Sozialverhalten im Unterricht und in den Pausen");
    std::vector<Criterion> criteria = catalogue();
    for (Criterion& c : criteria)
        if (c.main == "Arbeitsverhalten")
            c.main = longMain;
    openCatalogue(criteria);
    Schueler longPupil;
    longPupil.setVorname("Maximiliane-Friederike Annabell");
    longPupil.setName("von Hohenzollern-Sigmaringen und Württemberg");
    // Header rows are added only the first time findIndex misses them, so each main and sub row
    // appears once. Groups 20 and 22 get weights of three or more characters.
    for (const Criterion& c : criteria) {
        // Hilfsbereitschaft's first and third criteria: rows 1 and 3 of section 4.
        const double weight = c.group == 20 ? 10.5 : c.group == 22 ? 12.25 : c.weight;
        if (longPupil.findIndex(c.main, "", "") < 0)
            longPupil.AddKNTableRow(longPupil.rowCount() + 1, c.main, "", "", "", 1, 0, false);
        if (longPupil.findIndex(c.main, c.sub, "") < 0)
            longPupil.AddKNTableRow(longPupil.rowCount() + 1, c.main, c.sub, "", "", 1, 0, false);
        longPupil.AddKNTableRow(longPupil.rowCount() + 1, c.main, c.sub, QString::number(c.group), c.text, weight,
                                0, true);
    }
    for (bool withData : {false, true}) {
        SCOPED_TRACE(withData);
        KopfnotenFormular form;
        form.FillForm_depreciated(&longPupil, withData);

        // A weight of three or more characters is set smaller until it fits
        // its 12-pixel cell, and never cut.
        for (const auto& [row, weight] : {std::pair{0, "10.5"}, std::pair{2, "12.25"}, std::pair{1, "1"}}) {
            QLabel* cell = form.KNGewichtCol_4(row);
            EXPECT_EQ(cell->text(), weight);
            EXPECT_LE(QFontMetrics(cell->font()).horizontalAdvance(cell->text()), cell->width()) << weight;
            EXPECT_GT(cell->font().pixelSize(), 0);
        }

        // The main category's name: cut with "…" within its label, and
        // with a result before its bar.
        QLabel* main = form.MainCat_StaticText(0);
        // With data, the name must end before the bar, one pixel short of three pixels into it;
        // without data, the label's own width is the limit.
        const int room = withData ? form.KNRatingBarMain(0)->x() + 3 - main->x() - 1 : main->width();
        EXPECT_TRUE(main->text().endsWith(QStringLiteral("…"))) << main->text().toStdString();
        // With the ellipsis removed, what is left must be the start of the long name.
        EXPECT_TRUE(longMain.startsWith(main->text().chopped(1)));
        EXPECT_LE(QFontMetrics(main->font()).horizontalAdvance(main->text()), room);
        EXPECT_GE(main->font().pixelSize(), 9);
        EXPECT_EQ(form.MainCat_StaticText(1)->text(), "Sozialverhalten");  // a name that fits stays whole

        // The pupil's name within its label.
        QLabel* name = form.NameStaticText();
        // The pupil's name is written only when a fill uses the pupil's values.
        if (withData) {
            EXPECT_TRUE(name->text().endsWith(QStringLiteral("…"))) << name->text().toStdString();
            EXPECT_TRUE(name->text().startsWith("Maximiliane"));
            EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()), name->width());
            EXPECT_GE(name->font().pixelSize(), 9);
        }
    }
}

TEST_F(FormFill, AFillClearsTheMarksOfThePupilBefore)
{
    openCatalogue(catalogue());
    KopfnotenFormular form;
    form.FillForm_depreciated(&pupil, true);
    // Counts the "X" cells on the whole form.
    const auto marks = [&form] {
        int n = 0;
        for (const auto& [key, value] : snapshot(form))
            n += value == "X";
        return n;
    };
    ASSERT_GT(marks(), 10);
    // The next pupil rated only the first criterion, with 2.
    Schueler next = pupil;
    for (const Criterion& c : catalogue())
        next.setRating(c.main, c.sub, QString::number(c.group), c.group == 1 ? 2 : 0);
    form.FillForm_depreciated(&next, true);
    EXPECT_EQ(marks(), 1);
    // Group 1 is section 1, row index 0; rating 2 is column M.
    EXPECT_EQ(form.KNRating_M_1(0)->text(), "X");
    // An empty form after a filled one shows no marks.
    form.FillForm_depreciated(&pupil, true);
    form.FillForm_depreciated(&pupil, false);
    EXPECT_EQ(marks(), 0);
}

TEST(SheetContent, FittingEndsWhateverTheSmallestSize)
{
    const QString text = QStringLiteral("Hilfsbereitschaft gegenüber allen Mitschülern");
    QFont points = QApplication::font();
    points.setPointSizeF(10);
    QFont pixels = QApplication::font();
    pixels.setPixelSize(10);
    for (const QFont& font : {points, pixels})
        for (qreal smallest : {0.0, -1.0, -1000.0, 0.5}) {
            SCOPED_TRACE(smallest);
            // Each smallest size, whether zero, negative or fractional, must still end in a
            // result: elided text or nothing, with a positive size.
            const FittedText fitted = fitText(font, text, 20, smallest);
            EXPECT_TRUE(fitted.text.endsWith(QStringLiteral("…")) || fitted.text.isEmpty());
            // A font set in points reports a pixel size of -1, so its size is checked in points.
            EXPECT_GT(font.pixelSize() > 0 ? fitted.font.pixelSize() : fitted.font.pointSizeF(), 0);
        }
    // A form text set in points fits at its one size.
    KNFormText label;
    label.setFont(points);
    label.resize(30, 12);
    label.setText(text);
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…")));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 10);
}
