// The --fps meter: what the label and the trace say for a run of frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/lib/frame_time.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameTimeTest, LabelAndTraceReportTheRateTheMeanAndTheWorstFrame) {
  const fs::path trace = fs::temp_directory_path() / ("trapfall-fps-" + std::to_string(::getpid()) + ".jsonl");
  {
    engine::World world;
    ASSERT_TRUE(world.trace().Open(trace));
    app::FrameTimeMeter meter(world);
    // Half a second at 60 frames a second: 4 ms of work a frame, one slow frame of 9 ms.
    for (int i = 0; i < 30; ++i) meter.Record(1.0 / 60.0, i == 7 ? 0.009 : 0.004);
    const app::FrameTimeMeter::Report& r = meter.last();
    EXPECT_EQ(r.frames, 30);
    EXPECT_NEAR(r.fps, 60, 1e-6);
    EXPECT_NEAR(r.frameMs, 16.667, 1e-3);
    EXPECT_NEAR(r.workMs, (29 * 4 + 9) / 30.0, 1e-6);
    EXPECT_NEAR(r.worstWorkMs, 9, 1e-6);
    engine::Text* label = nullptr;
    for (engine::Text* t : world.FindObjectsOfType<engine::Text>()) label = t;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "16.7 ms  60 fps  work 4.2 / 9.0 ms");
    // The next half second starts afresh.
    for (int i = 0; i < 15; ++i) meter.Record(1.0 / 30.0, 0.02);
    EXPECT_NEAR(meter.last().fps, 30, 1e-6);
    EXPECT_NEAR(meter.last().worstWorkMs, 20, 1e-6);
  }
  std::ifstream in(trace);
  std::string line;
  std::vector<nlohmann::json> lines;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("event", "") == "frame_time") lines.push_back(j);
  }
  fs::remove(trace);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0]["fps"].get<double>(), 60);
  EXPECT_DOUBLE_EQ(lines[0]["frame_ms"].get<double>(), 16.67);
  EXPECT_DOUBLE_EQ(lines[0]["worst_work_ms"].get<double>(), 9);
  EXPECT_EQ(lines[1]["frames"].get<int>(), 15);
}

}  // namespace
