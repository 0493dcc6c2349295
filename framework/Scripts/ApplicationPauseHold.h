#pragma once
#include "engine/core/component.h"

namespace Tandrel {

// Holds game time through the counted freeze while the game is in the background, as an overlay
// does while it shows: one freeze when the game goes away, its release when it comes back. A scene
// built while in the background (a level changed behind a minimised window) holds from its start.
class ApplicationPauseHold : public engine::Component {
 public:
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDisable() override;
  bool holding() const { return holding_; }

 private:
  void Hold(bool hold);
  bool started_ = false;
  bool holding_ = false;
};

}  // namespace Tandrel
