/*
 * Keeps int, float and string preferences in memory and stores them in one SQLite table. Opening a
 * file loads its well-formed rows into values_, and reads are answered from that map alone. A
 * change takes effect in values_ at once and, while db_ is open, is also queued in pending_ until
 * Commit writes the queue in one transaction. TryOpen tests and loads a file, and Open decides
 * from its result whether to use it, read it without writing, or move it aside and start afresh.
 * With db_ null the store still works, but nothing is queued or written. Commit needs the
 * statements that Close finalizes, so it has to run first.
 */
#include "engine/platform/prefs_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace {

// A preferences store is a few pages: its page cache grows page by page instead of starting with
// SQLite's bulk block of twenty pages per cache. Set once, before the library's first use.
void ConfigureSqlite() {
    // sqlite3_config is refused once the library is initialised, so both functions that open a
    // database call this first; the once_flag makes later calls free.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

// The SQL in TryOpen writes this number as a literal in two places, the creation and the write
// probe. All three must change together, or a store would fail its own version check at the next
// start.
constexpr int kSchemaVersion = 1;

std::string Quote(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Renames without ever replacing an existing file, so a kept copy is never lost.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
    // The kernel does the check and the rename as one step. Only EINVAL and ENOSYS, meaning the
    // flag or the call is not supported, lead on to the fallback; another error such as EEXIST
    // goes straight back to the caller.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
    // The file system cannot refuse to replace: check first, then rename.
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
        // Reported as the kernel would report it, because MoveAside tries its next number on
        // EEXIST and gives up on anything else.
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

// Owns one prepared statement for a scope. A failed prepare is remembered and comes back from the
// first Step, so callers check a single result for both. Finalizing a null statement does nothing,
// so the destructor also suits a failed prepare.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        if (rc_ != SQLITE_OK) return rc_;
        return sqlite3_step(stmt_);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// The text is fetched before its length because fetching may convert the value, and the length
// must be that of the converted text. Building the string from the length keeps embedded zero
// bytes; an SQL NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

// Every row of the prefs table into `values`; SQLITE_DONE or the error code.
int ReadRows(sqlite3* db, std::map<std::string, PrefValue, std::less<>>& values, const std::filesystem::path& file) {
    // A row counts only when its type column and the storage class of its value agree. Rows that
    // do not fit are logged and left out of `values`, but stay in the table. The CappedLog writes
    // the first ten such lines and sums up the rest.
    Statement rows(db, "SELECT key, type, value FROM prefs");
    CappedLog skipped(LogLevel::Warning);
    int rc = SQLITE_OK;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        std::string key = ColumnText(row, 0);
        int type = sqlite3_column_int(row, 1);
        int storage = sqlite3_column_type(row, 2);
        if (type == static_cast<int>(PrefType::Int) && storage == SQLITE_INTEGER) {
            sqlite3_int64 value = sqlite3_column_int64(row, 2);
            // SQLite integers have 64 bits. A value such as 3000000000 fails this range check,
            // leaves the if chain without a `continue` and is logged as malformed rather than cut
            // down to an int.
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                values[key] = static_cast<int>(value);
                continue;
            }
        } else if (type == static_cast<int>(PrefType::Float) &&
                   (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            values[key] = static_cast<float>(sqlite3_column_double(row, 2));
            continue;
        } else if (type == static_cast<int>(PrefType::Float) && storage == SQLITE_NULL) {
            // SQLite stores NaN as NULL.
            values[key] = std::numeric_limits<float>::quiet_NaN();
            continue;
        } else if (type == static_cast<int>(PrefType::String) &&
                   (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            values[key] = ColumnText(row, 2);
            continue;
        }
        skipped.Write("prefs: skipped the malformed entry \"" + key + "\" in " + Quote(file));
    }
    skipped.Finish("malformed entries were skipped in " + Quote(file));
    return rc;
}

// A file name as an SQLite URI path.
std::string UriPath(const std::filesystem::path& path) {
    // Bytes outside the plain set are percent-encoded, so a '?' in a folder name cannot start the
    // query part that callers append. A space is 0x20: the high half gives 2, the low half 0, and
    // the result is "%20". The loop variable is unsigned because a negative char would break both
    // isalnum and the table index.
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Extended codes keep the primary code in their low byte, so the mask is needed once they are
// switched on: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace

std::string_view PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "unknown";
}

PrefsStore::~PrefsStore() {
    Commit();
    Close();
}

// True means the file is open for writing, possibly as a fresh store after a damaged one was moved
// aside. False still leaves a usable store: values_ is empty or, with readOnlyCopy_ set, holds
// what could be read, and changes last only as long as the object.
bool PrefsStore::Open(const std::filesystem::path& dbFile) {
    // Changes queued for the previous file are written before its state is dropped; what this
    // commit cannot store is lost when pending_ is cleared.
    if (db_) Commit();
    Close();
    values_.clear();
    pending_.clear();
    deleteAllPending_ = false;
    commitFailing_ = false;
    readOnlyCopy_ = false;
    lastDueCommit_.reset();
    file_ = dbFile;
    if (file_.empty()) {
        // SQLite would quietly open a throw-away temporary database for an empty name.
        LogError("prefs: no preferences file given; preferences are kept in memory only");
        return false;
    }

    std::error_code ec;
    // Must be asked before TryOpen, which creates a missing file. It separates a store that could
    // not be created from an existing one that needs rescue.
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
    std::string reason;
    // Starting as Corrupt sends a file beyond the size limit down the move-aside path without
    // SQLite ever opening it.
    OpenResult result = OpenResult::Corrupt;
    if (std::uintmax_t bytes = existed ? FileBytes() : 0; bytes > sizeLimit_) {
        reason = std::to_string(bytes) + " bytes, beyond the limit of " + std::to_string(sizeLimit_);
    } else {
        result = TryOpen(reason);
    }
    if (result == OpenResult::Ok) return true;
    // TryOpen leaves db_ open when it fails. It has to be closed before the file is read another
    // way or renamed, and a null db_ is what switches the store to memory only.
    Close();
    values_.clear();

    if (!existed) {
        LogError("prefs: cannot create " + Quote(file_) + " (" + reason + "); preferences are kept in memory only");
        return false;
    }
    if (result == OpenResult::Failed && (lastCode_ == SQLITE_BUSY || lastCode_ == SQLITE_LOCKED)) {
        // Another process holds the file: it is sound, so it is left alone.
        LogError("prefs: cannot use " + Quote(file_) + " (" + reason +
                 "); the file is left untouched and preferences are kept in memory only");
        return false;
    }
    if (result != OpenResult::Corrupt) {
        // A sound file that cannot take writes (read-only folder, full disk): progress is played
        // from it and the file is left as it is.
        std::string whyNot;
        if (LoadReadOnly(whyNot)) {
            readOnlyCopy_ = true;
            LogError("prefs: cannot write to " + Quote(file_) + " (" + reason +
                     "); progress is read from it but cannot be saved");
            return false;
        }
        values_.clear();
        LogError("prefs: cannot use " + Quote(file_) + " (" + reason + "; " + whyNot +
                 "); the file is left untouched and preferences are kept in memory only");
        return false;
    }
    // MoveAside fills this with the new path on success and with the error text on failure, so
    // both messages below use it.
    std::string movedTo;
    if (!MoveAside(movedTo)) {
        LogError("prefs: " + Quote(file_) + " is unusable (" + reason + ") and could not be moved aside (" +
                 movedTo + "); preferences are kept in memory only");
        return false;
    }
    LogError("prefs: " + Quote(file_) + " is unusable (" + reason + "); kept it as " + Quote(movedTo) +
             " and started a fresh store");

    // The old name is free now, so this takes the creation path of TryOpen.
    result = TryOpen(reason);
    if (result == OpenResult::Ok) return true;
    Close();
    values_.clear();
    LogError("prefs: cannot create a fresh store at " + Quote(file_) + " (" + reason +
             "); preferences are kept in memory only");
    return false;
}

// Loads the values without ever setting db_, so later changes stay in memory and Commit returns
// false. A missing file gives false without a log line; an oversized or unreadable one is logged.
bool PrefsStore::OpenReadOnly(const std::filesystem::path& dbFile) {
    if (db_) Commit();
    Close();
    values_.clear();
    pending_.clear();
    deleteAllPending_ = false;
    commitFailing_ = false;
    readOnlyCopy_ = false;
    file_ = dbFile;
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return false;
    if (std::uintmax_t bytes = FileBytes(); bytes > sizeLimit_) {
        LogError("prefs: " + Quote(file_) + " is unusable (" + std::to_string(bytes) + " bytes, beyond the limit of " +
                 std::to_string(sizeLimit_) + ")");
        return false;
    }
    std::string reason;
    if (!LoadReadOnly(reason)) {
        values_.clear();
        LogError("prefs: cannot read " + Quote(file_) + " (" + reason + ")");
        return false;
    }
    readOnlyCopy_ = true;
    return true;
}

// The write-ahead journal counts too, since loading reads both: a 3 MiB file with a 2 MiB journal
// gives 5 MiB. A part whose size cannot be read, such as a missing journal, adds nothing.
std::uintmax_t PrefsStore::FileBytes() const {
    std::uintmax_t total = 0;
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::path part = file_;
        part += suffix;
        std::error_code ec;
        std::uintmax_t bytes = std::filesystem::file_size(part, ec);
        if (!ec) total += bytes;
    }
    return total;
}

// Tries the gentlest way first and stops at the first that works. Each LoadFrom call starts by
// clearing values_, so rows from a failed attempt never mix with those of the next.
bool PrefsStore::LoadReadOnly(std::string& reason) {
    std::filesystem::path journal = file_;
    journal += "-wal";
    std::error_code ec;
    std::uintmax_t journalBytes = std::filesystem::file_size(journal, ec);
    // An error here normally means there is no journal. The immutable mode ignores a journal, so
    // with a filled one it would miss the newest commits; that is why it is otherwise kept for
    // last.
    if (ec || journalBytes == 0) {
        // Everything is in the file itself: read it as an unchanging file, which touches nothing.
        if (LoadFrom(file_, UriPath(file_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason))
            return true;
    }
    // In place, when SQLite can read the journal without writing beside the file.
    if (LoadFrom(file_, file_.string(), SQLITE_OPEN_READONLY, reason)) return true;
    // A copy elsewhere takes in the changes its journal still holds.
    std::filesystem::path copy = std::filesystem::temp_directory_path(ec) /
                                 ("trapfall-prefs-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // The name holds the process id and the object's address, so two live stores do not share a
    // folder. Leftovers are removed first because create_directories returns false for a folder
    // that already exists, which would count as a failed copy.
    std::filesystem::remove_all(copy, ec);
    bool copied = std::filesystem::create_directories(copy, ec);
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::path from = file_, to = copy / "prefs.sqlite";
        from += suffix;
        to += suffix;
        // A missing journal is no failure. Both parts get the same base name because SQLite finds
        // a journal by adding "-wal" to the name of the database.
        if (copied && std::filesystem::exists(from, ec)) copied = std::filesystem::copy_file(from, to, ec);
    }
    // Opened for writing so that SQLite can create its files beside the copy and recover the
    // journal; the original is not touched.
    bool loaded = copied && LoadFrom(copy / "prefs.sqlite", (copy / "prefs.sqlite").string(),
                                     SQLITE_OPEN_READWRITE, reason);
    std::filesystem::remove_all(copy, ec);
    if (loaded) return true;
    // Last, the file alone as it stands, without its journal.
    return LoadFrom(file_, UriPath(file_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason);
}

// Uses a handle of its own, never db_. `rc` carries the outcome from step to step: opening, then
// the column list, then the rows, and only SQLITE_DONE at the end is success. On failure values_
// is left empty and `reason` is set.
bool PrefsStore::LoadFrom(const std::filesystem::path& file, const std::string& name, int flags,
                          std::string& reason) {
    values_.clear();
    sqlite3* db = nullptr;
    ConfigureSqlite();
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        // Waits up to 250 milliseconds for another process's lock before reporting busy.
        sqlite3_busy_timeout(db, 250);
        std::vector<std::string> columns;
        Statement info(db, "PRAGMA table_info(prefs)");
        while ((rc = info.Step()) == SQLITE_ROW) columns.push_back(ColumnText(info.get(), 1));
        // The names must match in this order. A database without a prefs table lists no columns
        // and is refused here too.
        if (rc == SQLITE_DONE && columns != std::vector<std::string>{"key", "type", "value"}) {
            reason = "not a preferences store";
            // `info` is still alive at this point. The v2 close allows that and frees the
            // connection once the statement is finalized; plain sqlite3_close would refuse.
            sqlite3_close_v2(db);
            return false;
        }
        if (rc == SQLITE_DONE) rc = ReadRows(db, values_, file);
    }
    if (rc != SQLITE_DONE) {
        // The message belongs to the connection, so it is copied before the close. `db` is null
        // when SQLite could not even allocate a handle.
        reason = db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
        values_.clear();
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_DONE;
}

int PrefsStore::UseWriteAheadJournal(const char** flushLevel) {
    // WAL with synchronous NORMAL: a committed frame survives the process being killed.
    Statement journal(db_, "PRAGMA journal_mode = WAL");
    const int rc = journal.Step();
    if (rc != SQLITE_ROW) return rc;
    const char* level = "PRAGMA synchronous = NORMAL";
    if (ColumnText(journal.get(), 0) != "wal") {
        LogWarning("prefs: write-ahead journal not available for " + Quote(file_) + ", using a rollback journal");
        level = "PRAGMA synchronous = FULL";
    }
    if (flushLevel) *flushLevel = level;
    else Exec(level);
    return rc;
}

// Opens file_ into db_, checks it, creates or verifies the table, loads values_ and prepares the
// statements. Corrupt makes Open move the file aside; Failed and Unopenable make it leave the file
// in place. On any failure db_ may stay open, and the caller must call Close.
PrefsStore::OpenResult PrefsStore::TryOpen(std::string& reason) {
    values_.clear();
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

    ConfigureSqlite();
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db_ ? ErrorText() : std::string(sqlite3_errstr(rc));
        lastCode_ = rc & 0xff;
        return OpenResult::Unopenable;
    }
    // Extended codes make the logged error more exact; comparisons from here on must mask with
    // 0xff.
    sqlite3_extended_result_codes(db_, 1);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite falls back on reading a file it may not write.
        reason = "the file is read-only";
        lastCode_ = SQLITE_READONLY;
        return OpenResult::Unopenable;
    }
    // Until the file is known to be sound, closing must not fold its journal into it or delete
    // the journal: both are kept as found if the file is moved aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process committing holds the lock for a moment only.
    sqlite3_busy_timeout(db_, 250);

    // ErrorText describes the latest call on db_, so this has to run directly after the call that
    // failed.
    auto classify = [&](int code) {
        reason = ErrorText();
        lastCode_ = code & 0xff;
        if (IsCorruption(code)) return OpenResult::Corrupt;
        if ((code & 0xff) == SQLITE_CANTOPEN) return OpenResult::Unopenable;
        return OpenResult::Failed;
    };

    {
        // A sound database answers with the single row "ok"; otherwise the first row names a
        // problem, and that one is enough. The braces finalize the statement, ending its read,
        // before the journal mode is changed further down.
        Statement check(db_, "PRAGMA integrity_check");
        rc = check.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok") {
            // Line breaks become spaces so the reason stays on one log line; a verdict of 500
            // characters is cut to 160 plus "...".
            for (char& c : verdict) c = c == '\n' ? ' ' : c;
            if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
            reason = "integrity check failed: " + verdict;
            return OpenResult::Corrupt;
        }
    }

    int objects = 0;
    {
        Statement count(db_, "SELECT count(*) FROM sqlite_master");
        rc = count.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        objects = sqlite3_column_int(count.get(), 0);
    }
    // An empty file is ours to shape: its journal is chosen first, so the table is made in one
    // write-ahead commit rather than through a rollback journal made, flushed and deleted.
    const bool created = objects == 0;
    // Zero objects covers both a file SQLite has just created and an existing empty one.
    if (created) {
        // Shaping an empty store holds nothing to lose, so it takes no flushes (five on a first
        // start): a store torn by the machine stopping meanwhile fails its check at the next start
        // and is made afresh. The lasting flush level follows once the table is in.
        Exec("PRAGMA synchronous = OFF");
        const char* flushLevel = nullptr;
        rc = UseWriteAheadJournal(&flushLevel);
        if (rc != SQLITE_ROW) return classify(rc);
        // The chain stops at the first failure. The flush level comes after COMMIT because SQLite
        // does not change it inside a transaction.
        if (!Exec("BEGIN IMMEDIATE") ||
            !Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID") ||
            !Exec("PRAGMA user_version = 1") || !Exec("COMMIT") || !Exec(flushLevel)) {
            reason = ErrorText();
            lastCode_ = sqlite3_errcode(db_) & 0xff;
            return OpenResult::Failed;
        }
    } else {
        int version = 0;
        {
            Statement pragma(db_, "PRAGMA user_version");
            rc = pragma.Step();
            if (rc != SQLITE_ROW) return classify(rc);
            version = sqlite3_column_int(pragma.get(), 0);
        }
        std::vector<std::string> columns;
        {
            Statement info(db_, "PRAGMA table_info(prefs)");
            while ((rc = info.Step()) == SQLITE_ROW) columns.push_back(ColumnText(info.get(), 1));
            if (rc != SQLITE_DONE) return classify(rc);
        }
        // A healthy database of some other kind lands here too, for instance one with version 0.
        // Reporting it as Corrupt means it is kept under another name, not overwritten.
        if (version != kSchemaVersion || columns != std::vector<std::string>{"key", "type", "value"}) {
            reason = "not a preferences store (schema version " + std::to_string(version) + ")";
            return OpenResult::Corrupt;
        }
    }

    // A store just made took its first write already.
    if (!created) {
        rc = UseWriteAheadJournal();
        if (rc != SQLITE_ROW) return classify(rc);
    }

    rc = ReadRows(db_, values_, file_);
    if (rc != SQLITE_DONE) return classify(rc);

    // A store that opens but takes no write (a full disk) is found now rather than at the first
    // frame's commit: one small write transaction (a store just made has taken one).
    if (!created && (!Exec("BEGIN IMMEDIATE") || !Exec("PRAGMA user_version = 1") || !Exec("COMMIT"))) {
        // Code and text are taken before the ROLLBACK, which would replace them with its own
        // result.
        int code = sqlite3_extended_errcode(db_);
        reason = "cannot write: " + ErrorText();
        // Autocommit is off only while a transaction is open. If BEGIN itself failed, or SQLite
        // has already rolled back, there is nothing to undo.
        if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
        lastCode_ = code & 0xff;
        return IsCorruption(code) ? OpenResult::Corrupt : OpenResult::Failed;
    }

    if (!PrepareStatements()) {
        reason = ErrorText();
        return OpenResult::Failed;
    }
    // The file has passed its checks, so closing may fold the journal into it again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

// Tries the numbers 1 to 9999: if ".corrupt-1" is taken, the rename reports EEXIST and
// ".corrupt-2" is next. The database must be closed before this call, as Open does.
bool PrefsStore::MoveAside(std::string& movedTo) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = file_;
        target += ".corrupt-" + std::to_string(n);
        int error = 0;
        if (RenameNoReplace(file_, target, error)) {
            movedTo = target.string();
            // The journal files belong to the old database; a fresh store must not replay them.
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                // The side files take the same number, as in "<name>.corrupt-2-wal", so the kept
                // copy still finds its own journal.
                std::filesystem::path from = file_, to = target;
                from += suffix;
                to += suffix;
                std::error_code ec;
                if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
                int sideError = 0;
                if (!RenameNoReplace(from, to, sideError)) {
                    LogWarning("prefs: could not move " + Quote(from) + " aside: " + std::strerror(sideError));
                }
            }
            return true;
        }
        // Another error, such as missing permission, would be the same for every number, so the
        // search ends.
        if (error != EEXIST) {
            movedTo = std::strerror(error);
            return false;
        }
    }
    movedTo = "too many kept copies";
    return false;
}

// Commit reuses these three for as long as the file is open, binding key, type and value as ?1, ?2
// and ?3. If one fails to prepare, those made before it are released by Close.
bool PrefsStore::PrepareStatements() {
    return sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                              &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &removeAll_, nullptr) == SQLITE_OK;
}

// Does not commit; queued changes stay in pending_. The pointers are reset, so a second call does
// nothing.
void PrefsStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(removeAll_);
    upsert_ = remove_ = removeAll_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PrefsStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string PrefsStore::ErrorText() const {
    if (!db_) return "no database";
    return std::string(sqlite3_errmsg(db_)) + ", code " + std::to_string(sqlite3_extended_errcode(db_));
}

// All queued changes reach the file together or not at all. On failure the queue is kept whole, so
// the next call tries it again. Without a database the answer is false, even when nothing is
// queued.
bool PrefsStore::Commit() {
    if (!db_) return false;
    if (!HasPendingWrites()) return true;

    auto run = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        // A statement has to be reset before it can be bound and stepped again. The bindings are
        // cleared because they point straight into strings held by pending_.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = Exec("BEGIN IMMEDIATE");
    // Runs before the single keys, because what is in pending_ was queued after the DeleteAll and
    // must survive it.
    if (ok && deleteAllPending_) ok = run(removeAll_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const auto& [key, value] = *it;
        // An empty optional marks a deleted key. Deleting a key that has no row also succeeds.
        if (!value) {
            sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = run(remove_);
            continue;
        }
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The variant's index is stored as the type, and ReadRows compares that column with
        // PrefType. The order of the variant's alternatives must therefore match the enumerators,
        // or existing files would be misread.
        sqlite3_bind_int(upsert_, 2, static_cast<int>(value->index()));
        if (const int* i = std::get_if<int>(&*value)) {
            sqlite3_bind_int64(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&*value)) {
            // Every finite float fits a double exactly, so the cast back in ReadRows returns the
            // same value.
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(*value);
            sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = run(upsert_);
    }
    if (ok) ok = Exec("COMMIT");
    if (!ok) {
        std::string error = ErrorText();
        if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
        // Only the first failure in a row is logged; the flag also lets the next success report
        // the recovery once.
        if (!commitFailing_) {
            LogError("prefs: could not store preferences in " + Quote(file_) + " (" + error +
                     "); they are kept and tried again");
        }
        commitFailing_ = true;
        return false;
    }
    if (commitFailing_) LogInfo("prefs: preferences are stored in " + Quote(file_) + " again");
    commitFailing_ = false;
    pending_.clear();
    deleteAllPending_ = false;
    return true;
}

// False means either that the interval has not passed yet or that the commit failed; true means
// nothing is left to write.
bool PrefsStore::CommitIfDue(double realTime) {
    if (!HasPendingWrites()) return true;
    // The small slack absorbs rounding in the clock: a gap 5e-10 seconds short of kCommitInterval
    // already counts as due. With no earlier due commit, the first call writes at once.
    if (lastDueCommit_ && realTime - *lastDueCommit_ < kCommitInterval - 1e-9) return false;
    // Set before the attempt, so a failing commit also waits a full interval instead of being
    // retried on each call.
    lastDueCommit_ = realTime;
    return Commit();
}

// Types are not converted: a key stored as the float 3.0 gives the default here, just like a
// missing key. The other getters behave the same way.
int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// Setting a key twice before a commit leaves one queued entry holding the last value. The value is
// copied into the queue first, since the second line moves it away. Without a database nothing is
// queued, as it could not be written.
void PrefsStore::Set(std::string_view key, PrefValue value) {
    if (db_) pending_.insert_or_assign(std::string(key), value);
    values_.insert_or_assign(std::string(key), std::move(value));
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefType> PrefsStore::TypeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Relies on the same match between variant order and PrefType as the type column in the file.
    return static_cast<PrefType>(it->second.index());
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Erased through the iterator because the lookup works with a string_view, while erasing by
    // key would need a std::string.
    if (it != values_.end()) values_.erase(it);
    // Also reaches a row that was skipped as malformed when the store was loaded.
    if (db_) pending_.insert_or_assign(std::string(key), std::nullopt);
}

// Earlier queued changes are dropped because the full delete covers them. Values set afterwards
// are queued anew and written after the delete.
void PrefsStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    if (db_) deleteAllPending_ = true;
}

// The entries come out in ascending key order, the order of the map.
std::vector<PrefEntry> PrefsStore::Entries() const {
    std::vector<PrefEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    return entries;
}

}  // namespace engine
