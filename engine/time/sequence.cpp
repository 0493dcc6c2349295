/*
 * Runs coroutines as cooperative sequences. Start, or a co_await on a Sequence, hands the
 * coroutine to the scheduler, which gives it a slot and resumes it at once; an awaitable then
 * records in that slot what it waits for. At each resume point of the frame, ResumeWhere walks the
 * slots and resumes those that are ready. Parent and child are linked by slot, so that the end of
 * a child wakes its parent. Release destroys the coroutine, and its memory goes back to a pool
 * unless it is large.
 */
#include "engine/time/sequence.h"

#include <array>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/time/sequence_scheduler.h"

namespace engine {
namespace {

// Coroutine frames in size classes of 64 bytes, recycled.
struct FramePool {
  static constexpr std::size_t kClass = 64;
  // Sizes up to 31 * 64 = 1984 bytes are pooled; larger frames go straight to the heap.
  static constexpr std::size_t kClasses = 32;
  std::array<std::vector<void*>, kClasses> free;
  // Room for the frames a busy level keeps at once, so that handing one back takes no heap block.
  FramePool() {
    for (auto& list : free) list.reserve(64);
  }
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};
FramePool& Frames() {
  static FramePool pool;
  return pool;
}

SequenceScheduler& Scheduler() { return World::Current().sequences(); }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  // Rounds up: 130 bytes give (130 + 63) / 64 = class 3. A new block gets the full 192 bytes of
  // its class, so it fits whichever frame of that class reuses it.
  std::size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
  if (cls < FramePool::kClasses) {
    auto& list = Frames().free[cls];
    if (!list.empty()) {
      void* p = list.back();
      list.pop_back();
      return p;
    }
    return ::operator new(cls * FramePool::kClass);
  }
  return ::operator new(size);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) {
  // Must match the rounding in operator new, or a block would land in the list of another size.
  std::size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
  if (cls < FramePool::kClasses) {
    Frames().free[cls].push_back(p);
    return;
  }
  ::operator delete(p);
}

void Sequence::promise_type::unhandled_exception() {
  try {
    // Rethrown to learn its type. Once this function returns, the coroutine counts as done, so a
    // parent awaiting it goes on as after a normal end.
    throw;
  } catch (const std::exception& e) {
    LogError(std::string("Sequence stopped by an error: ") + e.what());
  } catch (...) {
    LogError("Sequence stopped by an unknown error");
  }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
  return Scheduler().StartChild(parent.promise().slot, child);
}

void NextFrame::await_suspend(Sequence::Handle h) const {
  Scheduler().SetWait(h.promise().slot, SequenceScheduler::Wait::NextFrame);
}
void NextFixedStep::await_suspend(Sequence::Handle h) const {
  Scheduler().SetWait(h.promise().slot, SequenceScheduler::Wait::FixedStep);
}
void EndOfFrame::await_suspend(Sequence::Handle h) const {
  Scheduler().SetWait(h.promise().slot, SequenceScheduler::Wait::EndOfFrame);
}
void WaitSeconds::await_suspend(Sequence::Handle h) const {
  // Zero or negative seconds still wait for a later frame, because Ready asks for one.
  Scheduler().SetWait(h.promise().slot, SequenceScheduler::Wait::GameSeconds, World::Current().time().time + seconds);
}
void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
  Scheduler().SetWait(h.promise().slot, SequenceScheduler::Wait::RealSeconds,
                      World::Current().time().unscaledTime + seconds);
}
void WaitForSequence::await_suspend(Sequence::Handle h) const { Scheduler().SetWaitForOther(h.promise().slot, other); }

// The context points at the predicate inside the suspended coroutine's own frame, so it lasts as
// long as the wait.
void detail::AwaitPredicate(Sequence::Handle h, bool (*check)(void*), void* context, bool expected) {
  Scheduler().SetPredicate(h.promise().slot, check, context, expected);
}

bool SequenceHandle::IsRunning() const { return World::HasCurrent() && Scheduler().IsRunning(*this); }
void SequenceHandle::Stop() const {
  if (World::HasCurrent()) Scheduler().Stop(*this);
}

// ---- scheduler ----

SequenceScheduler::~SequenceScheduler() { StopAll(); }

uint32_t SequenceScheduler::Allocate(Sequence::Handle h, ObjectId owner) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{});
  }
  Entry& e = entries_[slot];
  // The slot's last user is wiped except for the generation, which keeps old handles from matching
  // the new sequence.
  uint32_t gen = e.generation;
  e = Entry{};
  e.generation = gen;
  e.handle = h;
  e.owner = owner;
  e.inUse = true;
  h.promise().slot = slot;
  ++running_;
  return slot;
}

SequenceHandle SequenceScheduler::Start(Sequence sequence, ObjectId owner) {
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  uint32_t slot = Allocate(h, owner);
  // Made before Resume, since the sequence may end in its first run and free the slot; the handle
  // is then simply stale.
  SequenceHandle handle{slot, entries_[slot].generation};
  Resume(slot);
  return handle;
}

bool SequenceScheduler::StartChild(uint32_t parentSlot, Sequence::Handle child) {
  uint32_t slot = Allocate(child, entries_[parentSlot].owner);
  // The slot can be freed and given to another sequence during Resume, so inUse alone wouldn't
  // show whether this child still runs.
  uint32_t gen = entries_[slot].generation;
  entries_[slot].parent = parentSlot;
  entries_[parentSlot].child = slot;
  entries_[parentSlot].wait = Wait::Child;
  Resume(slot);
  // Finished at once: the parent goes on without suspending.
  bool stillRunning = entries_[slot].inUse && entries_[slot].generation == gen;
  if (!stillRunning) {
    entries_[parentSlot].wait = Wait::None;
    entries_[parentSlot].child = 0;
  }
  return stillRunning;
}

void SequenceScheduler::Resume(uint32_t slot) {
  Entry* e = &entries_[slot];
  e->wait = Wait::None;
  // While this is set, Stop with this slot's handle only marks the entry, so a sequence can stop
  // itself without losing its frame in mid-run.
  e->resuming = true;
  Sequence::Handle h = e->handle;
  h.resume();
  e = &entries_[slot];  // entries_ may have grown
  e->resuming = false;
  if (h.done() || e->stopRequested) {
    bool completed = h.done() && !e->stopRequested;
    uint32_t parent = e->parent;
    if (completed && parent && entries_[parent].inUse && entries_[parent].wait == Wait::Child &&
        entries_[parent].child == slot) {
      // Freed before the parent runs, so that the slot and the memory can serve the next child it
      // awaits.
      Release(slot);
      entries_[parent].child = 0;
      if (entries_[parent].resuming) entries_[parent].wait = Wait::None;  // still inside StartChild
      else if (entries_[parent].stopRequested) Finish(parent);
      else Resume(parent);
      return;
    }
    Finish(slot);
  }
}

void SequenceScheduler::Release(uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.inUse) return;
  Sequence::Handle h = e.handle;
  e.inUse = false;
  e.handle = {};
  if (++e.generation == 0) e.generation = 1;
  free_.push_back(slot);
  --running_;
  // Destroyed last: destructors of the coroutine's locals may call back into the scheduler, which
  // by then sees a free slot.
  if (h) h.destroy();
}

void SequenceScheduler::Finish(uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.inUse) return;
  // The links are copied because Release gives the slot away. With slot 1 awaiting 2 and 2
  // awaiting 3, Finish(1) frees 1, then 2, then 3; each child finds its parent already released
  // and doesn't climb back.
  uint32_t child = e.child;
  uint32_t parent = e.parent;
  Release(slot);
  if (child && entries_[child].inUse && entries_[child].parent == slot) Finish(child);
  // A stopped child takes its parent with it: they are one sequence to the caller.
  if (parent && entries_[parent].inUse && entries_[parent].child == slot) {
    entries_[parent].child = 0;
    Stop({parent, entries_[parent].generation});
  }
}

void SequenceScheduler::Stop(SequenceHandle handle) {
  if (!IsRunning(handle)) return;
  Entry& e = entries_[handle.slot];
  if (e.resuming) {
    e.stopRequested = true;  // destroyed as soon as it suspends
    return;
  }
  // Stop the outermost sequence of a child chain so no parent waits forever.
  uint32_t top = handle.slot;
  while (entries_[top].parent && entries_[entries_[top].parent].inUse) top = entries_[top].parent;
  if (entries_[top].resuming) {
    entries_[top].stopRequested = true;
    return;
  }
  Finish(top);
}

// A sequence marked for stopping already counts as ended, even while its code still runs, so a
// second Stop does nothing.
bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
  return handle.slot > 0 && handle.slot < entries_.size() && entries_[handle.slot].inUse &&
         entries_[handle.slot].generation == handle.generation && !entries_[handle.slot].stopRequested;
}

void SequenceScheduler::StopAllOwnedBy(ObjectId owner) {
  for (uint32_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].inUse && entries_[i].owner == owner && !entries_[i].parent) Stop({i, entries_[i].generation});
}

void SequenceScheduler::StopOrphans() {
  for (uint32_t i = 1; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.inUse || e.parent) continue;
    if (!World::OwnerIsActive(e.owner)) Stop({i, e.generation});
  }
}

void SequenceScheduler::StopAll() {
  for (uint32_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].inUse && !entries_[i].parent) {
      entries_[i].resuming = false;
      Finish(i);
    }
}

void SequenceScheduler::SetWait(uint32_t slot, Wait wait, double until) {
  Entry& e = entries_[slot];
  e.wait = wait;
  e.until = until;
  e.frame = time_.frameCount;
  e.pass = pass_;
}

void SequenceScheduler::SetPredicate(uint32_t slot, bool (*check)(void*), void* context, bool expected) {
  SetWait(slot, Wait::Predicate);
  Entry& e = entries_[slot];
  e.check = check;
  e.context = context;
  e.expected = expected;
}

void SequenceScheduler::SetWaitForOther(uint32_t slot, SequenceHandle other) {
  SetWait(slot, Wait::Other);
  entries_[slot].other = other;
}

bool SequenceScheduler::Ready(const Entry& e) const {
  // A fixed-step wait set during pass 7 sleeps through the rest of it and is ready in pass 8, even
  // within the same frame.
  if (e.pass >= pass_) return false;  // began waiting during this very pass
  switch (e.wait) {
    // A wait begun in frame 10 before the after-update pass is passed over there and resumes in
    // frame 11.
    case Wait::NextFrame: return e.frame < time_.frameCount;
    case Wait::FixedStep: return true;
    case Wait::EndOfFrame: return true;
    case Wait::GameSeconds: return e.frame < time_.frameCount && time_.time >= e.until - 1e-9;
    case Wait::RealSeconds: return e.frame < time_.frameCount && time_.unscaledTime >= e.until - 1e-9;
    case Wait::Predicate: return e.frame < time_.frameCount && e.check(e.context) == e.expected;
    // A waiter in a higher slot than the other sequence can resume in the very pass where that one
    // ends; a waiter in a lower slot was already visited and needs another pass.
    case Wait::Other: return !IsRunning(e.other);
    default: return false;
  }
}

void SequenceScheduler::ResumeWhere(unsigned waitMask) {
  ++pass_;
  // Slots appended by resumed sequences are left for a later pass.
  size_t count = entries_.size();
  for (uint32_t i = 1; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.inUse || e.resuming || !(waitMask & Bit(e.wait))) continue;
    if (!World::OwnerIsActive(e.owner)) {
      Stop({i, e.generation});
      continue;
    }
    if (Ready(e)) Resume(i);
  }
}

void SequenceScheduler::ResumeAfterUpdate() {
  // Wait::Child is in no mask, since Resume wakes the parent directly when its child ends.
  ResumeWhere(Bit(Wait::NextFrame) | Bit(Wait::GameSeconds) | Bit(Wait::RealSeconds) | Bit(Wait::Predicate) |
              Bit(Wait::Other));
}
void SequenceScheduler::ResumeAfterFixedStep() { ResumeWhere(Bit(Wait::FixedStep)); }
void SequenceScheduler::ResumeAtEndOfFrame() { ResumeWhere(Bit(Wait::EndOfFrame)); }

}  // namespace engine
