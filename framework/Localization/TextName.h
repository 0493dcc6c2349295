#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Tandrel {

// Which interface text a label shows. Default is the placeholder text "Default"; every other name
// is a text of the language assets, and its name is the member that holds it in the asset's file.
enum class TextName : int32_t {
  Default = 0,
  TOAST_MESSAGE_AD,
  HIGH_SCORE,
  CLAIM,
  FAIL,
  YOU_NEED_MORE_DIAMOND,
  SWIPE_TO_PLAY,
  LVL_TEXT,
  RATE,
  SOUND,
  VIBRATION,
  RESTART,
  EXIT,
  RESUME,
  GET,
  SHOP,
  TAP_AND_HOLD,
  GET_FREE_TEXT,
  UNLOCK_RANDOM_TEXT,
  SUCCESS_TEXT,
  YOU_FAILED_TEXT,
  RETRY_TEXT,
  SECOND_CHANCE_TEXT,
  OPEN_ALL_TEXT,
  CONTINUE_TEXT,
  ON_TEXT,
  OFF_TEXT,
  SHOWROOM_CLAIM_TEXT,
  MUSIC_TEXT,
  // the rest of the game's interface
  PLAY_TEXT,
  NEXT_TEXT,
  SPEED_TEXT,
  BUY_TEXT,
  UNLOCK_TEXT,
  MAX_TEXT,
  AD_TEXT,
  DAMAGE_TEXT,
  NO_SPACE_TEXT,
  AD_NOT_COMPLETED_TEXT,
  TRY_AGAIN_LATER_TEXT,
  TUTORIAL_BUY_TEXT,
  TUTORIAL_LOCATE_TEXT,
  TUTORIAL_ROTATE_TEXT,
  SETTINGS_TEXT,
  PUSH_NOTIFICATION_TEXT,
  LANGUAGE_TEXT,
  // the language's own name for itself ("Deutsch")
  LANGUAGE_NAME,
  TICKET_TAB_TEXT,
  MONEY_TAB_TEXT,
  FREE_TICKET_TEXT,
  FREE_MONEY_TEXT,
  TICKET_INFO_TEXT,
  WATCH_AD_TEXT,
  PLAY_NOW_TEXT,
  SPIKE_NAME,
  SAW_NAME,
  TRAP_NAME,
  PIKE_NAME,
  BALL_THROWER_NAME,
  JUMPER_NAME,
  TURN_NAME,
  // the start-up scene and the connection panel
  OFFLINE_TITLE_TEXT,
  OFFLINE_MESSAGE_TEXT,
  RETRY_CONNECTION_TEXT,
  CONNECTING_TEXT,
  // the coffee break, the ad break bar and the stand-in network's ads
  INTERNET_CONNECTION_FAILED_TEXT,
  COFFEE_BREAK_TITLE_TEXT,
  COFFEE_BREAK_HINT_TEXT,
  COFFEE_BREAK_GIFT_TEXT,
  COFFEE_BREAK_OFFER_TEXT,
  COFFEE_BREAK_TUTORIAL_TEXT,
  TAP_TO_CONTINUE_TEXT,
  COFFEE_BREAK_DOUBLE_INFO_TEXT,
  DOUBLE_IT_TEXT,
  AD_BREAK_TEXT,
  REWARDED_AD_TEXT,
  REWARD_EARNED_TEXT,
  REWARD_IN_TEXT,
  AD_ENDS_IN_TEXT,
  AD_GO_BACK_TEXT,
  AD_PITCH_TEXT,
  AD_INSTALL_TEXT,
  BANNER_PITCH_TEXT,
  // the platform's rating dialog
  REVIEW_TITLE_TEXT,
  REVIEW_MESSAGE_TEXT,
  NOT_NOW_TEXT,
};

inline constexpr int kTextNameCount = static_cast<int>(TextName::NOT_NOW_TEXT) + 1;

// The member name of a text ("SOUND"); "Default" for Default.
std::string_view KeyOf(TextName name);
std::optional<TextName> TextNameFromKey(std::string_view key);
// The text every build carries, so that a label is never empty when the assets fail.
std::string_view BuiltInEnglish(TextName name);

}  // namespace Tandrel
