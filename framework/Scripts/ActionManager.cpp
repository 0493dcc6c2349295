#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

SlotRegistry& HubRegistry() {
  // Built on first use, before the first slot registers, so it outlives every static slot.
  static SlotRegistry registry;
  return registry;
}

void ActionManager::ClearActionManagerData() { HubRegistry().ClearAll(); }

}  // namespace Tandrel
