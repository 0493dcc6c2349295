#pragma once
// The conditions a player's device can be in: a full disk, a folder the game may not write.
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace engine::test {

// Runs `body` in a child process and returns its exit code, so that limits and user changes stay
// in the child (-1 when it did not exit by itself).
template <class Body>
int InChild(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// No file can grow any more: every write of a byte fails as on a full disk.
inline void FillTheDisk() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The folder can be read but not written; permissions do not bind the super-user, so the caller
// (in a child) also becomes an ordinary user. False when that failed.
inline bool MakeReadOnly(const std::filesystem::path& folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder.parent_path(), perms::others_read | perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}

}  // namespace engine::test
