#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

// Runs every tween of a world: fixed-step tweens in the fixed step (before physics), scaled and
// unscaled ones after Update. Game code goes through the Tween facade (engine/tween/tween.h).
class TweenManager : public System {
 public:
  TweenManager();
  ~TweenManager() override;

  int Priority() const override { return -100; }
  void FixedStep(float fixedDeltaTime) override;
  void AfterUpdate(float deltaTime, float unscaledDeltaTime) override;

  // creating: every tween starts from the getter's value when its first update comes
  TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  TweenHandle To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  TweenHandle To(std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration);
  TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  TweenHandle FromTo(std::function<void(float)> set, float start, float end, float duration);
  TweenHandle FromTo(std::function<void(Vec3)> set, Vec3 start, Vec3 end, float duration);
  TweenHandle FromTo(std::function<void(Quat)> set, Quat start, Quat end, float duration);
  TweenHandle FromTo(std::function<void(Color)> set, Color start, Color end, float duration);
  TweenHandle Rotate(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 eulerDegrees, float duration,
                     RotateMode mode = RotateMode::Fast);
  // Through the points, starting where the getter stands; orient (optional) receives the facing.
  TweenHandle Path(std::function<Vec3()> get, std::function<void(Vec3)> set, std::span<const Vec3> points,
                   float duration, PathOptions options = {}, std::function<void(Quat)> orient = {});
  // Random offsets around the start value, ending exactly on it. randomness in degrees (0..180).
  TweenHandle Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength,
                    int vibrato = 10, float randomness = 90, bool fadeOut = true);
  TweenHandle ShakeRotation(std::function<Quat()> get, std::function<void(Quat)> set, float duration,
                            Vec3 strengthDegrees, int vibrato = 10, float randomness = 90, bool fadeOut = true);
  // A push towards punch that springs back and forth to the start value; elasticity 0..1.
  TweenHandle Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                    int vibrato = 10, float elasticity = 1);
  TweenHandle PunchRotation(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 punchDegrees,
                            float duration, int vibrato = 10, float elasticity = 1);
  TweenSequence Sequence();

  // by identifier and target (top-level tweens; tweens inside a sequence follow their sequence).
  // Each returns how many tweens it touched.
  int Kill(const TweenId& id, bool complete = false);
  int KillTarget(const Object* target, bool complete = false);
  int KillAll(bool complete = false);
  int Pause(const TweenId& id);
  int Play(const TweenId& id);
  int PauseTarget(const Object* target);
  int PlayTarget(const Object* target);
  bool IsTweening(const TweenId& id, bool playingOnly = false) const;
  int TotalPlaying() const;
  int TotalActive() const;

  // settings
  // Shakes draw from this generator, so a seeded run shakes the same way every time.
  void Seed(uint32_t seed) { random_.seed(seed); }
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }
  void SetDefaultUpdate(UpdateMode mode) { defaultUpdate_ = mode; }
  UpdateMode defaultUpdate() const { return defaultUpdate_; }

 private:
  template <class>
  friend class TweenControls;
  friend class TweenHandle;
  friend class TweenSequence;

  enum class Kind : uint8_t { Float, Vec3, Color, Quat, Euler, Path, OffsetVec3, OffsetQuat, Sequence };

  // Four floats: a float, a vector, a colour, a quaternion or Euler angles.
  struct Value {
    float v[4] = {0, 0, 0, 0};
    static Value Of(float f) { return {{f, 0, 0, 0}}; }
    static Value Of(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
    static Value Of(Quat q) { return {{q.x, q.y, q.z, q.w}}; }
    static Value Of(Color c) { return {{c.r, c.g, c.b, c.a}}; }
    float f() const { return v[0]; }
    Vec3 vec3() const { return {v[0], v[1], v[2]}; }
    Quat quat() const { return {v[0], v[1], v[2], v[3]}; }
    Color color() const { return {v[0], v[1], v[2], v[3]}; }
  };

  // What the frame loop reads for every tween, packed together.
  struct Hot {
    double position = 0;  // seconds on the tween's clock since it was created, delay included
    float delay = 0;
    float duration = 0;  // one loop
    float overshoot = kDefaultOvershoot;
    int32_t loops = 1;  // -1: endless
    int32_t completedLoops = 0;
    uint32_t slot = 0;
    uint32_t parent = 0;  // slot of the sequence driving it, 0 at top level
    uint32_t pass = 0;    // tick pass in which it was created: not updated in that pass
    uint32_t serial = 0;  // bumped on every move, so a move notices being overtaken from a callback
    Kind kind = Kind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    UpdateMode mode = UpdateMode::Scaled;
    bool started = false;
    bool completed = false;
    bool paused = false;
    bool killed = false;
    bool relative = false;
    bool snapping = false;
    bool hasStart = false;  // start given (FromTo, From): the getter is not read
    bool hasTarget = false;
    bool hasLink = false;
    bool hasId = false;
    bool textId = false;
    bool legOpen = false;  // sequence: the items at the start of the current loop have run
    ObjectId target;
    ObjectId link;
    int64_t idKey = 0;
    Value start;
    Value end;
  };

  struct SequenceItem {
    float at = 0;
    uint32_t slot = 0;  // 0 for a callback
    uint32_t generation = 0;
    std::function<void()> callback;
  };

  // Bookkeeping the frame loop touches only for the tweens that use it. Lives in a deque so a
  // callback running from here stays put while new tweens are created.
  struct Cold {
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vec3()> getVec3;
    std::function<void(Vec3)> setVec3;
    std::function<Quat()> getQuat;
    std::function<void(Quat)> setQuat;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    std::function<float(float)> curve;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    const std::string* textId = nullptr;  // the id's text, kept once for the process
    // path: points as given; offsets: shake or punch keyframes
    std::vector<Vec3> points;
    // path: the curve's control points from the start, and the length walked at each sample
    std::vector<Vec3> controls;
    std::vector<float> lengths;
    PathOptions path;
    std::function<void(Quat)> orient;
    std::vector<SequenceItem> items;
    float lastPlaced = 0;  // where Join places the next item
  };

  // The buffers of a finished path, shake or punch, kept for the next one so that making one
  // during play takes no heap block.
  struct Shape {
    std::vector<Vec3> points, controls;
    std::vector<float> lengths;
  };

  struct Slot {
    uint32_t dense = 0;       // index in hot_
    uint32_t generation = 0;  // renewed when the tween ends, so stale handles are caught
    bool inUse = false;
  };

  // Defers releasing slots while callbacks may be running further up the stack.
  class Busy {
   public:
    explicit Busy(TweenManager& m) : m_(m) { ++m_.busy_; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    TweenManager& m_;
  };

  // plumbing for the handles
  bool Valid(uint32_t slot, uint32_t generation) const;
  Hot* Find(uint32_t slot, uint32_t generation);
  const Hot* Find(uint32_t slot, uint32_t generation) const;
  Hot& H(uint32_t slot) { return hot_[slots_[slot].dense]; }
  Cold& C(uint32_t slot) { return cold_[slot]; }

  uint32_t Create(Kind kind, float duration);
  TweenHandle Handle(uint32_t slot) { return TweenHandle(slot, slots_[slot].generation); }
  void ApplyFrom(uint32_t slot);
  void AppendItem(uint32_t seq, uint32_t seqGeneration, float at, uint32_t child, uint32_t childGeneration,
                  bool advanceCursor);
  void AppendCallback(uint32_t seq, uint32_t seqGeneration, float at, std::function<void()> callback,
                      bool advanceCursor);
  void PrependInterval(uint32_t seq, uint32_t seqGeneration, float seconds);

  // running
  void Tick(bool fixedStep, float deltaTime, float unscaledDeltaTime);
  void Advance(uint32_t slot, double position, bool forceComplete);
  // Moves a tween to a point of its timeline; false once it was killed or overtaken by a callback.
  bool GoTo(uint32_t slot, double position, bool forceComplete, bool quiet);
  bool GoToSequence(uint32_t slot, double position, bool forceComplete, bool quiet);
  bool MoveItems(uint32_t slot, uint32_t generation, uint32_t serial, float from, float to, bool includeFrom,
                 bool quiet);
  void Startup(uint32_t slot);
  void Apply(uint32_t slot, int loopIndex, float share);
  bool Invoke(uint32_t slot, uint32_t generation, uint32_t serial, std::function<void()>& callback);
  bool Still(uint32_t slot, uint32_t generation, uint32_t serial);
  double FullDuration(const Hot& h) const;
  bool OwnersAlive(const Hot& h) const;
  void KillSlot(uint32_t slot, bool callbacks);
  void CompleteSlot(uint32_t slot);
  void ReleasePending();
  bool Matches(uint32_t slot, const TweenId& id);
  bool HasOwner(const Hot& h, const Object* object) const;
  template <class Pred, class Op>
  int ForEachTopLevel(Pred pred, Op op);

  // offsets and paths
  void TakeShape(Cold& c);
  void KeepShape(Cold& c);
  void BuildShake(Cold& c, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut);
  void BuildPunch(Cold& c, Vec3 punch, float duration, int vibrato, float elasticity);
  Vec3 OffsetAt(const Cold& c, float share) const;
  void BuildPath(uint32_t slot, Vec3 start);
  Vec3 PathPoint(const Cold& c, float share) const;
  float Random01();

  std::vector<Hot> hot_;     // dense, active tweens only
  std::vector<Slot> slots_;  // slot 0 is never used
  std::deque<Cold> cold_;    // by slot
  std::vector<uint32_t> free_;
  std::vector<uint32_t> pendingRelease_;
  std::vector<Shape> spareShapes_;
  int busy_ = 0;
  uint32_t pass_ = 1;
  Ease defaultEase_ = Ease::OutQuad;
  UpdateMode defaultUpdate_ = UpdateMode::Scaled;
  std::mt19937 random_{0x5EEDu};
};

}  // namespace engine
