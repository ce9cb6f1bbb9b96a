#pragma once
// Recovery copies of unsaved pupils: written while the teacher works (a moment
// after each unsaved change) and when the program must end without asking, so
// that a crash, a killed program or a desktop session that ends under it costs
// at most that moment; the next start brings the pupils back.
//
// A copy lives in the program's own data folder (the folder the user's alone,
// each file too), never beside or in place of the teacher's file. One copy is
// one file, <folder>/<id>.qmkopie: a description (which document file the
// pupil belongs to, none for a pupil never saved; the pupil's name for the
// message; what that file held when the window last read or wrote it, so that
// a later save still notices a file another program changed meanwhile) and
// the pupil document, written together atomically. So no copy is ever a
// document of one pupil with the description of another.
//
// Several programs may share one home (two displays, a remote and a local
// desktop, computers sharing a network home). Each copy has a name of its
// own, claimed in the folder when it is made, with a lock file <id>.sperre:
// the claim every kind of kept work shares (Claims.h). A store writes and
// deletes only the copies it holds, and brings back only those whose
// program has ended; where the folder keeps no locks, such a copy is taken
// by renaming it to a new name of the store's own, so of two programs
// starting at once only one takes it. lockTrouble() says why, in German.
// A store is one holder: two stores of one process hold their copies apart
// as two programs do.
//
// Copies of the earlier two-file form (<id>.qmkopfnoten with <id>.info) are
// read as well and go once their pupil is kept anew, saved or discarded.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace recovery {

struct Copy {
    QString id;
    QByteArray document;   // the pupil document
    QString documentFile;  // the file the pupil belongs to; empty for a new pupil
    QString pupilName;     // as the message names it
    QByteArray seenOnDisk; // what documentFile held when last read or written
};

class Store {
public:
    // The folder of the copies: QStandardPaths::AppDataLocation/Wiederherstellung.
    static QString defaultFolder();
    explicit Store(QString folder);
    // Lets go of the copies it holds; they stay for the next start.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    QString folder() const { return m_folder; }

    // A new copy of this store: a name no other copy has, claimed in the
    // folder and held until remove() or the end of the program. Empty (with
    // `error` in German words) when the folder cannot take it.
    QString claim(QString* error = nullptr);
    // Writes the copy `copy.id`, which this store holds, in place of its last
    // state: every step checked, the file replaced only when whole. False
    // (with `error` in German words) when it could not be written; the last
    // state then stays.
    bool write(const Copy& copy, QString* error = nullptr);
    // The copies no running program holds, oldest first; each is held by this
    // store from now on. A copy that cannot be read is named in `unreadable`
    // (its file), left where it is and not held.
    QList<Copy> takeUnheld(QStringList* unreadable = nullptr);
    // Deletes the copy `id` and lets go of it; nothing when this store does
    // not hold it.
    void remove(const QString& id);
    // Lets go of the copy `id` without deleting it (for a later start).
    void release(const QString& id);
    bool holds(const QString& id) const { return m_held.count(id) > 0; }
    // The file of the copy `id`, as a message names it.
    QString fileOf(const QString& id) const;

    // Why the copies' folder keeps no file locks, in German words, once a
    // lock was refused so; empty while locks work.
    QString lockTrouble() const { return m_lockTrouble; }

private:
    // The folder made when missing, the user's alone; false with `error`.
    bool prepareFolder(QString* error) const;
    QString path(const QString& id, const QString& suffix) const;
    // Without locks: the copy `id` of an ended program, taken under a new
    // name of this store's; none when another program took it first.
    std::optional<Copy> takeOver(const QString& id, QStringList* unreadable);
    QString m_folder;
    std::map<QString, int> m_held;  // id → the open lock file
    QString m_lockTrouble;
};

}  // namespace recovery
