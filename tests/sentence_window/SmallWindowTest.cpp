// The main window at its smallest: the hand-over field of "Standardisierte
// Form" keeps two lines readable, and the list font stays at a size whose
// rows still fit.
#include <QMenuBar>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTest>

#include "SentenceWindowFixture.h"
#include "StdFormLayout.h"

namespace {

struct StdFormCase {
    const char* what;
    StdFormGeometry now;
    StdFormLayout expected;
};

TEST(StdFormLayout, TheFieldKeepsTwoLinesAndTheListsAboveGiveWay)
{
    // As declared: sentence list at 134, 65 high; appendix list 52 high; the
    // field's bottom at 423 in the declared window, 297 at the minimum size.
    const StdFormCase cases[] = {
        {"declared size: everything as declared", {134, 65, 52, 423, 42, 20}, {65, 207, 225, 52, 288, 135}},
        {"field just large enough", {134, 65, 52, 330, 42, 20}, {65, 207, 225, 52, 288, 42}},
        {"one pixel short: the appendix list gives it", {134, 65, 52, 329, 42, 20}, {65, 207, 225, 51, 287, 42}},
        {"minimum size: the appendix list gives way first", {134, 65, 52, 297, 42, 20}, {64, 206, 224, 20, 255, 42}},
        {"then the sentence list, down to one row", {134, 65, 52, 250, 42, 20}, {20, 162, 180, 20, 211, 39}},
        {"lists already at one row give nothing", {134, 20, 20, 200, 42, 20}, {20, 162, 180, 20, 211, 0}},
    };
    for (const StdFormCase& c : cases) {
        SCOPED_TRACE(c.what);
        const StdFormLayout got = layoutStdForm(c.now);
        EXPECT_EQ(got.sentencesHeight, c.expected.sentencesHeight);
        EXPECT_EQ(got.labelTop, c.expected.labelTop);
        EXPECT_EQ(got.appendicesTop, c.expected.appendicesTop);
        EXPECT_EQ(got.appendicesHeight, c.expected.appendicesHeight);
        EXPECT_EQ(got.fieldTop, c.expected.fieldTop);
        EXPECT_EQ(got.fieldHeight, c.expected.fieldHeight);
    }
}

class SmallWindowTest : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        openWindow();
    }
    void resizeContent(int width, int height)
    {
        w->resize(width, height + w->menuBar()->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(w->content()->size(), QSize(width, height));
    }
};

TEST_F(SmallWindowTest, TheHandOverFieldShowsTwoLinesAtTheMinimumSize)
{
    w->TabPanel1()->setCurrentIndex(4);
    ui::TextArea* field = w->CompleteStdSentenceEditField();
    field->setText(QStringLiteral("Eva arbeitet zuverlässig,\nauch in Gruppen."));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "made smaller" : "smaller again after growing");
        resizeContent(550, 340);
        const QRect f = w->controlRect(field);
        EXPECT_EQ(f.bottom(), 422 - 126);  // still anchored to the bottom
        EXPECT_EQ(f.width(), 517);
        EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "both lines fit, field " << f.height() << " high";
        // The lists above it gave way but still show a row, in order.
        for (ui::ListBox* list : {w->StandardSentencesListBox(), w->StandardAppendicesListBox()})
            EXPECT_GE(list->viewport()->height(), list->defaultRowHeight());
        const QRect sentences = w->controlRect(w->StandardSentencesListBox());
        const QRect caption = w->controlRect(w->StaticText11());
        const QRect appendices = w->controlRect(w->StandardAppendicesListBox());
        EXPECT_EQ(sentences.top(), 134);
        EXPECT_LT(sentences.bottom(), caption.top());
        EXPECT_LT(caption.bottom(), appendices.top());
        EXPECT_LT(appendices.bottom(), f.top());

        // Back at the declared size everything stands where it was declared.
        resizeContent(710, 466);
        EXPECT_EQ(w->controlRect(w->StandardSentencesListBox()), QRect(18, 134, 678, 65));
        EXPECT_EQ(w->controlRect(w->StaticText11()), QRect(18, 207, 300, 16));
        EXPECT_EQ(w->controlRect(w->StandardAppendicesListBox()), QRect(18, 225, 678, 52));
        EXPECT_EQ(w->controlRect(field), QRect(19, 288, 677, 135));
    }
}

TEST_F(SmallWindowTest, AListFontAbove48IsTakenAs48)
{
    resizeContent(550, 340);
    const struct {
        qint64 size;
        int pixels;
    } cases[] = {{47, 47}, {48, 48}, {49, 48}, {72, 48}, {500, 48}, {13, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        w->SetListFont(QStringLiteral("System"), c.size);
        for (QWidget* control : w->listFontControls())
            EXPECT_EQ(control->font().pixelSize(), c.pixels) << control->objectName().toStdString();
    }
    // The preferences' size reaches the window the same way.
    app->prefs()->SetListFontSize(300);
    w->UpdateListFont();
    EXPECT_EQ(w->SentenceListBox()->font().pixelSize(), 48);
}

// A sentence database whose names and sentences are as long as the
// teacher's are.
const QString kLongSentence = QStringLiteral(
    "_ beteiligt sich mit großer Freude und vielen eigenen Ideen am Unterricht und bringt das Gespräch in der "
    "Klasse mit klugen Beiträgen voran.");
const QString kShortSentence = QStringLiteral("_ hilft gern.");

class ListFontTest : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        app->prefs()->SetLastClass(1);
        ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) {
            fx.saetze("Arbeitsverhalten", "Lern- und Leistungsbereitschaft", "Mitarbeit", 1, 1, 4, 1,
                      {kLongSentence, kShortSentence});
        }));
        openWindow();
        ASSERT_EQ(rows().mid(0, 2), QStringList({kLongSentence, kShortSentence}));
    }
    // Asks for a content size; the window takes no less than its minimum.
    void resizeContent(int width, int height)
    {
        QCoreApplication::processEvents();
        w->resize(width, height + w->menuBar()->height());
        QCoreApplication::processEvents();
    }
    void setListFont(int size)
    {
        app->prefs()->SetListFontSize(size);
        w->UpdateListFont();
        QCoreApplication::processEvents();
    }
    // Whole rows the sentence list shows.
    int sentenceRowsShown() const
    {
        ui::ListBox* list = w->SentenceListBox();
        return list->isVisible() ? list->viewport()->height() / list->defaultRowHeight() : 0;
    }
};

TEST_F(ListFontTest, TheSentenceListShowsThreeRowsInEveryListFontAndWindowSize)
{
    const QSize sizes[] = {{1, 1}, {550, 340}, {600, 400}, {710, 466}, {1200, 800}};
    // Whole rows at the least: the declared smallest window (550 x 340) shows
    // two and nearly three in the standard font; larger fonts make it higher.
    const struct {
        int font;
        int rows;
    } fonts[] = {{13, 2}, {18, 3}, {24, 3}};
    for (const auto [font, rows] : fonts) {
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::to_string(font) + " px in " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            // The window made small first, then the font changed; and the
            // other way round.
            setListFont(13);
            resizeContent(size.width(), size.height());
            setListFont(font);
            EXPECT_GE(sentenceRowsShown(), rows) << "font changed in a small window";
            resizeContent(size.width(), size.height());
            EXPECT_GE(sentenceRowsShown(), rows) << "window made small in the font";
            if (size.height() >= 400) {
                EXPECT_GE(sentenceRowsShown(), 3);
            }
            EXPECT_GE(w->content()->width(), std::max(550, size.width()));
            EXPECT_GE(w->content()->height(), std::max(340, size.height()));
        }
    }
    // In the standard font the smallest window stays 550 x 340.
    setListFont(13);
    resizeContent(1, 1);
    EXPECT_EQ(w->content()->size(), QSize(550, 340));
}

TEST_F(ListFontTest, AWiderWindowWidensTheCategoryListsToo)
{
    ui::ListBox* lists[] = {w->SuperCatListBox(), w->MainCatListBox(), w->SubCatListBox(), w->SubCatSectionListBox()};
    struct Case {
        int width;
        QRect expected[4];  // lefts and widths; the tops and heights follow the font
    };
    // 160 and 1850 pixels more than declared: (1850 × 150 / 653, 1850 × 186 / 653, the rest).
    const Case cases[] = {
        {710, {{13, 0, 150, 0}, {162, 0, 186, 0}, {347, 0, 317, 0}, {663, 0, 35, 0}}},
        {550, {{13, 0, 150, 0}, {162, 0, 186, 0}, {347, 0, 157, 0}, {503, 0, 35, 0}}},
        {870, {{13, 0, 186, 0}, {198, 0, 231, 0}, {428, 0, 396, 0}, {823, 0, 35, 0}}},
        {2560, {{13, 0, 574, 0}, {586, 0, 712, 0}, {1297, 0, 1217, 0}, {2513, 0, 35, 0}}},
        {710, {{13, 0, 150, 0}, {162, 0, 186, 0}, {347, 0, 317, 0}, {663, 0, 35, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        resizeContent(c.width, 600);
        ASSERT_EQ(w->content()->width(), c.width);
        for (int i = 0; i < 4; ++i) {
            const QRect got = w->controlRect(lists[i]);
            EXPECT_EQ(got.left(), c.expected[i].left()) << lists[i]->objectName().toStdString();
            EXPECT_EQ(got.width(), c.expected[i].width()) << lists[i]->objectName().toStdString();
            EXPECT_EQ(got.top(), 86);
        }
    }
    // On a wide screen the names of the categories show whole.
    resizeContent(2560, 900);
    for (ui::ListBox* list : {w->SuperCatListBox(), w->MainCatListBox()}) {
        ASSERT_GT(list->rowCount(), 0);
        const QString name = list->cellText(0);
        EXPECT_LT(QFontMetrics(list->font()).horizontalAdvance(name) + 10, list->viewport()->width())
            << name.toStdString();
    }
}

TEST_F(ListFontTest, ACutRowShowsItsWholeTextAsItsTooltip)
{
    resizeContent(710, 466);
    ui::ListBox* list = w->SentenceListBox();
    const auto tooltipAt = [&](int row) {
        QToolTip::hideText();
        const QPoint at = list->visualItemRect(list->rowItem(row)).center();
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipAt(0), kLongSentence) << "cut with …";
    EXPECT_EQ(tooltipAt(1), list->toolTip()) << "shown whole: the list's own tooltip";
    // Wide enough, the long one is whole too.
    resizeContent(2560, 466);
    EXPECT_EQ(tooltipAt(0), list->toolTip());
    QToolTip::hideText();
}

}  // namespace
