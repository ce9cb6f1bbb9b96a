#pragma once
// The preferences dialog: the sentence database, the list font and size, the
// Du form, the target program and the connection type. One instance at a
// time, movable modal (the code that shows it does not wait); it fills itself
// from the preferences when it is made and works on its own copies until it
// saves. Closing it ends the instance.

#include <QDialog>

#include "AppWindows.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace ui {
class PictureCanvas;
class PopupMenu;
}

class PrefsDialog : public QDialog, public appwindows::PreferencesWindow {
    Q_OBJECT
public:
    // The open instance, or a new one filled from the preferences.
    static PrefsDialog& instance();
    static bool exists();
    // Tells App how to reach the dialog.
    static void registerClass();

    // The sizes the size pop-up offers.
    static const QStringList& fontSizeRows();
    // The name of the font pop-up's last row: the application's own font.
    static QString systemFontRow() { return QStringLiteral("System"); }

    // Working copies (see Event_Open and SaveSettings).
    QString pProcCreator;
    QString pProcName;
    bool pLinkLocked = false;
    QString pSentencesDBName;  // as the preferences name it; after a choice, the file's full path
    bool pDBChanged = false;   // a database file was taken over since the dialog was made

    // Controls, in the order they are made.
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* CustomTransferRadioButton = nullptr;
    QRadioButton* GenericTransferRadioButton = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QGroupBox* TargatAppGroupBox = nullptr;
    QLabel* StaticText4 = nullptr;
    QPushButton* SelectTargetButton = nullptr;
    QLabel* TargetProcessName = nullptr;
    QLabel* StaticText5 = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    ui::PopupMenu* FontPopupMenu = nullptr;
    ui::PopupMenu* FSizePopupMenu = nullptr;
    QLabel* StaticText3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QCheckBox* UseDuCheckBox = nullptr;
    QLabel* StaticText7 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QPushButton* SelectDBButton = nullptr;
    QLabel* SentencesDBNameStaticText = nullptr;
    QLabel* SentencesDBPathStaticText = nullptr;
    ui::PictureCanvas* Canvas1 = nullptr;

    // Control handlers.
    void SelectTargetButton_Action();
    void SaveButton_Action();
    void CancelButton_Action();
    void UseDuCheckBox_Action();
    void SelectDBButton_Action();
    void Canvas1_MouseDown();

    // Filling and saving.
    void InitFontPopUp(const QString& fontName);
    void InitFSizePopUp(int fontSize);
    void SetTargetProcNameField(const QString& name);
    void SetSentenceDBNameField(const QString& name);
    void SetSentenceDBPathField(const QString& path);

    // appwindows::PreferencesWindow
    QWidget* widget() override { return this; }
    void SetSentenceDB(const QString& path) override;
    SaveOutcome SaveSettings() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PrefsDialog();
    void Event_Open();
    // The folder the path label's database lies in; empty when unknown.
    QString databaseFolder() const;
    // True when `name` is the file of the connection in use.
    static bool isDatabaseInUse(const QString& name);
    // A pupil window stayed open, so the database was not changed: says so.
    static void tellDatabaseNotChanged(const QString& why);
    // A question of the teacher's must be answered before the database may
    // change: says so, and steps back (hidden, keeping her choices) until it
    // is answered.
    void waitForTheQuestion();

    // The stored size matched no row: the pop-up shows "8", and saving keeps
    // the stored size unless the teacher picks a size.
    bool m_keepStoredSize = false;
    // What is wrong with the database file chosen last (empty when nothing).
    QString m_databaseProblem;
    int m_storedSize = 0;
};
