#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

namespace Tandrel {

// The start-up scene's blocking panel while the device is offline; its retry button probes again.
class SDKNetworkFailedPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> dimeBG;
  engine::Ref<engine::GameObject> panelGO;
  engine::Ref<engine::Button> retryConnectionButton;

  void Awake() override;
  void ControlPanel(bool active);
  void OnRetryConnectionButtonClick();

 private:
  void OpenPanel() { ControlPanel(true); }
};

}  // namespace Tandrel
