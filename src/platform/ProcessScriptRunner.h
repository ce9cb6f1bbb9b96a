#pragma once
#include "Services.h"

namespace platform {

// Runs the executables under <resources>/scripts/linux (or a folder set for
// tests) as child processes. Texts reach a script only as its arguments or on
// its standard input; no shell ever sees them. While a script runs, a local event loop keeps serving
// everything but user input (above all the clipboard, which a paste script
// makes another program read from us). A script still running after the
// time-out is killed together with its children, and control returns.
// Scripts learn from the environment which program runs them (QM_OWNER_PID)
// and where the X11 helper quillmark-x11 is (QM_X11_HELPER).
class ProcessScriptRunner final : public ScriptRunner {
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit ProcessScriptRunner(const Paths& paths);
    // Runs the scripts of `scriptsFolder` instead of the resources' ones.
    explicit ProcessScriptRunner(const QString& scriptsFolder);

    using ScriptRunner::execute;
    ScriptResult execute(const QString& name, const QStringList& args, const QString& input) override;

    void setScriptsFolder(const QString& folder) { m_scriptsFolder = folder; }
    QString scriptsFolder() const;
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

private:
    const Paths* m_paths = nullptr;
    QString m_scriptsFolder;
    int m_timeoutMs = kDefaultTimeoutMs;
};

}  // namespace platform
