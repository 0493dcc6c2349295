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

double Hundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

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
  // A hair of slack: thirty frames of 1/60 s make half a second.
  if (interval_ + 1e-9 >= kReportSeconds) Publish();
}

void FrameTimeMeter::Format(const Report& r, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "%.1f ms  %.0f fps  work %.1f / %.1f ms", r.frameMs, r.fps, r.workMs,
                r.worstWorkMs);
}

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
  if (engine::Text* text = label_.Get()) text->SetText(line);
  if (world_.trace().Enabled())
    world_.trace().Emit("frame_time", {{"fps", Hundredths(last_.fps)},
                                       {"frame_ms", Hundredths(last_.frameMs)},
                                       {"work_ms", Hundredths(last_.workMs)},
                                       {"worst_work_ms", Hundredths(last_.worstWorkMs)},
                                       {"frames", last_.frames}});
}

}  // namespace app
