/*
 * Routes a setting or currency type to the PrefManager function or hub event that belongs to it.
 * Nothing is held here, so each answer reflects the preferences at the time of the call. Diamond
 * and Gold are the currencies with a balance; for other types the functions return false or 0, or
 * do nothing.
 */
#include "framework/Scripts/QuarnUtil.h"

#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

bool QuarnUtil::IsActive(SettingButtonType buttonType) {
  switch (buttonType) {
    case SettingButtonType::PushNotification: return PrefManager::IsPushNotificationActive();
    case SettingButtonType::SoundFX: return PrefManager::IsSoundFXActive();
    case SettingButtonType::Music: return PrefManager::IsMusicActive();
    case SettingButtonType::Vibration: return PrefManager::GetVibration() == 1;
  }
  // Reached by a button type without a case above, which then reads as off.
  return false;
}

// A balance equal to the price is enough: 100 diamonds cover a price of 100.
bool QuarnUtil::HasEnoughCurrency(CurrencyType purchaseType, int price) {
  switch (purchaseType) {
    case CurrencyType::Diamond: return PrefManager::GetDiamond() >= price;
    case CurrencyType::Gold: return PrefManager::GetMoney() >= price;
    default: return false;
  }
}

int QuarnUtil::GetCurrency(CurrencyType purchaseType) {
  switch (purchaseType) {
    case CurrencyType::Diamond: return PrefManager::GetDiamond();
    case CurrencyType::Gold: return PrefManager::GetMoney();
    default: return 0;
  }
}

// The amount is added as it stands, so a purchase passes its price negated: -30 turns 100 diamonds
// into 70. The balance is not checked here; HasEnoughCurrency is the separate test for that.
void QuarnUtil::ChangeCurrency(CurrencyType purchaseType, int price) {
  if (purchaseType == CurrencyType::Diamond) PrefManager::ChangeDiamond(price);
  else if (purchaseType == CurrencyType::Gold) PrefManager::ChangeMoney(price);
}

CurrencyType QuarnUtil::GetCurrencyType(CurrencyGiftType giftType) {
  switch (giftType) {
    case CurrencyGiftType::Gold: return CurrencyType::Gold;
    case CurrencyGiftType::Diamond: return CurrencyType::Diamond;
  }
  return CurrencyType::None;
}

// The two balances have separate events, so removal needs the same currency type as well as the
// same token.
void QuarnUtil::AddCurrencyListener(CurrencyType purchaseType, ListenerToken token, std::function<void()> method,
                                    const engine::Object* owner) {
  if (purchaseType == CurrencyType::Diamond) ActionManager::OnDiamondChanged.Add(token, std::move(method), owner);
  else if (purchaseType == CurrencyType::Gold) ActionManager::OnMoneyChanged.Add(token, std::move(method), owner);
}

void QuarnUtil::RemoveCurrencyListener(CurrencyType purchaseType, ListenerToken listener) {
  if (purchaseType == CurrencyType::Diamond) ActionManager::OnDiamondChanged.Remove(listener);
  else if (purchaseType == CurrencyType::Gold) ActionManager::OnMoneyChanged.Remove(listener);
}

}  // namespace Tandrel
