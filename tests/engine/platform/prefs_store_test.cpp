/*
 * Exercises PrefsStore on real files in a temporary folder: what one store writes is looked for by
 * reopening the file with another store, by comparing raw bytes, or after a second process has
 * died. Setters change what the same store reads at once, while Commit, CommitIfDue or the
 * destructor takes the changes to disk, so many tests close a store in an inner block before they
 * look at the file. The later tests give Open a damaged, foreign, oversized, locked or unwritable
 * file and check whether it is moved aside, left alone or read without saving. The captured log
 * tells these outcomes apart and must stay empty where a sound file is reopened.
 */
#include "engine/platform/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>

#include "edge_conditions.h"
#include "platform_test_util.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

class PrefsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "prefs.db"; }
    // The number comes before any journal suffix: the first bad file becomes prefs.db.corrupt-1
    // and its journal prefs.db.corrupt-1-wal.
    std::filesystem::path Aside(int n) const { return dir / ("prefs.db.corrupt-" + std::to_string(n)); }

    TempDir dir;
    LogCapture log;
};

TEST_F(PrefsStoreTest, TypedEntriesRoundTripAndMissingOrMistypedKeysReadAsDefaults) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));

    EXPECT_EQ(store.GetInt("diamond", 100), 100);
    EXPECT_EQ(store.GetFloat("sound_volume", 1.0f), 1.0f);
    EXPECT_EQ(store.GetString("name", "none"), "none");
    EXPECT_FALSE(store.HasKey("diamond"));

    store.SetInt("Money", -10);
    store.SetFloat("music_volume", 0.3f);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "a" of "ais" would be read as part of \xa7.
    store.SetString("lang", "Fran\xc3\xa7" "ais");
    EXPECT_EQ(store.GetInt("Money", 0), -10);
    EXPECT_EQ(store.GetFloat("music_volume", 1.0f), 0.3f);
    EXPECT_EQ(store.GetString("lang"), "Fran\xc3\xa7" "ais");

    // Keys are case-sensitive and typed: another type reads as the default.
    EXPECT_EQ(store.GetInt("money", 7), 7);
    EXPECT_EQ(store.GetFloat("Money", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("Money", "x"), "x");
    EXPECT_EQ(store.GetInt("lang", 5), 5);

    // Writing with another type replaces the entry.
    store.SetString("Money", "rich");
    EXPECT_EQ(store.TypeOf("Money"), PrefType::String);
    EXPECT_EQ(store.GetInt("Money", 0), 0);
    EXPECT_EQ(store.GetString("Money"), "rich");
}

TEST_F(PrefsStoreTest, WritesAreVisibleAtOnceAndPendingUntilCommit) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_TRUE(store.Commit());  // nothing to do
    store.SetInt("Level", 4);
    EXPECT_EQ(store.GetInt("Level", 1), 4);
    EXPECT_TRUE(store.HasPendingWrites());
    EXPECT_TRUE(store.Commit());
    EXPECT_FALSE(store.HasPendingWrites());
}

TEST_F(PrefsStoreTest, CommittedValuesSurviveReopening) {
    // Holds a quote and a whole SQL statement: it comes back unchanged only if keys reach the
    // database as data, not as part of a statement.
    const std::string hostileKey = "'); DROP TABLE prefs; --";
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetInt("max", INT_MAX);
        store.SetInt("min", INT_MIN);
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("inf", INFINITY);
        // The length is given because a string built from the bare literal would stop at the zero
        // byte and hold just "a".
        store.SetString(hostileKey, std::string("a\0b", 3));
        store.SetString("empty", "");
        store.SetInt("deleted", 1);
        store.SetInt("retyped", 1);
        // Puts "deleted" and "retyped" on disk first, so the second commit has to remove one
        // stored entry and change the type of another, not merely merge pending writes.
        ASSERT_TRUE(store.Commit());
        store.DeleteKey("deleted");
        store.SetFloat("retyped", 2.5f);
        ASSERT_TRUE(store.Commit());
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    // Compared exactly: a float must come back as the same value, not as a rounded neighbour.
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store.GetFloat("inf"), INFINITY);
    EXPECT_EQ(store.GetString(hostileKey), std::string("a\0b", 3));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("deleted"));
    EXPECT_EQ(store.TypeOf("retyped"), PrefType::Float);
    EXPECT_EQ(store.GetFloat("retyped"), 2.5f);
    EXPECT_TRUE(log.Empty());
}

TEST_F(PrefsStoreTest, DestructorCommitsAndDeleteAllIsFollowedByLaterWrites) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Commit());
        // The order matters: "a" and "b" are already on disk and must go, while "c", set after the
        // deletion and still uncommitted, must survive it. No Commit follows, so the destructor
        // has to save both steps.
        store.DeleteAll();
        store.SetInt("c", 3);
        EXPECT_FALSE(store.HasKey("a"));
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.GetInt("c"), 3);
}

TEST_F(PrefsStoreTest, EntriesListEveryKeyInOrderWithItsType) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    // Written as b, c, a, so that a list in order of writing would fail the checks below.
    store.SetString("b", "text");
    store.SetFloat("c", 0.5f);
    store.SetInt("a", 3);

    std::vector<PrefEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].Type(), PrefType::Int);
    EXPECT_EQ(std::get<int>(entries[0].value), 3);
    EXPECT_EQ(entries[1].Type(), PrefType::String);
    EXPECT_EQ(std::get<std::string>(entries[1].value), "text");
    EXPECT_EQ(entries[2].Type(), PrefType::Float);
    EXPECT_EQ(PrefTypeName(entries[2].Type()), "float");
}

// The child writes and commits one frame, writes again without committing (its last frame), tells
// the parent and waits to be killed.
TEST_F(PrefsStoreTest, ProcessKilledAfterAFrameKeepsThatFrameAndLosesOnlyTheNext) {
    // The pipe orders the two processes: the parent blocks in read until the child has made its
    // uncommitted write, so the kill cannot come too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        PrefsStore store;
        store.Open(File());
        store.SetInt("Money", 42);
        store.SetString("note", "kept");
        store.Commit();
        store.SetInt("Money", 99);
        // A failed check in the child would not reach the parent's test result, so the child sends
        // whether its store was on disk and the parent asserts on the byte.
        char byte = store.IsPersistent() ? 1 : 0;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        // Never leaves the scope: returning would run the store's destructor, which would commit
        // the 99.
        for (;;) pause();
    }
    // With the parent's own write end closed, a child that dies early makes read return 0 instead
    // of blocking forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 1);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(store.GetInt("Money"), 42);
    EXPECT_EQ(store.GetString("note"), "kept");
    EXPECT_TRUE(log.Empty());
}

// What a process killed now would leave: the file as another reader finds it.
int MoneyOnDisk(const std::filesystem::path& file) {
    PrefsStore disk;
    // The result is not checked: a missing file leaves the store empty, so the caller gets -1, an
    // amount no step writes.
    disk.OpenReadOnly(file);
    return disk.GetInt("Money", -1);
}

TEST_F(PrefsStoreTest, DueCommitsComeAtMostEveryHalfSecondAndTakeEverythingWrittenMeanwhile) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    struct Step {
        double time;
        int money;       // written just before the call
        bool committed;  // CommitIfDue took it to disk
        int onDisk;
    };
    // Times are seconds handed to CommitIfDue, so nothing sleeps. The half second runs from the
    // last commit: after the one at 0.00, 0.49 waits and exactly 0.50 is due; 0.70 is only 0.20
    // later and waits; 1.20 is 0.70 after the commit at 0.50 and goes.
    const Step steps[] = {
        {0.00, 1, true, 1},    // the first write of a quiet store goes at once
        {0.10, 2, false, 1},   // then the writes wait out the half second
        {0.40, 3, false, 1},
        {0.49, 4, false, 1},
        {0.50, 5, true, 5},    // all of them in one commit
        {0.70, 6, false, 5},
        {1.20, 7, true, 7},
        {5.00, 8, true, 8},    // after a quiet while: at once again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.time));
        store.SetInt("Money", s.money);
        EXPECT_EQ(store.GetInt("Money"), s.money);  // visible at once either way
        // True means that nothing is left pending, not that something was written: the call at 5.1
        // after the loop returns true only 0.1 s after a commit.
        EXPECT_EQ(store.CommitIfDue(s.time), s.committed);
        EXPECT_EQ(store.HasPendingWrites(), !s.committed);
        EXPECT_EQ(MoneyOnDisk(File()), s.onDisk);
    }
    // Nothing written: nothing to do, however often it is asked.
    EXPECT_TRUE(store.CommitIfDue(5.1));
    EXPECT_TRUE(log.Empty());
}

struct BadFile {
    // Also becomes the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Leaves a bad database at the given path.
    void (*make)(const std::filesystem::path&);
};

// GoogleTest finds this by argument type; without it, it would print the struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

void MakeGarbage(const std::filesystem::path& file) {
    // 25 is the 22 characters of text plus three raw bytes. The file lacks the header SQLite
    // expects, so it is no database at all.
    WriteBytes(file, std::string("this is not a database\x01\x02\xff", 25) + std::string(5000, 'x'));
}

// A valid SQLite file that opens without error; only its tables show that it is not a preferences
// store.
void MakeForeignSchema(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

void MakeDamagedPages(const std::filesystem::path& file) {
    {
        PrefsStore store;
        store.Open(file);
        // 2000 values of 40 bytes are 80000 bytes, far more than the three pages asserted below.
        // The end of the block commits and closes the store before the file is read.
        for (int i = 0; i < 2000; ++i) store.SetString("key " + std::to_string(i), std::string(40, 'v'));
    }
    // Overwrites a page of the table (pages are 4096 bytes; page 1 is the schema).
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 3u * 4096);
    // Fills bytes 4096 to 8191, the second page. The header in page 1 stays intact, so the file
    // still looks like a database and the damage shows only further in.
    std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xff');
    WriteBytes(file, bytes);
}

class PrefsStoreBadFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefsStoreBadFileTest, IsMovedAsideKeptAndReplacedByAFreshStore) {
    GetParam().make(File());
    std::string badBytes = ReadBytes(File());
    // SQLite finds a journal by the database's name, so one left behind would sit beside the fresh
    // store; it has to move with its file.
    WriteBytes(dir / "prefs.db-wal", "stale journal of the bad file");
    // Drops whatever making the bad file logged, so the messages checked below come from Open.
    log.Clear();

    {
        PrefsStore store;
        EXPECT_TRUE(store.Open(File()));
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(log.Has(LogLevel::Error, "prefs.db.corrupt-1"));
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("Level", 2);
        EXPECT_TRUE(store.Commit());
    }
    EXPECT_EQ(ReadBytes(Aside(1)), badBytes);
    EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-1-wal"), "stale journal of the bad file");

    log.Clear();
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_TRUE(log.Empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsStoreBadFileTest,
                         ::testing::Values(BadFile{"Garbage", MakeGarbage}, BadFile{"ForeignSchema", MakeForeignSchema},
                                           BadFile{"DamagedPages", MakeDamagedPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, EarlierKeptCopiesAreNeverReplaced) {
    MakeGarbage(File());
    { PrefsStore().Open(File()); }
    // Overwrites the fresh store that the first Open left in place; number 1 is taken by then, so
    // this file must get number 2.
    WriteBytes(File(), "second bad file");
    PrefsStore store;
    EXPECT_TRUE(store.Open(File()));
    EXPECT_EQ(ReadBytes(Aside(2)), "second bad file");
    EXPECT_NE(ReadBytes(Aside(1)), "second bad file");
}

TEST_F(PrefsStoreTest, UncreatableFileFallsBackToMemoryOnly) {
    // A plain file where a folder is needed stops creation for every user, even the super-user,
    // whom permissions would not stop.
    WriteBytes(dir / "not-a-folder", "x");
    PrefsStore store;
    EXPECT_FALSE(store.Open(dir / "not-a-folder" / "prefs.db"));
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.Has(LogLevel::Error, "memory only"));

    store.SetInt("Money", 5);
    EXPECT_EQ(store.GetInt("Money"), 5);
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(ReadBytes(dir / "not-a-folder"), "x");

    log.Clear();
    EXPECT_FALSE(store.Open(""));
    EXPECT_TRUE(log.Has(LogLevel::Error, "memory only"));
}

// A store held exclusively by another process is sound: it must not be moved aside.
TEST_F(PrefsStoreTest, LockedStoreIsLeftUntouched) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetInt("Money", 7);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode shuts
    // readers out as well.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        PrefsStore store;
        EXPECT_FALSE(store.Open(File()));
        EXPECT_TRUE(log.Has(LogLevel::Error, "left untouched"));
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode COMMIT does not give up the lock; closing the connection does, and
    // the reopening below needs that.
    sqlite3_close(other);

    EXPECT_FALSE(std::filesystem::exists(Aside(1)));
    PrefsStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(store.GetInt("Money"), 7);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using test::InChild;

// A sound store on a disk that takes no writes shows the player's progress and keeps it intact.
TEST_F(PrefsStoreTest, ASoundStoreThatCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        const char* what;
        // Runs in the child and returns false when the condition could not be set up, which ends
        // the child with code 10.
        bool (*prepare)(const std::filesystem::path& folder);
    };
    const Case cases[] = {
        {"full disk", [](const std::filesystem::path&) { return test::FillTheDisk(), true; }},
        {"read-only folder", test::MakeReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::filesystem::path file = folder / "prefs.db";
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(file));
            store.SetInt("Level", 37);
            store.SetString("name", "kept");
        }
        const std::string before = ReadBytes(file);
        // The exit code names the step that failed, from 10 to 15. The inner store is destroyed
        // when the body returns, with 38 still unsaved, so the byte comparison below covers its
        // destructor too.
        int code = InChild([&] {
            if (!c.prepare(folder.path())) return 10;
            PrefsStore store;
            // Open reports false although the entries were read; IsReadOnlyCopy is what tells this
            // state from an empty store in memory.
            if (store.Open(file)) return 11;
            if (!store.IsReadOnlyCopy() || store.IsPersistent()) return 12;
            if (store.GetInt("Level") != 37 || store.GetString("name") != "kept") return 13;
            if (!log.Has(LogLevel::Error, "progress is read from it but cannot be saved")) return 14;
            store.SetInt("Level", 38);  // played on in memory
            if (store.GetInt("Level") != 38 || store.Commit()) return 15;
            return 0;
        });
        EXPECT_EQ(code, 0);
        // Gives the owner back the right to write, which the read-only case took away; the
        // reopening below expects a store that can save.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_FALSE(std::filesystem::exists(folder / "prefs.db.corrupt-1"));
        PrefsStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("Level"), 37);
    }
}

TEST_F(PrefsStoreTest, AFileBeyondTheSizeLimitIsDamagedAndMovedAsideUnread) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetString("blob", std::string(200000, 'b'));
        store.SetInt("Level", 4);
    }
    const std::string big = ReadBytes(File());
    PrefsStore store;
    // Set before Open, which does the check: 64 << 10 is 65536 bytes, and the blob alone is
    // 200000.
    store.SetSizeLimit(64 << 10);
    EXPECT_TRUE(store.Open(File()));
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "beyond the limit of 65536"));
    EXPECT_EQ(ReadBytes(Aside(1)), big);
}

// Looking at the preferences creates nothing and writes nothing.
TEST_F(PrefsStoreTest, OpenReadOnlyReadsWithoutWritingAndCreatesNothing) {
    PrefsStore missing;
    EXPECT_FALSE(missing.OpenReadOnly(File()));
    EXPECT_TRUE(missing.Entries().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetInt("Money", 12);
    }
    const std::string before = ReadBytes(File());
    {
        PrefsStore store;
        ASSERT_TRUE(store.OpenReadOnly(File()));
        EXPECT_EQ(store.GetInt("Money"), 12);
        // The new value stays in this store's memory; neither the failed Commit nor the destructor
        // may change the file, as the byte comparison after the block shows.
        store.SetInt("Money", 13);
        EXPECT_FALSE(store.Commit());
    }
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db-wal"));
}

}  // namespace
}  // namespace engine
