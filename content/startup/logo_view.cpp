#include "content/startup/logo_view.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/tween/ease.h"

namespace content {

void LogoView::LateUpdate() {
  engine::Animator* a = animator.Get();
  if (!a) return;
  const bool playing = a->IsInState("Logo");
  const float t = playing ? std::clamp(a->normalizedTime(), 0.0f, 1.0f) : 0.0f;
  // The mark grows with an overshoot over the first 40 %, the tagline fades in over the next 30 %.
  float grow = std::clamp(t / 0.4f, 0.0f, 1.0f);
  float scale = playing ? engine::Evaluate(engine::Ease::OutBack, grow) : 0.0f;
  transform().SetLocalScale({scale, scale, 1});
  if (engine::Text* text = tagline.Get()) {
    engine::Color c = text->color();
    c.a = std::clamp((t - 0.4f) / 0.3f, 0.0f, 1.0f);
    text->SetColor(c);
  }
}

}  // namespace content
