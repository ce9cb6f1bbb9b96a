// The main window at its smallest: the hand-over field of "Standardisierte
// Form" keeps two lines readable, and the list font stays at a size whose
// rows still fit.
#include <QMenuBar>
#include <QScrollBar>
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

}  // namespace
