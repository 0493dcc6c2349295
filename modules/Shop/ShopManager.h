#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/Singleton.h"
#include "modules/Shop/ShopTypes.h"

namespace Tandrel {
class SystemControlManager;
}
class ShopController;

// Keeps the one shop layout that fits the device and opens and closes it. Open, it holds one
// freeze of game time.
class ShopManager : public Tandrel::Singleton<ShopManager> {
 public:
  engine::Ref<engine::GameObject> activePanel;
  std::vector<PhonePanelInfo> panels;
  ShopDataManager* shopDataManager = nullptr;
  const Tandrel::SystemControlManager* systemControlManager = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void ShopStatusChanged(CallbackStatus status);
  // Direct access: the shop opens (now and later) at this tab.
  void ActivateShopTab(ShopTabButtonTypes types);
  bool IsOpen() const { return isOpen_; }
  ShopController* Controller() const;

  // An analytics custom event with the current level.
  static void SendEvent(const std::string& name);

 private:
  void SetCorretPanel();
  ShopDataManager* GetShopData() { return shopDataManager; }

  bool isOpen_ = false;
};
