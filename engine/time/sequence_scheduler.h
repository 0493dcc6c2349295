#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/time/sequence.h"
#include "engine/time/time.h"

namespace engine {

// Runs the sequences of one world at the points of the frame order where each waits.
class SequenceScheduler {
 public:
  enum class Wait : uint8_t { None, NextFrame, FixedStep, EndOfFrame, GameSeconds, RealSeconds, Predicate, Child, Other };

  explicit SequenceScheduler(const TimeState& time) : time_(time) {}
  ~SequenceScheduler();

  // Starts at once and runs up to its first wait. The owner's object must be active.
  SequenceHandle Start(Sequence sequence, ObjectId owner);
  void Stop(SequenceHandle handle);
  void StopAllOwnedBy(ObjectId owner);
  // Stops every sequence whose owner is gone or whose owner's object is no longer active.
  void StopOrphans();
  void StopAll();
  bool IsRunning(SequenceHandle handle) const;
  size_t RunningCount() const { return running_; }

  // Resume points of the frame order.
  void ResumeAfterUpdate();
  void ResumeAfterFixedStep();
  void ResumeAtEndOfFrame();

  // Used by the awaitables.
  void SetWait(uint32_t slot, Wait wait, double until = 0);
  void SetPredicate(uint32_t slot, bool (*check)(void*), void* context, bool expected);
  void SetWaitForOther(uint32_t slot, SequenceHandle other);
  bool StartChild(uint32_t parentSlot, Sequence::Handle child);

 private:
  struct Entry {
    Sequence::Handle handle;
    ObjectId owner;
    uint32_t generation = 1;
    Wait wait = Wait::None;
    bool inUse = false;
    bool resuming = false;
    bool stopRequested = false;
    double until = 0;
    int64_t frame = 0;      // frame in which the wait began
    uint64_t pass = 0;      // resume pass in which the wait began
    bool (*check)(void*) = nullptr;
    void* context = nullptr;
    bool expected = true;
    SequenceHandle other;
    uint32_t parent = 0;    // slot awaiting this one as a child, 0 when none
    uint32_t child = 0;
  };

  uint32_t Allocate(Sequence::Handle h, ObjectId owner);
  void Resume(uint32_t slot);
  void Finish(uint32_t slot);
  void Release(uint32_t slot);
  static constexpr unsigned Bit(Wait w) { return 1u << static_cast<unsigned>(w); }
  void ResumeWhere(unsigned waitMask);
  bool Ready(const Entry& e) const;

  const TimeState& time_;
  std::vector<Entry> entries_{Entry{}};  // slot 0 unused
  std::vector<uint32_t> free_;
  size_t running_ = 0;
  uint64_t pass_ = 1;
};

}  // namespace engine
