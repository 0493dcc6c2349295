#pragma once
#include <cstdint>

namespace engine {

// The clock state of one world. Scaled values stand still while timeScale is 0.
struct TimeState {
  double time = 0;                 // scaled seconds since start
  double unscaledTime = 0;         // real seconds since start (the run's clock)
  double fixedTime = 0;            // scaled time of the last fixed step
  float deltaTime = 0;             // scaled seconds of this frame
  float unscaledDeltaTime = 0;     // real seconds of this frame
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;
  int targetFrameRate = 60;
  int64_t frameCount = 0;
  bool inFixedStep = false;
  // Manual clock: each frame advances exactly 1/targetFrameRate seconds of real time.
  bool manualClock = true;
};

// Read-and-write access to the current world's clock, in the vocabulary game code uses.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static TimeState& State();
};

}  // namespace engine
