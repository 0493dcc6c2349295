/*
 * Ends tweens, recycles their slots and carries out the searches by identifier and owner. A
 * tween's Hot record sits in a packed array that is scanned, its Cold record stays at its slot
 * number, and slots_ links the two. KillSlot only marks a tween and queues its slot;
 * ReleasePending later compacts the array and drops the callbacks, so indices stay valid while a
 * loop runs. The bulk operations share ForEachTopLevel, giving it a test and an action.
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

// ---- ending ----

void TweenManager::KillSlot(uint32_t slot, bool callbacks) {
  Hot& h = H(slot);
  // A second kill, perhaps from a callback, would queue the slot twice and free it twice.
  if (h.killed) return;
  // Nothing may reach into a destroyed owner, not even OnKill.
  if (!OwnersAlive(h)) callbacks = false;
  h.killed = true;
  const bool sequence = h.kind == Kind::Sequence;
  // The new generation makes existing references to this slot stale at once, though its data stays
  // until release.
  slots_[slot].generation = NextGeneration();
  pendingRelease_.push_back(slot);
  if (sequence) {
    // Slot 0 marks an item without a tween. The generation test skips children that already ended
    // and whose slot may serve another tween.
    for (const SequenceItem& item : C(slot).items)
      if (item.slot != 0 && Valid(item.slot, item.generation)) KillSlot(item.slot, callbacks);
  }
  if (callbacks && C(slot).onKill) {
    // Moved to a local first, so the function being run stays intact whatever the callback does to
    // the tween storage.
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

// Leaves the ending to Advance, called with the position unchanged and true as its last argument.
void TweenManager::CompleteSlot(uint32_t slot) { Advance(slot, H(slot).position, true); }

void TweenManager::ReleasePending() {
  // Dropping captured state runs game destructors, which may reach back in: defer what they do.
  ++busy_;
  // Testing the queue on each pass also releases slots that were queued by destructors run in this
  // loop.
  while (!pendingRelease_.empty()) {
    uint32_t slot = pendingRelease_.back();
    pendingRelease_.pop_back();
    uint32_t dense = slots_[slot].dense;
    auto last = static_cast<uint32_t>(hot_.size() - 1);
    // Fills the gap with the last record. Releasing index 2 of 5 copies record 4 to index 2 and
    // points its slot there, so the order of hot_ is not kept.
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
    c.textId = nullptr;
    KeepShape(c);
    c.items.clear();
    c.lastPlaced = 0;
    c.path = PathOptions{};
    // Freed only after the callbacks are gone, so a destructor that makes a tween cannot be given
    // this half-cleared slot.
    slots_[slot].inUse = false;
    free_.push_back(slot);
  }
  --busy_;
}

// ---- by identifier and target ----

bool TweenManager::Matches(uint32_t slot, const TweenId& id) {
  const Hot& h = H(slot);
  // The cheap tests come first; for text, equal keys are not enough, so the strings are compared
  // too.
  if (!h.hasId || id.empty() || h.textId != id.isText() || h.idKey != id.key()) return false;
  return !h.textId || (C(slot).textId && *C(slot).textId == id.text());
}

bool TweenManager::HasOwner(const Hot& h, const Object* object) const {
  if (!object) return false;
  // Compares ids, not stored pointers, so a destroyed owner is not dereferenced.
  ObjectId id = object->Id();
  return (h.hasTarget && h.target == id) || (h.hasLink && h.link == id);
}

template <class Pred, class Op>
int TweenManager::ForEachTopLevel(Pred pred, Op op) {
  Busy busy(*this);
  int count = 0;
  // Tweens that the callbacks create on the way are left alone.
  const size_t n = hot_.size();
  // The second bound guards against an array that became shorter during the loop.
  for (size_t i = 0; i < n && i < hot_.size(); ++i) {
    const Hot& h = hot_[i];
    if (h.killed || h.parent != 0) continue;
    // Copied before the action, which may grow hot_ and leave h dangling.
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
  // Only sets a flag; tweens that were already paused are counted too.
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
    // Unlike the bulk operations, this also ignores tweens whose owners are gone.
    if (h.killed || h.parent != 0 || !h.hasId || (playingOnly && h.paused) || !OwnersAlive(h)) continue;
    if (h.textId != id.isText() || h.idKey != id.key()) continue;
    if (!h.textId || (cold_[h.slot].textId && *cold_[h.slot].textId == id.text())) return true;
  }
  return false;
}

int TweenManager::TotalPlaying() const {
  int n = 0;
  for (const Hot& h : hot_)
    if (!h.killed && h.parent == 0 && !h.paused && OwnersAlive(h)) ++n;
  return n;
}

// Counts paused tweens too, unlike TotalPlaying; a sequence with three children counts as one in
// both.
int TweenManager::TotalActive() const {
  int n = 0;
  for (const Hot& h : hot_)
    if (!h.killed && h.parent == 0 && OwnersAlive(h)) ++n;
  return n;
}

}  // namespace engine
