#pragma once
#include <cstdint>
#include <string>

// Enumerations named by the hub's members. Values are what files and preferences store.
// ToString gives the member name; a value outside the enumeration gives its decimal number.

// Trap kinds.
enum class ObstacleType : int32_t { Spike = 0, Saw = 1, Trap = 2, Pike = 3, BallThrower = 4, Jumper = 5, Turn = 6 };

// Gold is the money.
enum class CurrencyType : int32_t { Gold = 0, Diamond = 1, None = 2, MenuXP = 3 };

// How a rewarded request ended.
enum class RewardedAdResult : int32_t { Failed = 0, Skipped = 1, Succeeded = 2 };

// By what means a reward was earned.
enum class EventSourceType : int32_t { Standard = 0, Advertisement = 1, Ticket = 2, FirstFree = 3 };

enum class CallbackStatus : int32_t { Start = 0, Complete = 1, Failed = 2 };

enum class ShopTabButtonTypes : int32_t { Ticket = 1, Money = 2 };

std::string ToString(ObstacleType value);
std::string ToString(CurrencyType value);
std::string ToString(RewardedAdResult value);
std::string ToString(EventSourceType value);
std::string ToString(CallbackStatus value);
std::string ToString(ShopTabButtonTypes value);

namespace Tandrel {

// The pool's key is the member name (ToString).
enum class PoolType : int32_t { Default = 0, Chibi = 1, Ball = 2, Gold = 3, GhostText = 500 };

// The sound of each game event; which clip and how loud is the audio manager's data.
enum class AudioType : int32_t {
  Default = 0,
  Hit = 1,
  Death = 2,
  Coin = 3,
  Buy = 4,
  Unlock = 5,
  Sell = 6,
  Turn = 7,
  Button = 8,
  Win = 9,
  TutorialStep = 10,
};

enum class SettingButtonType : int32_t { PushNotification = 0, SoundFX = 1, Music = 2, Vibration = 3 };

std::string ToString(PoolType value);
std::string ToString(AudioType value);
std::string ToString(SettingButtonType value);

}  // namespace Tandrel
