#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/ui/button.h"

namespace Tandrel {

// The game scene's blocking panel while the connection is lost: it stops game time until a retry
// finds the device online, then gives the saved time scale back.
class NetworkErrorPanel : public engine::Component {
 public:
  static constexpr float OPEN_SECONDS = 0.4f;

  engine::Ref<engine::GameObject> dimeBG;
  engine::Ref<engine::GameObject> panelGO;
  engine::Ref<engine::Button> retryConnectionButton;
  engine::Vec3 panelDefaultScale{1, 1, 1};
  float currentTimeScale = 1;

  void Awake() override;
  void ControlPanel(bool active);
  void OnRetryConnectionButtonClick();
  bool isOpen() const { return open_; }

 private:
  void OpenPanel() { ControlPanel(true); }
  bool open_ = false;
};

}  // namespace Tandrel
