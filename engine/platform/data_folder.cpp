/*
 * Chooses the folder for the program's data and reads, writes, copies and deletes files in it by
 * relative name. PathOf checks a name and turns it into a path below root_. A write fills a
 * temporary file beside the target, flushes it and renames it over the target, so a reader finds
 * either the old content or the new, never a part. Once saving is off, writes and deletions go to
 * the map unsaved_ instead, where an entry without content marks a deleted file, and lookups ask
 * that map before the disk. WriteFileAtomic also remembers its last target to make repeated saves
 * cheaper.
 */
#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace {

// Gives each temporary file of this process its own number, even when several threads write at
// once.
std::atomic<unsigned> tempCounter{0};

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Treats a variable set to nothing like one that is not set.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// write may take only part of the bytes: if 4 of 10 are written, the loop goes on with the last 6.
// On failure errno is left for the caller to report.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// The first source that yields a folder wins: the argument, the program's own variable, the XDG
// variable, the home folder, then the temporary folder. An empty argument counts as not given.
std::filesystem::path DataFolder::Resolve(std::optional<std::filesystem::path> cliDataDir, bool create) {
    std::filesystem::path chosen;
    if (cliDataDir && !cliDataDir->empty()) {
        chosen = *cliDataDir;
    } else if (const char* dir = NonEmptyEnv("TRAPFALL_DATA_DIR")) {
        chosen = dir;
    } else if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and ignored.
        chosen = std::filesystem::path(xdg) / "trapfall";
    } else {
        const char* home = NonEmptyEnv("HOME");
        if (!home) {
            // The user database stands in when HOME is missing. pw_dir lies in storage that a
            // later getpwuid call may overwrite, so it is copied into a path right away.
            if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) home = entry->pw_dir;
        }
        if (home) {
            chosen = std::filesystem::path(home) / ".local" / "share" / "trapfall";
        } else {
            std::error_code ec;
            chosen = std::filesystem::temp_directory_path(ec) / "trapfall";
            LogWarning("data: no home folder known, using " + Quote(chosen.string()));
        }
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(chosen, ec);
    if (!ec) chosen = absolute;
    // Works on the text alone: "/a/./b/../c" becomes "/a/c" without a look at the disk.
    chosen = chosen.lexically_normal();
    if (!create) return chosen;
    std::filesystem::create_directories(chosen, ec);
    // A failure is logged but the path is still returned; Unusable can then tell what is wrong
    // with it.
    if (ec) LogError("data: cannot create the data folder " + Quote(chosen.string()) + ": " + ec.message());
    return chosen;
}

// Returns the reason as the end of a sentence, or nothing when the folder can be used.
std::optional<std::string> DataFolder::Unusable(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::string("cannot be created: ") + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::string("is not a folder");
    // A file made and removed again answers for every kind of refusal (permissions, read-only mounts).
    std::filesystem::path probe = folder / (".tmp-" + std::to_string(getpid()) + "-probe");
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("is not writable: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::uintmax_t> DataFolder::SizeOf(std::string_view relName) const {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return std::nullopt;
    // The key is the path relative to root_, the same form that writes and deletions store. An
    // entry without content hides a file that is still on disk.
    if (auto it = unsaved_.find(path->lexically_relative(root_).string()); it != unsaved_.end()) {
        if (!it->second) return std::nullopt;
        return it->second->size();
    }
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

// Tries the suffixes 1 to 9999 and returns the first free name, relative like relName: with
// "save.json.corrupt-1" taken, the result is "save.json.corrupt-2". When it returns nothing, error
// holds the cause.
std::optional<std::string> DataFolder::RenameToFreeCopyName(const std::filesystem::path& from,
                                                            std::string_view relName, int& error) {
    for (int n = 1; n < 10000; ++n) {
        std::string name = std::string(relName) + ".corrupt-" + std::to_string(n);
        std::filesystem::path to = root_ / std::filesystem::path(name).lexically_normal();
        // The check for an existing file and the rename are one step here, so no other process can
        // take the name in between.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return name;
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // The file system cannot refuse to replace: check first, then rename.
            struct stat info {};
            // lstat also sees a link whose target is gone, which plain stat would report as a free
            // name.
            if (::lstat(to.c_str(), &info) == 0) continue;
            if (::rename(from.c_str(), to.c_str()) == 0) return name;
            error = errno;
        }
        if (error != EEXIST) return std::nullopt;
    }
    // No system call failed here: all the numbers are in use, and this code gives the caller
    // something to print.
    error = EMLINK;
    return std::nullopt;
}

// Leaves the original in place and gives the copy its final name only once it is completely
// written. Returns the name of the copy.
std::optional<std::string> DataFolder::KeepCopy(std::string_view relName) {
    std::optional<std::filesystem::path> from = PathOf(relName);
    if (!from) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        LogError("data: could not keep a copy of " + Quote(relName) + " (" + why + ")");
        return std::nullopt;
    };
    // The disk is left alone while saving is off, so no copy is made.
    if (SavingOff()) return fail(savingOffReason_);
    std::optional<std::string> content = ReadFile(relName);
    if (!content) return fail("it cannot be read");
    std::string what, temp;
    // WriteTemporary leaves errno at the failed step, so it can still be printed here.
    if (!WriteTemporary(*from, *content, temp, what)) return fail(what + ": " + std::strerror(errno));
    int error = 0;
    std::optional<std::string> name = RenameToFreeCopyName(temp, relName, error);
    if (!name) {
        ::unlink(temp.c_str());
        return fail(std::strerror(error));
    }
    return name;
}

// Moves the file itself, so afterwards nothing is left under relName. Unlike KeepCopy it does not
// have to read the content.
std::optional<std::string> DataFolder::KeepAside(std::string_view relName) {
    std::optional<std::filesystem::path> from = PathOf(relName);
    if (!from) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        LogError("data: could not keep " + Quote(relName) + " aside (" + why + "); it stays where it is");
        return std::nullopt;
    };
    if (SavingOff()) return fail(savingOffReason_);
    int error = 0;
    std::optional<std::string> name = RenameToFreeCopyName(*from, relName, error);
    if (!name) return fail(std::strerror(error));
    return name;
}

// On success temp names a flushed, closed file that the caller must rename or unlink. On failure
// the file is gone, what names the step and errno holds its cause.
bool DataFolder::WriteTemporary(const std::filesystem::path& target, std::string_view bytes, std::string& temp,
                                std::string& what) {
    // Beside the target so that the rename stays within one file system: ".tmp-<pid>-<n>-<name>".
    const std::string& full = target.native();
    const std::size_t slash = full.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    char number[24];
    // For "/data/save.json", process 42 and counter 0 this builds "/data/.tmp-42-0-save.json".
    // Assigning into temp lets repeated writes reuse its memory.
    temp.assign(full, 0, nameStart).append(".tmp-");
    temp.append(number, std::to_chars(number, number + sizeof number, static_cast<long>(getpid())).ptr);
    temp.push_back('-');
    temp.append(number, std::to_chars(number, number + sizeof number, tempCounter++).ptr);
    temp.push_back('-');
    // At most 128 bytes of the name are taken, so that a long name plus the prefix stays within
    // the 255 bytes Linux file systems commonly allow.
    temp.append(full, nameStart, 128);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        what = "creating a temporary file";
        return false;
    }
    auto failAndClean = [&](const char* step) {
        // close and unlink may change errno, so the first cause is put back after them.
        int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        what = step;
        return false;
    };
    if (!WriteAll(fd, bytes)) return failAndClean("writing");
    // Must come before the caller's rename: otherwise a power loss could leave the final name on a
    // file whose bytes never reached the disk.
    if (::fsync(fd) != 0) return failAndClean("flushing");
    int closed = ::close(fd);
    // Set before the result is checked, so that the clean-up does not close the same number a
    // second time.
    fd = -1;
    if (closed != 0) return failAndClean("closing");
    return true;
}

int DataFolder::SweepTemporaryFiles() {
    int removed = 0;
    std::error_code ec;
    // A root that is missing or cannot be read sets ec, and the loop ends with nothing removed.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".tmp-", 0) != 0 || !it->is_regular_file(ec)) continue;
        // ".tmp-<pid>-...": a writer that is still running keeps its file.
        const long pid = std::strtol(name.c_str() + 5, nullptr, 10);
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it
        // does, under another user. Without a positive number there is no owner to ask, and the
        // file is removed.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0)
        LogInfo("data: removed " + std::to_string(removed) + " unfinished temporary file" + (removed == 1 ? "" : "s"));
    return removed;
}

void DataFolder::SetSavingOff(std::string reason) {
    savingOffReason_ = reason.empty() ? std::string("saving is off") : std::move(reason);
    // Makes the next write log the new reason. The flag of TakeSavingOffNotice is not reset, so
    // that notice is given once per object.
    savingOffLogged_ = false;
}

// Answers true a single time, so the caller can tell the user without keeping a flag of its own.
bool DataFolder::TakeSavingOffNotice() {
    if (!SavingOff() || savingOffNoticeGiven_) return false;
    savingOffNoticeGiven_ = true;
    return true;
}

std::optional<std::filesystem::path> DataFolder::PathOf(std::string_view relName) const {
    auto refuse = [&](const char* why) -> std::optional<std::filesystem::path> {
        LogError("data: refused the file name " + Quote(relName) + " (" + why + ")");
        return std::nullopt;
    };
    if (relName.empty()) return refuse("empty");
    // System calls end a path at the first NUL, so the rest of such a name would be lost and
    // another file meant.
    if (relName.find('\0') != std::string_view::npos) return refuse("holds a NUL character");
    std::filesystem::path name(relName);
    if (name.is_absolute() || name.has_root_path()) return refuse("absolute");
    for (const auto& part : name) {
        // Refused wherever it stands, even in "a/../b", which would stay inside.
        if (part == "..") return refuse("climbs out of the data folder");
    }
    // Brings "./a//b" and "a/b" to one form, so both spellings share one key in unsaved_.
    std::filesystem::path normal = name.lexically_normal();
    // "a/" ends without a file name, and "." is the folder itself.
    if (!normal.has_filename() || normal == ".") return refuse("not a file name");
    return root_ / normal;
}

bool DataFolder::WriteFileAtomic(std::string_view relName, std::string_view bytes) {
    // The same file as last time needs neither its name checked nor its folder made again.
    const bool again = !writtenName_.empty() && relName == writtenName_;
    if (!again) {
        std::optional<std::filesystem::path> target = PathOf(relName);
        if (!target) return false;
        // Cleared before the target changes, so that the remembered name never stands beside the
        // path of another file.
        writtenName_.clear();
        writtenTarget_ = std::move(*target);
        writtenFolder_ = writtenTarget_.parent_path().string();
    }
    if (SavingOff()) {
        // One warning covers all later files, until SetSavingOff is called again.
        if (!savingOffLogged_) {
            LogWarning("data: " + Quote(relName) + " and later files are kept in memory only (" + savingOffReason_ +
                       ")");
            savingOffLogged_ = true;
        }
        // Replaces an earlier content or deletion mark for the same file; the caller is told the
        // write succeeded.
        unsaved_.insert_or_assign(writtenTarget_.lexically_relative(root_).string(), std::string(bytes));
        writtenName_.assign(relName);
        return true;
    }
    auto fail = [&](const std::string& what, int error) {
        LogError("data: could not write " + Quote(relName) + " (" + what + ": " + std::strerror(error) +
                 "); the previous content is kept");
        // Forgetting the name sends the next attempt through the name check and the folder
        // creation again.
        writtenName_.clear();
        return false;
    };

    std::string what;
    std::string& temp = writtenTemp_;
    // A repeated save first tries without touching the folders. If that fails for whatever reason,
    // the full route below has a second go, and only its error is reported.
    bool written = again && WriteTemporary(writtenTarget_, bytes, temp, what);
    if (!written) {
        // First time, or the folder went away since: made (again), then written.
        std::error_code ec;
        std::filesystem::create_directories(writtenFolder_, ec);
        if (ec) return fail("creating its folder", ec.value());
        if (!WriteTemporary(writtenTarget_, bytes, temp, what)) return fail(what, errno);
    }
    // Replaces the target in one step; until then the old content stays untouched under its name.
    if (::rename(temp.c_str(), writtenTarget_.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return fail("replacing the file", error);
    }

    // Makes the rename itself durable.
    int dirFd = ::open(writtenFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a failure here is a warning and the write still
    // counts as done.
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        LogWarning("data: wrote " + Quote(relName) + " but could not flush its folder: " + std::strerror(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    writtenName_.assign(relName);
    return true;
}

std::optional<std::string> DataFolder::ReadFile(std::string_view relName) const {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return std::nullopt;
    if (auto it = unsaved_.find(path->lexically_relative(root_).string()); it != unsaved_.end()) return it->second;
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an ordinary answer and is not logged; callers that mind have to say so
        // themselves.
        if (errno != ENOENT) LogError("data: could not read " + Quote(relName) + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    // Asks about the opened file, not the path, so the answer holds for the very file that is
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        LogError("data: could not read " + Quote(relName) + ": not a regular file");
        return std::nullopt;
    }
    std::string content;
    // The size only saves reallocations. The loop reads until the end, so a file that has grown
    // since is still read whole.
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            LogError("data: could not read " + Quote(relName) + ": " + std::strerror(error));
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

bool DataFolder::Exists(std::string_view relName) const {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return false;
    if (auto it = unsaved_.find(path->lexically_relative(root_).string()); it != unsaved_.end())
        return it->second.has_value();
    // A folder of that name does not count as existing.
    struct stat info {};
    return ::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DataFolder::Delete(std::string_view relName) {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return false;
    if (SavingOff()) {
        // The mark is stored even when no such file exists, and hides one that is still on disk.
        unsaved_.insert_or_assign(path->lexically_relative(root_).string(), std::nullopt);
        return true;
    }
    struct stat info {};
    // lstat looks at the entry itself, so a link is removed and not what it points to. A file that
    // is already gone counts as deleted.
    if (::lstat(path->c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        LogError("data: could not delete " + Quote(relName) + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        LogError("data: could not delete " + Quote(relName) + ": it is a folder");
        return false;
    }
    // Another process may remove the file between the check and this call, which is fine too.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        LogError("data: could not delete " + Quote(relName) + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool DataFolder::CopyFile(std::string_view fromRelName, std::string_view toRelName) {
    std::optional<std::filesystem::path> from = PathOf(fromRelName);
    if (!from) return false;
    // The whole content passes through memory, so a file held in unsaved_ can be copied like one
    // on disk.
    std::optional<std::string> content = ReadFile(fromRelName);
    if (!content) {
        // ReadFile is silent about a missing file, so that case is logged here.
        if (!Exists(fromRelName)) LogError("data: could not copy " + Quote(fromRelName) + ": no such file");
        return false;
    }
    return WriteFileAtomic(toRelName, *content);
}

}  // namespace engine
