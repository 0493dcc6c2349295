/*
 * Answers clock questions for game code from the TimeState of the current world, looked up afresh
 * on each call, so a switch of world takes effect at once.
 */
#include "engine/time/time.h"

#include "engine/core/world.h"

namespace engine {

TimeState& Time::State() { return World::Current().time(); }
// Inside a fixed step this and time() switch to the fixed clock, so shared code gets matching
// values in both loops.
float Time::deltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
// Narrowing to float costs precision: past 10000 s the result moves in steps of about 0.001 s.
float Time::time() { return static_cast<float>(State().inFixedStep ? State().fixedTime : State().time); }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().unscaledTime); }
float Time::timeScale() { return State().timeScale; }
// Negative scales become 0, so scaled time can halt but not run backwards.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
int64_t Time::frameCount() { return State().frameCount; }
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

}  // namespace engine
