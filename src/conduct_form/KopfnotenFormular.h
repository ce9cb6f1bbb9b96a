#pragma once
// The conduct-grade form: a hidden window that holds a screen copy of the
// one-page assessment sheet (header, main-category row, six sections of nine
// criterion rows). It makes its 438 controls from the form layout, files
// them in its registry by name and index, and reaches each one through an
// accessor named like the control. The printing window derives from it.

#include <QLabel>
#include <QString>
#include <algorithm>
#include <cstddef>

#include "FormControls.h"
#include "FormLayout.h"
#include "UiKit.h"

class Schueler;

// ---- Names of the form's controls -----------------------------------------------
//
// X(name, declared class) for every single control and every control array.

#define QM_KN_SINGLE_CONTROLS(X)                                                                                     \
    X(StaticText1, QLabel) X(NameStaticText, QLabel)                                                               \
    X(Canvas1, ui::PictureCanvas) X(Canvas2, ui::PictureCanvas) X(Canvas3, ui::PictureCanvas)                      \
    X(Canvas4, ui::PictureCanvas) X(Canvas5, ui::PictureCanvas) X(Canvas6, ui::PictureCanvas)                      \
    X(StaticText2, QLabel) X(StaticText3, QLabel) X(StaticText4, QLabel) X(StaticText5, QLabel)                    \
    X(StaticText6, QLabel) X(StaticText7, QLabel) X(StaticText8, QLabel) X(StaticText9, QLabel)                    \
    X(StaticText10, QLabel) X(StaticText11, QLabel) X(StaticText12, QLabel) X(StaticText13, QLabel)                \
    X(StaticText14, QLabel) X(StaticText15, QLabel) X(StaticText16, QLabel) X(StaticText17, QLabel)                \
    X(StaticText18, QLabel) X(StaticText19, QLabel) X(StaticText20, QLabel) X(StaticText21, QLabel)                \
    X(StaticText22, QLabel) X(StaticText23, QLabel) X(StaticText24, QLabel) X(StaticText25, QLabel)                \
    X(StaticText26, QLabel) X(StaticText27, QLabel) X(StaticText28, QLabel) X(StaticText29, QLabel)                \
    X(StaticText30, QLabel) X(StaticText31, QLabel) X(StaticText32, QLabel) X(StaticText33, QLabel)                \
    X(StaticText34, QLabel) X(StaticText35, QLabel) X(StaticText36, QLabel) X(StaticText37, QLabel)

#define QM_KN_SECTION_ARRAYS(X, s)                                                                                   \
    X(KNStaticText_##s, KNFormText) X(KNGewichtCol_##s, QLabel) X(KNRating_MM_##s, QLabel)                         \
    X(KNRating_M_##s, QLabel) X(KNRating_O_##s, QLabel) X(KNRating_P_##s, QLabel) X(KNRating_PP_##s, QLabel)

#define QM_KN_CONTROL_ARRAYS(X)                                                                                      \
    QM_KN_SECTION_ARRAYS(X, 1) X(KNRatingBarCanvas1, KNRatingBarCanvas) QM_KN_SECTION_ARRAYS(X, 2)                 \
    QM_KN_SECTION_ARRAYS(X, 3) QM_KN_SECTION_ARRAYS(X, 4) QM_KN_SECTION_ARRAYS(X, 5) QM_KN_SECTION_ARRAYS(X, 6)    \
    X(MainCat_StaticText, QLabel) X(KNRatingBarMain, KNRatingBarCanvas)

class KopfnotenFormular;

namespace knform {

// A control array's name as a template argument.
template <std::size_t N>
struct ArrayName {
    char chars[N];
    constexpr ArrayName(const char (&name)[N]) { std::copy_n(name, N, chars); }
};

// Where a copy of element 0 is to be made.
struct InWindow {
    QWidget* window;
};

// Gives `control` the design of element 0 of `arrayName`, index 0, and files
// it in `window`. Throws FormError when the window is missing or refuses it.
void adoptAsElementZero(QWidget* control, const QString& arrayName, QWidget* window);

// The class of one control array: its base with two constructors.
template <class Base, ArrayName Name>
class ArrayElement : public Base {
public:
    static QString arrayName() { return QString::fromLatin1(Name.chars); }
    // A bare element: its index set, not yet filed, without its design. The
    // form makes every element this way, element 0 included.
    explicit ArrayElement(qint64 index) { setControlIndex(this, index); }
    // A complete copy of element 0, filed in `in.window`.
    explicit ArrayElement(InWindow in) { adoptAsElementZero(this, arrayName(), in.window); }
};

// One class per control array, named after the array.
namespace arrays {
#define QM_KN_ARRAY_CLASS(name, base)                                                                                \
    class name final : public ArrayElement<base, #name> {                                                           \
    public:                                                                                                          \
        using ArrayElement<base, #name>::ArrayElement;                                                              \
    };
QM_KN_CONTROL_ARRAYS(QM_KN_ARRAY_CLASS)
#undef QM_KN_ARRAY_CLASS
}  // namespace arrays

// The names of every single control and array, in declaration order.
const std::vector<QString>& singleControlNames();
const std::vector<QString>& controlArrayNames();

}  // namespace knform

class KopfnotenFormular : public QWidget {
    Q_OBJECT
public:
    // Makes the hidden form: its own sheet, then every control of `layout`.
    // A failure throws (FormError, std::bad_alloc) and leaves nothing behind.
    explicit KopfnotenFormular(const knform::FormLayout& layout = knform::standardFormLayout());
    ~KopfnotenFormular() override;

    // ---- Accessors: look the control up at every call; nullptr when no
    // control is filed under that name and index.
#define QM_KN_SINGLE_ACCESSOR(name, cls)                                                                             \
    cls* name() const { return control<cls>(QStringLiteral(#name)); }
    QM_KN_SINGLE_CONTROLS(QM_KN_SINGLE_ACCESSOR)
#undef QM_KN_SINGLE_ACCESSOR
#define QM_KN_ARRAY_ACCESSOR(name, cls)                                                                              \
    cls* name(qint64 index) const { return control<cls>(QStringLiteral(#name), index); }
    QM_KN_CONTROL_ARRAYS(QM_KN_ARRAY_ACCESSOR)
#undef QM_KN_ARRAY_ACCESSOR

    // Writes one pupil's assessment into the form: the catalogue's category
    // names, criterion texts and weights always, the pupil's name, results
    // and rating marks only `withData`. A missing pupil empties the name and
    // ends there. What the form has no room for (a third main category, a
    // fourth sub-category, a tenth criterion) is left out.
    void FillForm_depreciated(const Schueler* pupil, bool withData);
    // Writes "X" into the cell of rating 1 to 5 on criterion row 1 to 9 of
    // sub-category 1 to 3 of main category 1 or 2; anything else changes nothing.
    void MarkRatingBox(qint64 mainCat, qint64 subCat, qint64 row, qint64 rating);

    // The registry and its lookup by name and index.
    const knform::ControlRegistry& registry() const { return m_registry; }
    QWidget* findControl(const QString& name, qint64 index = knform::kNoIndex) const
    {
        return m_registry.find(name, index);
    }

protected:
    // The construction steps: the window's own sheet, then its controls.
    void Layout();
    void CreateControls();

private:
    friend void knform::adoptAsElementZero(QWidget*, const QString&, QWidget*);

    // The control under name and index as `T`; throws FormError when it is
    // of another class.
    template <class T>
    T* control(const QString& name, qint64 index = knform::kNoIndex) const
    {
        QWidget* found = m_registry.find(name, index);
        if (!found)
            return nullptr;
        T* typed = qobject_cast<T*>(found);
        if (!typed)
            throwWrongClass(name, index, T::staticMetaObject.className());
        return typed;
    }
    [[noreturn]] static void throwWrongClass(const QString& name, qint64 index, const char* expected);

    void makeControl(const knform::ControlSheet& sheet);
    void registerControl(const QString& name, QWidget* control);
    void applySheet(QWidget* control, const knform::ControlSheet& sheet);
    void raiseOpen();

    knform::FormLayout m_layout;
    knform::ControlRegistry m_registry;
};
