/*
 * Checks each frame whether a release now would reach this can and touches the materials and lid
 * only when the answer changes. Start records the resting look that Show later restores, so it has
 * to run before the first change.
 */
#include "game/Scripts/Grid/TrashCanLight.h"

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/Scripts/Grid/InputManager.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

void TrashCanLight::Start() {
  if (!input) input = gameObject().world().FindObjectOfType<InputManager>();
  // A null material still gets an entry, which keeps both lists on the same index.
  rest_.clear();
  for (const engine::MaterialPtr& m : materials) rest_.push_back(m ? m->emissionColor : engine::Color::Black());
  if (engine::Transform* l = lid.Get()) {
    lidRest_ = l->localPosition();
    lidRestAngles_ = l->localEulerAngles();
  }
}

bool TrashCanLight::HeldTrapOverTrash() {
  InputManager* in = input.Get();
  if (!in || !in->isDragging || !in->draggingObstacle) return false;
  engine::Camera* camera = engine::Camera::main(gameObject().world());
  if (!camera) return false;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  engine::RaycastHit hit;
  // A cell under the finger takes the trap before the trash can does.
  if (engine::Physics::Raycast(ray, InputManager::kRayDistance, in->placementLayerMask, hit)) return false;
  if (!engine::Physics::Raycast(ray, InputManager::kRayDistance, in->trashLayerMask, hit)) return false;
  // With several cans on the trash layer, only the one hit lights up.
  return &hit.collider->gameObject() == &gameObject();
}

void TrashCanLight::LateUpdate() {
  const bool over = HeldTrapOverTrash();
  if (over != lit_) Show(over);
}

void TrashCanLight::Show(bool lit) {
  lit_ = lit;
  for (size_t i = 0; i < materials.size() && i < rest_.size(); ++i)
    if (materials[i]) materials[i]->emissionColor = lit ? glow : rest_[i];
  if (engine::Transform* l = lid.Get()) {
    // Offsets start from the stored rest pose, not the current one, so they never add up: a lid
    // resting at y 1 lifts to 1.25 each time.
    l->SetLocalPosition(lit ? lidRest_ + engine::Vec3{0, lidLift, 0} : lidRest_);
    l->SetLocalEulerAngles(lit ? lidRestAngles_ + engine::Vec3{0, 0, lidTiltDegrees} : lidRestAngles_);
  }
}
