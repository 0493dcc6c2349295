#pragma once
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace Tandrel {

// The single-instance set-up of the ad components that outlive the game scene: the first one
// becomes `instance`, installs its hub members and survives scene loads; a later copy, placed by a
// reloaded scene whose hub is new, has the survivor install them again and removes itself.
// True when `self` is the survivor.
template <class T>
bool BecomeSceneSurvivor(T& self, engine::Ref<T>& instance) {
  if (T* alive = instance.Get(); alive && alive != &self) {
    alive->SetListeners();
    engine::Destroy(&self.gameObject());
    return false;
  }
  instance = &self;
  self.SetListeners();
  engine::DontDestroyOnLoad(self.gameObject());
  return true;
}

}  // namespace Tandrel
