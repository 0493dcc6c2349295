#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Singleton.h"

namespace Tandrel {

enum class PanelType : int { GameWin = 0, GameFail = 1 };

// The level-end panels, shown when the level is won or failed.
class GameEndPanel : public Singleton<GameEndPanel> {
 public:
  // indexed by PanelType
  std::vector<engine::Ref<engine::GameObject>> panels;

  void Start() override;
  void GameWin() { ActivatePanel(PanelType::GameWin); }
  void GameFail() { ActivatePanel(PanelType::GameFail); }
  void ActivatePanel(PanelType panel);
  void ClosePanels();
};

enum class ButtonType : int { NextButton = 0, RetryButton = 1 };

// A button of the end panel: on to the next level, or the same level again.
class GameEndButtonController : public engine::Component {
 public:
  ButtonType type = ButtonType::NextButton;
  void Start() override;

 private:
  void OnClicked();
};

}  // namespace Tandrel
