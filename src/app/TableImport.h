#pragma once
// The two halves of the import of tab-delimited tables, apart from App:
//
// - `BuildingDatabase`: the database the import builds under a temporary
//   name beside its target, put in the target's place in one step only when
//   the run has come to its end; otherwise removed, the target untouched.
// - `askAndReadTables`: the dialog steps. For a new database the teacher is
//   asked for the sentences table and, when it was read, for the standard
//   sentences, each followed by its summary; then, on either road, for the
//   conduct-grade table. A cancelled dialog skips its table; a file that
//   cannot be read is said and skipped.

#include <QString>
#include <functional>

#include "TabDelimImport.h"

namespace platform {
class Dialogs;
}

namespace tableimport {

class BuildingDatabase {
public:
    // `target`: the absolute path of the database the import replaces.
    explicit BuildingDatabase(QString target);

    const QString& target() const { return m_target; }
    // Where the database is built: the target's path with ".import".
    const QString& path() const { return m_path; }

    // Clears what an earlier run left and, unless `fresh`, copies the target
    // to the building path; false when there is no target to copy or the
    // copy fails.
    bool start(bool fresh) const;
    // Removes the building file and the journal SQLite may have left.
    void discard() const;
    // Puts the building file in the target's place in one step: the target
    // is either the old file or the new one, never half of either.
    bool putInPlace() const;

private:
    QString m_target;
    QString m_path;
};

// Writes one row of each table into the database being built.
struct Inserts {
    std::function<bool(const TabDelimImport::SentenceRecord&)> sentence;
    std::function<bool(const TabDelimImport::StandardRow&)> standard;
    std::function<bool(const TabDelimImport::KopfnotenRow&)> kopfnoten;
};

// Asks for the tables in turn and reads each one chosen (see above); the
// reader's messages and the summaries go to `dialogs`. True when at least
// one table was read.
bool askAndReadTables(platform::Dialogs& dialogs, bool newDatabase, const Inserts& inserts);

}  // namespace tableimport
