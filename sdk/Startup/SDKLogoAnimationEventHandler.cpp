/*
 * Starts the logo animation and passes its completion event on to the hook in SDKActions. Awake
 * subscribes before Start launches the animation, so the handler is in place when the event comes.
 */
#include "sdk/Startup/SDKLogoAnimationEventHandler.h"

#include "engine/core/game_object.h"
#include "sdk/Startup/SDKActions.h"

namespace Tandrel {

void SDKLogoAnimationEventHandler::Awake() {
  // The animation event names the operation it calls.
  if (auto* animator = GetComponent<engine::Animator>()) {
    animator->AddEventHandler(*this, [this](const engine::AnimationEvent& e) {
      if (e.function == COMPLETED_EVENT) OnLogoAnimationCompleted();
    });
  }
}

void SDKLogoAnimationEventHandler::Start() {
  logoAnimator = GetComponent<engine::Animator>();
  StartSequence(StartLogoIE());
}

engine::Sequence SDKLogoAnimationEventHandler::StartLogoIE() {
  co_await engine::EndOfFrame{};
  // The reference is resolved again after the wait, since the animator may have gone meanwhile.
  if (engine::Animator* animator = logoAnimator.Get()) animator->SetBool("Start", true);
}

void SDKLogoAnimationEventHandler::OnLogoAnimationCompleted() { SDKActions::OnSDKLogoAnimationCompleted.Invoke(); }

}  // namespace Tandrel
