/*
 * Two test windows append each request App makes into a shared WindowLog, so a test can compare
 * the calls and their order as plain strings. The pupil window shows itself as soon as it is built
 * and deletes itself when closed. The preferences window hands its last set path to an optional
 * save callback, closes, and reports success.
 */
#pragma once
// Stand-ins for the windows App reaches through appwindows::registry(): they
// record what App asked of them.

#include <QStringList>
#include <QWidget>
#include <functional>

#include "AppWindows.h"

struct WindowLog {
    QStringList calls;
};

class FakePupilWindow : public QWidget, public appwindows::PupilWindow {
public:
    // The creation entry is appended before show(), so it always comes ahead of any "show" entry.
    explicit FakePupilWindow(WindowLog& log) : m_log(log)
    {
        m_log.calls << "new pupil window";
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    QWidget* widget() override { return this; }
    void setDocumentFile(const QString& path) override
    {
        m_file = path;
        m_log.calls << "f " + path;
    }
    QString documentFile() const override { return m_file; }
    void openDocument(const QString& path) override { m_log.calls << "openDocument " + path; }
    void initListBox() override { m_log.calls << "initListBox"; }

protected:
    void showEvent(QShowEvent*) override { m_log.calls << "show"; }

private:
    // Held by reference: the log must outlive the window.
    WindowLog& m_log;
    QString m_file;
};

class FakePrefsWindow : public QWidget, public appwindows::PreferencesWindow {
public:
    FakePrefsWindow(WindowLog& log, std::function<void(const QString&)> save) : m_log(log), m_save(std::move(save)) {}
    QWidget* widget() override { return this; }
    void SetSentenceDB(const QString& path) override
    {
        m_path = path;
        m_log.calls << "SetSentenceDB " + path;
    }
    SaveOutcome SaveSettings() override
    {
        m_log.calls << "SaveSettings";
        // Without a callback nothing is saved, yet Saved is still returned.
        if (m_save)
            m_save(m_path);
        close();
        return SaveOutcome::Saved;
    }

protected:
    void showEvent(QShowEvent*) override { m_log.calls << "prefs show"; }

private:
    WindowLog& m_log;
    std::function<void(const QString&)> m_save;
    QString m_path;
};
