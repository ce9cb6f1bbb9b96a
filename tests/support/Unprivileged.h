#pragma once
// Root may write anywhere: a check that a write is refused for want of
// permission runs, under root (as in CI), in a child process (a death test)
// as the unprivileged user "nobody", who is given the folders concerned.

#include <grp.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace unprivileged {

struct User {
    uid_t uid;
    gid_t gid;
};

// "nobody", or none when there is no such user.
inline std::optional<User> nobody()
{
    const passwd* user = ::getpwnam("nobody");
    if (!user)
        return std::nullopt;
    return User{user->pw_uid, user->pw_gid};
}

// This process becomes `user` for good; false when it is still root.
inline bool become(const User& user)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 && ::geteuid() != 0;
}

}  // namespace unprivileged
