#pragma once
// Recovery copies of unsaved pupils: what the program keeps when it must end
// without asking (SIGTERM or SIGHUP at the end of the desktop session, a
// session manager that allows no question), so the next start can bring the
// pupils back.
//
// A copy lives in the program's own data folder, never beside or in place of
// the teacher's file: <folder>/<id>.qmkopfnoten holds the pupil as a pupil
// document, <folder>/<id>.info says which document file it belongs to (none
// for a pupil never saved), the pupil's name for the message, and what that
// file held when the window last read or wrote it (so a later save still
// notices a file another program changed meanwhile). Both files are written
// atomically; a copy whose document is missing is not listed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace recovery {

struct Copy {
    QString id;
    QString document;      // the pupil document of the copy
    QString documentFile;  // the file the pupil belongs to; empty for a new pupil
    QString pupilName;     // as the message names it
    QByteArray seenOnDisk; // what documentFile held when last read or written
};

class Store {
public:
    // The folder of the copies: QStandardPaths::AppDataLocation/Wiederherstellung.
    static QString defaultFolder();
    explicit Store(QString folder) : m_folder(std::move(folder)) {}
    QString folder() const { return m_folder; }

    // A new id no copy in the folder uses yet.
    QString newId() const;
    // Writes the copy `id`: `writeDocument` writes the pupil into the path it
    // is given (atomically, as a save does), then the description is written.
    // False (with `error` in German words) when either failed.
    bool keep(const Copy& copy, const std::function<bool(const QString& path, QString* error)>& writeDocument,
              QString* error = nullptr);
    // The copies in the folder, oldest id first.
    QList<Copy> copies() const;
    // Deletes the copy `id` (both files); nothing when there is none.
    void remove(const QString& id);

private:
    QString documentPath(const QString& id) const;
    QString infoPath(const QString& id) const;
    QString m_folder;
};

}  // namespace recovery
