#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace TandrelExtension {

enum class MovementType : int { BasicMovement = 0, Circular = 1, Oscillation = 2, Slice = 3, Scale = 4 };
enum class MovementDirection : int { Up = 1, Down = -1, Right = 2, Left = -2, Forth = 3, Back = -3 };
enum class RotationAxis : int { X = 0, Y = 1, Z = 2 };

engine::Vec3 DirectionVector(MovementDirection direction);
engine::Vec3 AxisVector(RotationAxis axis);

// One endless decorative motion, started before the first frame. It runs in the fixed step at
// real-time pace, so it goes on while the game is paused or sped up.
class TweenController : public engine::Component {
 public:
  MovementType type = MovementType::Circular;
  engine::Ease ease = engine::Ease::Linear;
  float tweenTime = 1;
  bool randomDelay = false;
  float delay = 0;
  engine::Vec2 randomDelayLimits{0, 0};
  float rotationSpeed = 30;
  engine::Vec3 scale{1, 1, 1};
  RotationAxis rotationAxis = RotationAxis::Y;
  MovementDirection movementDirection = MovementDirection::Right;
  float movementRange = 0;
  bool symmetrical = false;
  bool isRigidbodyMovementActive = false;
  engine::Ref<engine::Rigidbody> moverBody;
  engine::Ref<engine::Transform> dirTransform;
  float maxDegree = 45;

  void SetDelayTime(float delayTime);
  void KillTweens();

  void Start() override;

 private:
  engine::TweenHandle& Endless(engine::TweenHandle& tween, engine::LoopType loops,
                               float overshoot = engine::kDefaultOvershoot);
  void StartBasicMovement();
  void StartRigidbodyMovement();
  void StartCircular();
  void StartOscillation();
  void StartSlice();
  void StartScale();
};

}  // namespace TandrelExtension
