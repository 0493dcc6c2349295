#include "content/startup/logo_view.h"

#include <algorithm>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/time/time.h"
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
  ShowWaiting(playing && t >= 1.0f);
}

void LogoView::ShowWaiting(bool logoDone) {
  engine::Text* text = waiting.Get();
  if (!text) return;
  const float now = engine::Time::realtimeSinceStartup();
  if (!logoDone) endedAt_ = -1;
  else if (endedAt_ < 0) endedAt_ = now;
  const float waited = endedAt_ < 0 ? 0 : now - endedAt_ - waitingDelay;
  const bool show = waited > 0;
  if (text->gameObject().activeSelf() != show) text->gameObject().SetActive(show);
  if (!show) return;
  // Fades in over half a second, then breathes between full and half strength.
  engine::Color c = text->color();
  const float breath = 0.75f + 0.25f * std::cos(waited * 3.0f);
  c.a = std::min(waited * 2.0f, 1.0f) * breath;
  text->SetColor(c);
}

}  // namespace content
