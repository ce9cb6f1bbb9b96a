#pragma once
// The preferences dialog: one instance at a time, movable modal (the code that
// shows it does not wait). So far it holds the sentence database choice; its
// other settings come with the dialog's own work.

#include <QDialog>

#include "AppWindows.h"

class QLabel;
class QPushButton;

class PrefsDialog : public QDialog, public appwindows::PreferencesWindow {
    Q_OBJECT
public:
    // The one instance, made when none exists; it fills itself from the
    // preferences. It ends when it closes.
    static PrefsDialog& instance();
    static bool exists();
    // Tells App how to reach the dialog.
    static void registerClass();

    // The database as the preferences name it; after a choice, its full path.
    QString pSentencesDBName;
    // A database file was taken over since the dialog was made.
    bool pDBChanged = false;

    QLabel* SentenceDBNameField = nullptr;
    QLabel* SentenceDBPathField = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // appwindows::PreferencesWindow
    QWidget* widget() override { return this; }
    void SetSentenceDB(const QString& path) override;
    void SaveSettings() override;

private:
    PrefsDialog();
    void Event_Open();
};
