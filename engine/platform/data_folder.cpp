#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace {

std::atomic<unsigned> tempCounter{0};

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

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

std::filesystem::path DataFolder::Resolve(std::optional<std::filesystem::path> cliDataDir) {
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
    chosen = chosen.lexically_normal();
    std::filesystem::create_directories(chosen, ec);
    if (ec) LogError("data: cannot create the data folder " + Quote(chosen.string()) + ": " + ec.message());
    return chosen;
}

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> DataFolder::PathOf(std::string_view relName) const {
    auto refuse = [&](const char* why) -> std::optional<std::filesystem::path> {
        LogError("data: refused the file name " + Quote(relName) + " (" + why + ")");
        return std::nullopt;
    };
    if (relName.empty()) return refuse("empty");
    if (relName.find('\0') != std::string_view::npos) return refuse("holds a NUL character");
    std::filesystem::path name(relName);
    if (name.is_absolute() || name.has_root_path()) return refuse("absolute");
    for (const auto& part : name) {
        if (part == "..") return refuse("climbs out of the data folder");
    }
    std::filesystem::path normal = name.lexically_normal();
    if (!normal.has_filename() || normal == ".") return refuse("not a file name");
    return root_ / normal;
}

bool DataFolder::WriteFileAtomic(std::string_view relName, std::string_view bytes) {
    ++writes_;
    std::optional<std::filesystem::path> target = PathOf(relName);
    if (!target) return false;
    auto fail = [&](const std::string& what, int error) {
        LogError("data: could not write " + Quote(relName) + " (" + what + ": " + std::strerror(error) +
                 "); the previous content is kept");
        return false;
    };

    std::filesystem::path folder = target->parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("creating its folder", ec.value());

    // Beside the target so that the rename stays within one file system.
    std::string tempName = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(tempCounter++) + "-" +
                           target->filename().string().substr(0, 128);
    std::filesystem::path temp = folder / tempName;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("creating a temporary file", errno);

    auto failAndClean = [&](const char* what, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(what, error);
    };
    if (!WriteAll(fd, bytes)) return failAndClean("writing", errno);
    if (::fsync(fd) != 0) return failAndClean("flushing", errno);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return failAndClean("closing", errno);
    if (::rename(temp.c_str(), target->c_str()) != 0) return failAndClean("replacing the file", errno);

    // Makes the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        LogWarning("data: wrote " + Quote(relName) + " but could not flush its folder: " + std::strerror(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

std::optional<std::string> DataFolder::ReadFile(std::string_view relName) const {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return std::nullopt;
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) LogError("data: could not read " + Quote(relName) + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        LogError("data: could not read " + Quote(relName) + ": not a regular file");
        return std::nullopt;
    }
    std::string content;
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
    struct stat info {};
    return ::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DataFolder::Delete(std::string_view relName) {
    std::optional<std::filesystem::path> path = PathOf(relName);
    if (!path) return false;
    struct stat info {};
    if (::lstat(path->c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        LogError("data: could not delete " + Quote(relName) + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        LogError("data: could not delete " + Quote(relName) + ": it is a folder");
        return false;
    }
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        LogError("data: could not delete " + Quote(relName) + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool DataFolder::CopyFile(std::string_view fromRelName, std::string_view toRelName) {
    std::optional<std::filesystem::path> from = PathOf(fromRelName);
    if (!from) return false;
    std::optional<std::string> content = ReadFile(fromRelName);
    if (!content) {
        if (!Exists(fromRelName)) LogError("data: could not copy " + Quote(fromRelName) + ": no such file");
        return false;
    }
    return WriteFileAtomic(toRelName, *content);
}

}  // namespace engine
