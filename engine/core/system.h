#pragma once

namespace engine {

// An engine subsystem (input, physics, tweens, rendering) hooked into the frame order.
// Hooks run in ascending priority.
class System {
 public:
  virtual ~System() = default;
  virtual int Priority() const { return 0; }
  // Step 1: input and OS events.
  virtual void BeginFrame() {}
  // Step 3, once per fixed step, after FixedUpdate and fixed-step sequences: fixed-step tweens
  // (low priority), then the physics step.
  virtual void FixedStep(float /*fixedDeltaTime*/) {}
  // Step 3, after the physics step: contact callbacks.
  virtual void AfterFixedStep() {}
  // Step 4, after Update and the sequences.
  virtual void AfterUpdate(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
  // Step 5, after LateUpdate: drawing.
  virtual void Render() {}
  // Step 5, last: after destruction and before a scene load.
  virtual void EndFrame() {}
  // A scene is about to be torn down for a load.
  virtual void SceneUnloading() {}
  // The game went to the background (true) or came back (false); once per change.
  virtual void ApplicationPaused(bool /*paused*/) {}
};

}  // namespace engine
