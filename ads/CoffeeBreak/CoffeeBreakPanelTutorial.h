#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Delegates.h"

namespace Tandrel {

// The two-step walk-through of the first coffee break that offers the rewarded button: a tap on
// the first panel, then a choice on the second between the plain and the multiplied gift.
class CoffeeBreakPanelTutorial : public engine::Component {
 public:
  // two panels
  std::vector<engine::Ref<engine::GameObject>> tutoPanels;
  Event<> OnPanelTapToContinueButtonClicked;
  Event<> OnPanelRWButtonClicked;

  void StartTutorial();
  void OnFirstPanelClicked();
  void OnSecondPanelContinueButtonClicked();
  void PanelRWButtonClicked();
  // Which panel is up: 0 or 1, -1 for none.
  int ShownPanel() const;

 private:
  void HideAll();
  void ShowPanel(size_t index);
};

}  // namespace Tandrel
