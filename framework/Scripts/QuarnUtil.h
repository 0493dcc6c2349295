#pragma once

namespace Tandrel {

// Shared constants of the framework. The currency operations join them with the shop.
struct QuarnUtil {
  // preference keys
  static constexpr const char* PKEY_LEVEL = "Level";
  static constexpr const char* PKEY_MONEY = "Money";
  static constexpr const char* PKEY_BYPASS = "Bypass";
  static constexpr const char* PKEY_VIBRATION = "Vibration";
};

}  // namespace Tandrel
