// Qt's own dialogs and shortcut names in German under any desktop language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QTranslator>

#include "QtTranslation.h"
#include "TempDir.h"

namespace {

// NativeText renders the shortcut through the installed translators, so this text shows whether
// Qt's German catalogue is active: "Strg+N" with it, "Ctrl+N" without it.
QString ctrlN() { return QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText); }

TEST(QtTranslation, SaveDialogAndShortcutsSpeakGermanUnderAnEnglishLocale)
{
    // With US English as the default locale, any German text below can only come from the
    // installed translator and not from the desktop language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator* translator = platform::installQtGermanTranslation(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm not found in "
                                   << platform::qtTranslationsFolder().toStdString()
                                   << " (Debian package qt6-translations-l10n)";
    EXPECT_EQ(ctrlN(), QStringLiteral("Strg+N"));
    {
        QFileDialog dialog;
        // Only Qt's own widget dialog uses Qt's translated strings and has a child label named
        // "fileNameLabel".
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Speichern unter"));
        const auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        ASSERT_NE(fileName, nullptr);
        // The label carries a mnemonic marker, so it is stripped before comparing.
        EXPECT_EQ(fileName->text().remove(QLatin1Char('&')), QStringLiteral("Dateiname:"));
    }
    // The translator is removed before it is deleted, and the English check afterwards shows that
    // removal undoes the translation for later tests in this process.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(ctrlN(), QStringLiteral("Ctrl+N"));
    QLocale::setDefault(QLocale::system());
}

TEST(QtTranslation, AFolderWithoutTheTranslationLeavesQtInEnglish)
{
    TempDir empty;
    // An empty folder makes installation fail with nullptr and installs nothing.
    EXPECT_EQ(platform::installQtGermanTranslation(*qApp, empty.path()), nullptr);
    EXPECT_EQ(ctrlN(), QStringLiteral("Ctrl+N"));
}

}  // namespace
