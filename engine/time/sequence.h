#pragma once
#include <coroutine>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"

namespace engine {

class Component;
class SequenceScheduler;

// A running sequence: stop it, ask whether it still runs, or await its end from another sequence.
struct SequenceHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool IsRunning() const;
  void Stop() const;
  explicit operator bool() const { return generation != 0; }
};

// A timed sequence written as a C++20 coroutine. It does nothing until started on a component
// (StartSequence) or awaited from another sequence, where it runs as a child.
// A lambda's captures live in the lambda object, not in the coroutine frame: write sequences as
// member functions or pass what they need as parameters, unless the lambda outlives the sequence.
class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    uint32_t slot = 0;  // scheduler slot while running
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a recycling pool, so restarting sequences during play does not allocate.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  // Awaiting a sequence runs it to its end as a child of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// ---- awaitables ----

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Game time: stands still while the time scale is 0.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Real time: goes on whatever the time scale.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

namespace detail {
void AwaitPredicate(Sequence::Handle h, bool (*check)(void*), void* context, bool expected);
}

// The compiler may copy an awaiter bit for bit and destroy both copies, so a predicate may only
// capture what survives that: pointers, references and plain values, never strings or containers.
template <class F>
concept PlainPredicate = std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>;

// Resumes in the first frame (checked after Update) where the predicate holds.
template <class F>
struct WaitUntil {
  static_assert(PlainPredicate<F>, "capture only pointers, references and plain values in a wait predicate");
  F predicate;
  explicit WaitUntil(F f) : predicate(std::move(f)) {}
  bool await_ready() { return predicate(); }
  void await_suspend(Sequence::Handle h) {
    detail::AwaitPredicate(h, [](void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }, &predicate, true);
  }
  void await_resume() const noexcept {}
};

template <class F>
struct WaitWhile {
  static_assert(PlainPredicate<F>, "capture only pointers, references and plain values in a wait predicate");
  F predicate;
  explicit WaitWhile(F f) : predicate(std::move(f)) {}
  bool await_ready() { return !predicate(); }
  void await_suspend(Sequence::Handle h) {
    detail::AwaitPredicate(h, [](void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }, &predicate, false);
  }
  void await_resume() const noexcept {}
};

// Waits until another, separately started sequence has ended.
struct WaitForSequence {
  SequenceHandle other;
  bool await_ready() const { return !other.IsRunning(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitForSequence operator co_await(SequenceHandle h) { return WaitForSequence{h}; }

}  // namespace engine
