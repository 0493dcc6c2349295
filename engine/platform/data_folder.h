#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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
    // $HOME/.local/share/trapfall. The folder is created unless `create` is false; a failure is logged.
    static std::filesystem::path Resolve(std::optional<std::filesystem::path> cliDataDir, bool create = true);
    // Why the game could not keep its files in `folder` (not a folder, not writable), or none.
    static std::optional<std::string> Unusable(const std::filesystem::path& folder);

    // Save files beyond this many bytes count as damaged; they are never read in whole.
    static constexpr std::uintmax_t kDefaultSizeLimit = 4u << 20;

    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }

    // Writes a temporary file beside the target, flushes it to disk and renames it over the target:
    // a reader finds the old or the new content, never a mix. Missing sub-folders are created.
    // On failure the old file is left as it was and false is returned with a log line.
    bool WriteFileAtomic(std::string_view relName, std::string_view bytes);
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

    // The size of an existing regular file.
    std::optional<std::uintmax_t> SizeOf(std::string_view relName) const;
    std::uintmax_t SizeLimit() const { return sizeLimit_; }
    void SetSizeLimit(std::uintmax_t bytes) { sizeLimit_ = bytes; }

    // Keeps a damaged file as the first free "<name>.corrupt-N", never replacing an earlier copy:
    // KeepCopy writes a copy beside it, KeepAside moves the file itself (for files too big to copy).
    // The copy's name, or none (logged) when nothing could be kept.
    std::optional<std::string> KeepCopy(std::string_view relName);
    std::optional<std::string> KeepAside(std::string_view relName);

    // Removes what interrupted writes left behind (".tmp-*" of processes that are gone), in the
    // folder and its sub-folders; the count removed.
    int SweepTemporaryFiles();

    // While saving is off nothing reaches the disk (the progress there stays as it is): written
    // files are kept in memory for the rest of the run, and reads see them. The first such write
    // is logged with the reason.
    void SetSavingOff(std::string reason);
    bool SavingOff() const { return !savingOffReason_.empty(); }
    const std::string& SavingOffReason() const { return savingOffReason_; }
    // True once, for the player's notice that progress cannot be saved.
    bool TakeSavingOffNotice();

private:
    // Renames `from` to the first free "<relName>.corrupt-N".
    std::optional<std::string> RenameToFreeCopyName(const std::filesystem::path& from, std::string_view relName,
                                                    int& error);
    // A fresh temporary file beside `target` holding the bytes, flushed, its path in `temp`; false
    // with errno set and the step in `what`. `temp` keeps its room between calls.
    bool WriteTemporary(const std::filesystem::path& target, std::string_view bytes, std::string& temp,
                        std::string& what);

    std::filesystem::path root_;
    std::uintmax_t sizeLimit_ = kDefaultSizeLimit;
    std::string savingOffReason_;
    // While saving is off: what was written (none for a deleted file), by normalised name.
    std::map<std::string, std::optional<std::string>, std::less<>> unsaved_;
    bool savingOffLogged_ = false;
    // The last file WriteFileAtomic replaced, kept so that saving the same file again (the trap
    // layout after every change) takes no heap block: its name, full path, folder and temporary.
    std::string writtenName_;
    std::filesystem::path writtenTarget_;
    std::string writtenFolder_;
    std::string writtenTemp_;
    bool savingOffNoticeGiven_ = false;
};

}  // namespace engine
