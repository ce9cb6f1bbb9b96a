#pragma once
// An App on fake services with a small conduct-grade catalogue open and the
// conduct-grade window class registered.
//
// Catalogue (Satzgruppennr in brackets; a criterion has the sentences
// "<text> 1" .. "<text> 5" for the school grades, Du forms "Du <text> n",
// except groups 1 and 2, whose sentences are templates):
//   Arbeitsverhalten / Lernbereitschaft  [1] Ist neugierig, [2] Fragt nach, [3] Hört zu
//   Arbeitsverhalten / Sorgfalt          [4] Arbeitet sauber (text editable)
//   Sozialverhalten  / Lernbereitschaft  [5] Lernt mit anderen
//   Sozialverhalten  / Kooperation       [6] Hilft anderen, [7] Teilt

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include "AppFixture.h"
#include "HeadRatingWindow.h"
#include "SentenceDbFixture.h"

class ConductWindowTest : public AppFixture {
protected:
    ConductWindowTest() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openNewDatabase(home.file("k.avo"), [](SentenceDbFixture& fx) {
            fx.kopfnote("Arbeitsverhalten", "Lernbereitschaft", 1, 0, "Ist neugierig")
                .kopfnote("Arbeitsverhalten", "Lernbereitschaft", 2, 0, "Fragt nach");
            for (int n = 1; n <= 5; ++n) {
                const QString grade = QString::number(n);
                // Group 1: the pupil's name and the sex's alternative; group 2 leaves a "#" open.
                fx.kopfnote("Arbeitsverhalten", "Lernbereitschaft", 1, n,
                            "_ ist #der/die# Neugierigste (" + grade + ").", "Du bist neugierig, _ (" + grade + ").")
                    .kopfnote("Arbeitsverhalten", "Lernbereitschaft", 2, n, "#Er/Sie fragt nach (" + grade + ").",
                              "Du fragst nach (" + grade + ").");
            }
            fx.criterion("Arbeitsverhalten", "Lernbereitschaft", 3, "Hört zu")
                .criterion("Arbeitsverhalten", "Sorgfalt", 4, "Arbeitet sauber", "1")
                .criterion("Sozialverhalten", "Lernbereitschaft", 5, "Lernt mit anderen")
                .criterion("Sozialverhalten", "Kooperation", 6, "Hilft anderen")
                .criterion("Sozialverhalten", "Kooperation", 7, "Teilt");
        }));
        HeadRatingWindow::registerClass();
    }

    // A window for a new pupil, as Ctrl+N makes it.
    HeadRatingWindow* newPupil()
    {
        app->_kFileMenuSNew_Action();
        HeadRatingWindow* last = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(w); h && h->isVisible() && !h->property("seen").toBool())
                last = h;
        if (last) {
            last->setProperty("seen", true);
            bringToFront(last);
        }
        return last;
    }
    HeadRatingWindow* openPupil(const QString& path)
    {
        return static_cast<HeadRatingWindow*>(appwindows::openPupilDocument(path));
    }
    static int pupilWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<HeadRatingWindow*>(w) && w->isVisible();
        return n;
    }

    // Answers the next dialog by pressing the button of that object name,
    // keeping the texts the dialog showed.
    void answerWith(const char* button)
    {
        fake->dialogs->execAnswers.push_back([this, button](QDialog& d) {
            QStringList texts;
            for (QLabel* l : d.findChildren<QLabel*>())
                texts << l->text();
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                texts << b->text();
            shownTexts << texts.join(QLatin1Char('\n'));
            if (QAbstractButton* b = d.findChild<QAbstractButton*>(button))
                b->click();
            return 0;
        });
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(home.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList shownTexts;
};
