#pragma once
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace content {

// Draws the logo animation from the animator's progress: the mark pops in, then the tagline fades in.
// When the start-up still waits for the network a while after the logo has ended, a line under it
// says so and breathes, so a slow connection does not look like a frozen game.
class LogoView : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> tagline;
  // hidden until the wait has lasted `waitingDelay` real seconds past the logo's end
  engine::Ref<engine::Text> waiting;
  float waitingDelay = 1;
  void LateUpdate() override;

 private:
  // real time at which the logo was seen ended; negative while it plays
  float endedAt_ = -1;
  void ShowWaiting(bool logoDone);
};

}  // namespace content
