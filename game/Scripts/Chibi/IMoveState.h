#pragma once
#include <functional>

#include "engine/math/vec.h"

// A state that travels one route segment after another.
class IMoveState {
 public:
  virtual ~IMoveState() = default;
  virtual void HandleMovement() = 0;
  virtual void MoveTo(engine::Vec3 movePosition, std::function<void()> onComplete) = 0;
  virtual void Rotate(engine::Vec3 targetPosition) = 0;
  virtual void OnMoveComplete() = 0;
};
