/*
 * Fills the canvas's level and money labels, and switches its confetti, money area and banner
 * area. The level is written once at start, while the money label follows the OnMoneyChanged
 * event, with the amount read from PrefManager each time.
 */
#include "framework/MoneyDisplay/CanvasManager.h"

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "framework/Scripts/CalcUtils.h"
#include "framework/Localization/LanguageInitializer.h"

void CanvasManager::Start() {
  InitializeLevelTexts();
  if (confettiOnGameWin) Tandrel::GameManager::Instance()->GameWin.Add(this, &CanvasManager::Confetti);
}

// The direct SetMoneyText call gives the label its first amount, since the event only brings later
// changes. Each run adds the handler again, so this belongs to start-up alone.
void CanvasManager::InitializeLevelTexts() {
  if (engine::Text* level = levelText.Get()) level->SetText(Tandrel::Localized(Tandrel::TextName::LVL_TEXT) + std::to_string(Tandrel::PrefManager::GetLevel()));
  if (moneyText) {
    Tandrel::ActionManager::OnMoneyChanged.Add(this, &CanvasManager::SetMoneyText);
    SetMoneyText();
  }
}

void CanvasManager::SetMoneyText() {
  if (engine::Text* money = moneyText.Get()) money->SetText(CalcUtils::FormatNumber(Tandrel::PrefManager::GetMoney()));
}

void CanvasManager::Confetti() {
  if (engine::GameObject* c = confetti.Get()) c->SetActive(true);
}

void CanvasManager::ActivateMoneyArea(bool active) {
  if (engine::GameObject* area = moneyArea.Get()) area->SetActive(active);
}

// Shows the banner area and sets its height, leaving the width as it was. The iPad test comes
// first, so a tablet never takes the tall phone's height; without a SystemControlManager the plain
// phone height stays.
void CanvasManager::SetBannerSize() {
  engine::RectTransform* banner = bannerArea.Get();
  if (!banner) return;
  banner->gameObject().SetActive(true);
  float height = kPhoneBannerHeight;
  if (Tandrel::SystemControlManager* system = Tandrel::TandrelManagers::Instance()->SystemControlManager()) {
    if (system->IsIpad()) height = kTabletBannerHeight;
    else if (system->AboveIphone8()) height = kTallPhoneBannerHeight;
  }
  banner->SetSizeDelta({banner->sizeDelta().x, height});
}

engine::Canvas* CanvasManager::canvas() const { return GetComponentInParent<engine::Canvas>(); }
