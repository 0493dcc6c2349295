/*
 * Keeps at most one of two tutorial panels up and reports the player's choice on the second
 * through two events. Panels go by their index in tutoPanels, and each step hides them all before
 * it shows the next.
 */
#include "ads/CoffeeBreak/CoffeeBreakPanelTutorial.h"

#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

void CoffeeBreakPanelTutorial::StartTutorial() {
  HideAll();
  ShowPanel(0);
  PrefManager::SetCoffeeBreakPanelTutoPlayed(true);
}

void CoffeeBreakPanelTutorial::OnFirstPanelClicked() {
  HideAll();
  ShowPanel(1);
}

void CoffeeBreakPanelTutorial::OnSecondPanelContinueButtonClicked() {
  // The event fires before the hiding, so a listener still finds the second panel up through
  // ShownPanel.
  OnPanelTapToContinueButtonClicked();
  HideAll();
}

void CoffeeBreakPanelTutorial::PanelRWButtonClicked() {
  OnPanelRWButtonClicked();
  HideAll();
}

int CoffeeBreakPanelTutorial::ShownPanel() const {
  for (size_t i = 0; i < tutoPanels.size(); ++i)
    if (engine::GameObject* panel = tutoPanels[i].Get(); panel && panel->activeSelf()) return static_cast<int>(i);
  return -1;
}

void CoffeeBreakPanelTutorial::HideAll() {
  for (const auto& panel : tutoPanels)
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

void CoffeeBreakPanelTutorial::ShowPanel(size_t index) {
  if (index < tutoPanels.size())
    if (engine::GameObject* p = tutoPanels[index].Get()) p->SetActive(true);
}

}  // namespace Tandrel
