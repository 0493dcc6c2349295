#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {
class GameObject;
}

namespace Tandrel {

// The settings pop-up: opens and closes (holding one freeze of game time while open) and carries
// the actions behind its switches, sliders and buttons.
class TandrelSettingsPanel : public engine::Component {
 public:
  static constexpr float kOpenDuration = 0.3f;
  static constexpr const char* kRateFailedToast = "Try again later";

  // The full-screen area behind the panel that closes it.
  engine::Ref<engine::GameObject> closeButtonPanel;
  engine::Ref<engine::GameObject> panelTR;
  engine::Vec3 innerPanelScale{1, 1, 1};
  // The store page of the rate button (the remote "rate_us_link_drd"), handed in by the scene.
  std::function<std::string()> rateUsLink;

  void OnEnable() override;
  void OnDestroy() override;

  // Opening an open panel or closing a closed one does nothing, so its freeze is held once.
  void ActivatePanel(bool active);
  bool IsOpen() const { return isOpen_; }

  void SoundFXButton();
  void MusicButton();
  void VibrationButton();
  void PushNotificationButton();
  // Closes the panel, then restarts the level.
  void RestartGame();
  void RateUsButton();

 private:
  bool isOpen_ = false;
};

}  // namespace Tandrel
