#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace tween_test {

// A real world stepped one frame (1/60 s) at a time.
class TweenWorld : public ::testing::Test {
 protected:
  engine::World world;
  engine::TweenManager& tweens() { return *world.GetSystem<engine::TweenManager>(); }
  void Frames(int n) { world.StepFrames(n); }
};

// A float property that remembers every value written to it.
struct Value {
  float value = 0;
  std::vector<float> writes;
  std::function<float()> Get() {
    return [this] { return value; };
  }
  std::function<void(float)> Set() {
    return [this](float v) {
      value = v;
      writes.push_back(v);
    };
  }
};

}  // namespace tween_test
