#pragma once
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Object;
class Transform;
class TweenManager;

// The tween facade on the current world:
//
//   Tween::Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tween::To([&] { return speed; }, [&](float v) { speed = v; }, 1.0f, 5.0f).SetId("speed");
//   Tween::Kill("speed");
//
// A tween starts in the frame it is made: its first step comes with the next tick of its clock.
// Transform tweens take the transform (and its object) as their target, so they end silently when it
// is destroyed; give a value tween that reaches into a component .SetLink(component) for the same.
// Defaults: ease OutQuad, scaled game time (TweenManager::SetDefaultEase / SetDefaultUpdate).
class Tween {
 public:
  Tween() = delete;

  // values on a getter and a setter
  static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  static TweenHandle To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  static TweenHandle To(std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration);
  static TweenHandle To(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                        engine::Color end, float duration);
  static TweenHandle FromTo(std::function<void(float)> set, float start, float end, float duration);
  static TweenHandle FromTo(std::function<void(Vec3)> set, Vec3 start, Vec3 end, float duration);
  static TweenHandle FromTo(std::function<void(Quat)> set, Quat start, Quat end, float duration);
  static TweenHandle FromTo(std::function<void(engine::Color)> set, engine::Color start, engine::Color end,
                            float duration);
  static TweenHandle Color(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                           engine::Color end, float duration);

  // transforms: position
  static TweenHandle Move(Transform& transform, Vec3 to, float duration);
  static TweenHandle MoveLocal(Transform& transform, Vec3 to, float duration);
  static TweenHandle MoveX(Transform& transform, float to, float duration);
  static TweenHandle MoveY(Transform& transform, float to, float duration);
  static TweenHandle MoveZ(Transform& transform, float to, float duration);
  static TweenHandle MoveLocalX(Transform& transform, float to, float duration);
  static TweenHandle MoveLocalY(Transform& transform, float to, float duration);
  static TweenHandle MoveLocalZ(Transform& transform, float to, float duration);
  // Along a Catmull-Rom curve from where the transform stands through the points (world space).
  // The points are copied into storage the tween system reuses.
  static TweenHandle Path(Transform& transform, std::span<const Vec3> points, float duration, PathOptions options = {});
  static TweenHandle Path(Transform& transform, std::initializer_list<Vec3> points, float duration,
                          PathOptions options = {}) {
    return Path(transform, std::span<const Vec3>(points.begin(), points.size()), duration, options);
  }
  static TweenHandle Path(std::function<Vec3()> get, std::function<void(Vec3)> set, std::span<const Vec3> points,
                          float duration, PathOptions options = {}, std::function<void(Quat)> orient = {});

  // transforms: scale (local)
  static TweenHandle Scale(Transform& transform, Vec3 to, float duration);
  static TweenHandle Scale(Transform& transform, float to, float duration);
  static TweenHandle ScaleX(Transform& transform, float to, float duration);
  static TweenHandle ScaleY(Transform& transform, float to, float duration);
  static TweenHandle ScaleZ(Transform& transform, float to, float duration);

  // transforms: rotation
  static TweenHandle Rotate(Transform& transform, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle Rotate(Transform& transform, Quat to, float duration);
  static TweenHandle RotateLocal(Transform& transform, Vec3 eulerDegrees, float duration,
                                 RotateMode mode = RotateMode::Fast);
  static TweenHandle RotateLocal(Transform& transform, Quat to, float duration);

  // transforms: punch and shake around the local value, ending exactly where they began.
  // vibrato: swings per second; randomness: degrees off the previous swing (0..180).
  static TweenHandle Punch(Transform& transform, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static TweenHandle PunchRotation(Transform& transform, Vec3 punchDegrees, float duration, int vibrato = 10,
                                   float elasticity = 1);
  static TweenHandle PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                                float elasticity = 1);
  static TweenHandle Shake(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);
  static TweenHandle Shake(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);
  static TweenHandle ShakeRotation(Transform& transform, float duration, Vec3 strengthDegrees, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);
  static TweenHandle ShakeScale(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                                float randomness = 90, bool fadeOut = true);
  static TweenHandle Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength,
                           int vibrato = 10, float randomness = 90, bool fadeOut = true);

  static TweenSequence Sequence();

  // By identifier or target; killing never runs OnComplete (complete = true jumps to the end first).
  // Tweens inside a sequence follow their sequence. Each returns how many tweens it touched.
  static int Kill(const TweenId& id, bool complete = false);
  static int KillTarget(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static int Pause(const TweenId& id);
  static int Play(const TweenId& id);
  static int PauseTarget(const Object* target);
  static int PlayTarget(const Object* target);
  static bool IsTweening(const TweenId& id, bool playingOnly = false);
  static int TotalPlaying();

  // The current world's tween system; none (logged) without a world.
  static TweenManager* Manager();
};

}  // namespace engine
