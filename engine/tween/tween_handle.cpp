/*
 * Gives game code chainable controls over a tween without handing it a pointer. A handle call
 * resolves its slot and generation through Live(), then edits the tween's entries in the current
 * world's TweenManager, or does nothing and returns a default once the tween is gone. Flags and
 * numbers go into the H() entry, callbacks and curves into the C() entry. Sequence calls leave
 * placement to AppendItem and AppendCallback, passing a time and a flag for "at the end". Delay,
 * relative mode and sequence content must be settled before the tween starts.
 */
#include "engine/tween/tween_handle.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/tween/tween_manager.h"

namespace engine {

// Empty text leaves the id in its None state, so SetId with it clears an earlier id.
TweenId::TweenId(std::string_view text) {
  if (text.empty()) return;
  kind_ = Kind::Text;
  // FNV-1a: a quick key to compare before the text itself.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char ch : text) {
    hash ^= ch;
    hash *= 1099511628211ull;
  }
  key_ = static_cast<int64_t>(hash);
  // std::less<> lets find() take the string_view directly, so a std::string is built only at the
  // first use of a text. Set nodes do not move on insertion, which keeps earlier text_ pointers
  // valid.
  static std::set<std::string, std::less<>> kept;
  auto it = kept.find(text);
  if (it == kept.end()) it = kept.emplace(text).first;
  text_ = &*it;
}

// Number and empty ids share one static empty string, so the returned reference outlives the id.
const std::string& TweenId::text() const {
  static const std::string none;
  return text_ ? *text_ : none;
}

template <class Self>
TweenManager* TweenControls<Self>::Live() const {
  // A default-made handle is turned away before the world is touched. Below, H() is reached only
  // after Valid() has accepted the slot.
  if (generation_ == 0 || !World::HasCurrent()) return nullptr;
  TweenManager* m = World::Current().GetSystem<TweenManager>();
  // A tween whose owner is gone reads as ended even before its next tick drops it.
  return m && m->Valid(slot_, generation_) && m->OwnersAlive(m->H(slot_)) ? m : nullptr;
}

template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease, float overshoot) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    h.ease = ease;
    // A NaN or infinite overshoot would spread into the eased values, so the default takes its
    // place.
    h.overshoot = std::isfinite(overshoot) ? overshoot : kDefaultOvershoot;
    m->C(slot_).curve = nullptr;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetEase(std::function<float(float)> curve) {
  if (TweenManager* m = Live()) {
    // The test must come before the move below, which may empty curve. An empty function falls
    // back to Linear.
    m->H(slot_).ease = curve ? Ease::Custom : Ease::Linear;
    m->C(slot_).curve = std::move(curve);
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetLoops(int count, LoopType type) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    // Zero plays once and anything below -1 counts as endless, so loops ends up as either -1 or a
    // positive count.
    if (count == 0) count = 1;
    if (count < -1) count = -1;
    if (count < 0 && h.parent != 0) {
      LogWarning("Endless loops inside a sequence play once");
      count = 1;
    }
    h.loops = count;
    h.loopType = type;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    if (h.started) LogWarning("SetDelay comes too late: the tween has already started");
    else h.delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetId(const TweenId& id) {
  if (TweenManager* m = Live()) {
    // An empty id clears the earlier one. For text, idKey holds the hash and textId the address of
    // the kept copy, not of the caller's string.
    auto& h = m->H(slot_);
    h.hasId = !id.empty();
    h.textId = id.isText();
    h.idKey = id.key();
    m->C(slot_).textId = id.isText() ? &id.text() : nullptr;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetTarget(const Object* target) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    // The object's id is stored, not its pointer, so nothing dangles when the object is destroyed.
    // The flag tells a tween without a target from one whose target is gone.
    h.hasTarget = target != nullptr;
    h.target = target ? target->Id() : ObjectId{};
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetLink(const Object* owner) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    h.hasLink = owner != nullptr;
    h.link = owner ? owner->Id() : ObjectId{};
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetUpdate(UpdateMode mode) {
  if (TweenManager* m = Live()) m->H(slot_).mode = mode;
  return self();
}

// As with the other callback setters, a second call replaces the first callback and an empty
// function removes it.
template <class Self>
Self& TweenControls<Self>::OnStart(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->C(slot_).onStart = std::move(callback);
  return self();
}

template <class Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->C(slot_).onUpdate = std::move(callback);
  return self();
}

template <class Self>
Self& TweenControls<Self>::OnStepComplete(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->C(slot_).onStepComplete = std::move(callback);
  return self();
}

template <class Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->C(slot_).onComplete = std::move(callback);
  return self();
}

template <class Self>
Self& TweenControls<Self>::OnKill(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->C(slot_).onKill = std::move(callback);
  return self();
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) const {
  TweenManager* m = Live();
  if (!m) return;
  if (m->H(slot_).parent != 0) {
    LogWarning("A tween inside a sequence goes with its sequence; kill the sequence instead");
    return;
  }
  // Holds back the release of waiting slots until this scope closes; ~Busy() flushes them when the
  // last guard goes.
  TweenManager::Busy busy(*m);
  if (complete) m->CompleteSlot(slot_);
  else m->KillSlot(slot_, true);
}

template <class Self>
void TweenControls<Self>::Complete() const {
  Kill(true);
}

// Silently ignored for a tween inside a sequence, which follows the sequence's clock.
template <class Self>
void TweenControls<Self>::Pause() const {
  if (TweenManager* m = Live(); m && m->H(slot_).parent == 0) m->H(slot_).paused = true;
}

template <class Self>
void TweenControls<Self>::Play() const {
  if (TweenManager* m = Live(); m && m->H(slot_).parent == 0) m->H(slot_).paused = false;
}

template <class Self>
bool TweenControls<Self>::IsActive() const {
  return Live() != nullptr;
}

template <class Self>
bool TweenControls<Self>::IsPlaying() const {
  TweenManager* m = Live();
  // A tween still waiting out its delay counts as playing, since only the pause flag is read.
  return m && !m->H(slot_).paused;
}

template <class Self>
float TweenControls<Self>::Elapsed() const {
  TweenManager* m = Live();
  if (!m) return 0;
  const auto& h = m->H(slot_);
  // position includes the delay: with a delay of 0.5, position 1.25 gives 0.75, and anything
  // during the delay is clamped to 0.
  return static_cast<float>(std::max(0.0, h.position - h.delay));
}

template <class Self>
float TweenControls<Self>::Duration() const {
  TweenManager* m = Live();
  return m ? m->H(slot_).duration : 0;
}

template <class Self>
int TweenControls<Self>::CompletedLoops() const {
  TweenManager* m = Live();
  return m ? m->H(slot_).completedLoops : 0;
}

// The member bodies are visible only here, so these instantiations supply the code behind the
// header's extern templates. Another handle type needs a line in both places.
template class TweenControls<TweenHandle>;
template class TweenControls<TweenSequence>;

// ---- single tweens ----

TweenHandle& TweenHandle::SetRelative(bool relative) {
  if (TweenManager* m = Live()) {
    auto& h = m->H(slot_);
    if (h.started) LogWarning("SetRelative comes too late: the tween has already started");
    else h.relative = relative;
  }
  return *this;
}

// Takes effect at once, so SetRelative and SetSnapping must come earlier in the chain to shape the
// value it writes.
TweenHandle& TweenHandle::From() {
  if (TweenManager* m = Live()) m->ApplyFrom(slot_);
  return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snapping) {
  if (TweenManager* m = Live()) m->H(slot_).snapping = snapping;
  return *this;
}

// ---- sequences ----

TweenSequence& TweenSequence::Append(const TweenHandle& tween) {
  // The time 0 is a filler: with the last argument true, AppendItem places the tween at the
  // sequence's current end.
  if (TweenManager* m = Live()) m->AppendItem(slot_, generation_, 0, tween.slot(), tween.generation(), true);
  return *this;
}

TweenSequence& TweenSequence::Append(const TweenSequence& inner) {
  if (TweenManager* m = Live()) m->AppendItem(slot_, generation_, 0, inner.slot(), inner.generation(), true);
  return *this;
}

// lastPlaced is the start time of the latest tween placed, by Insert too; AppendCallback and
// AppendInterval leave it alone.
TweenSequence& TweenSequence::Join(const TweenHandle& tween) {
  if (TweenManager* m = Live())
    m->AppendItem(slot_, generation_, m->C(slot_).lastPlaced, tween.slot(), tween.generation(), false);
  return *this;
}

TweenSequence& TweenSequence::Join(const TweenSequence& inner) {
  if (TweenManager* m = Live())
    m->AppendItem(slot_, generation_, m->C(slot_).lastPlaced, inner.slot(), inner.generation(), false);
  return *this;
}

TweenSequence& TweenSequence::Insert(float atTime, const TweenHandle& tween) {
  if (TweenManager* m = Live()) m->AppendItem(slot_, generation_, atTime, tween.slot(), tween.generation(), false);
  return *this;
}

TweenSequence& TweenSequence::Insert(float atTime, const TweenSequence& inner) {
  if (TweenManager* m = Live()) m->AppendItem(slot_, generation_, atTime, inner.slot(), inner.generation(), false);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (TweenManager* m = Live()) {
    // A gap is no item, just a longer duration: after a 2 second tween and a 1 second interval the
    // next Append starts at 3.
    auto& h = m->H(slot_);
    if (h.started) LogError("A sequence cannot change once it has started");
    else if (seconds > 0 && std::isfinite(seconds)) h.duration += seconds;
  }
  return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
  if (TweenManager* m = Live()) m->PrependInterval(slot_, generation_, seconds);
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
  if (TweenManager* m = Live()) m->AppendCallback(slot_, generation_, 0, std::move(callback), true);
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float atTime, std::function<void()> callback) {
  if (TweenManager* m = Live()) m->AppendCallback(slot_, generation_, atTime, std::move(callback), false);
  return *this;
}

}  // namespace engine
