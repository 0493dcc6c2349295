#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class ShopDataManager;
class ShopTabButton;

// One shop layout: its tabs, the content of each tab and the colours that follow the tab.
class ShopController : public engine::Component {
 public:
  static constexpr float kColorDuration = 0.5f;

  std::vector<engine::Ref<ShopTabButton>> shopTabButtons;
  // The tab shown on opening.
  ShopTabButtonTypes initialTabButtonType = ShopTabButtonTypes::Money;
  ShopDataManager* shopDataManager = nullptr;
  engine::Ref<engine::GameObject> ticketBottomArea;
  engine::Ref<engine::GameObject> moneyBottomArea;
  std::vector<engine::Ref<engine::Image>> backgroundImage;
  engine::Ref<engine::Image> bottomImage;
  bool isFirst = true;

  // Finds the tab buttons below, inactive ones included.
  void Prepare();
  void Awake() override;
  void OnEnable() override;
  void Start() override;

  void SelectInitialTab();
  void TabButton(ShopTabButton* shopTabButton, bool isEventable = false);
  ShopTabButtonTypes selectedTab() const { return selected_; }

 private:
  ShopTabButtonTypes selected_ = ShopTabButtonTypes::Money;
};
