#pragma once
// Helpers on files that several layers share.

#include <QString>

namespace files {

// Whether two paths name one file: symbolic links, hard links and ".." all
// resolved (device and inode). A path that does not exist yet is compared by
// its clean absolute form.
bool sameFile(const QString& a, const QString& b);

}  // namespace files
