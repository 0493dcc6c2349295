#include "game/Scripts/UI/CoinPop.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "framework/MoneyDisplay/CounterPulse.h"
#include "framework/Scripts/ActionManager.h"

using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
float OutBack(float t) { return engine::Evaluate(engine::Ease::OutBack, t); }

}  // namespace

void CoinPop::OnEnable() {
  if (!restScaleKnown_) {
    restScale_ = transform().localScale();
    restLayer_ = gameObject().layer();
    restScaleKnown_ = true;
  }
  phase_ = Phase::Pop;
  elapsed_ = 0;
  // The pool places the coin after waking it: its start is read at its first step.
  placed_ = false;
  transform().SetLocalScale(Vec3{0, 0, 0});
  SetLayerOfAll(restLayer_);
}

void CoinPop::SetLayerOfAll(int layer) {
  if (layer < 0) return;
  gameObject().SetLayer(layer);
  for (engine::Transform* child : transform().children()) child->gameObject().SetLayer(layer);
}

bool CoinPop::CounterPoint(Vec3& out) const {
  if (!Tandrel::ActionManager::GetCurrencyPlaceTR) return false;
  engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR(currency);
  engine::Camera* cam = engine::Camera::main();
  auto* rect = place ? place->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect || !cam) return false;
  const engine::Rect r = rect->ScreenRect();
  const float depth = cam->WorldToScreenPoint(transform().position()).z;
  out = cam->ScreenToWorldPoint({r.x + r.w / 2, r.y + r.h / 2, depth});
  return true;
}

void CoinPop::Update() {
  if (phase_ == Phase::Arrived) return;
  if (!placed_) {
    start_ = transform().position();
    placed_ = true;
  }
  const float dt = engine::Time::deltaTime();
  elapsed_ += dt;
  if (phase_ == Phase::Pop) {
    const float t = std::min(1.0f, elapsed_ / popSeconds);
    // One turn while it pops, ending face on: a coin reads best from the front.
    transform().SetLocalEulerAngles({0, 360 * spinTurns * engine::Evaluate(engine::Ease::OutCubic, t), 0});
    // Out of nothing, past its size and back, rising over the hit.
    const float grow = t < 0.6f ? OutBack(t / 0.6f) * popScale : popScale + (1 - popScale) * ((t - 0.6f) / 0.4f);
    transform().SetLocalScale(restScale_ * std::max(0.0f, grow));
    transform().SetPosition(start_ + Vec3{0, rise * OutBack(t), 0});
    if (t >= 1) {
      phase_ = Phase::Hang;
      elapsed_ = 0;
    }
    return;
  }
  if (phase_ == Phase::Hang) {
    if (elapsed_ < hangSeconds) return;
    Vec3 target;
    if (!CounterPoint(target)) {
      // Nowhere to fly to: the coin just stays where it popped until its pool takes it back.
      phase_ = Phase::Arrived;
      return;
    }
    phase_ = Phase::Fly;
    elapsed_ = 0;
    flyFrom_ = transform().position();
    SetLayerOfAll(flightLayer);
    return;
  }
  Vec3 target;
  if (!CounterPoint(target)) target = flyFrom_;
  const float t = std::min(1.0f, elapsed_ / flySeconds);
  const float e = engine::Evaluate(engine::Ease::InOutSine, t);
  // A gentle arc on the way up, shrinking to the counter's coin size.
  const Vec3 straight = flyFrom_ + (target - flyFrom_) * e;
  transform().SetPosition(straight + Vec3{std::sin(kPi * e) * 1.2f, 0, 0});
  transform().SetLocalScale(restScale_ * (1 - 0.35f * e));
  if (t >= 1) Arrive();
}

void CoinPop::Arrive() {
  phase_ = Phase::Arrived;
  transform().SetLocalScale(Vec3{0, 0, 0});
  SetLayerOfAll(restLayer_);
  if (!Tandrel::ActionManager::GetCurrencyPlaceTR) return;
  if (engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR(currency))
    if (auto* pulse = place->gameObject().GetComponentInParent<CounterPulse>()) pulse->Pulse();
}
