/*
 * Switches the shop between its tabs and restyles the layout to match. Prepare gathers the tab
 * buttons, and SelectInitialTab finds the first one of the configured type and hands it to
 * TabButton, which does the actual switch. Start makes the first selection and each later OnEnable
 * repeats it, so a reopened shop is back at its initial tab.
 */
#include "modules/Shop/ShopController.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/diagnostics/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "modules/Shop/ShopManager.h"
#include "modules/Shop/ShopTabButton.h"
#include "modules/Shop/ShopTypes.h"
#include "services/haptics/Haptics.h"

void ShopController::Prepare() {
  shopTabButtons.clear();
  for (ShopTabButton* tab : GetComponentsInChildren<ShopTabButton>(true)) shopTabButtons.emplace_back(tab);
}

void ShopController::Awake() {
  if (shopTabButtons.empty()) Prepare();
}

void ShopController::OnEnable() {
  // The first enabling only clears the flag, because Start follows and selects the tab; without
  // this the first opening would select it twice.
  if (isFirst) {
    isFirst = false;
    return;
  }
  SelectInitialTab();
}

void ShopController::Start() { SelectInitialTab(); }

void ShopController::SelectInitialTab() {
  for (const auto& ref : shopTabButtons)
    if (ShopTabButton* tab = ref.Get(); tab && tab->TabType() == initialTabButtonType) {
      TabButton(tab, false);
      return;
    }
}

namespace {

void TweenColor(engine::Image& image, engine::Color to, float duration) {
  // The tween outlives this call, so its lambdas hold a weak reference and do nothing once the
  // image is gone. Unscaled time keeps the fade running while the open shop freezes game time.
  engine::Ref<engine::Image> ref = &image;
  engine::Tween::Color([ref] { return ref ? ref->color() : engine::Color::White(); },
                       [ref](engine::Color c) {
                         if (ref) ref->SetColor(c);
                       },
                       to, duration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetLink(&image);
}

}  // namespace

void ShopController::TabButton(ShopTabButton* shopTabButton, bool isEventable) {
  if (!shopTabButton) return;
  const ShopTabButtonTypes type = shopTabButton->TabType();
  selected_ = type;
  for (const auto& ref : shopTabButtons)
    if (ShopTabButton* tab = ref.Get()) tab->ButtonActive(tab == shopTabButton);
  // Both areas go off before one comes on, so two are not left showing together. Any type other
  // than Ticket shows the money area.
  if (engine::GameObject* ticket = ticketBottomArea.Get()) ticket->SetActive(false);
  if (engine::GameObject* money = moneyBottomArea.Get()) money->SetActive(false);
  engine::GameObject* shown = type == ShopTabButtonTypes::Ticket ? ticketBottomArea.Get() : moneyBottomArea.Get();
  if (shown) shown->SetActive(true);

  // The type's number indexes the colours and sprites. Without a data manager both pointers are
  // null and the current looks stay.
  const int index = static_cast<int>(type);
  const ShopColors* colors = shopDataManager ? shopDataManager->shopColors : nullptr;
  const ShopSprites* sprites = shopDataManager ? shopDataManager->shopSprites : nullptr;
  if (engine::Image* bottom = bottomImage.Get(); bottom && colors)
    TweenColor(*bottom, colors->GetTabBoxColor(index), kColorDuration);
  for (const auto& ref : backgroundImage) {
    engine::Image* image = ref.Get();
    if (!image) continue;
    if (sprites) image->SetSprite(sprites->GetTabSprite(index));
    if (colors) TweenColor(*image, colors->GetSkyBGColor(index), kColorDuration);
  }
  // Selecting the initial tab stops here: it changes the view but sends no event, haptic or trace.
  if (!isEventable) return;
  ShopManager::SendEvent(type == ShopTabButtonTypes::Ticket ? "shop_ticket_tab_event" : "shop_money_tab_event");
  services::Haptics::Play(services::HapticPreset::SoftImpact);
  if (engine::Trace::Enabled()) engine::Trace::Emit("shop", {{"phase", "tab"}, {"tab", ToString(type)}});
}
