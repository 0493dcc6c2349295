#include "content/scenes/main_scene.h"

#include "engine/core/world.h"

namespace content {

void RegisterMainScene(engine::World& world) {
  world.scenes().Register("Main", 1, [](engine::World& w) { w.CreateGameObject("Main Camera"); });
}

}  // namespace content
