// The end of the program with windows still open: main() deletes them one
// after the other, and each deletion moves the focus, which runs the menu
// update. A window must have left the menu's care before Qt takes the rest of
// it down: a handler or menu update of a half-destroyed window is a call into
// an object that is no longer what it was made as.

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <vector>

#include "AppFixture.h"
#include "ExtendedEditField.h"
#include "HeadRatingWindow.h"
#include "Menu.h"
#include "SentenceWindow.h"
#include "UiKit.h"

namespace {

class WindowTeardownTest : public AppFixture {
protected:
    WindowTeardownTest() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openNewDatabase(home.file("s.avo"), [](SentenceDbFixture& fx) {
            fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet gut."});
            fx.criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber");
        }));
        SentenceWindow::registerClass();
        HeadRatingWindow::registerClass();
    }

    // A window as it was made, to tell when its destructor has begun: from
    // then on it answers as one of its base classes.
    struct Watched {
        QPointer<QObject> window;
        const QMetaObject* madeAs;
        bool halfGone() const { return window && window->metaObject() != madeAs; }
    };
};

TEST_F(WindowTeardownTest, WindowsLeaveTheMenuBeforeTheyGoWhileTheFocusMoves)
{
    struct Order {
        const char* name;
        bool mainFirst;  // which window main() happens to delete first
    };
    for (const Order& order : {Order{"main window first", true}, Order{"pupil windows first", false}}) {
        SCOPED_TRACE(order.name);
        SentenceWindow& main = SentenceWindow::instance();
        bringToFront(&main);
        std::vector<Watched> watched = {{&main, main.metaObject()}};
        for (int n = 0; n < 2; ++n) {
            app->_kFileMenuSNew_Action();
            HeadRatingWindow* pupil = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HeadRatingWindow*>(t);
                    h && std::none_of(watched.begin(), watched.end(),
                                      [h](const Watched& w) { return w.window.data() == h; }))
                    pupil = h;
            ASSERT_NE(pupil, nullptr);
            bringToFront(pupil);
            pupil->PrenameEditField->setFocus();
            watched.push_back({pupil, pupil->metaObject()});
        }
        std::vector<QWidget*> deletionOrder;
        for (const Watched& w : watched)
            deletionOrder.push_back(static_cast<QWidget*>(w.window.data()));
        if (!order.mainFirst)
            std::rotate(deletionOrder.begin(), deletionOrder.begin() + 1, deletionOrder.end());
        // The window deleted first is in front, a name field focused.
        QWidget* front = deletionOrder.front();
        bringToFront(front);
        QWidget* field = front == &main ? static_cast<QWidget*>(main.PrenameEditField())
                                        : static_cast<HeadRatingWindow*>(front)->PrenameEditField;
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

        // Each focus move while the windows go runs the menu update; at each
        // one, no half-destroyed window may still be in the menu's care.
        int moves = 0;
        QStringList halfGoneAndBound;
        const auto check = [&] {
            ++moves;
            for (const Watched& w : watched)
                if (w.halfGone() && Menu::instance().binds(w.window))
                    halfGoneAndBound << w.madeAs->className();
        };
        const QMetaObject::Connection focus = QObject::connect(qApp, &QApplication::focusChanged, check);
        const QMetaObject::Connection window = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, check);
        for (QWidget* w : deletionOrder)
            delete w;
        QObject::disconnect(focus);
        QObject::disconnect(window);
        EXPECT_GT(moves, 0) << "the focus moved as the windows went";
        EXPECT_EQ(halfGoneAndBound.join(", ").toStdString(), "");
        for (const Watched& w : watched)
            EXPECT_TRUE(w.window.isNull());
    }
}

}  // namespace
