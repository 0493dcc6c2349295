#include "content/scenes/main_scene.h"

#include "engine/core/world.h"
#include "framework/Scripts/TandrelManagers.h"

namespace content {
namespace {

// Brings the registry up when the scene is created, as the play button will.
class RegistryStarter : public engine::Component {
 public:
  void Awake() override { Tandrel::TandrelManagers::Instance()->Init(); }
};

}  // namespace

void RegisterMainScene(engine::World& world) {
  world.scenes().Register("Main", 1, [](engine::World& w) {
    w.CreateGameObject("Main Camera").SetTag("MainCamera");
    w.CreateGameObject("PlayButton").AddComponent<RegistryStarter>();
  });
}

}  // namespace content
