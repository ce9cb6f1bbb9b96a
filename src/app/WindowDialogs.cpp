/*
 * Wraps the platform `Dialogs` and `Printing` services so each call holds a `WindowDialog` around
 * the inner call. When the `WindowDialog` says the answer may not be acted on, the result is
 * dropped: Rejected, an empty path, false, or an aborted job. A null service is returned
 * unwrapped.
 */
#include "WindowDialogs.h"

#include <QDialog>

// The widget's top-level window is the one held. m_hadWindow tells "no widget given" apart from
// "window gone since", which `mayGoOn` needs; a question is made only when there is a window.
WindowDialog::WindowDialog(QWidget* widget)
    : m_window(widget ? widget->window() : nullptr), m_hadWindow(widget != nullptr)
{
    if (m_window)
        m_question.emplace(m_window);
}

namespace windowdialogs {
namespace {

class Dialogs final : public platform::Dialogs {
public:
    explicit Dialogs(std::unique_ptr<platform::Dialogs> inner) : m_inner(std::move(inner)) {}

    int exec(QDialog& dialog) override
    {
        const WindowDialog held(dialog.parentWidget());
        const int result = m_inner->exec(dialog);
        // Only an ended program turns the result into Rejected; a hidden parent does not.
        return held.answered() ? result : int(QDialog::Rejected);
    }
    QString openFile(QWidget* parent, const QString& title, const QString& prompt, const QString& nameFilter,
                     const QString& initialFolder) override
    {
        const WindowDialog held(parent);
        const QString path = m_inner->openFile(parent, title, prompt, nameFilter, initialFolder);
        // An empty path, just as for a cancelled dialog.
        return held.mayGoOn() ? path : QString();
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& nameFilter,
                     const QString& defaultName) override
    {
        const WindowDialog held(parent);
        const QString path = m_inner->saveFile(parent, title, nameFilter, defaultName);
        return held.mayGoOn() ? path : QString();
    }
    void plainMessage(const QString& text) override { m_inner->plainMessage(text); }

private:
    std::unique_ptr<platform::Dialogs> m_inner;
};

class Printing final : public platform::Printing {
public:
    explicit Printing(std::unique_ptr<platform::Printing> inner) : m_inner(std::move(inner)) {}

    std::optional<QPageLayout> defaultPageSetup() override { return m_inner->defaultPageSetup(); }
    bool pageSetupDialog(QPageLayout& setup, QWidget* parent) override
    {
        const WindowDialog held(parent);
        // The dialog works on a copy, so `setup` stays as it was when cancelled or when the window
        // may not go on.
        QPageLayout chosen = setup;
        if (!m_inner->pageSetupDialog(chosen, parent) || !held.mayGoOn())
            return false;
        setup = chosen;
        return true;
    }
    std::unique_ptr<platform::PrintJob> printDialog(const QPageLayout& setup, QWidget* parent,
                                                    const QString& proposedFile) override
    {
        const WindowDialog held(parent);
        std::unique_ptr<platform::PrintJob> job = m_inner->printDialog(setup, parent, proposedFile);
        // A job the user confirmed after the program ended or the window went away is aborted
        // before it is released.
        if (job && !held.mayGoOn()) {
            job->abort();
            job.reset();
        }
        return job;
    }

private:
    std::unique_ptr<platform::Printing> m_inner;
};

}  // namespace

std::unique_ptr<platform::Dialogs> holdingQuestions(std::unique_ptr<platform::Dialogs> dialogs)
{
    // Null is returned as it is, not wrapped.
    if (!dialogs)
        return dialogs;
    return std::make_unique<Dialogs>(std::move(dialogs));
}

std::unique_ptr<platform::Printing> holdingQuestions(std::unique_ptr<platform::Printing> printing)
{
    if (!printing)
        return printing;
    return std::make_unique<Printing>(std::move(printing));
}

}  // namespace windowdialogs
