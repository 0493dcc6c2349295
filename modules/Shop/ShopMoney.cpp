/*
 * Shows the money balance in the shop and pays out the free gift. Both labels redraw from the
 * stored balance whenever OnMoneyChanged fires, so neither keeps an amount of its own. The gift
 * button goes through RequestShopReward, and its success callback changes the balance and then
 * reports the reward.
 */
#include "modules/Shop/ShopMoney.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/diagnostics/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "modules/Shop/ShopButtons.h"
#include "modules/Shop/ShopManager.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

namespace {
// An unset format falls back to plain digits, so 1000 gives "1000".
std::string Format(const NumberFormat& format, int value) { return format ? format(value) : std::to_string(value); }
}  // namespace

void ShopMoneyTopArea::Awake() {
  // The template must be taken before ShowMoney first overwrites the label, or the placeholder
  // would be lost.
  if (engine::Text* text = moneyText.Get()) stringTemplate = text->text();
}

void ShopMoneyTopArea::OnEnable() {
  if (engine::GameObject* dollar = dollarGO.Get()) {
    // Each loop adds a full turn of -360 degrees in 1.5 seconds, without end. The object's hash
    // code is the tween's id, by which OnDisable kills it; otherwise every enabling would start
    // one more spin.
    engine::Tween::RotateLocal(dollar->transform(), {0, -360, 0}, kSpinSeconds, engine::RotateMode::Euler)
        .SetRelative(true)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetUpdate(engine::UpdateMode::Unscaled)
        .SetId(dollar->HashCode());
  }
  ActionManager::OnMoneyChanged.Add(this, &ShopMoneyTopArea::ShowMoney);
  // Changes made while disabled were not heard, so the label is refreshed at once.
  ShowMoney();
}

void ShopMoneyTopArea::OnDisable() {
  if (engine::GameObject* dollar = dollarGO.Get()) engine::Tween::Kill(dollar->HashCode());
  ActionManager::OnMoneyChanged.Remove(this, &ShopMoneyTopArea::ShowMoney);
}

void ShopMoneyTopArea::ShowMoney() {
  engine::Text* text = moneyText.Get();
  if (!text) return;
  // Works on a copy so that the template keeps its placeholder for the next change: "{V} left"
  // with 1000 and no format shows "1000 left". Only the first placeholder is replaced, and a
  // template without one is shown as it is.
  std::string shown = stringTemplate;
  const std::string value = Format(numberFormat, PrefManager::GetMoney());
  if (size_t at = shown.find(kPlaceholder); at != std::string::npos)
    shown.replace(at, std::char_traits<char>::length(kPlaceholder), value);
  text->SetText(shown);
}

void ShopMoneyController::Awake() {
  if (!moneyText) moneyText = GetComponentInChildren<engine::Text>(true);
  ActionManager::OnMoneyChanged.Add(this, &ShopMoneyController::ShowMoney);
  ShowMoney();
}

void ShopMoneyController::ShowMoney() {
  if (engine::Text* text = moneyText.Get()) text->SetText(Format(numberFormat, PrefManager::GetMoney()));
}

void ShopMoneyButtonArea::Awake() {
  if (!showButton) showButton = GetComponent<engine::Button>();
  for (engine::Button* button : {showButton.Get(), ticketAdButton.Get()})
    if (button) button->onClick().AddListener(*this, [this] { RequestReward(); });
}

void ShopMoneyButtonArea::Start() {
  giftMoney = kGiftMoney;
  if (engine::Text* text = moneyTextGUI.Get()) text->SetText(Format(numberFormat, giftMoney));
}

void ShopMoneyButtonArea::RequestReward() {
  RequestShopReward(*this, [this](EventSourceType source) {
    // The amount is 0 until Start sets it to 1000. The source does not change the amount, only the
    // event name's ending: "_ticket" or "_rw".
    PrefManager::ChangeMoney(giftMoney);
    ShopManager::SendEvent(std::string("free_shop_money_button") + (source == EventSourceType::Ticket ? "_ticket" : "_rw"));
    if (engine::Trace::Enabled()) engine::Trace::Emit("shop", {{"phase", "reward"}, {"gift", "money"}, {"amount", giftMoney}});
  });
}
