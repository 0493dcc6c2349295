/*
 * Turns a tween's progress into a value and hands it to the game's setter. Startup() must come
 * first: it fixes the start value, reading the getter where none was given, and resolves relative
 * ends. Apply() then maps a loop index and a share of that loop to an eased value for the tween's
 * kind. Both call game code that may create tweens, so data from H() is fetched after or copied
 * before such calls, while the C() reference is held throughout. Sequences have no value of their
 * own, so both do nothing for them.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/tween/tween_detail.h"

namespace engine {

using namespace tween_detail;

// ---- the kinds: start values and what each applies ----

void TweenManager::Startup(uint32_t slot) {
  Cold& c = C(slot);
  const Kind kind = H(slot).kind;
  // FromTo() and From() set hasStart. The getter must then be left alone, because FromTo() tweens
  // have none.
  const bool needStart = !H(slot).hasStart;
  // The getter is game code: read it before holding on to the tween's data.
  Value current;
  switch (kind) {
    case Kind::Float:
      if (needStart) current = Value::Of(c.getFloat());
      break;
    case Kind::Vec3:
      if (needStart) current = Value::Of(c.getVec3());
      break;
    case Kind::Color:
      if (needStart) current = Value::Of(c.getColor());
      break;
    case Kind::Quat:
      if (needStart) current = Value::Of(Unit(c.getQuat()));
      break;
    case Kind::Euler:
      if (needStart) current = Value::Of(c.getQuat().EulerAngles());
      break;
    // Paths, shakes and punches read the getter whatever hasStart says, since they are laid out
    // from the value found now.
    case Kind::Path:
    case Kind::OffsetVec3: current = Value::Of(c.getVec3()); break;
    case Kind::OffsetQuat: current = Value::Of(Unit(c.getQuat())); break;
    case Kind::Sequence: return;
  }
  Hot& h = H(slot);
  switch (kind) {
    case Kind::Path: BuildPath(slot, current.vec3()); return;
    case Kind::OffsetVec3:
    case Kind::OffsetQuat: h.start = current; return;
    default: break;
  }
  // Only a start read here takes a relative end: start 10 with end 5 becomes 10 to 15. Rotations
  // compose by multiplication instead.
  if (!needStart) return;
  h.start = current;
  if (!h.relative) return;
  if (kind == Kind::Quat) h.end = Value::Of(h.start.quat() * h.end.quat());
  else
    for (int i = 0; i < 4; ++i) h.end.v[i] = h.start.v[i] + h.end.v[i];
}

void TweenManager::Apply(uint32_t slot, int loopIndex, float share) {
  // Copied out: a custom curve is game code and may create tweens, which can move hot_.
  const Hot& h = H(slot);
  const Kind kind = h.kind;
  const LoopType loopType = h.loopType;
  const Ease ease = h.ease;
  const float overshoot = h.overshoot;
  const Value a = h.start, b = h.end;
  const bool snap = h.snapping;
  Cold& c = C(slot);
  float u = share;
  // Odd loops run backwards: share 0.25 of loop 1 gives u = 0.75.
  if (loopType == LoopType::Yoyo && (loopIndex & 1)) u = 1 - u;
  float e;
  // The ends skip the curve, so a pass lands exactly on its end values even if the curve does not
  // return 0 or 1 there.
  if (u <= 0) e = 0;
  else if (u >= 1) e = 1;
  else if (ease == Ease::Custom && c.curve) e = c.curve(u);
  else e = Evaluate(ease, u, overshoot);
  // Incremental loops stack the start-to-end difference once per finished loop.
  const auto k = static_cast<float>(loopType == LoopType::Incremental ? loopIndex : 0);
  switch (kind) {
    case Kind::Float: {
      float v = Mix(a.f(), b.f(), e);
      // From 2 to 5 in loop 2 at e = 0.5: 3.5 plus 2 * 3 gives 9.5.
      if (k != 0) v += k * (b.f() - a.f());
      c.setFloat(Snap(v, snap));
      break;
    }
    case Kind::Vec3: {
      Value v;
      for (int i = 0; i < 3; ++i) {
        v.v[i] = Mix(a.v[i], b.v[i], e);
        if (k != 0) v.v[i] += k * (b.v[i] - a.v[i]);
        v.v[i] = Snap(v.v[i], snap);
      }
      c.setVec3(v.vec3());
      break;
    }
    case Kind::Color: {
      Value v;
      for (int i = 0; i < 4; ++i) {
        v.v[i] = Mix(a.v[i], b.v[i], e);
        if (k != 0) v.v[i] += k * (b.v[i] - a.v[i]);
      }
      c.setColor(v.color());
      break;
    }
    case Kind::Quat: {
      Quat q = SlerpUnclamped(a.quat(), b.quat(), e);
      // b times the inverse of a is the turn from a to b; its k-th power adds the loops already
      // finished.
      if (k != 0) q = (Power(b.quat() * a.quat().Inverse(), static_cast<int>(k)) * q).Normalized();
      c.setQuat(q);
      break;
    }
    case Kind::Euler: {
      Vec3 angles;
      for (int i = 0; i < 3; ++i) {
        float v = Mix(a.v[i], b.v[i], e);
        if (k != 0) v += k * (b.v[i] - a.v[i]);
        (&angles.x)[i] = v;
      }
      c.setQuat(Quat::Euler(angles));
      break;
    }
    case Kind::Path: {
      Vec3 p = PathPoint(c, e);
      Vec3 shift{};
      if (k != 0 && !c.controls.empty()) shift = (c.controls.back() - c.controls.front()) * k;
      c.setVec3(p + shift);
      if (c.orient && c.path.lookAhead > 0 && c.controls.size() > 1) {
        float ahead = e + c.path.lookAhead;
        // On a closed path the look-ahead wraps: 0.98 + 0.05 samples at 0.03. On an open path it
        // stops at 1, where the direction shrinks to nothing, so the direction from a point behind
        // is used instead.
        if (c.path.closed && ahead > 1) ahead -= 1;
        Vec3 dir = PathPoint(c, std::min(ahead, 1.0f)) - p;
        if (dir.SqrLength() < 1e-10f) dir = p - PathPoint(c, e - c.path.lookAhead);
        if (dir.SqrLength() >= 1e-10f) c.orient(Quat::LookRotation(dir, c.path.up));
      }
      break;
    }
    // At the end the start value is written back as it was, so a shake or punch leaves no residue.
    case Kind::OffsetVec3: c.setVec3(e >= 1 ? a.vec3() : a.vec3() + OffsetAt(c, e)); break;
    case Kind::OffsetQuat:
      c.setQuat(e >= 1 ? a.quat() : (a.quat() * Quat::Euler(OffsetAt(c, e))).Normalized());
      break;
    case Kind::Sequence: break;
  }
}

}  // namespace engine
