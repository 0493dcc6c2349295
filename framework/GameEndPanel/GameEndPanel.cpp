/*
 * Connects the end-of-level panels and their buttons to the game manager. The panel object hides
 * its panels at start and subscribes to the win and fail events, which show the matching one; a
 * button click then asks the manager to restart or advance.
 */
#include "framework/GameEndPanel/GameEndPanel.h"

#include "engine/ui/button.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"

namespace Tandrel {

void GameEndPanel::Start() {
  ClosePanels();
  GameManager* gm = GameManager::Instance();
  gm->GameWin.Add(this, &GameEndPanel::GameWin);
  gm->GameFail.Add(this, &GameEndPanel::GameFail);
}

void GameEndPanel::ActivatePanel(PanelType panel) {
  size_t index = static_cast<size_t>(panel);
  // A panel type beyond the list, or an empty slot, is ignored. Other panels stay as they are, so
  // this does not switch between them.
  if (index < panels.size())
    if (engine::GameObject* p = panels[index].Get()) p->SetActive(true);
}

void GameEndPanel::ClosePanels() {
  for (auto& p : panels)
    if (engine::GameObject* go = p.Get()) go->SetActive(false);
}

void GameEndButtonController::Start() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick().AddListener(*this, [this] { OnClicked(); });
}

void GameEndButtonController::OnClicked() {
  GameManager* gm = GameManager::Instance();
  if (type == ButtonType::RetryButton) {
    gm->RestartLevel();
    return;
  }
  // The hook is optional and runs before NextLevel, so its data is prepared before the level
  // changes. A retry skips it.
  if (ActionManager::PrepareDataForNextLevel) ActionManager::PrepareDataForNextLevel();
  gm->NextLevel();
}

}  // namespace Tandrel
