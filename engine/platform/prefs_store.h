#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int = 0, Float = 1, String = 2 };

std::string_view PrefTypeName(PrefType type);  // "int", "float", "string"

// Index order matches PrefType.
using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefType Type() const { return static_cast<PrefType>(value.index()); }
    bool operator==(const PrefEntry&) const = default;
};

// The player's preferences: typed int, float and text entries, read from an in-memory copy and
// written to a SQLite file. Writes are visible at once; Commit() stores everything written since
// the last commit in one transaction. The World batches play's writes through CommitIfDue at the
// end of each frame and commits at once at a level change, on going to the background and at quit.
// A file that is not a sound store (or is beyond the size limit) is moved aside to
// "<file>.corrupt-N" and replaced by a fresh one. A sound file that cannot be written (read-only
// folder, full disk) is read and played from in memory, and left as it is.
class PrefsStore {
public:
    PrefsStore() = default;
    ~PrefsStore();  // commits

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // lifetime
    // Loads the file's entries, replacing whatever the store held (open it before any use).
    // True when the store is backed by the file (possibly a fresh one after moving a bad one
    // aside); false when it could only start in memory.
    bool Open(const std::filesystem::path& dbFile);
    // Loads the file's entries without ever writing to it or beside it (none when it is missing).
    // The store then keeps its writes in memory.
    bool OpenReadOnly(const std::filesystem::path& dbFile);
    // Stores pending writes. True when every write so far is on disk; false in memory-only mode
    // or when the transaction failed (the writes stay pending and are tried again next time).
    bool Commit();
    // Commit() when writes are pending and at least kCommitInterval seconds of `realTime` passed
    // since the last commit made here: a write waits at most that long (and a frame) for the disk.
    // True when nothing is left pending.
    bool CommitIfDue(double realTime);
    static constexpr double kCommitInterval = 0.5;
    bool IsPersistent() const { return db_ != nullptr; }
    // The entries came from the file, which cannot take writes: progress is not saved.
    bool IsReadOnlyCopy() const { return readOnlyCopy_; }
    // A file (with its journal) beyond this many bytes counts as damaged.
    void SetSizeLimit(std::uintmax_t bytes) { sizeLimit_ = bytes; }
    static constexpr std::uintmax_t kDefaultSizeLimit = 4u << 20;
    bool HasPendingWrites() const { return deleteAllPending_ || !pending_.empty(); }
    const std::filesystem::path& File() const { return file_; }

    // typed entries; reading a key stored with another type gives the default
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Writing a key with another type replaces it.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    std::optional<PrefType> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its type and value, sorted by key.
    std::vector<PrefEntry> Entries() const;

private:
    enum class OpenResult { Ok, Corrupt, Unopenable, Failed };

    void Set(std::string_view key, PrefValue value);
    OpenResult TryOpen(std::string& reason);
    // Chooses the write-ahead journal and the flush level that goes with it; `flushLevel` receives
    // that level's statement instead of running it, for a caller that applies it later. The step's
    // result (SQLITE_ROW when the journal mode was answered).
    int UseWriteAheadJournal(const char** flushLevel = nullptr);
    // Reads the entries of a file that cannot be opened for writing, without writing anything.
    bool LoadReadOnly(std::string& reason);
    bool LoadFrom(const std::filesystem::path& file, const std::string& name, int flags, std::string& reason);
    std::uintmax_t FileBytes() const;
    bool MoveAside(std::string& movedTo);
    bool PrepareStatements();
    void Close();
    bool Exec(const char* sql);
    std::string ErrorText() const;

    std::filesystem::path file_;
    std::map<std::string, PrefValue, std::less<>> values_;
    // Writes since the last commit: a value to store, or none for a deleted key.
    std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
    // DeleteAll() since the last commit: the table is emptied before the pending writes.
    bool deleteAllPending_ = false;
    // Keeps a failing disk from logging every frame.
    bool commitFailing_ = false;
    // When CommitIfDue last committed (or tried to); none before the first.
    std::optional<double> lastDueCommit_;
    bool readOnlyCopy_ = false;
    // The primary result code of the last failed step of TryOpen.
    int lastCode_ = 0;
    std::uintmax_t sizeLimit_ = kDefaultSizeLimit;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
};

}  // namespace engine
