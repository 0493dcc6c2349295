#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/time/time.h"

namespace engine {

class Object;

// A one-shot action scheduled for later; Abort() drops it.
struct DelayHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  void Abort() const;
  bool IsPending() const;
  explicit operator bool() const { return generation != 0; }
};

class DelayScheduler {
 public:
  // Room for the delays a busy level keeps waiting at once, so scheduling one takes no heap block.
  explicit DelayScheduler(const TimeState& time) : time_(time) {
    entries_.reserve(256);
    free_.reserve(256);
  }

  // The action is dropped if the owner (when given) is destroyed first.
  DelayHandle After(float seconds, std::function<void()> action, const Object* owner = nullptr, bool realTime = false);
  void Abort(DelayHandle handle);
  bool IsPending(DelayHandle handle) const;
  void Clear();
  size_t PendingCount() const { return pending_; }

  // Runs every action whose time has come; called after Update.
  void Run();

 private:
  struct Entry {
    std::function<void()> action;
    ObjectId owner;
    bool owned = false;
    bool realTime = false;
    bool inUse = false;
    uint32_t generation = 1;
    double due = 0;
    int64_t frame = 0;
  };
  const TimeState& time_;
  std::vector<Entry> entries_{Entry{}};
  std::vector<uint32_t> free_;
  size_t pending_ = 0;
};

// Shorthands on the current world.
DelayHandle DelayedCall(float seconds, std::function<void()> action, const Object* owner = nullptr);
DelayHandle DelayedCallRealTime(float seconds, std::function<void()> action, const Object* owner = nullptr);

}  // namespace engine
