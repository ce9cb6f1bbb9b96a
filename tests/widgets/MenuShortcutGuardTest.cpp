// Menu shortcuts reach the menu whatever text control has the focus.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "MenuShortcutGuard.h"

namespace {

// A line edit as Qt's X11 key bindings make it: Ctrl+U claims the key ahead of
// every shortcut and deletes the line. (The offscreen platform's own bindings
// leave Ctrl+U alone, so the fault is rebuilt here.)
class X11LineEdit : public QLineEdit {
protected:
    // Accepting ShortcutOverride for Ctrl+U and returning true tells Qt the widget wants the key
    // itself. Qt then sends it as a key press instead of triggering a shortcut, so without the
    // guard the menu never sees Ctrl+U.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && isCtrlU(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Clearing the line is the visible harm: the tests prove the key went to the menu by
        // finding the text unchanged.
        if (isCtrlU(e))
            clear();
        else
            QLineEdit::keyPressEvent(e);
    }
    // The modifiers are compared exactly, so Ctrl+Shift+U is not matched.
    static bool isCtrlU(QKeyEvent* e) { return e->key() == Qt::Key_U && e->modifiers() == Qt::ControlModifier; }
};

// The window holds two menu items whose triggers are counted: Ctrl+U, which the line edit claims,
// and Ctrl+W, which it does not. The field becomes the window's central widget.
struct ShortcutFixture : ::testing::Test {
    QMainWindow window;
    QAction* transfer = nullptr;
    QAction* close = nullptr;
    int transfers = 0, closes = 0;
    QLineEdit* field = new X11LineEdit;

    void SetUp() override
    {
        ui::MenuShortcutGuard::install();
        QMenu* special = window.menuBar()->addMenu(QStringLiteral("Spezial"));
        transfer = special->addAction(QStringLiteral("Übernehmen"));
        transfer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
        QObject::connect(transfer, &QAction::triggered, [this] { ++transfers; });
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("Ablage"));
        close = file->addAction(QStringLiteral("Schließen"));
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        QObject::connect(close, &QAction::triggered, [this] { ++closes; });
        window.setCentralWidget(field);
        window.show();
        // An ASSERT in SetUp stops the test if the window never shows, since key clicks need a
        // shown, focused window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ShortcutFixture, menuKeysInALineEditGoToTheMenuAndLeaveTheText)
{
    field->setText(QStringLiteral("Lena"));
    field->setFocus();
    // With the cursor at the end, a deleting binding would remove all four characters, so an
    // unchanged text proves Ctrl+U never reached the field.
    field->setCursorPosition(4);
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(field->text(), QStringLiteral("Lena"));
}

TEST_F(ShortcutFixture, aDisabledItemsKeyDoesNothingInTheField)
{
    field->setText(QStringLiteral("Lena"));
    field->setFocus();
    // A disabled item must neither trigger nor let the key fall back to the field's clearing.
    transfer->setEnabled(false);
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(transfers, 0);
    EXPECT_EQ(field->text(), QStringLiteral("Lena"));
}

TEST_F(ShortcutFixture, otherKeysStillReachTheField)
{
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Lu"));
    // Ctrl+A has no menu item, so it must stay with the field. Select all followed by Backspace
    // empties the field, which proves ordinary keys still arrive.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);  // select all: no menu item here
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(transfers, 0);
}

TEST_F(ShortcutFixture, aCellEditorOfAListLeavesItsTextToo)
{
    auto* list = new QTreeWidget;
    auto* item = new QTreeWidgetItem(list, {QStringLiteral("_s Heft ist sauber.")});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // setCentralWidget deletes the previous central widget, so the fixture's field must not be
    // used after this line.
    window.setCentralWidget(list);
    list->setFocus();
    list->editItem(item, 0);
    // The editor is created by the tree's delegate, so it is found through the focus widget rather
    // than by type.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(3);
    QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(editor->text(), QStringLiteral("_s Heft ist sauber."));
}

}  // namespace
