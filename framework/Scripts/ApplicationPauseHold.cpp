#include "framework/Scripts/ApplicationPauseHold.h"

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

// Started after every component of the scene woke, so the freeze's listener is in place.
void ApplicationPauseHold::Start() {
  started_ = true;
  Hold(engine::World::Current().inBackground());
}

void ApplicationPauseHold::OnApplicationPause(bool paused) {
  if (started_) Hold(paused);
}

// Leaving, it gives back what it holds, so the freezes stay in pairs.
void ApplicationPauseHold::OnDisable() { Hold(false); }

void ApplicationPauseHold::Hold(bool hold) {
  if (hold == holding_) return;
  holding_ = hold;
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(hold);
}

}  // namespace Tandrel
