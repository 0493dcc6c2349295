#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/math/vec.h"
#include "engine/tween/ease.h"

namespace engine {

class Object;
class TweenManager;

// What a tween does after each pass from start to end.
enum class LoopType : uint8_t {
  Restart,      // jump back to the start
  Yoyo,         // play back to the start, then forward again
  Incremental,  // carry on from the end: each loop adds the start-to-end difference again (sequences restart)
};

// Which clock drives a tween.
enum class UpdateMode : uint8_t {
  Scaled,         // game time, after Update; stands still while the time scale is 0
  Unscaled,       // real time, after Update; ignores the time scale
  Fixed,          // each fixed step, before physics, by the fixed step
  FixedUnscaled,  // each fixed step at real-time pace; after Update while the time scale is 0 (no fixed steps run)
};

// How a rotation given as Euler angles travels.
enum class RotateMode : uint8_t {
  Fast,   // the shortest way to the end orientation
  Euler,  // through the Euler angles as given, so 0 -> 720 turns twice and relative spins keep their direction
};

// Catmull-Rom path settings.
struct PathOptions {
  bool closed = false;  // return to the start point at the end
  int resolution = 10;  // samples per segment for even speed along the curve
  // Above 0: face along the path, looking this share of the whole path ahead (0.01 is a good start).
  float lookAhead = 0;
  Vec3 up = Vec3::Up();
};

// Integer (an object's HashCode()) or text; the two never match each other.
class TweenId {
 public:
  TweenId() = default;
  template <std::integral T>
  TweenId(T number) : kind_(Kind::Number), key_(static_cast<int64_t>(number)) {}
  TweenId(std::string_view text);
  TweenId(const char* text) : TweenId(std::string_view(text ? text : "")) {}
  TweenId(const std::string& text) : TweenId(std::string_view(text)) {}

  bool empty() const { return kind_ == Kind::None; }
  bool isText() const { return kind_ == Kind::Text; }
  int64_t key() const { return key_; }  // the number, or a hash of the text
  const std::string& text() const;
  // Equal texts share one kept copy, so comparing the copies' addresses compares the texts.
  bool operator==(const TweenId& o) const { return kind_ == o.kind_ && key_ == o.key_ && text_ == o.text_; }

 private:
  enum class Kind : uint8_t { None, Number, Text };
  Kind kind_ = Kind::None;
  int64_t key_ = 0;
  // The text, kept once for the process: a text id is made at every call that names it, and the
  // few texts a game uses then cost no heap block after the first time.
  const std::string* text_ = nullptr;
};

// The controls every tween handle has; setters chain. A handle is a slot plus the generation it was
// issued with: once the tween has ended every call is a harmless no-op.
template <class Self>
class TweenControls {
 public:
  Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  Self& SetEase(std::function<float(float)> curve);
  // count -1: endless.
  Self& SetLoops(int count, LoopType type = LoopType::Restart);
  // Seconds on the tween's own clock before it starts; set it before the first update.
  Self& SetDelay(float seconds);
  Self& SetId(const TweenId& id);
  // The object the tween animates: Tween::KillTarget/PauseTarget/PlayTarget find it by this, and the
  // tween is dropped without any callback once the object is destroyed.
  Self& SetTarget(const Object* target);
  // A second owner with the same lifetime rule (e.g. the component that started the tween).
  Self& SetLink(const Object* owner);
  Self& SetUpdate(UpdateMode mode);

  Self& OnStart(std::function<void()> callback);         // after the delay, before the first value
  Self& OnUpdate(std::function<void()> callback);        // after each new value
  Self& OnStepComplete(std::function<void()> callback);  // at the end of each loop
  Self& OnComplete(std::function<void()> callback);      // at the very end; never on a kill
  Self& OnKill(std::function<void()> callback);          // whenever the tween goes away, after OnComplete too

  // Stops the tween where it is (complete: jump to the end and run OnComplete first).
  void Kill(bool complete = false) const;
  // Jumps to the end (for endless loops the end of the current loop) and runs OnComplete.
  void Complete() const;
  void Pause() const;
  void Play() const;

  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused
  float Elapsed() const;   // seconds played, delay excluded, every loop included
  float Duration() const;  // one loop
  int CompletedLoops() const;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

 protected:
  TweenControls() = default;
  TweenControls(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  TweenManager* Live() const;
  Self& self() { return static_cast<Self&>(*this); }

  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0: never issued
};

// A single tween.
class TweenHandle : public TweenControls<TweenHandle> {
 public:
  TweenHandle() = default;
  // End given as an offset from the value the tween starts from.
  TweenHandle& SetRelative(bool relative = true);
  // Swaps the ends: jumps to the given end value now and plays to the value it had.
  TweenHandle& From();
  // Rounds every value to whole numbers.
  TweenHandle& SetSnapping(bool snapping = true);

 private:
  friend class TweenManager;
  using TweenControls::TweenControls;
};

// Tweens and callbacks on one timeline. A tween placed in a sequence is driven by the sequence alone;
// build the sequence before its first update.
class TweenSequence : public TweenControls<TweenSequence> {
 public:
  TweenSequence() = default;
  TweenSequence& Append(const TweenHandle& tween);    // after everything so far
  TweenSequence& Append(const TweenSequence& inner);
  TweenSequence& Join(const TweenHandle& tween);      // together with the last one placed
  TweenSequence& Join(const TweenSequence& inner);
  TweenSequence& Insert(float atTime, const TweenHandle& tween);
  TweenSequence& Insert(float atTime, const TweenSequence& inner);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& PrependInterval(float seconds);  // moves everything placed so far later
  TweenSequence& AppendCallback(std::function<void()> callback);
  TweenSequence& InsertCallback(float atTime, std::function<void()> callback);

 private:
  friend class TweenManager;
  using TweenControls::TweenControls;
};

extern template class TweenControls<TweenHandle>;
extern template class TweenControls<TweenSequence>;

}  // namespace engine
