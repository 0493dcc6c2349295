#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/framework/savefiles/savefile_test_util.h"

using namespace Tandrel;

namespace {

// A record whose parts must agree: a torn file would not parse, or would not agree.
struct Snapshot {
  int version = 0;
  std::string payload;
  std::vector<int> cells;

  template <class V>
  void Fields(V& v) {
    v("version", version);
    v("payload", payload);
    v("cells", cells);
  }
  static Snapshot Of(int version) {
    Snapshot s;
    s.version = version;
    s.payload = std::string(20000 + version % 97, static_cast<char>('a' + version % 26));
    s.cells.assign(200, version);
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

using SaveFileCrashTest = SaveFileTest;

// A writer killed at a random moment of a stream of replacements leaves the old or the new record.
TEST_F(SaveFileCrashTest, KilledWriterLeavesAWholeRecord) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicroseconds(0, 15000);
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int base = round * 1000000;
    ASSERT_TRUE(data.WriteJson(Snapshot::Of(base)));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (int version = base + 1;; ++version) {
        if (!data.WriteJson(Snapshot::Of(version))) ::_exit(3);
        // Tells the parent once that the stream is under way.
        if (version == base + 1 && ::write(ready[1], "x", 1) != 1) ::_exit(4);
      }
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";

    std::optional<std::vector<Snapshot>> read = data.ReadJson<Snapshot>();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    const Snapshot& found = read->front();
    EXPECT_GT(found.version, base);
    EXPECT_EQ(found, Snapshot::Of(found.version));
    EXPECT_FALSE(FileExists("Snapshot.json.corrupt-1"));
  }
}

}  // namespace
