#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class Text;
class World;
}  // namespace engine

namespace app {

// Frame times of a whole run in tenth-of-a-millisecond bins (a second at most; longer ones count
// as a second), for its median and other quantiles without keeping every frame.
class FrameTimeHistogram {
 public:
  static constexpr double kBinMs = 0.1;
  static constexpr int kBins = 10000;

  FrameTimeHistogram() : bins_(kBins, 0) {}
  void Add(double seconds);
  int64_t count() const { return count_; }
  // The time in milliseconds that the share `q` (0..1) of the frames took at most; 0 when empty.
  double QuantileMs(double q) const;

 private:
  std::vector<uint32_t> bins_;
  int64_t count_ = 0;
};

// Measures how long frames take and shows it in a corner of the screen, for `--fps`: every half
// second the label and the trace get the frame rate, the mean time between frames and the mean and
// worst time the game spent on a frame (update, physics, drawing).
class FrameTimeMeter {
 public:
  static constexpr double kReportSeconds = 0.5;

  // The label lives on its own canvas above everything, kept across level changes.
  explicit FrameTimeMeter(engine::World& world);

  // After each frame: the time since the previous frame began and the time this one took.
  void Record(double intervalSeconds, double workSeconds);

  struct Report {
    double fps = 0;
    double frameMs = 0;
    double workMs = 0;
    double worstWorkMs = 0;
    int frames = 0;
  };
  const Report& last() const { return last_; }
  // At the end of a run: the trace gets a `frame_time_summary` line with the median and the 95th
  // percentile of the time between frames and of the work on a frame, over every frame after the
  // first `kWarmUpSeconds` (the window opening, the first scene and its first shaders).
  static constexpr double kWarmUpSeconds = 2.0;
  void Finish();
  const FrameTimeHistogram& intervals() const { return intervals_; }
  const FrameTimeHistogram& work() const { return workTimes_; }

  // The label's text for a report, for example "16.7 ms  60 fps  work 4.1 / 6.0 ms".
  static void Format(const Report& report, char* out, int size);

 private:
  void Publish();

  engine::World& world_;
  engine::Ref<engine::Text> label_;
  double interval_ = 0, work_ = 0, worstWork_ = 0;
  int frames_ = 0;
  Report last_;
  double elapsed_ = 0;
  FrameTimeHistogram intervals_, workTimes_;
};

}  // namespace app
