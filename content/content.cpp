#include "content/content.h"

#include "content/scenes/main_scene.h"
#include "engine/core/world.h"

namespace content {

void Register(engine::World& world) {
  RegisterMainScene(world);
}

}  // namespace content
