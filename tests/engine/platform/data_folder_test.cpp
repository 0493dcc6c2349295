/*
 * Exercises DataFolder against real files in a temporary folder: choosing the location, replacing
 * files whole, refusing names that lead outside, keeping damaged files and running with saving
 * off. Failures are made real, through size limits, permissions or a full disk, and are run in a
 * forked child so that they do not touch the test process. Many tests end by comparing the
 * folder's full listing, which catches temporary files left behind as well as missing ones.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "edge_conditions.h"
#include "platform_test_util.h"

namespace engine {
namespace {

using test::EnvOverride;
using test::LogCapture;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

class DataFolderTest : public ::testing::Test {
protected:
    // Names in the folder other than the given ones (temporary files left behind, for instance).
    std::vector<std::string> Listing(const std::filesystem::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        // Directory iteration has no fixed order. Sorting goes by byte value: dot files first,
        // then capitals, then small letters.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `body` in a child process and returns its exit code (so process limits and user
    // changes stay in the child).
    template <class Body>
    int InChild(Body body) {
        pid_t child = fork();
        // Leaves with _exit so that the child neither returns into the test nor runs the exit
        // handlers copied from the parent. A failed EXPECT in the child would not reach the
        // parent; the exit code is the only result.
        if (child == 0) _exit(body());
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal gives -1, so it cannot pass for one that returned 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Declared before the folder, because members are built in this order and the folder needs the
    // path.
    TempDir dir;
    LogCapture log;
    DataFolder folder{dir.path()};
};

TEST_F(DataFolderTest, ResolveTakesTheFirstGivenLocationAndCreatesIt) {
    struct Case {
        const char* name;
        // No value means that the source is not given at all, which differs from a variable that
        // is set but empty.
        std::optional<std::string> cli, dataDir, xdg, home;
        std::string expected;  // relative to the temp folder
    };
    const std::string root = dir.path().string();
    const std::vector<Case> cases{
        {"cli wins", root + "/cli", root + "/env", root + "/xdg", root + "/home", "cli"},
        {"env", std::nullopt, root + "/env", root + "/xdg", root + "/home", "env"},
        {"empty env skipped", std::nullopt, "", root + "/xdg", root + "/home", "xdg/trapfall"},
        {"xdg", std::nullopt, std::nullopt, root + "/xdg", root + "/home", "xdg/trapfall"},
        {"relative xdg ignored", std::nullopt, std::nullopt, "relative/xdg", root + "/home",
         "home/.local/share/trapfall"},
        {"home", std::nullopt, std::nullopt, std::nullopt, root + "/home", "home/.local/share/trapfall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set or cleared for every row, or the real environment could
        // supply a location.
        EnvOverride dataDir("TRAPFALL_DATA_DIR", c.dataDir), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        std::optional<std::filesystem::path> cli;
        if (c.cli) cli = *c.cli;
        std::filesystem::path resolved = DataFolder::Resolve(cli);
        // The command line and TRAPFALL_DATA_DIR name the folder itself, while the XDG and home
        // locations get a trapfall folder below them.
        EXPECT_EQ(resolved, dir.path() / c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(resolved));
    }
}

TEST_F(DataFolderTest, WritesReadsCopiesAndDeletesWholeFiles) {
    // The length is given because the text starts with a NUL, which would otherwise end it at
    // once. 15 covers the two control bytes, 11 characters of JSON, the 0xff byte and the
    // literal's closing NUL, so NULs are tested at both ends.
    const std::string binary("\0\x01{\"name\":[]}\xff", 15);
    EXPECT_FALSE(folder.Exists("GameData.json"));
    EXPECT_EQ(folder.ReadFile("GameData.json"), std::nullopt);

    ASSERT_TRUE(folder.WriteFileAtomic("GameData.json", "old"));
    ASSERT_TRUE(folder.WriteFileAtomic("GameData.json", binary));
    EXPECT_TRUE(folder.Exists("GameData.json"));
    EXPECT_EQ(folder.ReadFile("GameData.json"), binary);
    // The analytics folder does not exist yet; writing has to create it.
    ASSERT_TRUE(folder.WriteFileAtomic("analytics/level.jsonl", "{}\n"));
    EXPECT_EQ(ReadBytes(dir / "analytics" / "level.jsonl"), "{}\n");
    ASSERT_TRUE(folder.WriteFileAtomic("empty.json", ""));
    // An empty file reads as an empty string, unlike a missing one, which reads as no value.
    EXPECT_EQ(folder.ReadFile("empty.json"), "");

    ASSERT_TRUE(folder.CopyFile("GameData.json", "backup/GameData.json"));
    EXPECT_EQ(folder.ReadFile("backup/GameData.json"), binary);

    EXPECT_TRUE(folder.Delete("GameData.json"));
    EXPECT_FALSE(folder.Exists("GameData.json"));
    EXPECT_TRUE(folder.Delete("GameData.json"));  // already gone
    EXPECT_FALSE(folder.Delete("analytics"));     // a folder is not a file
    EXPECT_TRUE(log.Has(LogLevel::Error, "it is a folder"));

    EXPECT_FALSE(folder.CopyFile("missing.json", "copy.json"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "no such file"));
    EXPECT_FALSE(folder.Exists("copy.json"));

    // Proves three things at once: no temporary files remain, the refused deletion left analytics
    // alone, and the failed copy created nothing.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"analytics", "backup", "empty.json"}));
}

// The same file saved again skips checking its name and making its folder: a folder removed
// meanwhile is made again, and a save to another name in between changes nothing.
TEST_F(DataFolderTest, SavingTheSameFileAgainSurvivesItsFolderGoing) {
    ASSERT_TRUE(folder.WriteFileAtomic("saves/GameData.json", "one"));
    // Removed behind the folder's back, so anything remembered from the first save is now out of
    // date.
    std::filesystem::remove_all(dir / "saves");
    ASSERT_TRUE(folder.WriteFileAtomic("saves/GameData.json", "two"));
    EXPECT_EQ(ReadBytes(dir / "saves" / "GameData.json"), "two");
    // Comes between two saves of the same file, so whatever is remembered about the last name has
    // to switch over and back.
    ASSERT_TRUE(folder.WriteFileAtomic("other.json", "x"));
    ASSERT_TRUE(folder.WriteFileAtomic("saves/GameData.json", "three"));
    EXPECT_EQ(ReadBytes(dir / "saves" / "GameData.json"), "three");
    EXPECT_EQ(Listing(dir / "saves"), std::vector<std::string>{"GameData.json"});
}

TEST_F(DataFolderTest, NamesThatLeaveTheFolderAreRefused) {
    // A valid source for the copy below, so that a refused copy can only be due to the target
    // name.
    WriteBytes(dir / "inside.json", "kept");
    // Besides absolute and climbing paths, these include names that stay inside but name no file:
    // \"sub/..\" is the folder itself and \"sub/\" ends without a file name.
    for (const char* name : {"", "/etc/passwd", "../escape.json", "a/../../escape.json", "sub/..", ".", "sub/"}) {
        SCOPED_TRACE(name);
        log.Clear();
        EXPECT_FALSE(folder.WriteFileAtomic(name, "x"));
        EXPECT_TRUE(log.Has(LogLevel::Error, "refused"));
        EXPECT_EQ(folder.ReadFile(name), std::nullopt);
        EXPECT_FALSE(folder.Exists(name));
        EXPECT_FALSE(folder.Delete(name));
        EXPECT_FALSE(folder.CopyFile("inside.json", name));
    }
    // The explicit length keeps the NUL inside the name; as a plain C string it would shrink to
    // the valid name \"a\".
    EXPECT_FALSE(folder.WriteFileAtomic(std::string_view("a\0b", 3), "x"));
    // Both climbing names would have put their file here, one level above the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.json"));
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"inside.json"});
}

TEST_F(DataFolderTest, FailedWriteKeepsTheOldContent) {
    ASSERT_TRUE(folder.WriteFileAtomic("save.json", "old"));

    // The file-size limit makes the write fail halfway, for any user.
    int code = InChild([&] {
        // By default SIGXFSZ kills the process when a file passes the limit; ignored, it lets the
        // write return an error that WriteFileAtomic can handle.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes against the 100000 to be written, so a part fits and the rest does not.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = folder.WriteFileAtomic("save.json", std::string(100000, 'n'));
        // The log has to be checked here: the child has its own copy of it, and the parent never
        // sees this message.
        return !written && log.Has(LogLevel::Error, "previous content is kept") ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(dir / "save.json"), "old");

    // A folder in the way of the target.
    std::filesystem::create_directories(dir / "busy.json" / "inner");
    // A file cannot replace a folder that has content, so this write fails only when the new file
    // is put in place.
    EXPECT_FALSE(folder.WriteFileAtomic("busy.json", "new"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "busy.json" / "inner"));

    // Neither failure may leave its half-made file behind.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"busy.json", "save.json"}));
}

TEST_F(DataFolderTest, ReadOnlyFolderKeepsTheOldContent) {
    ASSERT_TRUE(folder.WriteFileAtomic("save.json", "old"));
    // Without write permission no new file can be created in the folder, nor can one be renamed
    // into place. Others keep read and execute rights so that the user switched to below can still
    // reach the file.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    int code = InChild([&] {
        // Permissions do not bind the super-user: write as an ordinary user.
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) return 2;
        return folder.WriteFileAtomic("save.json", "new") ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(dir / "save.json"), "old");
}

// A reader never sees a mix of two versions while a writer keeps replacing the file.
TEST_F(DataFolderTest, ReaderSeesTheOldOrTheNewContentNeverAMix) {
    // The two versions differ in both letter and length, so a mixed, cut or overlong read matches
    // neither.
    const std::string a(200000, 'a'), b(150000, 'b');
    ASSERT_TRUE(folder.WriteFileAtomic("save.json", a));
    pid_t writer = fork();
    if (writer == 0) {
        for (int i = 0; i < 60; ++i) {
            // Even rounds write b and odd ones a, so each round replaces the other version,
            // starting from the a written above.
            if (!folder.WriteFileAtomic("save.json", i % 2 ? a : b)) _exit(1);
        }
        _exit(0);
    }
    int reads = 0, mixed = 0;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the writer is still running, so reading goes on for as
    // long as files are being replaced.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        std::optional<std::string> content = folder.ReadFile("save.json");
        ++reads;
        // A missing file counts as a failure too: replacing must leave no moment without a file
        // under that name.
        if (!content || (*content != a && *content != b)) ++mixed;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Guards against passing without a test, in case the writer finished before the first read.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using test::InChild;

// Damaged files are kept under numbers, and no later copy replaces an earlier one.
TEST_F(DataFolderTest, DamagedFilesAreKeptUnderFreeNumbersWithoutReplacingEarlierCopies) {
    WriteBytes(dir / "GameData.json", "first damage");
    EXPECT_EQ(folder.KeepCopy("GameData.json"), "GameData.json.corrupt-1");
    WriteBytes(dir / "GameData.json", "second damage");
    // The copy leaves the original in place, and the next free number is taken because corrupt-1
    // already exists.
    EXPECT_EQ(folder.KeepCopy("GameData.json"), "GameData.json.corrupt-2");
    EXPECT_EQ(ReadBytes(dir / "GameData.json.corrupt-1"), "first damage");
    EXPECT_EQ(ReadBytes(dir / "GameData.json.corrupt-2"), "second damage");
    EXPECT_EQ(ReadBytes(dir / "GameData.json"), "second damage");

    // Too big to copy: the file itself moves.
    WriteBytes(dir / "GameData.json", "huge");
    // Moving shares its numbering with copying, so it continues at 3.
    EXPECT_EQ(folder.KeepAside("GameData.json"), "GameData.json.corrupt-3");
    EXPECT_FALSE(std::filesystem::exists(dir / "GameData.json"));
    EXPECT_EQ(ReadBytes(dir / "GameData.json.corrupt-3"), "huge");

    // No room for a copy: nothing is kept and the file stays.
    WriteBytes(dir / "GameData.json", "third damage");
    // The disk is filled in the child only, so that the checks below run in a process without that
    // limit.
    EXPECT_EQ(InChild([&] {
                  test::FillTheDisk();
                  return folder.KeepCopy("GameData.json") ? 1 : 0;
              }),
              0);
    EXPECT_EQ(ReadBytes(dir / "GameData.json"), "third damage");
    // There is no corrupt-4, so the failed copy also removed whatever it had begun.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"GameData.json", "GameData.json.corrupt-1",
                                                             "GameData.json.corrupt-2", "GameData.json.corrupt-3"}));
}

TEST_F(DataFolderTest, TemporaryFilesOfGoneWritersAreSweptAndOthersKept) {
    const std::string gone = ".tmp-1073741823-0-GameData.json";  // beyond any process id
    // Carries the id of this running process, so the file may still be in use and must be left
    // alone.
    const std::string mine = ".tmp-" + std::to_string(getpid()) + "-3-GameData.json";
    WriteBytes(dir / gone, "half");
    WriteBytes(dir / mine, "being written");
    std::filesystem::create_directories(dir / "analytics");
    WriteBytes(dir / "analytics" / ".tmp-1073741823-1-level.jsonl", "half");
    // Has the same marker in the middle of its name; only names that begin with it count as
    // temporary.
    WriteBytes(dir / "notes.tmp-1", "not ours");
    WriteBytes(dir / "GameData.json", "{}");

    // One file in the folder itself and one in analytics: the sweep also goes into subfolders.
    EXPECT_EQ(folder.SweepTemporaryFiles(), 2);
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{mine, "GameData.json", "analytics", "notes.tmp-1"}));
    // The subfolder is emptied but not removed.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "analytics"));
    EXPECT_EQ(folder.SweepTemporaryFiles(), 0);
}

// With saving off the run goes on as usual, but the files on disk stay exactly as they were.
TEST_F(DataFolderTest, WithSavingOffWritesStayInMemoryAndTheDiskIsUntouched) {
    WriteBytes(dir / "GameData.json", "on disk");
    folder.SetSavingOff("the preferences cannot be saved");
    // The notice is handed out once; taking it clears it.
    EXPECT_TRUE(folder.TakeSavingOffNotice());
    EXPECT_FALSE(folder.TakeSavingOffNotice());

    // Reports success although nothing reaches the disk, so callers carry on as if the file had
    // been saved.
    EXPECT_TRUE(folder.WriteFileAtomic("GameData.json", "in play"));
    EXPECT_TRUE(folder.WriteFileAtomic("ShopData.json", "new"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "the preferences cannot be saved"));
    log.Clear();
    EXPECT_TRUE(folder.WriteFileAtomic("GameData.json", "in play again"));
    EXPECT_TRUE(log.Empty());  // said once

    // Reads see the newest version in memory before the one on disk.
    EXPECT_EQ(folder.ReadFile("GameData.json"), "in play again");
    // \"in play again\" has 13 characters, while the file on disk has 7, so the size must come
    // from memory as well.
    EXPECT_EQ(folder.SizeOf("GameData.json"), 13u);
    EXPECT_TRUE(folder.Exists("ShopData.json"));
    EXPECT_TRUE(folder.Delete("ShopData.json"));
    EXPECT_FALSE(folder.Exists("ShopData.json"));
    // Keeping a copy would need a new file on disk, so none is made and no name comes back.
    EXPECT_FALSE(folder.KeepCopy("GameData.json"));

    EXPECT_EQ(ReadBytes(dir / "GameData.json"), "on disk");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"GameData.json"});
}

TEST_F(DataFolderTest, UnusableTellsWhyAFolderCannotTakeTheSaves) {
    WriteBytes(dir / "a-file", "x");
    std::filesystem::create_directories(dir / "read-only");
    // No value means that the folder can be used; otherwise the text gives the reason.
    EXPECT_EQ(DataFolder::Unusable(dir.path()), std::nullopt);
    EXPECT_EQ(DataFolder::Unusable(dir / "a-file"), "is not a folder");
    // The path leads through a plain file, so no folder can be made there.
    EXPECT_NE(DataFolder::Unusable(dir / "a-file" / "inside")->find("cannot be created"), std::string::npos);
    EXPECT_EQ(InChild([&] {
                  // Returns 2 if the folder could not be made read-only, so that a failed setup
                  // does not look like a wrong answer.
                  if (!test::MakeReadOnly(dir / "read-only")) return 2;
                  std::optional<std::string> why = DataFolder::Unusable(dir / "read-only");
                  return why && why->find("is not writable") != std::string::npos ? 0 : 1;
              }),
              0);
    // Testing whether a folder can be written to must leave nothing behind in it.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a-file", "read-only"}));
}

}  // namespace
}  // namespace engine
