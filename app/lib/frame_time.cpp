/*
 * Keeps two measures of frame time from the same input. Record takes one frame at a time and adds
 * it to short-window sums and, once the warm-up is past, to two run-long histograms. When the
 * window is long enough it calls Publish, which sends the means to the label and the trace and
 * clears the sums but leaves the histograms alone. Finish reads just the histograms, so frames
 * after the last Publish still count in the closing summary.
 */
#include "app/lib/frame_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/math/vec.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app {
namespace {

// Two decimals are kept for the trace: 16.6667 becomes 1666.67, rounds to 1667 and gives 16.67.
double Hundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

void FrameTimeHistogram::Add(double seconds) {
  const double bin = std::floor(seconds * 1000.0 / kBinMs);
  // Clamped while still a double, because converting a negative or too large double to size_t is
  // undefined. 0.01674 s falls in bin 167; 3 s lands in the last bin, 9999.
  ++bins_[static_cast<size_t>(std::clamp(bin, 0.0, static_cast<double>(kBins - 1)))];
  ++count_;
}

double FrameTimeHistogram::QuantileMs(double q) const {
  if (count_ == 0) return 0;
  // The smallest bin by whose end the share q of the frames is reached, read at its middle.
  const auto wanted = static_cast<int64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_)));
  int64_t seen = 0;
  for (int i = 0; i < kBins; ++i) {
    seen += bins_[static_cast<size_t>(i)];
    // A share of 0 would want no frames and stop at bin 0 even if that is empty, hence at least 1.
    // With two frames in bin 100 and two in bin 167, q = 0.5 wants 2 and gives 10.05 ms.
    if (seen >= std::max<int64_t>(wanted, 1)) return (i + 0.5) * kBinMs;
  }
  return kBins * kBinMs;
}

FrameTimeMeter::FrameTimeMeter(engine::World& world) : world_(world) {
  engine::GameObject& root = world.CreateGameObject("Frame Time");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetSortingOrder(30000);
  world.DontDestroyOnLoad(root);
  engine::RectTransform& box = engine::CreateUiObject("Frame Time Box", &root.transform());
  box.SetAnchors({0.5f, 1}, {0.5f, 1});
  box.SetPivot({0.5f, 1});
  box.SetSizeDelta({620, 52});
  box.SetAnchoredPosition({0, -2});
  auto& back = box.gameObject().AddComponent<engine::Image>();
  back.SetColor(engine::Color{0, 0, 0, 0.55f});
  back.SetRaycastTarget(false);
  engine::RectTransform& textRect = engine::CreateUiObject("Frame Time Text", &box.transform());
  // Stretched over the whole box; with a zero size delta the text follows any change to the box's
  // size.
  textRect.SetAnchors({0, 0}, {1, 1});
  textRect.SetSizeDelta({0, 0});
  auto& text = textRect.gameObject().AddComponent<engine::Text>();
  text.SetFontSize(34);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(engine::Color{1, 1, 1, 1});
  text.SetRaycastTarget(false);
  text.SetText("-- ms");
  label_ = &text;
}

void FrameTimeMeter::Record(double intervalSeconds, double workSeconds) {
  interval_ += intervalSeconds;
  work_ += workSeconds;
  worstWork_ = std::max(worstWork_, workSeconds);
  ++frames_;
  elapsed_ += intervalSeconds;
  // The frame that crosses the limit counts already, since its interval was added just above.
  // elapsed_ is never reset, so the warm-up happens once per run.
  if (elapsed_ > kWarmUpSeconds) {
    intervals_.Add(intervalSeconds);
    workTimes_.Add(workSeconds);
  }
  // A hair of slack: thirty frames of 1/60 s make half a second.
  if (interval_ + 1e-9 >= kReportSeconds) Publish();
}

void FrameTimeMeter::Format(const Report& r, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "%.1f ms  %.0f fps  work %.1f / %.1f ms", r.frameMs, r.fps, r.workMs,
                r.worstWorkMs);
}

// Record counts the frame before calling this, so frames_ is at least 1. The rate is frames over
// time, not a mean of rates: three frames of 0.2 s give 3 / 0.6 = 5 fps.
void FrameTimeMeter::Publish() {
  last_.frames = frames_;
  last_.frameMs = interval_ * 1000.0 / frames_;
  last_.fps = interval_ > 0 ? frames_ / interval_ : 0;
  last_.workMs = work_ * 1000.0 / frames_;
  last_.worstWorkMs = worstWork_ * 1000.0;
  interval_ = work_ = worstWork_ = 0;
  frames_ = 0;
  char line[96];
  Format(last_, line, sizeof line);
  // The report still reaches the trace when the label is gone.
  if (engine::Text* text = label_.Get()) text->SetText(line);
  if (world_.trace().Enabled())
    world_.trace().Emit("frame_time", {{"fps", Hundredths(last_.fps)},
                                       {"frame_ms", Hundredths(last_.frameMs)},
                                       {"work_ms", Hundredths(last_.workMs)},
                                       {"worst_work_ms", Hundredths(last_.worstWorkMs)},
                                       {"frames", last_.frames}});
}

void FrameTimeMeter::Finish() {
  // A run that ends within the warm-up leaves no summary.
  if (!world_.trace().Enabled() || intervals_.count() == 0) return;
  const double medianMs = intervals_.QuantileMs(0.5);
  // The rate comes from the median interval, so a few long stalls barely move it: 16.75 ms gives
  // 59.7 fps.
  world_.trace().Emit("frame_time_summary", {{"frames", intervals_.count()},
                                             {"fps", Hundredths(medianMs > 0 ? 1000.0 / medianMs : 0)},
                                             {"frame_ms_median", Hundredths(medianMs)},
                                             {"frame_ms_p95", Hundredths(intervals_.QuantileMs(0.95))},
                                             {"work_ms_median", Hundredths(workTimes_.QuantileMs(0.5))},
                                             {"work_ms_p95", Hundredths(workTimes_.QuantileMs(0.95))}});
}

}  // namespace app
