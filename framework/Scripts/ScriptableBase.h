#pragma once
#include "engine/platform/resources.h"

namespace Tandrel {

// Base of every manager asset: designer data loaded from "ScriptableManagers", shared across scenes.
class ScriptableBase : public engine::Asset {
 public:
  virtual void Initialize() {}
};

}  // namespace Tandrel
