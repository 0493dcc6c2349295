#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/render/material.h"

class InputManager;

// Lights the trash can up while a held trap is over it, where letting go would sell it: its
// materials glow and its lid lifts. Back to rest the moment the trap leaves or is let go.
class TrashCanLight : public engine::Component {
 public:
  // The field's placement input; found in the scene when not set.
  engine::Ref<InputManager> input;
  // The can's own materials, not shared with anything else, and the lid that lifts.
  std::vector<engine::MaterialPtr> materials;
  engine::Ref<engine::Transform> lid;
  engine::Color glow = engine::Color::FromHex("#FF7A3D");
  float lidLift = 0.25f;
  float lidTiltDegrees = -18;

  bool lit() const { return lit_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // Where the release would sell the trap: over the trash can and over no cell.
  bool HeldTrapOverTrash();
  void Show(bool lit);

  bool lit_ = false;
  std::vector<engine::Color> rest_;
  engine::Vec3 lidRest_;
  engine::Vec3 lidRestAngles_;
};
