// Sentence numbers and number lists resolved through App on a small sentence
// database.

#include <gtest/gtest.h>

#include "App.h"
#include "FakeServices.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"

namespace {

// Inserted in place of an item that resolves to no sentence; the expected strings wrap it as "
// ***<item>: <notice>*** ", with two leading spaces and one trailing space.
const QString kNotice = QStringLiteral("Kein Formulierungsbaustein mit dieser Satznummer!");
// Added inside the notice only when the Du form is on.
const QString kDuHint = QStringLiteral(" Sie haben bei den Voreinstellungen die Du-Form eingestellt!");

class AppNumberLists : public ::testing::Test {
protected:
    TempDir tmp;
    fakes::Bundle fake;
    std::unique_ptr<App> app;

    void SetUp() override
    {
        const QString path = tmp.file("saetze.avo");
        {
            SentenceDbFixture fx(path);
            // Record 12 serves class levels 3 to 4 and has a Du form for its first line only;
            // record 4 serves levels 1 to 10; the second line of record 7 is empty.
            fx.saetze("Arbeitsverhalten", "Rechnen", "Alle", 1, 3, 4, 12,
                      {"_ rechnet sicher.", "#Er/Sie# liest gern.", "_s Heft ist ordentlich."},
                      {"Du rechnest sicher."})
                .saetze("Sozialverhalten", "Hilfe", "Alle", 1, 1, 10, 4, {"Hilft anderen."})
                .saetze("Sozialverhalten", "Streit", "Alle", 2, 1, 10, 7, {"Sieben a", "", "Sieben c"});
            fx.close();
        }
        fake.paths->working = tmp.path();
        fake.paths->prefs = tmp.path();
        app = std::make_unique<App>(fake.take());
        app->setPrefs(std::make_unique<PreferencesClass>());
        ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    }
};

TEST_F(AppNumberLists, ListsOnTheDatabase)
{
    struct Row {
        const char* list;
        const char* level;
        bool du;
        QString expected;
    };
    const Row rows[] = {
        {"12-3,4-1", "3", false, " _s Heft ist ordentlich. Hilft anderen."},
        {" 12 - 3 , 4 -1", "3", false, " _s Heft ist ordentlich. Hilft anderen."},
        {"12-2", "4", false, " #Er/Sie# liest gern."},
        {"12, 12-3-1,,4-1", "3", false, " Hilft anderen."},   // items skipped silently
        {"", "3", false, ""},
        {"999-1", "3", false, "  ***999-1: " + kNotice + "*** "},  // exact spacing of one notice
        {"999-1", "3", true, "  ***999-1: " + kNotice + kDuHint + "*** "},
        {"12-1", "5", false, "  ***12-1: " + kNotice + "*** "},  // level outside the record's range
        {"12-4", "3", false, "  ***12-4: " + kNotice + "*** "},  // past the last line
        {"7-2", "3", false, "  ***7-2: " + kNotice + "*** "},    // an empty line
        {"7-3", "3", false, " Sieben c"},
        {"12-1,4-1", "3", true, " Du rechnest sicher.  ***4-1: " + kNotice + kDuHint + "*** "},
        {"4-1,4-1", "10", false, " Hilft anderen. Hilft anderen."},
    };
    // SetUseDu is set anew for each row, so every row states its own Du setting.
    for (const Row& row : rows) {
        app->prefs()->SetUseDu(row.du);
        EXPECT_EQ(app->getSentences2NumList(row.list, row.level), row.expected)
            << row.list << " level " << row.level << (row.du ? " Du" : "");
    }
}

TEST_F(AppNumberLists, OneNumberAndItsForming)
{
    EXPECT_EQ(app->getSentence2Number(12, 2, "4", false), "#Er/Sie# liest gern.");
    EXPECT_EQ(app->getSentence2Number(12, 1, "3", true), "Du rechnest sicher.");
    EXPECT_EQ(app->getSentence2Number(12, 2, "3", true), "");
    EXPECT_EQ(app->getSentence2Number(4, 1, "3", true), "");  // no Du form, no fallback
    // The name replaces the placeholders: "#Er/Sie#" becomes "Sie" and "_s" becomes "Jonas'", as
    // the expected text shows.
    EXPECT_EQ(app->QM_formSentence(app->getSentences2NumList("12-2,12-3", "3"), false, "Jonas"),
              " Sie liest gern. Jonas' Heft ist ordentlich.");
    app->setPrefs(nullptr);  // without preferences the Du form is off
    EXPECT_EQ(app->getSentences2NumList("999-1", "3"), "  ***999-1: " + kNotice + "*** ");
}

}  // namespace
