/*
 * Creates tweens and keeps their data in slots that handles name by number and generation. A
 * factory checks its functions, takes a slot from Create(), stores the functions in the C() entry
 * and the end values in the H() entry, and returns a handle. Slot 0 is a placeholder, so 0 can
 * stand for no parent and no child. The H() entries sit packed in hot_ and are found through the
 * slot's dense index, so references to them must not be held across Create() or game code.
 * Sequence items are placed by time and must be in before the sequence starts.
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

namespace tween_detail {

// Skips 0 on wrap-around, because a handle with generation 0 counts as never issued.
uint32_t NextGeneration() {
  static uint32_t next = 0;
  if (++next == 0) next = 1;
  return next;
}

void LogFailure(const char* what) { LogError(std::string("A tween callback failed and the tween was killed: ") + what); }

}  // namespace tween_detail

using namespace tween_detail;

// Guards nest: only the one that brings busy_ back to 0 releases the waiting slots, so the flush
// does not happen under a caller that still holds a guard.
TweenManager::Busy::~Busy() {
  if (--m_.busy_ == 0 && !m_.pendingRelease_.empty()) m_.ReleasePending();
}

TweenManager::TweenManager() {
  // Room for the most tweens a busy level runs at once (about 35 in level 10), so that a new high of them in
  // play takes nothing from the heap: slots are numbered as they are first used, their entries made
  // ahead.
  constexpr size_t kRoom = 64;
  slots_.reserve(kRoom);
  free_.reserve(kRoom);
  for (size_t i = 0; i < kRoom; ++i) cold_.emplace_back();
  // Fills slot 0, which Valid() rejects; the first tween gets slot 1.
  slots_.push_back(Slot{});
  hot_.reserve(kRoom);
  pendingRelease_.reserve(kRoom);
  // Room for a few flights of coins along short paths, and for shakes and punches.
  constexpr size_t kWarmShapes = 16, kSpareShapes = 64;
  spareShapes_.reserve(kSpareShapes);
  for (size_t i = 0; i < kWarmShapes; ++i) {
    Shape& shape = spareShapes_.emplace_back();
    shape.points.reserve(32);
    shape.controls.reserve(8);
    // Eight controls at the default resolution of 10, plus one: the same formula Path() reserves
    // by.
    shape.lengths.reserve(8 * 10 + 1);
  }
}

TweenManager::~TweenManager() = default;

// ---- creating ----

uint32_t TweenManager::Create(Kind kind, float duration) {
  uint32_t slot;
  // A freed slot is reused, latest first, with the generation it already holds; only a brand new
  // slot draws one here.
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
    slots_.back().generation = NextGeneration();
    // cold_ is indexed by slot number, so slots beyond the entries made ahead get theirs here.
    if (cold_.size() <= slot) cold_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.inUse = true;
  // Taken before the push_back below, so it is the index the new entry will get.
  s.dense = static_cast<uint32_t>(hot_.size());
  Hot h;
  h.slot = slot;
  h.kind = kind;
  // NaN, infinite, zero and negative durations all become 0.
  h.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  // Shakes, punches and sequences carry their own timing, which the default ease would distort.
  bool shaped = kind == Kind::OffsetVec3 || kind == Kind::OffsetQuat || kind == Kind::Sequence;
  h.ease = shaped ? Ease::Linear : defaultEase_;
  h.mode = defaultUpdate_;
  h.pass = pass_;
  hot_.push_back(h);
  return slot;
}

namespace {
// Called before Create(), so a refused request takes no slot and the caller gets an empty handle
// whose calls do nothing.
template <class G, class S>
bool Usable(const G& get, const S& set) {
  if (get && set) return true;
  LogError("A tween needs both a getter and a setter");
  return false;
}
}  // namespace

// Only the end is stored. Startup() reads the start later, so changes to the value between this
// call and the tween's start are picked up.
TweenHandle TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Float, duration);
  C(s).getFloat = std::move(get);
  C(s).setFloat = std::move(set);
  H(s).end = Value::Of(end);
  return Handle(s);
}

TweenHandle TweenManager::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Vec3, duration);
  C(s).getVec3 = std::move(get);
  C(s).setVec3 = std::move(set);
  H(s).end = Value::Of(end);
  return Handle(s);
}

TweenHandle TweenManager::To(std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Quat, duration);
  C(s).getQuat = std::move(get);
  C(s).setQuat = std::move(set);
  // Brought to unit length because the interpolation takes the dot product of both ends as a
  // cosine.
  H(s).end = Value::Of(Unit(end));
  return Handle(s);
}

TweenHandle TweenManager::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Color, duration);
  C(s).getColor = std::move(get);
  C(s).setColor = std::move(set);
  H(s).end = Value::Of(end);
  return Handle(s);
}

namespace {
template <class S>
bool Usable(const S& set) {
  if (set) return true;
  LogError("A tween needs a setter");
  return false;
}
}  // namespace

TweenHandle TweenManager::FromTo(std::function<void(float)> set, float start, float end, float duration) {
  if (!Usable(set)) return {};
  uint32_t s = Create(Kind::Float, duration);
  C(s).setFloat = std::move(set);
  Hot& h = H(s);
  h.start = Value::Of(start);
  h.end = Value::Of(end);
  // Makes Startup() skip the getter, which this tween does not have.
  h.hasStart = true;
  return Handle(s);
}

TweenHandle TweenManager::FromTo(std::function<void(Vec3)> set, Vec3 start, Vec3 end, float duration) {
  if (!Usable(set)) return {};
  uint32_t s = Create(Kind::Vec3, duration);
  C(s).setVec3 = std::move(set);
  Hot& h = H(s);
  h.start = Value::Of(start);
  h.end = Value::Of(end);
  h.hasStart = true;
  return Handle(s);
}

TweenHandle TweenManager::FromTo(std::function<void(Quat)> set, Quat start, Quat end, float duration) {
  if (!Usable(set)) return {};
  uint32_t s = Create(Kind::Quat, duration);
  C(s).setQuat = std::move(set);
  Hot& h = H(s);
  h.start = Value::Of(Unit(start));
  h.end = Value::Of(Unit(end));
  h.hasStart = true;
  return Handle(s);
}

TweenHandle TweenManager::FromTo(std::function<void(Color)> set, Color start, Color end, float duration) {
  if (!Usable(set)) return {};
  uint32_t s = Create(Kind::Color, duration);
  C(s).setColor = std::move(set);
  Hot& h = H(s);
  h.start = Value::Of(start);
  h.end = Value::Of(end);
  h.hasStart = true;
  return Handle(s);
}

TweenHandle TweenManager::Rotate(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 eulerDegrees,
                                 float duration, RotateMode mode) {
  // Turning the angles into an orientation drops whole turns, so 370 degrees travels as 10. The
  // Euler kind below keeps the raw angles and interpolates those.
  if (mode == RotateMode::Fast) return To(std::move(get), std::move(set), Quat::Euler(eulerDegrees), duration);
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Euler, duration);
  C(s).getQuat = std::move(get);
  C(s).setQuat = std::move(set);
  H(s).end = Value::Of(eulerDegrees);
  return Handle(s);
}

TweenHandle TweenManager::Path(std::function<Vec3()> get, std::function<void(Vec3)> set, std::span<const Vec3> points,
                               float duration, PathOptions options, std::function<void(Quat)> orient) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Path, duration);
  Cold& c = C(s);
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  // Keeps at least one sample per segment and puts a ceiling on the memory reserved below.
  options.resolution = std::clamp(options.resolution, 1, 100);
  c.path = options;
  c.orient = std::move(orient);
  TakeShape(c);
  c.points.assign(points.begin(), points.end());
  // Room for the start and the closing point, so starting does not allocate.
  size_t controls = c.points.size() + 2;
  // Three points at resolution 10 give 5 controls and room for 51 lengths. The curve itself waits
  // for Startup(), when the start point is known.
  c.controls.reserve(controls);
  c.lengths.reserve(controls * static_cast<size_t>(options.resolution) + 1);
  return Handle(s);
}

TweenHandle TweenManager::Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration,
                                Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::OffsetVec3, duration);
  Cold& c = C(s);
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  TakeShape(c);
  // The duration is taken from the entry, where Create() has already turned unusable values into
  // 0. The offsets are built now, but the value they are added to is read when the tween starts.
  BuildShake(c, H(s).duration, strength, vibrato, randomness, fadeOut);
  return Handle(s);
}

TweenHandle TweenManager::ShakeRotation(std::function<Quat()> get, std::function<void(Quat)> set, float duration,
                                        Vec3 strengthDegrees, int vibrato, float randomness, bool fadeOut) {
  if (!Usable(get, set)) return {};
  // This kind makes Apply() take the offsets as Euler angles and multiply them onto the start
  // rotation, where Shake() adds them to a position.
  uint32_t s = Create(Kind::OffsetQuat, duration);
  Cold& c = C(s);
  c.getQuat = std::move(get);
  c.setQuat = std::move(set);
  TakeShape(c);
  BuildShake(c, H(s).duration, strengthDegrees, vibrato, randomness, fadeOut);
  return Handle(s);
}

TweenHandle TweenManager::Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                                int vibrato, float elasticity) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::OffsetVec3, duration);
  Cold& c = C(s);
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  TakeShape(c);
  BuildPunch(c, punch, H(s).duration, vibrato, elasticity);
  return Handle(s);
}

TweenHandle TweenManager::PunchRotation(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 punchDegrees,
                                        float duration, int vibrato, float elasticity) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::OffsetQuat, duration);
  Cold& c = C(s);
  c.getQuat = std::move(get);
  c.setQuat = std::move(set);
  TakeShape(c);
  // As in the shakes, TakeShape() comes before the builder that fills the shape.
  BuildPunch(c, punchDegrees, H(s).duration, vibrato, elasticity);
  return Handle(s);
}

TweenSequence TweenManager::Sequence() {
  // Starts at length 0 and is stretched as tweens, callbacks and intervals are placed.
  uint32_t s = Create(Kind::Sequence, 0);
  return TweenSequence(s, slots_[s].generation);
}

// ---- handles ----

bool TweenManager::Valid(uint32_t slot, uint32_t generation) const {
  // The generation test turns away handles to an earlier tween of a reused slot.
  return slot > 0 && slot < slots_.size() && slots_[slot].inUse && slots_[slot].generation == generation;
}

// The pointer leads into hot_, so it is good only until entries are added or moved.
TweenManager::Hot* TweenManager::Find(uint32_t slot, uint32_t generation) {
  return Valid(slot, generation) ? &H(slot) : nullptr;
}

const TweenManager::Hot* TweenManager::Find(uint32_t slot, uint32_t generation) const {
  return Valid(slot, generation) ? &hot_[slots_[slot].dense] : nullptr;
}

void TweenManager::ApplyFrom(uint32_t slot) {
  Busy busy(*this);
  // Remembered before game code runs, so that the handlers below do not kill another tween that
  // has since taken over the slot.
  uint32_t generation = slots_[slot].generation;
  try {
    Hot& h = H(slot);
    if (h.started) {
      LogWarning("From() comes too late: the tween has already started");
      return;
    }
    Kind kind = h.kind;
    Cold& c = C(slot);
    // Both ends are known, so a swap is enough and no getter is needed.
    if (h.hasStart) {
      std::swap(h.start, h.end);
    } else {
      Value current;
      switch (kind) {
        case Kind::Float: current = Value::Of(c.getFloat()); break;
        case Kind::Vec3: current = Value::Of(c.getVec3()); break;
        case Kind::Color: current = Value::Of(c.getColor()); break;
        case Kind::Quat: current = Value::Of(c.getQuat()); break;
        case Kind::Euler: current = Value::Of(c.getQuat().EulerAngles()); break;
        default:
          LogWarning("From() applies to value, move, scale, rotation and colour tweens only");
          return;
      }
      // Fetched again because the getter may have created tweens and moved hot_.
      Hot& hh = H(slot);
      Value from = hh.end;
      // A relative end is an offset from the current value: current 3 and end 5 give a tween from
      // 8 to 3.
      if (hh.relative) {
        if (kind == Kind::Quat) from = Value::Of(current.quat() * from.quat());
        else
          for (int i = 0; i < 4; ++i) from.v[i] = current.v[i] + from.v[i];
        hh.relative = false;  // consumed: the end is now absolute
      }
      hh.start = from;
      hh.end = current;
      // Keeps Startup() from reading the value again after the setter below has changed it.
      hh.hasStart = true;
    }
    Hot& hh = H(slot);
    switch (kind) {
      case Kind::Float: c.setFloat(Snap(hh.start.f(), hh.snapping)); break;
      case Kind::Vec3: {
        Vec3 v = hh.start.vec3();
        c.setVec3({Snap(v.x, hh.snapping), Snap(v.y, hh.snapping), Snap(v.z, hh.snapping)});
        break;
      }
      case Kind::Color: c.setColor(hh.start.color()); break;
      case Kind::Quat: c.setQuat(hh.start.quat()); break;
      case Kind::Euler: c.setQuat(Quat::Euler(hh.start.vec3())); break;
      default: break;
    }
  } catch (const std::exception& e) {
    LogFailure(e.what());
    if (Valid(slot, generation)) KillSlot(slot, true);
  } catch (...) {
    LogFailure("unknown exception");
    if (Valid(slot, generation)) KillSlot(slot, true);
  }
}

// The delay counts once and endless loops count as one: delay 0.5 with three loops of 2 gives 6.5.
double TweenManager::FullDuration(const Hot& h) const {
  return static_cast<double>(h.delay) + static_cast<double>(h.duration) * std::max(h.loops, 1);
}

void TweenManager::AppendItem(uint32_t seq, uint32_t seqGeneration, float at, uint32_t child,
                              uint32_t childGeneration, bool advanceCursor) {
  // s and ch below point into hot_, so nothing up to their last use may create a tween.
  Hot* s = Find(seq, seqGeneration);
  if (!s) return;
  if (s->started) {
    LogError("A sequence cannot take more tweens once it has started");
    return;
  }
  Hot* ch = Find(child, childGeneration);
  if (!ch) {
    LogError("Only a live tween can go into a sequence");
    return;
  }
  if (ch->parent != 0) {
    LogError("That tween is already in a sequence");
    return;
  }
  if (ch->started || ch->position > 0) {
    LogError("A tween that has started playing cannot go into a sequence");
    return;
  }
  // Climbs from the sequence through its parents; meeting the child on the way means the nesting
  // would form a circle. Starting at seq itself also catches a sequence added to itself.
  for (uint32_t p = seq; p != 0; p = H(p).parent) {
    if (p == child) {
      LogError("A sequence cannot contain itself");
      return;
    }
  }
  if (ch->loops < 0) {
    LogWarning("Endless loops inside a sequence play once");
    ch->loops = 1;
  }
  if (!std::isfinite(at) || at < 0) at = 0;
  // The current end replaces the given time. With 3 seconds so far, a child of length 2.5 goes in
  // at 3 and the duration becomes 5.5; joining another of length 1 at 3 leaves it at 5.5.
  if (advanceCursor) at = s->duration;
  // Marks the child as driven by the sequence; from here its own Kill, Pause and Play are refused.
  ch->parent = seq;
  auto full = static_cast<float>(FullDuration(*ch));
  Cold& c = C(seq);
  c.items.push_back(SequenceItem{at, child, childGeneration, {}});
  c.lastPlaced = at;
  s->duration = std::max(s->duration, at + full);
}

void TweenManager::AppendCallback(uint32_t seq, uint32_t seqGeneration, float at, std::function<void()> callback,
                                  bool advanceCursor) {
  Hot* s = Find(seq, seqGeneration);
  if (!s || !callback) return;
  if (s->started) {
    LogError("A sequence cannot take more callbacks once it has started");
    return;
  }
  if (!std::isfinite(at) || at < 0) at = 0;
  if (advanceCursor) at = s->duration;
  // Child 0 marks the item as a callback. lastPlaced is not touched, so a later Join still lines
  // up with the last tween.
  C(seq).items.push_back(SequenceItem{at, 0, 0, std::move(callback)});
  s->duration = std::max(s->duration, at);
}

void TweenManager::PrependInterval(uint32_t seq, uint32_t seqGeneration, float seconds) {
  Hot* s = Find(seq, seqGeneration);
  // The form !(seconds > 0) refuses NaN as well as zero and negative values.
  if (!s || !(seconds > 0) || !std::isfinite(seconds)) return;
  if (s->started) {
    LogError("A sequence cannot change once it has started");
    return;
  }
  Cold& c = C(seq);
  for (SequenceItem& item : c.items) item.at += seconds;
  // Moves along with the items, so a later Join still meets the last placed tween.
  c.lastPlaced += seconds;
  s->duration += seconds;
}

}  // namespace engine
