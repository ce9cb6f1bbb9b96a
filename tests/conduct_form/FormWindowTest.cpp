// The made conduct-grade form: the window, each control with its class and
// place, the accessors, the frames' picture, the array classes and a making
// that fails.

#include <QApplication>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "KopfnotenFormular.h"

using namespace knform;

namespace {

// The fixture holds the grid picture in the fake loader and keeps the same image for comparisons.
class FormWindow : public AppFixture {
protected:
    // The designated initializer names the pictures the fake loader is to hold.
    FormWindow() : AppFixture({.pictures = {QStringLiteral("RasterKopfnotenformular1")}}) {}
    const QImage grid = picture(QStringLiteral("RasterKopfnotenformular1"));
    fakes::PictureLoader* pictures = nullptr;
    void SetUp() override
    {
        AppFixture::SetUp();
        // The pointer is read only after AppFixture::SetUp has run. Tests use it to clear the
        // loader's images or read its requests.
        pictures = fake->pictures;
    }
};

// The class a control of this kind is made as and found again as.
bool hasClassOfKind(QWidget* control, ControlKind kind)
{
    // Meta-objects are compared for identity, so a subclass with its own meta-object fails here
    // where qobject_cast would pass. Both Label and LabelElement expect a plain QLabel.
    switch (kind) {
    case ControlKind::Label:
        return control->metaObject() == &QLabel::staticMetaObject;
    case ControlKind::Frame:
        return control->metaObject() == &ui::PictureCanvas::staticMetaObject;
    case ControlKind::FormTextElement:
        return control->metaObject() == &KNFormText::staticMetaObject;
    case ControlKind::LabelElement:
        return control->metaObject() == &QLabel::staticMetaObject;
    case ControlKind::BarElement:
        return control->metaObject() == &KNRatingBarCanvas::staticMetaObject;
    }
    // Reached only for a kind value outside the named cases.
    return false;
}

}  // namespace

TEST_F(FormWindow, IsAHiddenWhiteFixedSizeDocumentWindow)
{
    // Made without a layout argument, the form uses the standard layout.
    KopfnotenFormular form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.size(), QSize(779, 539));
    // Equal minimum and maximum sizes fix the window at 779×539, which goes with the missing
    // maximize button.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.windowTitle(), "Kopfnoten");
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(form.autoFillBackground());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowFullscreenButtonHint);
}

TEST_F(FormWindow, MakesEveryControlWithItsClassAtItsWindowPosition)
{
    KopfnotenFormular form;
    // registry() holds one entry per made control: 438 for the standard layout.
    EXPECT_EQ(form.registry().size(), 438u);
    for (const ControlSheet& s : standardFormLayout()) {
        const std::string key = controlKey(s.name, s.index).toStdString();
        QWidget* control = form.findControl(s.name, s.index);
        ASSERT_NE(control, nullptr) << key;
        EXPECT_TRUE(hasClassOfKind(control, s.kind)) << key << " is " << control->metaObject()->className();
        EXPECT_EQ(control->objectName(), s.name) << key;
        EXPECT_EQ(controlIndex(control), s.index) << key;
        // mapTo the form turns the control's origin into window coordinates, the frame of
        // reference the sheets use.
        EXPECT_EQ(QRect(control->mapTo(&form, QPoint(0, 0)), control->size()), s.rect) << key;
        QWidget* parent = s.parent.isEmpty() ? &form : form.findControl(s.parent);
        // Top-level sheets have an empty parent and hang directly on the form.
        EXPECT_EQ(control->parentWidget(), parent) << key;
        // The tab position is the place among the parent's children.
        EXPECT_EQ(parent->children().indexOf(control), s.tabIndex) << key;
        EXPECT_TRUE(control->isEnabled()) << key;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << key;
            EXPECT_EQ(label->text(), s.text) << key;
            // The sheet's size, smaller only where the text would be cut.
            const int size = s.kind == ControlKind::FormTextElement ? 9 : (s.fontSize ? s.fontSize : 13);
            const int shown = label->font().pixelSize();
            EXPECT_LE(shown, size) << key;
            // A smaller size is accepted only if one pixel more would make the text wider than its
            // rect, so a label shrinks no further than needed.
            if (shown < size) {
                QFont larger = label->font();
                larger.setPixelSize(shown + 1);
                EXPECT_GT(QFontMetrics(larger).horizontalAdvance(s.text), s.rect.width()) << key;
            }
            EXPECT_EQ(label->font().bold(), s.bold) << key;
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                      s.alignment == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft)
                << key;
        }
        if (auto* bar = qobject_cast<KNRatingBarCanvas*>(control)) {
            // Every bar starts at value 0 with a maximum of 4.
            EXPECT_EQ(bar->value, 0.0);
            EXPECT_EQ(bar->max(), 4);
            EXPECT_EQ(bar->pFontSize, 8);
        }
    }
}

TEST_F(FormWindow, AccessorsFindTheFiledControlOrNothing)
{
    KopfnotenFormular form;
// The X-macro list expands CHECK_SINGLE once per single control, so every accessor is checked
// without being named here.
#define CHECK_SINGLE(name, cls)                                                                                      \
    EXPECT_EQ(form.name(), form.findControl(#name));                                                               \
    EXPECT_NE(form.name(), nullptr) << #name;
    QM_KN_SINGLE_CONTROLS(CHECK_SINGLE)
#undef CHECK_SINGLE
#define CHECK_ARRAY(name, cls)                                                                                       \
    for (qint64 i = -1; i <= 10; ++i)                                                                              \
        EXPECT_EQ(form.name(i), form.findControl(#name, i)) << #name << i;                                          \
    EXPECT_NE(form.name(0), nullptr);                                                                              \
    EXPECT_EQ(form.name(-1), nullptr);                                                                             \
    EXPECT_EQ(form.name(kNoIndex), nullptr);
    QM_KN_CONTROL_ARRAYS(CHECK_ARRAY)
#undef CHECK_ARRAY

    EXPECT_EQ(form.KNStaticText_3(0), form.findControl("KNStaticText_3", 0));
    EXPECT_NE(form.KNStaticText_3(9), nullptr);
    // Texts run 0..9, so 10 is past the end; ratings and weights stop at 8.
    EXPECT_EQ(form.KNStaticText_3(10), nullptr);
    EXPECT_NE(form.KNRating_PP_6(8), nullptr);
    EXPECT_EQ(form.KNRating_PP_6(9), nullptr);
    EXPECT_EQ(form.KNGewichtCol_1(9), nullptr);
    // Bar 3 belongs to section 4 and so to Canvas4.
    EXPECT_EQ(form.KNRatingBarCanvas1(3)->parentWidget(), form.Canvas4());
    EXPECT_EQ(form.KNRatingBarCanvas1(6), nullptr);
    EXPECT_EQ(form.MainCat_StaticText(2), nullptr);
    EXPECT_EQ(form.KNRatingBarMain(2), nullptr);
    // Repeated calls give the same control.
    EXPECT_EQ(form.Canvas6(), form.Canvas6());
    EXPECT_EQ(form.StaticText7()->text(), "++");
    EXPECT_EQ(form.StaticText32()->text(), "G");
    // Elements are instances of their array's class, handed out as its base.
    EXPECT_NE(dynamic_cast<arrays::KNRating_O_2*>(form.KNRating_O_2(4)), nullptr);
    // The cast to another array's class yields null, so elements of different arrays are of
    // distinct classes.
    EXPECT_EQ(dynamic_cast<arrays::KNRating_O_1*>(form.KNRating_O_2(4)), nullptr);
    EXPECT_NE(dynamic_cast<arrays::KNStaticText_5*>(form.KNStaticText_5(1)), nullptr);
    EXPECT_NE(dynamic_cast<arrays::KNRatingBarMain*>(form.KNRatingBarMain(1)), nullptr);
}

TEST_F(FormWindow, AllSixFramesShowTheGridLoadedOnce)
{
    KopfnotenFormular form;
    for (auto* frame : {form.Canvas1(), form.Canvas2(), form.Canvas3(), form.Canvas4(), form.Canvas5(),
                        form.Canvas6()}) {
        // The canvas may keep its backdrop in another pixel format, so the grid is converted to
        // that format before comparing.
        EXPECT_EQ(frame->backdrop(), grid.convertToFormat(frame->backdrop().format()));
        EXPECT_TRUE(frame->isEnabled());
    }
    KopfnotenFormular second;
    // The second form asks the loader for nothing, so the picture is requested once across forms
    // rather than once per frame or per form.
    EXPECT_EQ(pictures->requests, QStringList{"RasterKopfnotenformular1"});
}

TEST_F(FormWindow, WithoutTheGridPictureTheFramesStayBare)
{
    // Even with the loader empty, the form makes every control; only the backdrops stay null.
    pictures->images.clear();
    KopfnotenFormular form;
    EXPECT_TRUE(form.Canvas1()->backdrop().isNull());
    EXPECT_EQ(form.registry().size(), 438u);
}

TEST_F(FormWindow, AFailedMakingThrowsAndLeavesNoControlBehind)
{
    // The widget count before any making. Each failed making must bring the count back to this
    // number.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    struct Case {
        const char* what;
        std::function<void(FormLayout&)> spoil;
    };
    // Each case breaks one rule: a repeated sheet, an array name used for a single control, a
    // missing parent, and a name no array class knows.
    const Case cases[] = {
        {"a control filed twice", [](FormLayout& l) { l.insert(l.begin() + 200, l[150]); }},
        {"an array's name used for a single control",
         [](FormLayout& l) {
             ControlSheet extra = l[300];
             extra.kind = ControlKind::Label;
             extra.index = kNoIndex;
             l.push_back(extra);
         }},
        {"a parent that is not there", [](FormLayout& l) { l[100].parent = "Canvas9"; }},
        {"an unknown array", [](FormLayout& l) { l[400].name = "KNRating_XX_1"; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so one spoiling does not carry into the next.
        FormLayout spoilt = standardFormLayout();
        c.spoil(spoilt);
        EXPECT_THROW(KopfnotenFormular form(spoilt), FormError) << c.what;
        // An equal count shows that the controls made before the error were all destroyed.
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << c.what;
    }
}

TEST_F(FormWindow, AControlOfAnotherClassIsRefusedByItsAccessor)
{
    FormLayout layout = standardFormLayout();
    // layout[0] is StaticText1, the first top-level sheet.
    layout[0].kind = ControlKind::Frame;  // StaticText1 made as a canvas
    KopfnotenFormular form(layout);
    // The accessor throws when the filed control is not of its class instead of returning null,
    // while other accessors keep working.
    EXPECT_THROW(form.StaticText1(), FormError);
    EXPECT_NE(form.NameStaticText(), nullptr);
}

TEST_F(FormWindow, FormTextsTakeSizeNineWhenTheyOpen)
{
    FormLayout layout = standardFormLayout();
    // Setting the sheet size to 14 has no effect: form texts take size 9 when made. The title
    // (index 0) is bold and the criteria are plain.
    for (ControlSheet& s : layout)
        if (s.kind == ControlKind::FormTextElement)
            s.fontSize = 14;
    KopfnotenFormular form(layout);
    EXPECT_EQ(form.KNStaticText_2(4)->font().pixelSize(), 9);
    EXPECT_TRUE(form.KNStaticText_2(0)->font().bold());
    EXPECT_FALSE(form.KNStaticText_2(4)->font().bold());
}

TEST_F(FormWindow, ArrayClassConstructors)
{
    KopfnotenFormular form;

    // The layout's constructor: the index only, not filed, no design.
    arrays::KNGewichtCol_2 bare(7);
    // Built from an index alone, the element is filed in no form, so the form's element 7 is
    // another object.
    EXPECT_EQ(controlIndex(&bare), 7);
    EXPECT_EQ(bare.text(), "");
    EXPECT_NE(form.KNGewichtCol_2(7), &bare);
    EXPECT_EQ(arrays::KNGewichtCol_2::arrayName(), "KNGewichtCol_2");

    // A copy of element 0 needs a window, and a window that has no element 0.
    EXPECT_THROW(arrays::KNRating_M_4 copy(InWindow{nullptr}), FormError);
    QWidget* original = form.KNRating_M_4(0);
    // A window that already has element 0 throws too, and its filed element and control count stay
    // unchanged.
    EXPECT_THROW(arrays::KNRating_M_4 copy(InWindow{&form}), FormError);
    EXPECT_EQ(form.KNRating_M_4(0), original);
    EXPECT_EQ(form.registry().size(), 438u);

    FormLayout withoutFirst = standardFormLayout();
    // Dropping KNRating_M_4 element 0 leaves the gap the copy can fill.
    std::erase_if(withoutFirst, [](const ControlSheet& s) { return s.name == "KNRating_M_4" && s.index == 0; });
    KopfnotenFormular gap(withoutFirst);
    EXPECT_EQ(gap.KNRating_M_4(0), nullptr);
    // The copy files itself as element 0 under Canvas4. As its Qt parent, Canvas4 deletes it along
    // with the form, so no delete follows.
    auto* copy = new arrays::KNRating_M_4(InWindow{&gap});
    EXPECT_EQ(gap.KNRating_M_4(0), copy);
    EXPECT_EQ(controlIndex(copy), 0);
    EXPECT_EQ(copy->parentWidget(), gap.Canvas4());
    // Section 4's origin (418, 53) plus rating 2's column at 282 and the row-1 offset of 17.
    EXPECT_EQ(QRect(copy->mapTo(&gap, QPoint(0, 0)), copy->size()), QRect(418 + 282, 53 + 17, 12, 14));
}

TEST_F(FormWindow, ALongFormTextIsShownCutWithinItsRoomAndKeptWhole)
{
    KopfnotenFormular form;
    const QString longTitle = "Sorgfalt und Selbstständigkeit im Unterricht";
    const QString longCriterion = "Beteiligt sich aktiv, ausdauernd und mit großem Interesse an allen Formen des Unterrichts";
    struct Case {
        KNFormText* label;
        QString text;
        int room;  // the title keeps clear of its section's bar at 119
    };
    // The title's room is 119 - 5 = 114, because it starts 5 into the frame and must stop where
    // the bar begins at 119. Criteria get their full 240 width.
    const Case cases[] = {{form.KNStaticText_3(0), longTitle, 119 - 5},
                          {form.KNStaticText_3(4), longCriterion, 240},
                          {form.KNStaticText_3(5), "Hausaufgaben", 240}};
    for (const Case& c : cases) {
        c.label->setText(c.text);
        // text() keeps the whole string; only shownText() is cut.
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->textRoom(), c.room);
        const QString shown = c.label->shownText();
        EXPECT_LE(QFontMetrics(c.label->font()).horizontalAdvance(shown), c.room) << shown.toStdString();
        // When the text is too wide, what is shown is a prefix followed by an ellipsis (U+2026).
        // Otherwise the text is shown whole.
        if (QFontMetrics(c.label->font()).horizontalAdvance(c.text) > c.room) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.text);
        }
    }
    // The cut title leaves the bar's first segment clean: grab and compare
    // with a form whose title is empty.
    KopfnotenFormular plain;
    plain.KNStaticText_3(0)->setText("");
    // Section 3's frame is at (20, 370), so this is a 10×16 strip at the bar's left end.
    const QRect underBar(20 + 119, 370, 10, 16);
    const QImage withTitle = form.grab(underBar).toImage();
    const QImage withoutTitle = plain.grab(underBar).toImage();
    // Pixel equality with an empty title shows that no glyph of the cut title reaches into the
    // bar.
    EXPECT_EQ(withTitle, withoutTitle);
}
