#pragma once
#include "engine/core/component.h"
#include "engine/time/delay.h"
#include "engine/time/sequence.h"

namespace Tandrel {

// Once per installation, a while after the player first starts a level, asks the platform's
// in-app review facility for its rating dialog. The request is marked as made before the facility
// is called, so a failed or declined review is never asked for again.
class RateUsRequest : public engine::Component {
 public:
  void Start() override;
  // Starts the review sequence at once, without looking at or setting the flag.
  void AndroidRequestRate();

  // The delayed request armed by this scene's level start, if any. It goes with the scene: the
  // flag is set only when it runs, so the next scene's level start arms it again.
  engine::DelayHandle pendingRequest;

 private:
  void OnGameStart();
  engine::Sequence RequestAndroid();
};

}  // namespace Tandrel
