#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// Clock sums of float frame times land a hair short of whole values; this much counts as arrived.
constexpr double kEpsilon = 1e-5;

float Mix(float a, float b, float e) { return e == 1 ? b : e == 0 ? a : a + (b - a) * e; }

// Unclamped, so overshooting eases swing past the end orientation.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
  if (t >= 1 && t <= 1) return b;
  if (t <= 0 && t >= 0) return a;
  float d = Quat::Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f)
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// q applied k times.
Quat Power(Quat q, int k) {
  float w = std::clamp(q.w, -1.0f, 1.0f);
  float half = std::acos(w);
  float s = std::sin(half);
  if (std::fabs(s) < 1e-7f) return Quat::Identity();
  Vec3 axis{q.x / s, q.y / s, q.z / s};
  return Quat::AngleAxis(2 * half * math::kRad2Deg * static_cast<float>(k), axis);
}

float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }

// Unit quaternions pass untouched, so the setter gets back exactly what it was given.
Quat Unit(Quat q) {
  float n = Quat::Dot(q, q);
  return std::fabs(n - 1) < 1e-4f ? q : q.Normalized();
}

// Generations are unique across every world of the run, so a handle kept from an earlier world
// never matches a tween of a later one.
uint32_t NextGeneration() {
  static uint32_t next = 0;
  if (++next == 0) next = 1;
  return next;
}

void LogFailure(const char* what) { LogError(std::string("A tween callback failed and the tween was killed: ") + what); }

}  // namespace

TweenManager::Busy::~Busy() {
  if (--m_.busy_ == 0 && !m_.pendingRelease_.empty()) m_.ReleasePending();
}

TweenManager::TweenManager() {
  slots_.push_back(Slot{});
  cold_.emplace_back();
  hot_.reserve(64);
  pendingRelease_.reserve(64);
}

TweenManager::~TweenManager() = default;

// ---- creating ----

uint32_t TweenManager::Create(Kind kind, float duration) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
    slots_.back().generation = NextGeneration();
    cold_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.inUse = true;
  s.dense = static_cast<uint32_t>(hot_.size());
  Hot h;
  h.slot = slot;
  h.kind = kind;
  h.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  bool shaped = kind == Kind::OffsetVec3 || kind == Kind::OffsetQuat || kind == Kind::Sequence;
  h.ease = shaped ? Ease::Linear : defaultEase_;
  h.mode = defaultUpdate_;
  h.pass = pass_;
  hot_.push_back(h);
  return slot;
}

namespace {
template <class G, class S>
bool Usable(const G& get, const S& set) {
  if (get && set) return true;
  LogError("A tween needs both a getter and a setter");
  return false;
}
}  // namespace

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
  if (mode == RotateMode::Fast) return To(std::move(get), std::move(set), Quat::Euler(eulerDegrees), duration);
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Euler, duration);
  C(s).getQuat = std::move(get);
  C(s).setQuat = std::move(set);
  H(s).end = Value::Of(eulerDegrees);
  return Handle(s);
}

TweenHandle TweenManager::Path(std::function<Vec3()> get, std::function<void(Vec3)> set, std::vector<Vec3> points,
                               float duration, PathOptions options, std::function<void(Quat)> orient) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::Path, duration);
  Cold& c = C(s);
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  options.resolution = std::clamp(options.resolution, 1, 100);
  c.path = options;
  c.orient = std::move(orient);
  c.points = std::move(points);
  // Room for the start and the closing point, so starting does not allocate.
  size_t controls = c.points.size() + 2;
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
  BuildShake(c, H(s).duration, strength, vibrato, randomness, fadeOut);
  return Handle(s);
}

TweenHandle TweenManager::ShakeRotation(std::function<Quat()> get, std::function<void(Quat)> set, float duration,
                                        Vec3 strengthDegrees, int vibrato, float randomness, bool fadeOut) {
  if (!Usable(get, set)) return {};
  uint32_t s = Create(Kind::OffsetQuat, duration);
  Cold& c = C(s);
  c.getQuat = std::move(get);
  c.setQuat = std::move(set);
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
  BuildPunch(c, punchDegrees, H(s).duration, vibrato, elasticity);
  return Handle(s);
}

TweenSequence TweenManager::Sequence() {
  uint32_t s = Create(Kind::Sequence, 0);
  return TweenSequence(s, slots_[s].generation);
}

// ---- handles ----

bool TweenManager::Valid(uint32_t slot, uint32_t generation) const {
  return slot > 0 && slot < slots_.size() && slots_[slot].inUse && slots_[slot].generation == generation;
}

TweenManager::Hot* TweenManager::Find(uint32_t slot, uint32_t generation) {
  return Valid(slot, generation) ? &H(slot) : nullptr;
}

const TweenManager::Hot* TweenManager::Find(uint32_t slot, uint32_t generation) const {
  return Valid(slot, generation) ? &hot_[slots_[slot].dense] : nullptr;
}

void TweenManager::ApplyFrom(uint32_t slot) {
  Busy busy(*this);
  uint32_t generation = slots_[slot].generation;
  try {
    Hot& h = H(slot);
    if (h.started) {
      LogWarning("From() comes too late: the tween has already started");
      return;
    }
    Kind kind = h.kind;
    Cold& c = C(slot);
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
      Hot& hh = H(slot);
      Value from = hh.end;
      if (hh.relative) {
        if (kind == Kind::Quat) from = Value::Of(current.quat() * from.quat());
        else
          for (int i = 0; i < 4; ++i) from.v[i] = current.v[i] + from.v[i];
        hh.relative = false;  // consumed: the end is now absolute
      }
      hh.start = from;
      hh.end = current;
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

double TweenManager::FullDuration(const Hot& h) const {
  return static_cast<double>(h.delay) + static_cast<double>(h.duration) * std::max(h.loops, 1);
}

void TweenManager::AppendItem(uint32_t seq, uint32_t seqGeneration, float at, uint32_t child,
                              uint32_t childGeneration, bool advanceCursor) {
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
  if (advanceCursor) at = s->duration;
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
  C(seq).items.push_back(SequenceItem{at, 0, 0, std::move(callback)});
  s->duration = std::max(s->duration, at);
}

void TweenManager::PrependInterval(uint32_t seq, uint32_t seqGeneration, float seconds) {
  Hot* s = Find(seq, seqGeneration);
  if (!s || !(seconds > 0) || !std::isfinite(seconds)) return;
  if (s->started) {
    LogError("A sequence cannot change once it has started");
    return;
  }
  Cold& c = C(seq);
  for (SequenceItem& item : c.items) item.at += seconds;
  c.lastPlaced += seconds;
  s->duration += seconds;
}

// ---- running ----

void TweenManager::FixedStep(float fixedDeltaTime) { Tick(true, fixedDeltaTime, 0); }

void TweenManager::AfterUpdate(float deltaTime, float unscaledDeltaTime) { Tick(false, deltaTime, unscaledDeltaTime); }

void TweenManager::Tick(bool fixedStep, float deltaTime, float unscaledDeltaTime) {
  Busy busy(*this);
  if (++pass_ == 0) pass_ = 1;
  float timeScale = World::HasCurrent() ? World::Current().time().timeScale : 1.0f;
  // By index: callbacks may create tweens (appended, and skipped by their pass) but nothing is
  // removed until the tick is over.
  for (size_t i = 0; i < hot_.size(); ++i) {
    const Hot& h = hot_[i];
    if (h.killed || h.parent != 0 || h.paused || h.pass == pass_) continue;
    double step;
    switch (h.mode) {
      case UpdateMode::Scaled:
        if (fixedStep) continue;
        step = deltaTime;
        break;
      case UpdateMode::Unscaled:
        if (fixedStep) continue;
        step = unscaledDeltaTime;
        break;
      case UpdateMode::Fixed:
        if (!fixedStep) continue;
        step = deltaTime;
        break;
      case UpdateMode::FixedUnscaled:
        // Fixed steps come timeScale times as often as real time passes; none run at time scale 0.
        if (fixedStep) {
          if (timeScale <= 0) continue;
          step = static_cast<double>(deltaTime) / timeScale;
        } else {
          if (timeScale > 0) continue;
          step = unscaledDeltaTime;
        }
        break;
      default: continue;
    }
    Advance(h.slot, h.position + step, false);
  }
}

void TweenManager::Advance(uint32_t slot, double position, bool forceComplete) {
  uint32_t generation = slots_[slot].generation;
  if (!OwnersAlive(H(slot))) {
    KillSlot(slot, false);
    return;
  }
  try {
    GoTo(slot, position, forceComplete, false);
  } catch (const std::exception& e) {
    LogFailure(e.what());
    if (Valid(slot, generation)) KillSlot(slot, true);
  } catch (...) {
    LogFailure("unknown exception");
    if (Valid(slot, generation)) KillSlot(slot, true);
  }
}

bool TweenManager::Still(uint32_t slot, uint32_t generation, uint32_t serial) {
  return slots_[slot].generation == generation && H(slot).serial == serial;
}

bool TweenManager::Invoke(uint32_t slot, uint32_t generation, uint32_t serial, std::function<void()>& callback) {
  if (!callback) return Still(slot, generation, serial);
  // Run a moved-out copy, so the callback may replace itself or kill its tween while it runs.
  std::function<void()> running = std::move(callback);
  callback = nullptr;
  struct PutBack {
    std::function<void()>& home;
    std::function<void()>& running;
    ~PutBack() {
      if (!home) home = std::move(running);
    }
  } putBack{callback, running};
  running();
  return Still(slot, generation, serial);
}

bool TweenManager::OwnersAlive(const Hot& h) const {
  return (!h.hasTarget || Object::Resolve(h.target)) && (!h.hasLink || Object::Resolve(h.link));
}

bool TweenManager::GoTo(uint32_t slot, double position, bool forceComplete, bool quiet) {
  if (H(slot).kind == Kind::Sequence) return GoToSequence(slot, position, forceComplete, quiet);
  const uint32_t generation = slots_[slot].generation;
  Hot* h = &H(slot);
  const uint32_t serial = ++h->serial;
  h->position = position;
  if (!h->started) {
    if (position + kEpsilon < h->delay && !forceComplete) return true;
    Startup(slot);
    if (!Still(slot, generation, serial)) return false;
    H(slot).started = true;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStart)) return false;
  }
  h = &H(slot);

  // Where on the timeline: which loop, and how far through it.
  const double active = std::max(0.0, position - h->delay);
  const double d = h->duration;
  int loop = 0;
  float share = 1;
  bool complete = forceComplete;
  if (d <= 0) {
    complete = true;
    loop = std::max(h->loops, 1) - 1;
  } else if (h->loops > 0 && (forceComplete || active + kEpsilon >= d * h->loops)) {
    complete = true;
    loop = h->loops - 1;
  } else {
    // Endless loops complete at the end of the loop they are in.
    const double perSecond = 1 / d;  // one division: this runs for every tween every tick
    double index = std::floor((active + kEpsilon) * perSecond);
    loop = static_cast<int>(std::min(index, static_cast<double>(std::numeric_limits<int>::max() - 1)));
    if (h->loops > 0) loop = std::min(loop, h->loops - 1);
    if (!complete) share = static_cast<float>(std::clamp((active - loop * d) * perSecond, 0.0, 1.0));
  }
  if (complete) {
    share = 1;
    h->position = h->delay + d * (loop + 1);
  }

  Apply(slot, loop, share);
  if (!Still(slot, generation, serial)) return false;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onUpdate)) return false;

  const int done = complete ? loop + 1 : loop;
  if (H(slot).completedLoops > done) H(slot).completedLoops = done;  // moved back inside a sequence
  while (H(slot).completedLoops < done) {
    ++H(slot).completedLoops;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
  }
  h = &H(slot);
  if (!complete) {
    h->completed = false;
    return true;
  }
  if (h->completed) return true;
  h->completed = true;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onComplete)) return false;
  if (H(slot).parent == 0) {
    KillSlot(slot, true);
    return false;
  }
  return true;
}

bool TweenManager::GoToSequence(uint32_t slot, double position, bool forceComplete, bool quiet) {
  const uint32_t generation = slots_[slot].generation;
  Hot* h = &H(slot);
  const uint32_t serial = ++h->serial;
  double old = h->position;
  h->position = position;
  if (!h->started) {
    if (position + kEpsilon < h->delay && !forceComplete) return true;
    h->started = true;
    old = h->delay;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStart)) return false;
    h = &H(slot);
  }
  const double d = h->duration;
  const int loops = h->loops;
  const bool yoyo = h->loopType == LoopType::Yoyo;
  const double from = std::max(0.0, old - h->delay);
  const double to = std::max(0.0, position - h->delay);

  int legTo = 0;
  double localTo = 0;
  bool complete = false;
  if (d <= 0) {
    complete = true;
    legTo = std::max(loops, 1) - 1;
  } else if (forceComplete) {
    complete = true;
    legTo = loops > 0 ? loops - 1 : h->completedLoops;
    localTo = d;
  } else if (loops > 0 && to + kEpsilon >= d * loops) {
    complete = true;
    legTo = loops - 1;
    localTo = d;
  } else {
    double index = std::floor((to + kEpsilon) / d);
    legTo = static_cast<int>(std::min(index, static_cast<double>(std::numeric_limits<int>::max() - 1)));
    if (loops > 0) legTo = std::min(legTo, loops - 1);
    localTo = std::clamp(to - legTo * d, 0.0, d);
  }
  if (complete) h->position = h->delay + d * (legTo + 1);

  // The sequence's own ease warps its timeline (linear by default).
  const Ease ease = h->ease;
  const float overshoot = h->overshoot;
  auto warp = [&](double x) {
    if (ease == Ease::Linear || d <= 0) return x;
    auto u = static_cast<float>(x / d);
    std::function<float(float)>& curve = C(slot).curve;
    float e = u <= 0 ? 0 : u >= 1 ? 1 : (ease == Ease::Custom && curve) ? curve(u) : Evaluate(ease, u, overshoot);
    return d * e;
  };
  // One loop of the timeline; odd loops of a yoyo run it backwards.
  auto moveLeg = [&](int leg, double a, double b) {
    a = warp(a);
    b = warp(b);
    bool mirrored = yoyo && (leg & 1);
    bool ok = MoveItems(slot, generation, serial, static_cast<float>(mirrored ? d - a : a),
                        static_cast<float>(mirrored ? d - b : b), !H(slot).legOpen, quiet);
    if (ok) H(slot).legOpen = true;
    return ok;
  };

  int leg = h->completedLoops;
  double at = d > 0 ? std::clamp(from - leg * d, 0.0, d) : 0;
  if (loops > 0 && leg >= loops) {  // finished: it stands at the end of its last loop
    leg = loops - 1;
    at = d;
  }
  if (d <= 0) {
    if (!moveLeg(0, 0, 0)) return false;
  } else if (legTo >= leg) {
    while (leg < legTo) {
      if (!moveLeg(leg, at, d)) return false;
      ++H(slot).completedLoops;
      H(slot).legOpen = yoyo;  // a yoyo's turning point has run already
      if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
      ++leg;
      at = 0;
      // Restart: every tween back to its start, quietly, before the loop plays again.
      if (!yoyo && !MoveItems(slot, generation, serial, static_cast<float>(d), 0, false, true)) return false;
    }
    if (!moveLeg(leg, at, localTo)) return false;
  } else {
    // Only when an outer yoyo plays this sequence backwards.
    while (leg > legTo) {
      if (!moveLeg(leg, at, 0)) return false;
      --leg;
      at = d;
      H(slot).completedLoops = leg;
      if (!yoyo && !MoveItems(slot, generation, serial, 0, static_cast<float>(d), false, true)) return false;
    }
    if (!moveLeg(leg, at, localTo)) return false;
    H(slot).completedLoops = legTo;
  }

  if (!quiet && !Invoke(slot, generation, serial, C(slot).onUpdate)) return false;
  h = &H(slot);
  if (!complete) {
    h->completed = false;
    return true;
  }
  if (h->completed) return true;
  h->completed = true;
  h->completedLoops = legTo + 1;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onComplete)) return false;
  if (H(slot).parent == 0) {
    KillSlot(slot, true);
    return false;
  }
  return true;
}

bool TweenManager::MoveItems(uint32_t slot, uint32_t generation, uint32_t serial, float from, float to,
                             bool includeFrom, bool quiet) {
  // Items are only added before the sequence starts, so this list holds still while it runs.
  std::vector<SequenceItem>& items = C(slot).items;
  const size_t n = items.size();
  const bool forward = to >= from;
  for (size_t k = 0; k < n; ++k) {
    SequenceItem& item = items[forward ? k : n - 1 - k];
    if (item.slot == 0) {
      float t = item.at;
      bool fire = forward ? ((t > from || (includeFrom && t >= from)) && t <= to) : (t < from && t >= to);
      if (fire && !quiet && item.callback) {
        std::function<void()> running = std::move(item.callback);
        item.callback = nullptr;
        try {
          running();
        } catch (...) {
          if (!item.callback) item.callback = std::move(running);
          throw;
        }
        if (!item.callback) item.callback = std::move(running);
        if (!Still(slot, generation, serial)) return false;
      }
      continue;
    }
    if (!Valid(item.slot, item.generation)) continue;
    const Hot& child = H(item.slot);
    if (!OwnersAlive(child)) {
      KillSlot(item.slot, false);
      continue;
    }
    if (forward && static_cast<double>(to) + kEpsilon < item.at) continue;
    double local = std::clamp(static_cast<double>(to) - item.at, 0.0, FullDuration(child));
    if (forward ? (child.started && local == child.position) : (!child.started || local == child.position)) continue;
    GoTo(item.slot, local, false, quiet);
    if (!Still(slot, generation, serial)) return false;
  }
  return true;
}

void TweenManager::Startup(uint32_t slot) {
  Cold& c = C(slot);
  const Kind kind = H(slot).kind;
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
  if (loopType == LoopType::Yoyo && (loopIndex & 1)) u = 1 - u;
  float e;
  if (u <= 0) e = 0;
  else if (u >= 1) e = 1;
  else if (ease == Ease::Custom && c.curve) e = c.curve(u);
  else e = Evaluate(ease, u, overshoot);
  // Incremental loops stack the start-to-end difference once per finished loop.
  const auto k = static_cast<float>(loopType == LoopType::Incremental ? loopIndex : 0);
  switch (kind) {
    case Kind::Float: {
      float v = Mix(a.f(), b.f(), e);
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
        if (c.path.closed && ahead > 1) ahead -= 1;
        Vec3 dir = PathPoint(c, std::min(ahead, 1.0f)) - p;
        if (dir.SqrLength() < 1e-10f) dir = p - PathPoint(c, e - c.path.lookAhead);
        if (dir.SqrLength() >= 1e-10f) c.orient(Quat::LookRotation(dir, c.path.up));
      }
      break;
    }
    case Kind::OffsetVec3: c.setVec3(e >= 1 ? a.vec3() : a.vec3() + OffsetAt(c, e)); break;
    case Kind::OffsetQuat:
      c.setQuat(e >= 1 ? a.quat() : (a.quat() * Quat::Euler(OffsetAt(c, e))).Normalized());
      break;
    case Kind::Sequence: break;
  }
}

// ---- ending ----

void TweenManager::KillSlot(uint32_t slot, bool callbacks) {
  Hot& h = H(slot);
  if (h.killed) return;
  // Nothing may reach into a destroyed owner, not even OnKill.
  if (!OwnersAlive(h)) callbacks = false;
  h.killed = true;
  const bool sequence = h.kind == Kind::Sequence;
  slots_[slot].generation = NextGeneration();
  pendingRelease_.push_back(slot);
  if (sequence) {
    for (const SequenceItem& item : C(slot).items)
      if (item.slot != 0 && Valid(item.slot, item.generation)) KillSlot(item.slot, callbacks);
  }
  if (callbacks && C(slot).onKill) {
    std::function<void()> onKill = std::move(C(slot).onKill);
    try {
      onKill();
    } catch (const std::exception& e) {
      LogError(std::string("OnKill of a tween failed: ") + e.what());
    } catch (...) {
      LogError("OnKill of a tween failed");
    }
  }
}

void TweenManager::CompleteSlot(uint32_t slot) { Advance(slot, H(slot).position, true); }

void TweenManager::ReleasePending() {
  // Dropping captured state runs game destructors, which may reach back in: defer what they do.
  ++busy_;
  while (!pendingRelease_.empty()) {
    uint32_t slot = pendingRelease_.back();
    pendingRelease_.pop_back();
    uint32_t dense = slots_[slot].dense;
    auto last = static_cast<uint32_t>(hot_.size() - 1);
    if (dense != last) {
      hot_[dense] = hot_[last];
      slots_[hot_[dense].slot].dense = dense;
    }
    hot_.pop_back();
    Cold& c = C(slot);
    c.getFloat = nullptr;
    c.setFloat = nullptr;
    c.getVec3 = nullptr;
    c.setVec3 = nullptr;
    c.getQuat = nullptr;
    c.setQuat = nullptr;
    c.getColor = nullptr;
    c.setColor = nullptr;
    c.curve = nullptr;
    c.onStart = nullptr;
    c.onUpdate = nullptr;
    c.onStepComplete = nullptr;
    c.onComplete = nullptr;
    c.onKill = nullptr;
    c.orient = nullptr;
    c.textId.clear();
    c.points.clear();
    c.controls.clear();
    c.lengths.clear();
    c.items.clear();
    c.lastPlaced = 0;
    c.path = PathOptions{};
    slots_[slot].inUse = false;
    free_.push_back(slot);
  }
  --busy_;
}

// ---- by identifier and target ----

bool TweenManager::Matches(uint32_t slot, const TweenId& id) {
  const Hot& h = H(slot);
  if (!h.hasId || id.empty() || h.textId != id.isText() || h.idKey != id.key()) return false;
  return !h.textId || C(slot).textId == id.text();
}

bool TweenManager::HasOwner(const Hot& h, const Object* object) const {
  if (!object) return false;
  ObjectId id = object->Id();
  return (h.hasTarget && h.target == id) || (h.hasLink && h.link == id);
}

template <class Pred, class Op>
int TweenManager::ForEachTopLevel(Pred pred, Op op) {
  Busy busy(*this);
  int count = 0;
  // Tweens that the callbacks create on the way are left alone.
  const size_t n = hot_.size();
  for (size_t i = 0; i < n && i < hot_.size(); ++i) {
    const Hot& h = hot_[i];
    if (h.killed || h.parent != 0) continue;
    uint32_t slot = h.slot;
    if (!pred(slot)) continue;
    ++count;
    op(slot);
  }
  return count;
}

int TweenManager::Kill(const TweenId& id, bool complete) {
  if (id.empty()) return 0;
  return ForEachTopLevel([&](uint32_t s) { return Matches(s, id); },
                         [&](uint32_t s) { complete ? CompleteSlot(s) : KillSlot(s, true); });
}

int TweenManager::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  return ForEachTopLevel([&](uint32_t s) { return HasOwner(H(s), target); },
                         [&](uint32_t s) { complete ? CompleteSlot(s) : KillSlot(s, true); });
}

int TweenManager::KillAll(bool complete) {
  return ForEachTopLevel([](uint32_t) { return true; },
                         [&](uint32_t s) { complete ? CompleteSlot(s) : KillSlot(s, true); });
}

int TweenManager::Pause(const TweenId& id) {
  return ForEachTopLevel([&](uint32_t s) { return Matches(s, id); }, [&](uint32_t s) { H(s).paused = true; });
}

int TweenManager::Play(const TweenId& id) {
  return ForEachTopLevel([&](uint32_t s) { return Matches(s, id); }, [&](uint32_t s) { H(s).paused = false; });
}

int TweenManager::PauseTarget(const Object* target) {
  return ForEachTopLevel([&](uint32_t s) { return HasOwner(H(s), target); },
                         [&](uint32_t s) { H(s).paused = true; });
}

int TweenManager::PlayTarget(const Object* target) {
  return ForEachTopLevel([&](uint32_t s) { return HasOwner(H(s), target); },
                         [&](uint32_t s) { H(s).paused = false; });
}

bool TweenManager::IsTweening(const TweenId& id, bool playingOnly) const {
  if (id.empty()) return false;
  for (const Hot& h : hot_) {
    if (h.killed || h.parent != 0 || !h.hasId || (playingOnly && h.paused) || !OwnersAlive(h)) continue;
    if (h.textId != id.isText() || h.idKey != id.key()) continue;
    if (!h.textId || cold_[h.slot].textId == id.text()) return true;
  }
  return false;
}

int TweenManager::TotalPlaying() const {
  int n = 0;
  for (const Hot& h : hot_)
    if (!h.killed && h.parent == 0 && !h.paused && OwnersAlive(h)) ++n;
  return n;
}

int TweenManager::TotalActive() const {
  int n = 0;
  for (const Hot& h : hot_)
    if (!h.killed && h.parent == 0 && OwnersAlive(h)) ++n;
  return n;
}

}  // namespace engine
