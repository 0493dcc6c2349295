/*
 * Asks the current world's event system whether the pointer is over the interface; without an
 * event system the answer is false.
 */
#include "framework/Extensions/SystemExt.h"

#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace TandrelExtension {

bool SystemExt::IsPointerOverUI() {
  engine::EventSystem* events = engine::EventSystem::Of(engine::World::Current());
  return events && events->IsPointerOverGameObject();
}

}  // namespace TandrelExtension
