#pragma once
#include <string>

#include "framework/Scripts/Delegates.h"

namespace Tandrel {

// The hooks through which the start-up scene's components meet: that scene runs before the game's
// hub has listeners. They live for the process; nothing clears them.
struct SDKActions {
  static inline Event<> OnSDKLogoAnimationCompleted;
  static inline Event<> OnSDKNetworkConnectionFailed;
  static inline Event<> OnSDKNetworkConnectionSuccess;
  static inline Event<const std::string& /*message*/> SDKToastMessage;
};

}  // namespace Tandrel
