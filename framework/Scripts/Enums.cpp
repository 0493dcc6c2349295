/*
 * Turns enumeration values into text. An overload switches over the members of its enumeration and
 * returns the matching name; a value that matches no case leaves the switch and goes through the
 * shared Number helper, which writes its decimal digits. The switches have no default branch, so a
 * compiler that warns about unhandled enumerators can point out a member added to an enumeration
 * but not here. Nothing is stored between calls.
 */
#include "framework/Scripts/Enums.h"

namespace {

// Scoped enumerations do not convert to numbers by themselves, so the value is cast to int32_t,
// the underlying type they declare, before std::to_string.
template <class E>
std::string Number(E value) {
  return std::to_string(static_cast<int32_t>(value));
}

}  // namespace

std::string ToString(ObstacleType value) {
  switch (value) {
    case ObstacleType::Spike: return "Spike";
    case ObstacleType::Saw: return "Saw";
    case ObstacleType::Trap: return "Trap";
    case ObstacleType::Pike: return "Pike";
    case ObstacleType::BallThrower: return "BallThrower";
    case ObstacleType::Jumper: return "Jumper";
    case ObstacleType::Turn: return "Turn";
  }
  // Reached when a number without a member was cast to the type: 9 gives "9".
  return Number(value);
}

std::string ToString(CurrencyType value) {
  switch (value) {
    case CurrencyType::Gold: return "Gold";
    case CurrencyType::Diamond: return "Diamond";
    case CurrencyType::None: return "None";
    case CurrencyType::MenuXP: return "MenuXP";
  }
  return Number(value);
}

std::string ToString(RewardedAdResult value) {
  switch (value) {
    case RewardedAdResult::Failed: return "Failed";
    case RewardedAdResult::Skipped: return "Skipped";
    case RewardedAdResult::Succeeded: return "Succeeded";
  }
  return Number(value);
}

std::string ToString(EventSourceType value) {
  switch (value) {
    case EventSourceType::Standard: return "Standard";
    case EventSourceType::Advertisement: return "Advertisement";
    case EventSourceType::Ticket: return "Ticket";
    case EventSourceType::FirstFree: return "FirstFree";
  }
  return Number(value);
}

std::string ToString(CallbackStatus value) {
  switch (value) {
    case CallbackStatus::Start: return "Start";
    case CallbackStatus::Complete: return "Complete";
    case CallbackStatus::Failed: return "Failed";
  }
  return Number(value);
}

// The members start at 1, so a zero value matches no case and gives "0".
std::string ToString(ShopTabButtonTypes value) {
  switch (value) {
    case ShopTabButtonTypes::Ticket: return "Ticket";
    case ShopTabButtonTypes::Money: return "Money";
  }
  return Number(value);
}

namespace Tandrel {

// The numbers run from 0 to 3 and then jump to 500: 4 gives "4", while 500 gives "GhostText".
std::string ToString(PoolType value) {
  switch (value) {
    case PoolType::Default: return "Default";
    case PoolType::Chibi: return "Chibi";
    case PoolType::Ball: return "Ball";
    case PoolType::Gold: return "Gold";
    case PoolType::GhostText: return "GhostText";
  }
  return Number(value);
}

std::string ToString(AudioType value) {
  switch (value) {
    case AudioType::Default: return "Default";
    case AudioType::Hit: return "Hit";
    case AudioType::Death: return "Death";
    case AudioType::Coin: return "Coin";
    case AudioType::Buy: return "Buy";
    case AudioType::Unlock: return "Unlock";
    case AudioType::Sell: return "Sell";
    case AudioType::Turn: return "Turn";
    case AudioType::Button: return "Button";
    case AudioType::Win: return "Win";
    case AudioType::TutorialStep: return "TutorialStep";
  }
  return Number(value);
}

std::string ToString(SettingButtonType value) {
  switch (value) {
    case SettingButtonType::PushNotification: return "PushNotification";
    case SettingButtonType::SoundFX: return "SoundFX";
    case SettingButtonType::Music: return "Music";
    case SettingButtonType::Vibration: return "Vibration";
  }
  return Number(value);
}

}  // namespace Tandrel
