#pragma once
#include <string>

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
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
};
StartupSceneData LoadStartupSceneData(engine::World& world);

// The no-connection panel both scenes show, hidden: a dimming under the safe area, the panel with
// its texts in the player's language and the retry button. The caller adds the component that opens it.
struct ConnectionPanelView {
  engine::GameObject* dim = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Button* retry = nullptr;
};
ConnectionPanelView BuildConnectionPanelView(engine::Transform& canvas, engine::Transform& safe,
                                             const std::string& dimName, const std::string& panelName);

// A hidden toast band `bottom` units above the safe area's foot.
struct ToastView {
  engine::GameObject* band = nullptr;
  engine::Text* text = nullptr;
};
// A notice band whose top edge stands `top` canvas units below the safe area's top: above the
// connection panel, the shop's buttons and the field's controls, so it never hides the button
// whose press it answers.
ToastView BuildToastView(engine::Transform& safe, const std::string& name, float top, float tallTop);
// The start-up notice stays still; the game's rises 200 from its place, over the field and over the
// shop's and the connection panel's titles.
inline constexpr float kStartupToastTop = 380;
inline constexpr float kGameToastTop = 700;
inline constexpr float kGameToastTallTop = 880;

}  // namespace content
