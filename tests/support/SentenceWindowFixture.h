#pragma once
// The real main window on an App with the menu bar and preferences of their
// defaults. A test's SetUp sets the preferences it needs and writes its
// database (openDatabase), then makes the window (openWindow):
//
//     void SetUp() override
//     {
//         SentenceWindowFixture::SetUp();
//         app->prefs()->SetLastClass(3);
//         ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) { fx.saetze(...); }));
//         openWindow();
//     }

#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <functional>

#include "AppFixture.h"
#include "SentenceWindow.h"

class SentenceWindowFixture : public AppFixture {
protected:
    SentenceWindowFixture() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        SentenceWindow::registerClass();
    }
    // The sentence database `dbPath` (s.avo in home), as `fill` writes it, opened.
    void openDatabase(const std::function<void(SentenceDbFixture&)>& fill)
    {
        dbPath = home.file("s.avo");
        openNewDatabase(dbPath, fill);
    }
    // Makes the main window, which loads what the preferences and the
    // database hold, and brings it to the front as `w`.
    void openWindow()
    {
        w = &SentenceWindow::instance();
        bringToFront(w);
    }

    // The texts of the sentence list's rows.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < w->SentenceListBox()->rowCount(); ++row)
            texts << w->SentenceListBox()->cellText(row, 0);
        return texts;
    }
    // Edits a row of the sentence list as the teacher does: opens its cell,
    // types, presses Return.
    void edit(int row, const QString& typed, bool clearFirst = true)
    {
        ui::ListBox* list = w->SentenceListBox();
        list->setSelectedRow(row);
        list->editCell(row, 0);
        const QList<QLineEdit*> editors = list->viewport()->findChildren<QLineEdit*>();
        ASSERT_FALSE(editors.isEmpty());
        QLineEdit* editor = editors.last();
        editor->setFocus();
        if (clearFirst) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Backspace);
        }
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list commits the edit from its event loop; the window writes it
        // back from the next round.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString dbPath;
    SentenceWindow* w = nullptr;
};
