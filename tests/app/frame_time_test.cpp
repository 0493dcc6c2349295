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

// The run's summary leaves out the warm-up, and reads the median and the 95th percentile of the
// frames after it (times in tenths of a millisecond).
TEST(FrameTimeTest, SummaryGivesTheMedianAndThe95thPercentileAfterTheWarmUp) {
  const fs::path trace = fs::temp_directory_path() / ("trapfall-fps-sum-" + std::to_string(::getpid()) + ".jsonl");
  {
    engine::World world;
    ASSERT_TRUE(world.trace().Open(trace));
    app::FrameTimeMeter meter(world);
    // Two seconds of slow start-up frames, then 100 frames: 90 of 20 ms and 10 of 50 ms.
    for (int i = 0; i < 8; ++i) meter.Record(0.25, 0.2);
    for (int i = 0; i < 100; ++i) meter.Record(i % 10 == 3 ? 0.05 : 0.02, i % 10 == 3 ? 0.045 : 0.012);
    EXPECT_EQ(meter.intervals().count(), 100);
    EXPECT_NEAR(meter.intervals().QuantileMs(0.5), 20.05, 1e-9);
    EXPECT_NEAR(meter.intervals().QuantileMs(0.9), 20.05, 1e-9);
    EXPECT_NEAR(meter.intervals().QuantileMs(0.95), 50.05, 1e-9);
    EXPECT_NEAR(meter.work().QuantileMs(0.5), 12.05, 1e-9);
    meter.Finish();
  }
  std::ifstream in(trace);
  std::string line;
  nlohmann::json summary;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("event", "") == "frame_time_summary") summary = j;
  }
  fs::remove(trace);
  ASSERT_FALSE(summary.is_null());
  EXPECT_EQ(summary["frames"].get<int>(), 100);
  EXPECT_DOUBLE_EQ(summary["frame_ms_median"].get<double>(), 20.05);
  EXPECT_DOUBLE_EQ(summary["frame_ms_p95"].get<double>(), 50.05);
  EXPECT_DOUBLE_EQ(summary["work_ms_p95"].get<double>(), 45.05);
  EXPECT_DOUBLE_EQ(summary["fps"].get<double>(), 49.88);
}

// Beyond the last bin a frame counts as a whole second; an empty run reads 0.
TEST(FrameTimeTest, HistogramEdges) {
  app::FrameTimeHistogram h;
  EXPECT_EQ(h.QuantileMs(0.5), 0);
  h.Add(5.0);
  h.Add(-1.0);
  EXPECT_NEAR(h.QuantileMs(1.0), 999.95, 1e-9);
  EXPECT_NEAR(h.QuantileMs(0.0), 0.05, 1e-9);
}

}  // namespace
