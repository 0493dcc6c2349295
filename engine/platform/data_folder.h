#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The persistent data folder: whole-file reads and atomic whole-file writes under one root.
// Names are relative to the root ("GameData.json", "analytics/level.jsonl"); a name that is
// absolute or climbs out with ".." is refused with a log line, since names may come from data.
class DataFolder {
public:
    // --data-dir, else $TRAPFALL_DATA_DIR, else $XDG_DATA_HOME/trapfall, else
    // $HOME/.local/share/trapfall. The folder is created; a failure is logged.
    static std::filesystem::path Resolve(std::optional<std::filesystem::path> cliDataDir);

    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }

    // Writes a temporary file beside the target, flushes it to disk and renames it over the target:
    // a reader finds the old or the new content, never a mix. Missing sub-folders are created.
    // On failure the old file is left as it was and false is returned with a log line.
    bool WriteFileAtomic(std::string_view relName, std::string_view bytes);
    // Whole-file writes asked for so far (including failed ones).
    size_t writeCount() const { return writes_; }
    // None when the file is missing (silently) or cannot be read (logged).
    std::optional<std::string> ReadFile(std::string_view relName) const;
    // True for an existing regular file.
    bool Exists(std::string_view relName) const;
    // True when the file is gone afterwards (also when it never existed).
    bool Delete(std::string_view relName);
    // Copies atomically, as WriteFileAtomic does.
    bool CopyFile(std::string_view fromRelName, std::string_view toRelName);

    // The full path of a valid name, none (with a log line) for a refused one.
    std::optional<std::filesystem::path> PathOf(std::string_view relName) const;

private:
    std::filesystem::path root_;
    size_t writes_ = 0;
};

}  // namespace engine
