/*
 * Runs one state at a time and recycles the memory of states through free lists. Each update fires
 * due timers, ticks the current state, then destroys the states replaced meanwhile. A switch may
 * come from inside a state's own Tick or OnTimer, so the replaced state is parked in retired_ and
 * destroyed later. The free lists are shared by all machines and take no lock, so states must be
 * created and deleted on one thread.
 */
#include "game/Scripts/StateMachine/StateMachine.h"

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace {

// Free lists by size class (multiples of 16 bytes up to 512); larger states go to the heap.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 32;

struct FreeNode {
  FreeNode* next;
};

FreeNode* freeLists[kClasses] = {};
std::size_t made[kClasses] = {};  // blocks made per class, in use or free

// Rounds up: 40 bytes give class 2, a 48-byte block; 512 gives 31, the last class; 513 gives 32,
// which goes to the heap.
std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* State::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeNode* node = freeLists[c]) {
    freeLists[c] = node->next;
    return node;
  }
  ++made[c];
  return ::operator new((c + 1) * kGrain);
}

void State::Reserve(std::size_t size, std::size_t count) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return;
  // Blocks in use count too: with 3 made and a count of 5, two are added.
  while (made[c] < count) {
    auto* node = static_cast<FreeNode*>(::operator new((c + 1) * kGrain));
    ++made[c];
    node->next = freeLists[c];
    freeLists[c] = node;
  }
}

// The virtual destructor makes size that of the derived state, which leads the block back to the
// list it came from.
void State::operator delete(void* p, std::size_t size) {
  if (!p) return;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* node = static_cast<FreeNode*>(p);
  node->next = freeLists[c];
  freeLists[c] = node;
}

StateMachine::~StateMachine() = default;

void StateMachine::SwitchState(State* newState) { SwitchState(std::unique_ptr<State>(newState)); }

void StateMachine::SwitchState(std::unique_ptr<State> newState) {
  ++switchDepth_;
  if (currentState_) currentState_->Exit();
  ++generation_;
  // Zero marks a free timer slot, so the counter skips it when it wraps around.
  if (generation_ == 0) ++generation_;
  for (Timer& t : timers_) t.generation = 0;
  if (currentState_) {
    // More switches between two frames than slots: the oldest retired state is the one least likely to
    // still have a call on the stack.
    if (retiredCount_ == retired_.size()) {
      for (size_t i = 1; i < retired_.size(); ++i) retired_[i - 1] = std::move(retired_[i]);
      --retiredCount_;
    }
    retired_[retiredCount_++] = std::move(currentState_);
  }
  // Set before Enter runs, because StartStateTimer refuses a state that is not current.
  currentState_ = std::move(newState);
  if (currentState_) currentState_->Enter();
  --switchDepth_;
}

bool StateMachine::StartStateTimer(const State& state, float seconds, int timerId) {
  if (&state != currentState_.get()) return false;
  for (Timer& t : timers_) {
    if (t.generation != 0) continue;
    t.generation = generation_;
    t.id = timerId;
    t.due = engine::World::Current().time().time + static_cast<double>(seconds);
    return true;
  }
  engine::LogError("StateMachine: no free timer slot on " + gameObject().name());
  return false;
}

size_t StateMachine::PendingTimerCount() const {
  size_t n = 0;
  for (const Timer& t : timers_)
    if (t.generation != 0) ++n;
  return n;
}

void StateMachine::DropRetired() {
  if (switchDepth_ > 0) return;
  for (size_t i = 0; i < retiredCount_; ++i) retired_[i].reset();
  retiredCount_ = 0;
}

void StateMachine::RunTimers() {
  DropRetired();
  const double now = engine::World::Current().time().time;
  for (Timer& t : timers_) {
    if (t.generation == 0 || t.due > now) continue;
    if (t.generation != generation_) {
      t.generation = 0;
      continue;
    }
    // Freed before the call, so that OnTimer can start a new timer in this slot.
    t.generation = 0;
    if (currentState_) currentState_->OnTimer(t.id);
  }
}

void StateMachine::Update() {
  RunTimers();
  if (currentState_) currentState_->Tick(engine::World::Current().time().deltaTime);
  DropRetired();
}

void StateMachine::OnDestroy() {
  for (Timer& t : timers_) t.generation = 0;
  // The state is destroyed here without a call to its Exit.
  currentState_.reset();
  DropRetired();
}
