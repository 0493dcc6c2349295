#pragma once
#include <string>

namespace engine {
class World;
}

namespace content {

// The start-up scene, build index 0: the maker's logo with its animator, the start-up core that
// checks the connection and fetches the remote configuration, its connection panel and toast.
void RegisterStartupScene(engine::World& world);

// The start-up scene's data (resources/Startup/StartupScene.json).
struct StartupSceneData {
  std::string logoText = "TANDREL";
  std::string tagline = "G A M E S";
  float logoSeconds = 1.2f;
  float listeningWaitTime = 5;
  std::string offlineTitle = "No connection";
  std::string offlineMessage = "Check your connection and try again.";
  std::string retryCaption = "Retry";
};
StartupSceneData LoadStartupSceneData(engine::World& world);

}  // namespace content
