#include "content/content.h"

#include "content/effects/effects.h"
#include "content/scenes/main_scene.h"
#include "engine/core/world.h"
#include "framework/Scripts/FrameworkAssets.h"

namespace content {

void Register(engine::World& world) {
  Tandrel::RegisterFrameworkAssets(world.assetTypes());
  RegisterEffects(world);
  RegisterMainScene(world);
}

}  // namespace content
