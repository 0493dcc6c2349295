#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "engine/tween/tween_handle.h"
#include "framework/Scripts/Delegates.h"

namespace engine {
class Animator;
class Camera;
class RectTransform;
}  // namespace engine

// The tutorial's pointing hand, an element of the game canvas that the player can press. It is
// placed over interface elements directly and over scene objects where the camera shows them;
// attached to a scene object it follows it on the screen. It sees presses on its own rectangle
// without catching them: a press on the hand over a trap also reaches the trap (the tutorial's
// "tap the spike"), which an interface element under the finger would keep from the field.
// Pointing at an interface element, it also takes presses anywhere on that element, so the
// whole button it shows answers and not only the part the hand happens to cover. A panel drawn
// over the hand keeps presses on it to itself.
class TutorialHand : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::RectTransform> canvasRectTransform;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> arrows;
  Tandrel::Event<> OnHandPressed;
  Tandrel::Event<> OnHandReleased;

  // Towards the viewer on the canvas. A point of the world is shown where the camera sees it:
  // an offset along the world's depth would move it on the screen, the camera being tilted.
  static constexpr float kDepthOffset = 3;

  // A world point as a local point of the canvas, through the camera.
  engine::Vec2 GetPositionFromWorld(engine::Vec3 worldPos) const;
  void SetPosFromWorld(engine::Vec3 worldPos);
  // Over an interface element: where it is on the screen; over a scene object: where the camera shows it.
  void PointAt(engine::Transform& target);
  // Shown and attached to `parent` (interface: as its child; scene object: following it).
  void SetHandPos(engine::Transform& parent);
  void SetHandPos(engine::Vec3 pos);
  // Leaves what it was attached to, keeping its place; afterwards it stands at a world point.
  void Detach();
  // Glides the world point it stands at to `target` over `seconds`, again and again.
  void LoopTowards(engine::Vec3 target, float seconds);
  void StopAnimations();
  void SetAnimSpeed(float speed);

  // The world point it stands at (after Detach) or follows.
  engine::Vec3 worldPoint() const;
  bool followsScene() const { return mode_ != Mode::Canvas; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  enum class Mode { Canvas, FollowTransform, WorldPoint };
  engine::Camera* Camera() const;
  void PlaceAtWorld(engine::Vec3 worldPos);
  void ToCanvas();
  // Whether a press at this screen point lands on the hand or on the element it points at.
  bool TakesPressAt(engine::Vec2 screenPoint) const;
  // Whether an element drawn over the hand (an end panel, the settings) takes a press there.
  bool CoveredAt(engine::Vec2 screenPoint) const;

  Mode mode_ = Mode::Canvas;
  engine::Ref<engine::Transform> follow_;
  // The interface element the hand points at (empty over a scene object): presses on it count.
  engine::Ref<engine::RectTransform> pointedElement_;
  engine::Vec3 point_;
  engine::TweenHandle glide_;
  // A press began on the hand and has not been released.
  bool pressed_ = false;
};
