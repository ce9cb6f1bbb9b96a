#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "UiKit.h"

namespace {

// A window that says when its own destruction has begun, and a dialog of it
// that records whether it went with its window or on its own. The dialog
// goes after the window's destructor has run, when the window is no longer
// a Window: the flag lives outside it.
struct Window : QWidget {
    std::shared_ptr<bool> ending = std::make_shared<bool>(false);
    ~Window() override { *ending = true; }
};

struct Dialog : QWidget {
    Dialog(Window* window, int* alone) : QWidget(window, Qt::Dialog), m_windowEnding(window->ending), m_alone(alone) {}
    ~Dialog() override
    {
        if (!*m_windowEnding)
            ++*m_alone;
    }
    std::shared_ptr<bool> m_windowEnding;
    int* m_alone;
};

// A combo box's list is a top-level widget of its own that the combo box
// holds by a plain pointer; deleted apart from its window, in whatever order
// the application lists its top-level widgets, it leaves that pointer
// dangling for the window's own destruction (a crash at the end of a test or
// of the program, now and then). Owned windows must go with their owner. With
// forty windows, some owned window is almost surely listed before its owner.
TEST(ParentlessWindows, GoWithTheirPopUpsAndDialogsNeverApart)
{
    int deletedAlone = 0;
    QList<QPointer<QWidget>> all;
    for (int i = 0; i < 40; ++i) {
        auto* window = new Window;
        auto* combo = new QComboBox(window);
        combo->addItems({QStringLiteral("1"), QStringLiteral("2")});
        auto* dialog = new Dialog(window, &deletedAlone);
        window->show();
        dialog->show();
        combo->showPopup();
        ASSERT_TRUE(combo->view()->window()->isWindow());
        all << window << dialog << combo->view()->window();
    }

    ui::deleteParentlessWindows();

    EXPECT_EQ(deletedAlone, 0);
    for (const QPointer<QWidget>& w : all)
        EXPECT_TRUE(w.isNull());
}

}  // namespace
