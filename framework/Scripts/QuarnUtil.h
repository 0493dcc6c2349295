#pragma once
#include <functional>

#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"

// The kinds of gift a reward may pay.
enum class CurrencyGiftType : int32_t { Gold = 0, Diamond = 1 };

namespace Tandrel {

// Shared constants of the framework, the stored state of the settings and the currency operations.
struct QuarnUtil {
  // preference keys
  static constexpr const char* PKEY_LEVEL = "Level";
  static constexpr const char* PKEY_MONEY = "Money";
  static constexpr const char* PKEY_BYPASS = "Bypass";
  static constexpr const char* PKEY_VIBRATION = "Vibration";

  // toast texts
  static constexpr const char* TOAST_MESSAGE_NO_SPACE = "No Space!";
  static constexpr const char* TOAST_MESSAGE_AD = "Ad is not ready!";
  static constexpr const char* TOAST_MESSAGE_AD_FAIL = "Ad is not completed!";
  static constexpr const char* INTERNET_CONNECTION_FAILED = "Internet connection failed!";
  static constexpr const char* TRY_AGAIN_LATER = "Try again later";

  // The stored state of a setting: vibration is on only at the stored value 1.
  static bool IsActive(SettingButtonType buttonType);

  // currencies: Gold is the money; other types have nothing and change nothing
  static bool HasEnoughCurrency(CurrencyType purchaseType, int price);
  static int GetCurrency(CurrencyType purchaseType);
  // A signed amount.
  static void ChangeCurrency(CurrencyType purchaseType, int price);
  static CurrencyType GetCurrencyType(CurrencyGiftType giftType);
  // The balance's hub event (OnDiamondChanged or OnMoneyChanged); the token removes it again.
  static void AddCurrencyListener(CurrencyType purchaseType, ListenerToken token, std::function<void()> method,
                                  const engine::Object* owner = nullptr);
  static void RemoveCurrencyListener(CurrencyType purchaseType, ListenerToken listener);
};

}  // namespace Tandrel
