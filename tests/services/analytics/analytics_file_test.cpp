#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "services/analytics/analytics_file.h"
#include "services/service_test_util.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line a whole event, and the file ends with a line break.
void ExpectWholeLines(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  for (const std::string& line : Lines(text))
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << "torn line: " << line;
}

class AnalyticsFileTest : public ::testing::Test {
 protected:
  AnalyticsFileTest() { engine::LogSink::Current().ClearCaptured(); }
  service_test::TempDir data;
  engine::World world{engine::WorldConfig{.dataDir = data.path}};
};

// A run killed in the middle of a line, or a disk that filled up, left part of an event: the next
// run cuts it off before it appends, so its first event starts a line of its own.
TEST_F(AnalyticsFileTest, ATornLastLineIsCutOffWhenTheFileIsOpened) {
  const std::string whole = "{\"frame\":1,\"name\":\"level_started\"}\n";
  for (const std::string& torn : {std::string("{\"frame\":16"), std::string(5000, 'x')}) {
    for (const std::string& before : {whole, std::string()}) {
      data.Write("analytics/level.jsonl", before + torn);
      {
        services::AnalyticsFile file("level");
        file.Append("level_completed", {{"level", 2}});
      }
      const std::string text = data.Read("analytics/level.jsonl");
      ExpectWholeLines(text);
      ASSERT_EQ(Lines(text).size(), before.empty() ? 1u : 2u) << text;
      EXPECT_EQ(text.substr(0, before.size()), before);
      EXPECT_NE(Lines(text).back().find("level_completed"), std::string::npos);
      EXPECT_TRUE(engine::LogSink::Current().Contains(engine::LogLevel::Warning, "torn line"));
    }
  }
}

// The file may grow by this many more bytes; restored when it goes.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// A write that the disk takes only part of (full) is cut back, so the file never ends in part of an
// event; the events after it are dropped for the run, and the next run appends whole lines again.
TEST_F(AnalyticsFileTest, AWriteThatFailsPartWayLeavesNoPartOfTheLine) {
  const std::string before = "{\"frame\":1,\"name\":\"level_started\"}\n";
  data.Write("analytics/level.jsonl", before);
  {
    services::AnalyticsFile file("level");
    FileSizeLimit full(before.size() + 12);
    file.Append("level_completed", {{"level", 2}});
    file.Append("level_started", {{"level", 3}});
    EXPECT_TRUE(file.failed());
  }
  EXPECT_EQ(data.Read("analytics/level.jsonl"), before);
  EXPECT_TRUE(engine::LogSink::Current().Contains(engine::LogLevel::Error, "cannot be written"));
  {
    services::AnalyticsFile file("level");
    file.Append("level_started", {{"level", 3}});
  }
  const std::string text = data.Read("analytics/level.jsonl");
  ExpectWholeLines(text);
  EXPECT_EQ(Lines(text).size(), 2u) << text;
}

}  // namespace
