/*
 * Keeps one-shot timers in reusable slots, each named by its index and a generation that changes
 * when the slot is freed. After fills a slot, Run fires what is due, and both firing and
 * cancelling free the slot through Abort. Slot 0 is never handed out, so a default handle is never
 * pending.
 */
#include "engine/time/delay.h"

#include "engine/core/world.h"

namespace engine {

DelayHandle DelayScheduler::After(float seconds, std::function<void()> action, const Object* owner, bool realTime) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{});
  }
  Entry& e = entries_[slot];
  e.action = std::move(action);
  e.owned = owner != nullptr;
  e.owner = owner ? owner->Id() : ObjectId{};
  e.realTime = realTime;
  e.inUse = true;
  // Run skips entries made in the current frame, so even a delay of 0 seconds waits for a later
  // one.
  e.frame = time_.frameCount;
  e.due = (realTime ? time_.unscaledTime : time_.time) + seconds;
  ++pending_;
  return {slot, e.generation};
}

bool DelayScheduler::IsPending(DelayHandle h) const {
  return h.slot > 0 && h.slot < entries_.size() && entries_[h.slot].inUse && entries_[h.slot].generation == h.generation;
}

void DelayScheduler::Abort(DelayHandle h) {
  if (!IsPending(h)) return;
  Entry& e = entries_[h.slot];
  e.inUse = false;
  e.action = nullptr;
  // Old handles to the slot stop matching; 0 is skipped on wrap-around because it marks an empty
  // handle.
  if (++e.generation == 0) e.generation = 1;
  free_.push_back(h.slot);
  --pending_;
}

void DelayScheduler::Clear() {
  for (uint32_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].inUse) Abort({i, entries_[i].generation});
}

void DelayScheduler::Run() {
  size_t count = entries_.size();
  for (uint32_t i = 1; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.inUse || e.frame >= time_.frameCount) continue;
    if (e.owned && !Object::Resolve(e.owner)) {
      Abort({i, e.generation});
      continue;
    }
    double now = e.realTime ? time_.unscaledTime : time_.time;
    if (now + 1e-9 < e.due) continue;
    // Taken out, and the slot freed, before the call: the action may schedule more delays, which
    // can reuse this slot or move entries_ and leave e dangling.
    std::function<void()> action = std::move(e.action);
    Abort({i, e.generation});
    if (action) action();
  }
}

void DelayHandle::Abort() const {
  if (World::HasCurrent()) World::Current().delays().Abort(*this);
}
bool DelayHandle::IsPending() const { return World::HasCurrent() && World::Current().delays().IsPending(*this); }

DelayHandle DelayedCall(float seconds, std::function<void()> action, const Object* owner) {
  return World::Current().delays().After(seconds, std::move(action), owner, false);
}
DelayHandle DelayedCallRealTime(float seconds, std::function<void()> action, const Object* owner) {
  return World::Current().delays().After(seconds, std::move(action), owner, true);
}

}  // namespace engine
