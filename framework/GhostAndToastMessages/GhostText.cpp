#include "framework/GhostAndToastMessages/GhostText.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/text_mesh.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

engine::Transform* GhostText::FindCamera() {
  // The pool may fill before the scene's camera is up: look again until there is one.
  if (!mainCam) {
    if (engine::Camera* main = engine::Camera::main(gameObject().world())) mainCam = &main->transform();
  }
  return mainCam.Get();
}

void GhostText::OnObjectInstantiate() {
  mainCam.Reset();
  FindCamera();
  text = GetComponentInChildren<engine::TextMesh>(true);
}

void GhostText::OnObjectReturnToPool() {
  if (!rising_) return;
  rising_ = false;
  engine::Tween::Kill(HashCode());
}

void GhostText::FixedUpdate() {
  if (engine::Transform* camera = FindCamera()) transform().SetForward(camera->forward());
}

void GhostText::Pop(const std::string& message, engine::Vec3 spawnPos, float range) {
  // A pop that is still running would give the object back in the middle of this one.
  engine::Tween::Kill(HashCode());
  if (!text) text = GetComponentInChildren<engine::TextMesh>(true);
  if (engine::TextMesh* mesh = text.Get()) mesh->SetText(message);
  engine::Transform& t = transform();
  t.SetLocalScale({kStartScale, kStartScale, kStartScale});
  engine::Tween::Scale(t, kEndScale, kScaleSeconds).SetEase(engine::Ease::OutBack).SetId(HashCode());
  t.SetPosition(spawnPos);
  if (engine::Transform* camera = FindCamera()) t.SetForward(camera->forward());
  Spread(spawnPos, range);
  rising_ = true;
  engine::Tween::MoveY(t, spawnPos.y + range, kRiseSeconds)
      .SetEase(engine::Ease::OutQuad)
      .SetId(HashCode())
      .OnComplete([this] {
        rising_ = false;
        ActionManager::ReturnItemToPool(&gameObject(), PoolType::GhostText);
      });
}

engine::Vec2 GhostText::EndSize() const {
  const engine::TextMesh* mesh = text.Get();
  if (!mesh) return {};
  // Measured from the em, not laid out: a number is digits and a sign, each at most 0.7 em wide,
  // and a pop must not lay out (and allocate) in the middle of play.
  const float em = mesh->emSize() * kEndScale;
  return {static_cast<float>(mesh->text().size()) * 0.7f * em, em};
}

void GhostText::Spread(engine::Vec3 spawnPos, float range) {
  spawn_ = spawnPos;
  range_ = range;
  offset_ = 0;
  engine::TextMesh* mesh = text.Get();
  if (!mesh) return;
  const engine::Transform& t = transform();
  const engine::Vec3 right = t.right(), up = t.up();
  const engine::Vec2 size = EndSize();
  // Numbers rise alike, so an earlier one stays clear only of a later one well below it; one
  // started lower, but less than its rise, catches up with ours on the way.
  auto covered = [&](float offset) {
    bool hit = false;
    gameObject().world().ForEachObject([&](engine::GameObject& go) {
      if (hit || &go == &gameObject() || !go.activeSelf()) return;
      const GhostText* other = go.GetComponent<GhostText>();
      if (!other || !other->rising_) return;
      const engine::Vec3 d = other->spawn_ - spawnPos;
      const float across = engine::Vec3::Dot(d, right) + other->offset_ - offset;
      const float along = engine::Vec3::Dot(d, up);
      const engine::Vec2 theirs = other->EndSize();
      const float height = (size.y + theirs.y) / 2;
      hit = std::abs(across) < (size.x + theirs.x) / 2 + kSpreadGap && along < height &&
            along > -height - std::abs(other->range_);
    });
    return hit;
  };
  // Nearest first, right before left, in steps of a quarter of the number's width.
  const float step = std::max(size.x / 4, 0.05f);
  for (int i = 0; i <= 24; ++i) {
    const float offset = (i % 2 == 1 ? 1.0f : -1.0f) * static_cast<float>((i + 1) / 2) * step;
    if (!covered(offset)) {
      offset_ = offset;
      break;
    }
  }
  // The text child carries the offset, divided by the object's end scale so it lands there.
  if (engine::Transform* child = &mesh->transform(); child != &t)
    child->SetLocalPosition({offset_ / kEndScale, 0, 0});
}

}  // namespace Tandrel
