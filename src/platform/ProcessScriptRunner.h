#pragma once
#include "Services.h"

namespace platform {

// Runs the executables under <resources>/scripts/linux as child processes.
class ProcessScriptRunner final : public ScriptRunner {
public:
    explicit ProcessScriptRunner(const Paths& paths);
    QString run(const QString& name, const QStringList& args) override;

private:
    const Paths& m_paths;
};

}  // namespace platform
