#include "KopfnotenFormular.h"

#include <QPalette>
#include <functional>
#include <map>
#include <memory>

#include "Pictures.h"
#include "SheetContent.h"

namespace knform {

namespace {

using ElementFactory = std::function<QWidget*(qint64)>;

// The array classes by the array's name.
const std::map<QString, ElementFactory>& elementFactories()
{
    static const std::map<QString, ElementFactory> factories = {
#define QM_KN_FACTORY(name, base) {QStringLiteral(#name), [](qint64 index) -> QWidget* { return new arrays::name(index); }},
        QM_KN_CONTROL_ARRAYS(QM_KN_FACTORY)
#undef QM_KN_FACTORY
    };
    return factories;
}

}  // namespace

const std::vector<QString>& singleControlNames()
{
    static const std::vector<QString> names = {
#define QM_KN_NAME(name, cls) QStringLiteral(#name),
        QM_KN_SINGLE_CONTROLS(QM_KN_NAME)
    };
    return names;
}

const std::vector<QString>& controlArrayNames()
{
    static const std::vector<QString> names = {QM_KN_CONTROL_ARRAYS(QM_KN_NAME)
#undef QM_KN_NAME
    };
    return names;
}

void adoptAsElementZero(QWidget* control, const QString& arrayName, QWidget* window)
{
    auto* form = qobject_cast<KopfnotenFormular*>(window);
    if (!form)
        throw FormError(QStringLiteral("NilObjectException: %1 lies in no form window").arg(arrayName));
    // Element 0's design as the form layout gives it.
    const FormLayout& layout = standardFormLayout();
    auto sheet = std::find_if(layout.begin(), layout.end(), [&](const ControlSheet& s) {
        return s.name == arrayName && s.index == 0;
    });
    if (sheet == layout.end())
        throw FormError(QStringLiteral("The form has no element 0 of %1").arg(arrayName));
    form->applySheet(control, *sheet);
    setControlIndex(control, 0);
    form->registerControl(arrayName, control);
}

}  // namespace knform

using namespace knform;

namespace {
// The pixel size a label's sheet gives it, kept for texts written later.
const char* const kDesignedPixelSize = "qmDesignedPixelSize";
}

KopfnotenFormular::KopfnotenFormular(const FormLayout& layout) : m_layout(layout)
{
    Layout();
    CreateControls();
    raiseOpen();
}

KopfnotenFormular::~KopfnotenFormular() = default;

void KopfnotenFormular::Layout()
{
    setObjectName(QStringLiteral("PrintKopfnotenformularWindow"));
    setWindowTitle(QStringLiteral("Kopfnoten"));
    // A document window with a close and a minimize button that cannot be
    // resized; it is never shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    // White paper with black text, in the dark appearance too.
    QPalette paper = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Window, Qt::white);
        paper.setColor(group, QPalette::WindowText, Qt::black);
    }
    setPalette(paper);
    setAutoFillBackground(true);
}

void KopfnotenFormular::CreateControls()
{
    for (const ControlSheet& sheet : m_layout)
        makeControl(sheet);
}

void KopfnotenFormular::makeControl(const ControlSheet& sheet)
{
    // Each control belongs to the window from the moment it exists, so a
    // failure further on leaves nothing unowned.
    auto adopt = [this](QWidget* made) {
        made->setParent(this);
        return made;
    };
    switch (sheet.kind) {
    case ControlKind::Label:
        registerControl(sheet.name, adopt(new QLabel));
        applySheet(control<QLabel>(sheet.name), sheet);
        return;
    case ControlKind::Frame: {
        registerControl(sheet.name, adopt(new ui::PictureCanvas));
        // The backdrop is in place before the sheet; no picture, no backdrop.
        const QPixmap& grid = Pictures::RasterKopfnotenformular1();
        if (!grid.isNull())
            control<ui::PictureCanvas>(sheet.name)->setBackdrop(grid.toImage());
        applySheet(control<ui::PictureCanvas>(sheet.name), sheet);
        return;
    }
    case ControlKind::FormTextElement:
    case ControlKind::LabelElement:
    case ControlKind::BarElement:
        break;
    }
    const auto& factories = elementFactories();
    auto factory = factories.find(sheet.name);
    if (factory == factories.end())
        throw FormError(QStringLiteral("No control array %1").arg(sheet.name));
    registerControl(sheet.name, adopt(factory->second(sheet.index)));
    QWidget* element = nullptr;
    switch (sheet.kind) {
    case ControlKind::FormTextElement:
        element = control<KNFormText>(sheet.name, sheet.index);
        break;
    case ControlKind::BarElement:
        element = control<KNRatingBarCanvas>(sheet.name, sheet.index);
        break;
    default:
        element = control<QLabel>(sheet.name, sheet.index);
        break;
    }
    applySheet(element, sheet);
}

void KopfnotenFormular::registerControl(const QString& name, QWidget* control)
{
    if (!m_registry.add(name, control))
        throw FormError(QStringLiteral("The form already holds %1").arg(controlKey(name, controlIndex(control))));
    control->setObjectName(name);
}

void KopfnotenFormular::applySheet(QWidget* control, const ControlSheet& sheet)
{
    if (!control)
        throw FormError(QStringLiteral("NilObjectException: %1").arg(controlKey(sheet.name, sheet.index)));
    QWidget* parent = this;
    if (!sheet.parent.isEmpty()) {
        parent = m_registry.find(sheet.parent);
        if (!parent)
            throw FormError(QStringLiteral("%1 names the missing parent %2")
                                .arg(controlKey(sheet.name, sheet.index), sheet.parent));
    }
    control->setParent(parent);
    control->setObjectName(sheet.name);
    setControlIndex(control, sheet.index);
    // The layout gives window coordinates; a child of a frame is placed
    // relative to its frame.
    control->setGeometry(sheet.rect.translated(-parent->mapTo(this, QPoint(0, 0))));
    control->setFocusPolicy(Qt::NoFocus);

    switch (sheet.kind) {
    case ControlKind::Frame:
        // The frames stay enabled: a disabled frame would grey its children.
        return;
    case ControlKind::BarElement: {
        auto* bar = static_cast<KNRatingBarCanvas*>(control);
        bar->value = 0;
        bar->pFontSize = 8;
        return;
    }
    case ControlKind::Label:
    case ControlKind::FormTextElement:
    case ControlKind::LabelElement: {
        auto* label = static_cast<QLabel*>(control);
        label->setTextFormat(Qt::PlainText);
        label->setText(sheet.text);
        // The places were laid out for a narrower system font: a caption
        // that would be cut gets a smaller size (never below 9 pixels).
        const QFont designed = ui::systemFont(sheet.fontSize, sheet.bold);
        label->setProperty(kDesignedPixelSize, designed.pixelSize());
        label->setFont(fitText(designed, sheet.text, sheet.rect.width(), 9).font);
        label->setAlignment((sheet.alignment == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignVCenter);
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        if (auto* formText = qobject_cast<KNFormText*>(label))
            formText->setTextRoom(sheet.textRoom);
        return;
    }
    }
}

void KopfnotenFormular::raiseOpen()
{
    for (const QPointer<QWidget>& made : m_registry.controls())
        if (auto* text = qobject_cast<KNFormText*>(made.data()))
            text->Event_Open();
}

void KopfnotenFormular::throwWrongClass(const QString& name, qint64 index, const char* expected)
{
    throw FormError(QStringLiteral("%1 is no %2").arg(controlKey(name, index), QString::fromLatin1(expected)));
}

// ---- Filling the form from a pupil record ---------------------------------------

namespace {

// Names are set no smaller than the printed sheet sets them.
constexpr int kSmallestNameSize = 9;

using LabelArray = QLabel* (KopfnotenFormular::*)(qint64) const;
using TextArray = KNFormText* (KopfnotenFormular::*)(qint64) const;

#define QM_KN_BY_SECTION(prefix)                                                                                     \
    {&KopfnotenFormular::prefix##1, &KopfnotenFormular::prefix##2, &KopfnotenFormular::prefix##3,                  \
     &KopfnotenFormular::prefix##4, &KopfnotenFormular::prefix##5, &KopfnotenFormular::prefix##6}

// The accessors of each section's arrays, by section.
const TextArray kLabelArrays[6] = QM_KN_BY_SECTION(KNStaticText_);
const LabelArray kWeightArrays[6] = QM_KN_BY_SECTION(KNGewichtCol_);
// By rating 1 to 5, then by section.
const LabelArray kRatingArrays[5][6] = {QM_KN_BY_SECTION(KNRating_MM_), QM_KN_BY_SECTION(KNRating_M_),
                                        QM_KN_BY_SECTION(KNRating_O_), QM_KN_BY_SECTION(KNRating_P_),
                                        QM_KN_BY_SECTION(KNRating_PP_)};
#undef QM_KN_BY_SECTION

void setText(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

// A weight in the largest size up to its sheet's at which it fits its cell:
// "1.5" and "12.25" in the 12-pixel weight column. A number is never cut.
void setFittedNumber(QLabel* cell, const QString& text)
{
    if (!cell)
        return;
    cell->setText(text);
    QFont font = cell->font();
    font.setPixelSize(cell->property(kDesignedPixelSize).toInt());
    cell->setFont(fitText(font, text, cell->width(), 1).font);
}

// A name within `room` from the label's left, as the printed sheet sets it:
// smaller down to `smallest` pixels, then cut with "…".
void setFittedName(QLabel* label, const QString& text, int room, int smallest)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setPixelSize(label->property(kDesignedPixelSize).toInt());
    const FittedText fitted = fitText(font, text, std::min(room, label->width()), smallest);
    label->setFont(fitted.font);
    label->setText(fitted.text);
}

// The room of a main category's name: up to its bar when the bar shows a
// result (as on the printed sheet), else the label's width.
int mainNameRoom(const QLabel* name, const QWidget* bar, bool withData)
{
    if (!withData || !bar || !name)
        return name ? name->width() : 0;
    return bar->x() + 3 - name->x() - 1;
}

void setBar(KNRatingBarCanvas* bar, bool withValue, double value)
{
    if (!bar)
        return;
    if (withValue)
        bar->setValue(value);
    bar->setMax(kBarSegments);
}

}  // namespace

void KopfnotenFormular::FillForm_depreciated(const Schueler* pupil, bool withData)
{
    if (!pupil) {
        setText(NameStaticText(), QString());
        return;
    }
    // The marks of the pupil filled before go first.
    for (const auto& byRating : kRatingArrays)
        for (const LabelArray ratings : byRating)
            for (int row = 0; row < kCriteria; ++row)
                setText((this->*ratings)(row), QString());
    const SheetContent sheet = readSheet(*pupil, withData);
    if (QLabel* name = NameStaticText(); name && withData)
        setFittedName(name, sheet.pupilName, name->width(), kSmallestNameSize);

    const int mains = std::min(int(sheet.mainCategories.size()), kMainCategories);
    for (int i = 1; i <= mains; ++i) {
        const SheetMainCategory& main = sheet.mainCategories[i - 1];
        setFittedName(MainCat_StaticText(i - 1), main.name,
                      mainNameRoom(MainCat_StaticText(i - 1), KNRatingBarMain(i - 1), withData), kSmallestNameSize);
        setBar(KNRatingBarMain(i - 1), withData, main.result);

        const int subs = std::min(int(main.subCategories.size()), kSubCategories);
        for (int j = 1; j <= subs; ++j) {
            const SheetSubCategory& sub = main.subCategories[j - 1];
            const int section = sectionOf(i, j);
            setText((this->*kLabelArrays[section - 1])(0), sub.name);
            setBar(KNRatingBarCanvas1(section - 1), withData, sub.result);

            const int criteria = std::min(int(sub.criteria.size()), kCriteria);
            for (int k = 1; k <= criteria; ++k) {
                const SheetCriterion& criterion = sub.criteria[k - 1];
                setText((this->*kLabelArrays[section - 1])(k), criterion.text);
                setFittedNumber((this->*kWeightArrays[section - 1])(k - 1), criterion.weight);
                if (withData)
                    MarkRatingBox(i, j, k, criterion.mark);
            }
        }
    }
}

void KopfnotenFormular::MarkRatingBox(qint64 mainCat, qint64 subCat, qint64 row, qint64 rating)
{
    const int section = sectionOf(mainCat, subCat);
    if (section == 0 || rating < 1 || rating > kRatings || row < 1 || row > kCriteria)
        return;
    setText((this->*kRatingArrays[rating - 1][section - 1])(row - 1), QStringLiteral("X"));
}
