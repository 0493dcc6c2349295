/*
 * Turns static calls into tweens of the current world's TweenManager and keeps no state of its
 * own. Each call that needs the manager looks it up first and, if there is none, returns an empty
 * handle, an empty sequence, 0 or false. Transform calls wrap the transform in an Access, build a
 * getter and a setter around copies of it, and tag the new tween through Targeted. Value calls
 * pass the caller's callbacks on without a target, and the control calls at the end forward to the
 * manager's bulk operations.
 */
#include "engine/tween/tween.h"

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

// Accessors hold the transform weakly: a destroyed transform reads as zero and ignores writes.
struct Access {
  // Tested again at each read and write, because the tween outlives the call that made it and the
  // transform may be gone by then.
  Ref<Transform> ref;
  // The fallback value only keeps the getter callable. The setters in this file test ref as well,
  // so it does not get written to a transform.
  Vec3 Position() const { return ref ? ref->position() : Vec3{}; }
  Vec3 LocalPosition() const { return ref ? ref->localPosition() : Vec3{}; }
  Vec3 LocalScale() const { return ref ? ref->localScale() : Vec3{}; }
  Quat Rotation() const { return ref ? ref->rotation() : Quat{}; }
  Quat LocalRotation() const { return ref ? ref->localRotation() : Quat{}; }
};

// Found by the transform or by its object (KillTarget, PauseTarget, PlayTarget).
TweenHandle Targeted(TweenHandle handle, Transform& transform) {
  // Target and link name different objects, the transform and its game object, and the manager's
  // owner search accepts either. Passing the transform or its game object to KillTarget therefore
  // finds the same tween.
  return handle.SetTarget(&transform).SetLink(&transform.gameObject());
}

// Named functions rather than lambdas at the call, so that Axis can take them as template
// arguments. The getters accept an Access and cope with a destroyed transform; the setters need a
// live Transform, so the caller must test the reference first.
Vec3 GetPosition(const Access& a) { return a.Position(); }
Vec3 GetLocalPosition(const Access& a) { return a.LocalPosition(); }
Vec3 GetLocalScale(const Access& a) { return a.LocalScale(); }
void SetPosition(Transform& t, Vec3 v) { t.SetPosition(v); }
void SetLocalPosition(Transform& t, Vec3 v) { t.SetLocalPosition(v); }
void SetLocalScale(Transform& t, Vec3 v) { t.SetLocalScale(v); }

// One axis of a vector property as a float tween. The property's accessors are template
// arguments, so each callback holds only the transform's reference and the axis and fits inside
// the callback without a heap block.
template <Vec3 (*Get)(const Access&), void (*Set)(Transform&, Vec3)>
TweenHandle Axis(Transform& transform, int axis, float to, float duration) {
  // Looked up before anything is built, so a call without a world leaves nothing behind but the
  // logged error.
  TweenManager* m = Tween::Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // The index counts floats from x onward, so axis must be 0, 1 or 2; nothing checks it here.
  return Targeted(
      m->To([a, axis] { Vec3 v = Get(a); return (&v.x)[axis]; },
            [a, axis](float value) {
              // Must come before Get and Set: with a dead transform Get would return zeros and Set
              // would dereference an empty reference.
              if (!a.ref) return;
              // The whole vector is read again at each step so that the other two axes keep
              // whatever was written to them meanwhile. With the position at (1, 5, 2), axis 0 and
              // value 3, it writes (3, 5, 2). This lets MoveX and MoveY run together on one
              // transform.
              Vec3 v = Get(a);
              (&v.x)[axis] = value;
              Set(*a.ref, v);
            },
            to, duration),
      transform);
}

}  // namespace

TweenManager* Tween::Manager() {
  // HasCurrent is asked first, so Current is not called without a world. A world that lacks the
  // tween system also ends in null and the same message.
  TweenManager* m = World::HasCurrent() ? World::Current().GetSystem<TweenManager>() : nullptr;
  if (!m) LogError("Tweens need a world with its tween system");
  return m;
}

// ---- values ----

TweenHandle Tween::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  // The null test comes before the moves. Moving hands over the callbacks with their captured
  // state instead of copying them, so get and set must not be used here afterwards.
  TweenManager* m = Manager();
  return m ? m->To(std::move(get), std::move(set), end, duration) : TweenHandle{};
}

TweenHandle Tween::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  TweenManager* m = Manager();
  return m ? m->To(std::move(get), std::move(set), end, duration) : TweenHandle{};
}

TweenHandle Tween::To(std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration) {
  TweenManager* m = Manager();
  return m ? m->To(std::move(get), std::move(set), end, duration) : TweenHandle{};
}

// The type is written engine::Color because inside Tween the plain name finds the member function
// Color.
TweenHandle Tween::To(std::function<engine::Color()> get, std::function<void(engine::Color)> set, engine::Color end,
                      float duration) {
  TweenManager* m = Manager();
  return m ? m->To(std::move(get), std::move(set), end, duration) : TweenHandle{};
}

// Takes no getter: the start is given, so the property's present value plays no part.
TweenHandle Tween::FromTo(std::function<void(float)> set, float start, float end, float duration) {
  TweenManager* m = Manager();
  return m ? m->FromTo(std::move(set), start, end, duration) : TweenHandle{};
}

TweenHandle Tween::FromTo(std::function<void(Vec3)> set, Vec3 start, Vec3 end, float duration) {
  TweenManager* m = Manager();
  return m ? m->FromTo(std::move(set), start, end, duration) : TweenHandle{};
}

TweenHandle Tween::FromTo(std::function<void(Quat)> set, Quat start, Quat end, float duration) {
  TweenManager* m = Manager();
  return m ? m->FromTo(std::move(set), start, end, duration) : TweenHandle{};
}

TweenHandle Tween::FromTo(std::function<void(engine::Color)> set, engine::Color start, engine::Color end,
                          float duration) {
  TweenManager* m = Manager();
  return m ? m->FromTo(std::move(set), start, end, duration) : TweenHandle{};
}

// The colour overload of To under a name of its own; the manager lookup and the empty handle on
// failure come from there.
TweenHandle Tween::Color(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                         engine::Color end, float duration) {
  return To(std::move(get), std::move(set), end, duration);
}

// ---- position ----

TweenHandle Tween::Move(Transform& transform, Vec3 to, float duration) {
  // The pattern of the transform tweens below: find the manager, wrap the transform, build the two
  // callbacks, tag the result. The callbacks capture the Access by value, since the local one is
  // gone once this returns.
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  return Targeted(m->To([a] { return a.Position(); },
                        [a](Vec3 v) {
                          if (a.ref) a.ref->SetPosition(v);
                        },
                        to, duration),
                  transform);
}

TweenHandle Tween::MoveLocal(Transform& transform, Vec3 to, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Getter and setter must stay in the same space, here local. Reading one space and writing the
  // other would make the object jump as soon as it has a parent that is not at the origin.
  return Targeted(m->To([a] { return a.LocalPosition(); },
                        [a](Vec3 v) {
                          if (a.ref) a.ref->SetLocalPosition(v);
                        },
                        to, duration),
                  transform);
}

// The second argument picks the component: 0 for x, 1 for y, 2 for z. The template arguments
// choose the property, here the world position.
TweenHandle Tween::MoveX(Transform& t, float to, float d) { return Axis<GetPosition, SetPosition>(t, 0, to, d); }
TweenHandle Tween::MoveY(Transform& t, float to, float d) { return Axis<GetPosition, SetPosition>(t, 1, to, d); }
TweenHandle Tween::MoveZ(Transform& t, float to, float d) { return Axis<GetPosition, SetPosition>(t, 2, to, d); }
// Same as MoveX, but Axis is built on the local accessors, so the two untouched components are
// kept in local space too.
TweenHandle Tween::MoveLocalX(Transform& t, float to, float d) {
  return Axis<GetLocalPosition, SetLocalPosition>(t, 0, to, d);
}
TweenHandle Tween::MoveLocalY(Transform& t, float to, float d) {
  return Axis<GetLocalPosition, SetLocalPosition>(t, 1, to, d);
}
TweenHandle Tween::MoveLocalZ(Transform& t, float to, float d) {
  return Axis<GetLocalPosition, SetLocalPosition>(t, 2, to, d);
}

TweenHandle Tween::Path(Transform& transform, std::span<const Vec3> points, float duration, PathOptions options) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Stays empty unless lookAhead is above 0, and then no rotation callback reaches the manager and
  // this call leaves the transform's rotation alone.
  std::function<void(Quat)> orient;
  if (options.lookAhead > 0)
    orient = [a](Quat q) {
      if (a.ref) a.ref->SetRotation(q);
    };
  return Targeted(m->Path([a] { return a.Position(); },
                          [a](Vec3 v) {
                            if (a.ref) a.ref->SetPosition(v);
                          },
                          points, duration, options, std::move(orient)),
                  transform);
}

// No transform is known here, so neither target nor link is set; KillTarget can find this tween
// only after the caller sets one on the handle. An empty orient is passed on as it is.
TweenHandle Tween::Path(std::function<Vec3()> get, std::function<void(Vec3)> set, std::span<const Vec3> points,
                        float duration, PathOptions options, std::function<void(Quat)> orient) {
  TweenManager* m = Manager();
  return m ? m->Path(std::move(get), std::move(set), points, duration, options, std::move(orient))
           : TweenHandle{};
}

// ---- scale ----

TweenHandle Tween::Scale(Transform& transform, Vec3 to, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Both callbacks use the local scale, the only scale that Access offers.
  return Targeted(m->To([a] { return a.LocalScale(); },
                        [a](Vec3 v) {
                          if (a.ref) a.ref->SetLocalScale(v);
                        },
                        to, duration),
                  transform);
}

TweenHandle Tween::Scale(Transform& transform, float to, float duration) {
  // All three axes end at the same value, so a scale of (1, 2, 1) tweened to 0.5 ends at (0.5,
  // 0.5, 0.5) and loses its proportions.
  return Scale(transform, Vec3{to, to, to}, duration);
}

// Running ScaleX and ScaleY together is fine, since Axis rewrites one component and keeps the
// others; two tweens on the same axis would overwrite each other.
TweenHandle Tween::ScaleX(Transform& t, float to, float d) { return Axis<GetLocalScale, SetLocalScale>(t, 0, to, d); }
TweenHandle Tween::ScaleY(Transform& t, float to, float d) { return Axis<GetLocalScale, SetLocalScale>(t, 1, to, d); }
TweenHandle Tween::ScaleZ(Transform& t, float to, float d) { return Axis<GetLocalScale, SetLocalScale>(t, 2, to, d); }

// ---- rotation ----

TweenHandle Tween::Rotate(Transform& transform, Vec3 eulerDegrees, float duration, RotateMode mode) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Degrees and mode go to the manager unconverted. A quaternion describes an orientation and not
  // a number of turns, so converting here would make 360 degrees the same as 0.
  return Targeted(m->Rotate([a] { return a.Rotation(); },
                            [a](Quat q) {
                              if (a.ref) a.ref->SetRotation(q);
                            },
                            eulerDegrees, duration, mode),
                  transform);
}

// Takes no RotateMode, because a target given as a quaternion holds no turn count to honour; it is
// an ordinary quaternion tween through To.
TweenHandle Tween::Rotate(Transform& transform, Quat to, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  return Targeted(m->To([a] { return a.Rotation(); },
                        [a](Quat q) {
                          if (a.ref) a.ref->SetRotation(q);
                        },
                        to, duration),
                  transform);
}

TweenHandle Tween::RotateLocal(Transform& transform, Vec3 eulerDegrees, float duration, RotateMode mode) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // The local twin of Rotate: both callbacks use the local rotation, so the angles are meant
  // relative to the parent.
  return Targeted(m->Rotate([a] { return a.LocalRotation(); },
                            [a](Quat q) {
                              if (a.ref) a.ref->SetLocalRotation(q);
                            },
                            eulerDegrees, duration, mode),
                  transform);
}

TweenHandle Tween::RotateLocal(Transform& transform, Quat to, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Differs from the quaternion form of Rotate only in reading and writing the local rotation.
  return Targeted(m->To([a] { return a.LocalRotation(); },
                        [a](Quat q) {
                          if (a.ref) a.ref->SetLocalRotation(q);
                        },
                        to, duration),
                  transform);
}

// ---- punch and shake ----

TweenHandle Tween::Punch(Transform& transform, Vec3 punch, float duration, int vibrato, float elasticity) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Works on the local position, so a punch does not fight the movement of a parent.
  return Targeted(m->Punch([a] { return a.LocalPosition(); },
                           [a](Vec3 v) {
                             if (a.ref) a.ref->SetLocalPosition(v);
                           },
                           punch, duration, vibrato, elasticity),
                  transform);
}

TweenHandle Tween::PunchRotation(Transform& transform, Vec3 punchDegrees, float duration, int vibrato,
                                 float elasticity) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Needs a manager call of its own, since the property is a quaternion while the punch is given
  // in degrees per axis.
  return Targeted(m->PunchRotation([a] { return a.LocalRotation(); },
                                   [a](Quat q) {
                                     if (a.ref) a.ref->SetLocalRotation(q);
                                   },
                                   punchDegrees, duration, vibrato, elasticity),
                  transform);
}

TweenHandle Tween::PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato, float elasticity) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // The same manager call as for position, with the scale accessors in its place; punch is
  // therefore in units of scale, not distance.
  return Targeted(m->Punch([a] { return a.LocalScale(); },
                           [a](Vec3 v) {
                             if (a.ref) a.ref->SetLocalScale(v);
                           },
                           punch, duration, vibrato, elasticity),
                  transform);
}

TweenHandle Tween::Shake(Transform& transform, float duration, Vec3 strength, int vibrato, float randomness,
                         bool fadeOut) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Duration comes before strength, the reverse of Punch. With a plain float strength both are
  // floats, so the compiler cannot catch a swap.
  return Targeted(m->Shake([a] { return a.LocalPosition(); },
                           [a](Vec3 v) {
                             if (a.ref) a.ref->SetLocalPosition(v);
                           },
                           duration, strength, vibrato, randomness, fadeOut),
                  transform);
}

TweenHandle Tween::Shake(Transform& transform, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
  // One strength for all axes: 0.5 becomes (0.5, 0.5, 0.5).
  return Shake(transform, duration, Vec3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

TweenHandle Tween::ShakeRotation(Transform& transform, float duration, Vec3 strengthDegrees, int vibrato,
                                 float randomness, bool fadeOut) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Strength is in degrees here, and the callbacks carry quaternions, so the vector form of Shake
  // cannot serve.
  return Targeted(m->ShakeRotation([a] { return a.LocalRotation(); },
                                   [a](Quat q) {
                                     if (a.ref) a.ref->SetLocalRotation(q);
                                   },
                                   duration, strengthDegrees, vibrato, randomness, fadeOut),
                  transform);
}

TweenHandle Tween::ShakeScale(Transform& transform, float duration, Vec3 strength, int vibrato, float randomness,
                              bool fadeOut) {
  TweenManager* m = Manager();
  if (!m) return {};
  Access a{Ref<Transform>(transform)};
  // Reuses the vector shake on the local scale; strength is a change of scale, so values that suit
  // a position are often far too large.
  return Targeted(m->Shake([a] { return a.LocalScale(); },
                           [a](Vec3 v) {
                             if (a.ref) a.ref->SetLocalScale(v);
                           },
                           duration, strength, vibrato, randomness, fadeOut),
                  transform);
}

// Leaves the tween without target or link, as the other callback forms do; callbacks that reach
// into an object need SetLink from the caller.
TweenHandle Tween::Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength,
                         int vibrato, float randomness, bool fadeOut) {
  TweenManager* m = Manager();
  return m ? m->Shake(std::move(get), std::move(set), duration, strength, vibrato, randomness, fadeOut)
           : TweenHandle{};
}

TweenSequence Tween::Sequence() {
  TweenManager* m = Manager();
  // Without a manager the caller still gets a TweenSequence, but an empty one that belongs to no
  // manager.
  return m ? m->Sequence() : TweenSequence{};
}

// ---- by identifier and target ----

int Tween::Kill(const TweenId& id, bool complete) {
  TweenManager* m = Manager();
  // A result of 0 means either that nothing matched or that there was no manager; only the log
  // tells them apart.
  return m ? m->Kill(id, complete) : 0;
}
int Tween::KillTarget(const Object* target, bool complete) {
  TweenManager* m = Manager();
  // A null target is passed on as it is; the manager answers it with 0.
  return m ? m->KillTarget(target, complete) : 0;
}
int Tween::KillAll(bool complete) {
  TweenManager* m = Manager();
  return m ? m->KillAll(complete) : 0;
}
int Tween::Pause(const TweenId& id) {
  TweenManager* m = Manager();
  return m ? m->Pause(id) : 0;
}
int Tween::Play(const TweenId& id) {
  TweenManager* m = Manager();
  return m ? m->Play(id) : 0;
}
int Tween::PauseTarget(const Object* target) {
  TweenManager* m = Manager();
  // Finds the same tweens as KillTarget, so a transform or its game object will do for tweens made
  // through Targeted.
  return m ? m->PauseTarget(target) : 0;
}
int Tween::PlayTarget(const Object* target) {
  TweenManager* m = Manager();
  return m ? m->PlayTarget(target) : 0;
}
bool Tween::IsTweening(const TweenId& id, bool playingOnly) {
  TweenManager* m = Manager();
  // Without a manager the answer is false, but the lookup still logs an error, so polling this
  // before a world exists fills the log.
  return m && m->IsTweening(id, playingOnly);
}
int Tween::TotalPlaying() {
  TweenManager* m = Manager();
  return m ? m->TotalPlaying() : 0;
}

}  // namespace engine
