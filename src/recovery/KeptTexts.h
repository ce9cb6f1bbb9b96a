#pragma once
// Texts the sentence database refused (another program held it locked) that
// wait in a window for the teacher: edited rows of the sentence list, edited
// criterion texts. They are kept in files of their own in the folder of the
// recovery copies, a moment after the refusal and whenever the program must
// end without asking, so that a crash, a signal or the X server ending loses
// none of them; the next start offers them. The database is never written
// without the teacher's answer.
//
// A file holds one JSON object. It is created under a name no other file has
// (<prefix><time>-<pid>-<random><suffix>, created exclusively) and written
// atomically (QSaveFile, every step checked); the folder is the owner's alone
// (0700), and so is each file (0600). The program that keeps a file, or
// offers it at a start, holds it by the claim all kept work shares
// (Claims.h: the lock file <file>.lock naming the program), so another
// program sharing the home leaves it alone. Let go of, the file is free for
// the next start; a program that ends without letting go (a crash, a
// signal, the X server gone) leaves its lock file, and the next start here
// sees from its record that the program has ended and takes the file over.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "Claims.h"

namespace kept {

// The kept file of one window: made at its first write, written over in
// place later, deleted once what it keeps is stored or discarded. Gone out
// of scope, it lets go of the file, which stays for the next start.
class File {
public:
    File(QString prefix, QString suffix);
    File(File&&) = default;
    File& operator=(File&&) = default;
    ~File();
    // Writes `content` whole in place of the file's last state (the file is
    // made in `folder` when there is none there yet). False, with `error` in
    // German words, when that failed; the last state then stays.
    bool write(const QString& folder, const QJsonObject& content, QString* error = nullptr);
    // Deletes the file and lets go of it.
    void remove();
    // Lets go of the file without deleting it.
    void release();
    // Empty while nothing is kept.
    QString path() const { return m_path; }

private:
    QString m_prefix, m_suffix, m_path;
    claims::Hold m_lock;
};

// A kept file this program offers; another program leaves it alone while
// the claim lives.
struct Claim {
    QString file;
    QJsonObject content;
    claims::Hold lock;
};
// The files <prefix>*<suffix> of `folder` no other running program holds,
// oldest first, each claimed. Files that cannot be read are left as they are
// and named in `unreadable`.
QList<std::shared_ptr<Claim>> claim(const QString& folder, const QString& prefix, const QString& suffix,
                                    QStringList* unreadable = nullptr);

// claim(), each file read into a T (which holds its claim in `held`) by
// `read(claim, T*)`; a file it cannot read is named in `unreadable`.
template <class T, class Read>
QList<std::shared_ptr<T>> claimAs(const QString& folder, const QString& prefix, const QString& suffix, Read read,
                                  QStringList* unreadable)
{
    QList<std::shared_ptr<T>> claims;
    for (const std::shared_ptr<Claim>& held : claim(folder, prefix, suffix, unreadable)) {
        auto one = std::make_shared<T>();
        if (!read(*held, one.get())) {
            if (unreadable)
                *unreadable << held->file;
            continue;
        }
        one->held = held;
        claims << one;
    }
    return claims;
}

// Deletes a kept file.
bool remove(const QString& file);

}  // namespace kept
