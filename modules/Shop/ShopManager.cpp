/*
 * Picks the shop panel that suits the device, destroys the others, then opens and closes the one
 * it kept. Awake settles the managers first, then the panel, and only then registers the handlers
 * that rely on both. Each opening or closing passes through ShopStatusChanged, where isOpen_ keeps
 * the time freeze, the panel and the events in step.
 */
#include "modules/Shop/ShopManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "modules/Shop/ShopAnalytics.h"
#include "modules/Shop/ShopController.h"

using Tandrel::ActionManager;

void ShopManager::Awake() {
  // The registry only when something is not handed in: asking for it creates it.
  const bool needsRegistry = !systemControlManager || (shopDataManager && !shopDataManager->dataManager);
  Tandrel::TandrelManagers* registry = needsRegistry ? Tandrel::TandrelManagers::Instance() : nullptr;
  if (shopDataManager) {
    // A data manager handed in is kept. It has to be in place before Init, which returns early
    // without one.
    if (!shopDataManager->dataManager && registry) shopDataManager->dataManager = registry->DataManager();
    shopDataManager->Init();
  }
  if (!systemControlManager && registry) systemControlManager = registry->SystemControlManager();
  SetCorretPanel();
  ActionManager::OnShopStatusChanged.Add(this, &ShopManager::ShopStatusChanged);
  ActionManager::GetShopData.Add(this, &ShopManager::GetShopData);
  ActionManager::ActivateShopTab.Add(this, &ShopManager::ActivateShopTab);
}

void ShopManager::OnDestroy() {
  // A shop that goes with its scene while open still gives its freeze back.
  if (isOpen_ && ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(false);
  isOpen_ = false;
}

void ShopManager::SetCorretPanel() {
  for (PhonePanelInfo& info : panels)
    if (engine::GameObject* p = info.panel.Get()) p->SetActive(false);
  // LowPhone is also the answer when there is no systemControlManager. The tablet test comes
  // first, so it wins if both tests hold.
  PhonePanelType wanted = PhonePanelType::LowPhone;
  if (systemControlManager && systemControlManager->IsIpad()) wanted = PhonePanelType::Ipad;
  else if (systemControlManager && systemControlManager->AboveIphone8()) wanted = PhonePanelType::HighPhone;
  // Without a live panel of the wanted type activePanel stays empty, and Controller then returns
  // null.
  activePanel.Reset();
  for (PhonePanelInfo& info : panels)
    if (info.phonePanelType == wanted && info.panel) {
      activePanel = info.panel;
      break;
    }
  // Comparing objects and not types also removes a second panel of the wanted type.
  for (PhonePanelInfo& info : panels) {
    engine::GameObject* p = info.panel.Get();
    if (p && !(activePanel == p)) engine::Destroy(p);
  }
  // Collects the tabs while the panel is still off, so they are known before its first opening.
  if (ShopController* controller = Controller()) controller->Prepare();
}

ShopController* ShopManager::Controller() const {
  engine::GameObject* panel = activePanel.Get();
  return panel ? panel->GetComponent<ShopController>() : nullptr;
}

void ShopManager::ShopStatusChanged(CallbackStatus status) {
  // Every status other than Start counts as closing, but only Complete sends the closing event
  // below.
  const bool open = status == CallbackStatus::Start;
  // Pressed twice, or closed while closed: the freeze stays held once.
  if (open == isOpen_) return;
  isOpen_ = open;
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(open);
  if (engine::GameObject* panel = activePanel.Get()) panel->SetActive(open);
  if (open) SendEvent("shop_active_event");
  else if (status == CallbackStatus::Complete) SendEvent("shop_deactive_event");
  if (engine::Trace::Enabled()) engine::Trace::Emit("shop", {{"phase", open ? "opened" : "closed"}});
}

void ShopManager::ActivateShopTab(ShopTabButtonTypes types) {
  std::string tab = ToString(types);
  // The unsigned char parameter matters because tolower is undefined for negative values. A tab
  // named "Ticket" gives an event ending in "_ticket".
  std::transform(tab.begin(), tab.end(), tab.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  SendEvent("shop_direct_access_event_" + tab);
  ShopController* controller = Controller();
  // Set before Start is raised below, so a closed shop already knows its tab when the panel comes
  // on.
  if (controller) controller->initialTabButtonType = types;
  // Already open: the shop turns to that tab at once.
  if (isOpen_ && controller) controller->SelectInitialTab();
  // In an open shop ShopStatusChanged ignores this repeated Start, so no second freeze is taken.
  if (ActionManager::OnShopStatusChanged) ActionManager::OnShopStatusChanged(CallbackStatus::Start);
}

void ShopManager::SendEvent(const std::string& name) { ShopAnalytics::Send(name, Tandrel::PrefManager::GetLevel()); }
