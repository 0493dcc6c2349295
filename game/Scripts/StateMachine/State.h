#pragma once
#include <cstddef>

// One state of a state machine. A state is created anew on every switch and discarded when replaced.
class State {
 public:
  virtual ~State() = default;
  virtual void Enter() = 0;
  virtual void Tick(float deltaTime) = 0;
  virtual void Exit() = 0;
  // A timer this state started through its machine has run out while it is still current.
  virtual void OnTimer(int /*timerId*/) {}

  // States come and go many times a second across a wave: their memory is recycled, not freed.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
  // Makes sure `count` blocks for states of `size` bytes exist, in use or free, so that as many such
  // states at once take nothing from the heap however play goes.
  static void Reserve(std::size_t size, std::size_t count);
};
