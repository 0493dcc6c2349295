/*
 * Gives tests objects that change something outside themselves when built and undo it when
 * destroyed: the current log sink, a folder on disk, an environment variable. Copying them is
 * deleted, since two destructors would undo the same change. The two functions at the end read and
 * write files as raw bytes.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/log.h"

namespace engine::test {

// Makes a fresh sink current for the test and restores the default afterwards.
class LogCapture {
public:
    LogCapture() { LogSink::SetCurrent(&sink); }
    // This body runs before the sink member is destroyed, so the current sink is never a dead one.
    // Null selects the default, not the sink that was current before, so captures do not nest.
    ~LogCapture() { LogSink::SetCurrent(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(LogLevel level, std::string_view fragment) const { return sink.Contains(level, fragment); }
    bool Empty() const { return sink.Captured().empty(); }
    void Clear() { sink.ClearCaptured(); }

    LogSink sink{false};
};

// A temporary folder removed (whatever its permissions) at the end of the test.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place and therefore needs a writable string. When it fails
        // it returns null and path_ stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "trapfall-platform-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        // The iterator gives a folder before entering it, so each subfolder gets its owner
        // permissions back in time to be listed and emptied.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with none, unsets) an environment variable for the test's duration.
class EnvOverride {
public:
    EnvOverride(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // The old value is copied, because the pointer from getenv may not survive the change
        // below. If there was none, old_ stays empty and the destructor unsets the variable.
        if (const char* old = ::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvOverride() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace engine::test
