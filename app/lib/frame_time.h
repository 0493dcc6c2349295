#pragma once
#include <cstdint>

#include "engine/core/ref.h"

namespace engine {
class Text;
class World;
}  // namespace engine

namespace app {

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
  // The label's text for a report, for example "16.7 ms  60 fps  work 4.1 / 6.0 ms".
  static void Format(const Report& report, char* out, int size);

 private:
  void Publish();

  engine::World& world_;
  engine::Ref<engine::Text> label_;
  double interval_ = 0, work_ = 0, worstWork_ = 0;
  int frames_ = 0;
  Report last_;
};

}  // namespace app
