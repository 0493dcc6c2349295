#pragma once
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

// A spring: a chibi's contact compresses the coil, which overshoots and settles, and the kinematic
// platform on top follows it and flings the ragdoll. Contacts during a bounce do not restart it.
class JumperObstacle : public ObstacleBase {
 public:
  // The coil, scaled along its local y axis; configured.
  engine::Ref<engine::Transform> spiralParent;
  // The point on top of the coil the platform follows; configured.
  engine::Ref<engine::Transform> topPoint;
  // Declared; no behaviour attached.
  engine::Ref<engine::Transform> follower;
  // Coil y scale compressed and at the overshoot; configured.
  float minScaleValue = 0.5f;
  float maxScaleValue = 1.5f;
  // Curve of the three coil tweens; configured.
  engine::Ease ease = engine::Ease::OutQuad;
  // The platform's body; made kinematic before the first frame; configured.
  engine::Ref<engine::Rigidbody> followerRb;
  // Declared; no behaviour attached.
  float moveSpeed = 10;
  float backStrainDuration = 0.2f;
  float fowardStrainDuration = 0.1f;
  float normalizeDuration = 1;
  // The bounce in progress; inactive when none.
  engine::TweenSequence scaleSequence;
  // The coil's rest y scale.
  float firstScale = 1;

  void TriggerHandler_OnChibiEnter() override { StartBounce(); }
  void StartBounce();
  void UpdateFollowerPositionWithRigidbody();
  bool IsBouncing() const { return scaleSequence.IsActive(); }

 protected:
  void Start() override;
};
