/*
 * Sets up a world in one call: asset types first, then the field, templates, effects and modules,
 * then the scenes, and last the publishing hooks.
 */
#include "content/content.h"

#include "ads/Scripts/AdvertisementSystemSettings.h"
#include "content/chibi/chibi_template.h"
#include "content/chibi/gold_template.h"
#include "content/effects/effects.h"
#include "content/field/field.h"
#include "content/levels/level_asset.h"
#include "content/levels/level_template.h"
#include "content/modules/modules_screen.h"
#include "content/publishing/publishing_hooks.h"
#include "content/scenes/main_scene.h"
#include "content/scenes/ragdoll_demo.h"
#include "content/startup/startup_scene.h"
#include "content/ui/main_screen.h"
#include "engine/core/world.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/GameAssets.h"

namespace content {

void Register(engine::World& world) {
  // Asset types come first so that they are known before anything registered later can ask for
  // such an asset.
  Tandrel::RegisterFrameworkAssets(world.assetTypes());
  RegisterGameAssets(world.assetTypes());
  Tandrel::RegisterAdvertisementAssets(world.assetTypes());
  RegisterLevelAssets(world.assetTypes());
  RegisterField(world);
  RegisterChibiTemplate(world);
  RegisterGoldTemplate(world);
  RegisterLevelTemplates(world);
  RegisterEffects(world);
  RegisterScreenTemplates(world);
  modules::RegisterModules(world);
  RegisterStartupScene(world);
  RegisterMainScene(world);
  RegisterRagdollDemoScene(world);
  // Takes no world, so the hooks are not tied to the one passed in, and calling Register for a
  // second world installs them again.
  InstallPublishingHooks();
}

}  // namespace content
