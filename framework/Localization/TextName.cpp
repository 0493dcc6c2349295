/*
 * Ties each interface text's enumerator to its key in the asset files and to the English wording
 * compiled into the program. One constant table holds all three, and an enumerator's value is its
 * row number, so looking up by name is plain indexing while looking up by key is a scan. That
 * indexing depends on the rows following the enumeration, which is checked when compiling. The
 * lookups hand out views of string literals, which last as long as the program, so callers may
 * keep them without copying.
 */
#include "framework/Localization/TextName.h"

namespace Tandrel {
namespace {

// One row of the table. The key is the member name looked for in a language file, so respelling it
// cuts the text off from files that use the old spelling. The English wording is kept raw: ";" and
// "{0}" are still in it, and whoever shows the text has to apply them. Since the ";" rule keeps
// only two pieces, a text of three lines needs real line breaks, as COFFEE_BREAK_TUTORIAL_TEXT
// has.
struct Entry {
  TextName name;
  std::string_view key;
  std::string_view english;
};

// In the order of the enumeration. A ";" in a text asks for a line break.
constexpr std::array<Entry, kTextNameCount> kTexts{{
    {TextName::Default, "Default", "Default"},
    {TextName::TOAST_MESSAGE_AD, "TOAST_MESSAGE_AD", "Ad is not ready!"},
    {TextName::HIGH_SCORE, "HIGH_SCORE", "HIGH SCORE"},
    {TextName::CLAIM, "CLAIM", "CLAIM"},
    {TextName::FAIL, "FAIL", "FAIL"},
    {TextName::YOU_NEED_MORE_DIAMOND, "YOU_NEED_MORE_DIAMOND", "You need more diamonds!"},
    {TextName::SWIPE_TO_PLAY, "SWIPE_TO_PLAY", "SWIPE TO PLAY"},
    {TextName::LVL_TEXT, "LVL_TEXT", "Lv."},
    {TextName::RATE, "RATE", "RATE US"},
    {TextName::SOUND, "SOUND", "SOUND"},
    {TextName::VIBRATION, "VIBRATION", "VIBRATION"},
    {TextName::RESTART, "RESTART", "RESTART"},
    {TextName::EXIT, "EXIT", "EXIT"},
    {TextName::RESUME, "RESUME", "RESUME"},
    {TextName::GET, "GET", "GET"},
    {TextName::SHOP, "SHOP", "SHOP"},
    {TextName::TAP_AND_HOLD, "TAP_AND_HOLD", "TAP AND HOLD"},
    {TextName::GET_FREE_TEXT, "GET_FREE_TEXT", "GET FREE"},
    {TextName::UNLOCK_RANDOM_TEXT, "UNLOCK_RANDOM_TEXT", "UNLOCK RANDOM"},
    {TextName::SUCCESS_TEXT, "SUCCESS_TEXT", "LEVEL COMPLETE!"},
    {TextName::YOU_FAILED_TEXT, "YOU_FAILED_TEXT", "LEVEL FAILED"},
    {TextName::RETRY_TEXT, "RETRY_TEXT", "RETRY"},
    {TextName::SECOND_CHANCE_TEXT, "SECOND_CHANCE_TEXT", "SECOND CHANCE"},
    {TextName::OPEN_ALL_TEXT, "OPEN_ALL_TEXT", "OPEN ALL"},
    {TextName::CONTINUE_TEXT, "CONTINUE_TEXT", "CONTINUE"},
    {TextName::ON_TEXT, "ON_TEXT", "ON"},
    {TextName::OFF_TEXT, "OFF_TEXT", "OFF"},
    {TextName::SHOWROOM_CLAIM_TEXT, "SHOWROOM_CLAIM_TEXT", "CLAIM"},
    {TextName::MUSIC_TEXT, "MUSIC_TEXT", "MUSIC"},
    {TextName::PLAY_TEXT, "PLAY_TEXT", "PLAY"},
    {TextName::NEXT_TEXT, "NEXT_TEXT", "NEXT"},
    {TextName::SPEED_TEXT, "SPEED_TEXT", "SPEED"},
    {TextName::BUY_TEXT, "BUY_TEXT", "BUY"},
    {TextName::UNLOCK_TEXT, "UNLOCK_TEXT", "UNLOCK"},
    {TextName::MAX_TEXT, "MAX_TEXT", "MAX"},
    {TextName::AD_TEXT, "AD_TEXT", "AD"},
    {TextName::DAMAGE_TEXT, "DAMAGE_TEXT", "Damage: {0}"},
    {TextName::NO_SPACE_TEXT, "NO_SPACE_TEXT", "No Space!"},
    {TextName::AD_NOT_COMPLETED_TEXT, "AD_NOT_COMPLETED_TEXT", "Ad is not completed!"},
    {TextName::TRY_AGAIN_LATER_TEXT, "TRY_AGAIN_LATER_TEXT", "Try again later"},
    {TextName::TUTORIAL_BUY_TEXT, "TUTORIAL_BUY_TEXT", "Tap the hand to buy your first trap!"},
    {TextName::TUTORIAL_LOCATE_TEXT, "TUTORIAL_LOCATE_TEXT", "Drag the trap to another cell"},
    {TextName::TUTORIAL_ROTATE_TEXT, "TUTORIAL_ROTATE_TEXT", "Tap the spike to turn it"},
    {TextName::SETTINGS_TEXT, "SETTINGS_TEXT", "SETTINGS"},
    {TextName::PUSH_NOTIFICATION_TEXT, "PUSH_NOTIFICATION_TEXT", "NOTIFICATIONS"},
    {TextName::LANGUAGE_TEXT, "LANGUAGE_TEXT", "LANGUAGE"},
    {TextName::LANGUAGE_NAME, "LANGUAGE_NAME", "English"},
    {TextName::TICKET_TAB_TEXT, "TICKET_TAB_TEXT", "TICKETS"},
    {TextName::MONEY_TAB_TEXT, "MONEY_TAB_TEXT", "MONEY"},
    {TextName::FREE_TICKET_TEXT, "FREE_TICKET_TEXT", "+1 AD TICKET"},
    {TextName::FREE_MONEY_TEXT, "FREE_MONEY_TEXT", "FREE MONEY"},
    {TextName::TICKET_INFO_TEXT, "TICKET_INFO_TEXT", "A ticket skips one ad;and pays its reward at once"},
    {TextName::WATCH_AD_TEXT, "WATCH_AD_TEXT", "WATCH AD"},
    {TextName::PLAY_NOW_TEXT, "PLAY_NOW_TEXT", "PLAY NOW"},
    {TextName::SPIKE_NAME, "SPIKE_NAME", "Spike"},
    {TextName::SAW_NAME, "SAW_NAME", "Saw"},
    {TextName::TRAP_NAME, "TRAP_NAME", "Trap"},
    {TextName::PIKE_NAME, "PIKE_NAME", "Pike"},
    {TextName::BALL_THROWER_NAME, "BALL_THROWER_NAME", "Ball Thrower"},
    {TextName::JUMPER_NAME, "JUMPER_NAME", "Jumper"},
    {TextName::TURN_NAME, "TURN_NAME", "Turn"},
    {TextName::OFFLINE_TITLE_TEXT, "OFFLINE_TITLE_TEXT", "No connection"},
    {TextName::OFFLINE_MESSAGE_TEXT, "OFFLINE_MESSAGE_TEXT", "Trapfall needs the internet.;Check your connection and try again."},
    {TextName::RETRY_CONNECTION_TEXT, "RETRY_CONNECTION_TEXT", "Retry"},
    {TextName::CONNECTING_TEXT, "CONNECTING_TEXT", "Connecting…"},
    {TextName::INTERNET_CONNECTION_FAILED_TEXT, "INTERNET_CONNECTION_FAILED_TEXT", "Internet connection failed!"},
    {TextName::COFFEE_BREAK_TITLE_TEXT, "COFFEE_BREAK_TITLE_TEXT", "COFFEE BREAK"},
    {TextName::COFFEE_BREAK_HINT_TEXT, "COFFEE_BREAK_HINT_TEXT", "A short ad, then your gift"},
    {TextName::COFFEE_BREAK_GIFT_TEXT, "COFFEE_BREAK_GIFT_TEXT", "+{0} Coin!"},
    {TextName::COFFEE_BREAK_OFFER_TEXT, "COFFEE_BREAK_OFFER_TEXT", "Watch & get {0}"},
    {TextName::COFFEE_BREAK_TUTORIAL_TEXT, "COFFEE_BREAK_TUTORIAL_TEXT", "Coffee break!\nGames pause for a short ad.\nYou get a gift every time."},
    {TextName::TAP_TO_CONTINUE_TEXT, "TAP_TO_CONTINUE_TEXT", "TAP TO CONTINUE"},
    {TextName::COFFEE_BREAK_DOUBLE_INFO_TEXT, "COFFEE_BREAK_DOUBLE_INFO_TEXT", "Watch an ad instead;to double your gift!"},
    {TextName::DOUBLE_IT_TEXT, "DOUBLE_IT_TEXT", "DOUBLE IT"},
    {TextName::AD_BREAK_TEXT, "AD_BREAK_TEXT", "Ad break"},
    {TextName::REWARDED_AD_TEXT, "REWARDED_AD_TEXT", "REWARDED AD"},
    {TextName::REWARD_EARNED_TEXT, "REWARD_EARNED_TEXT", "Reward earned!"},
    {TextName::REWARD_IN_TEXT, "REWARD_IN_TEXT", "Reward in {0} s"},
    {TextName::AD_ENDS_IN_TEXT, "AD_ENDS_IN_TEXT", "Ad ends in {0} s"},
    {TextName::AD_GO_BACK_TEXT, "AD_GO_BACK_TEXT", "Tap ✕ to go back"},
    {TextName::AD_PITCH_TEXT, "AD_PITCH_TEXT", "Build the longest line in town. Free to play!"},
    {TextName::AD_INSTALL_TEXT, "AD_INSTALL_TEXT", "INSTALL"},
    {TextName::BANNER_PITCH_TEXT, "BANNER_PITCH_TEXT", "Tiny Trains — build the longest line!"},
    {TextName::REVIEW_TITLE_TEXT, "REVIEW_TITLE_TEXT", "Enjoying Trapfall?"},
    {TextName::REVIEW_MESSAGE_TEXT, "REVIEW_MESSAGE_TEXT", "Tap a star to rate it on the store."},
    {TextName::NOT_NOW_TEXT, "NOT_NOW_TEXT", "NOT NOW"},
}};

// Compares each row's name with its position. If the SOUND row were left out, position 9 would
// hold VIBRATION, whose value is 10, and the check would fail. A row missing at the end is caught
// too: the array fills it with zeros, which reads as Default in the last position. Keys and
// wordings are not compared, so a mistyped key passes.
constexpr bool InOrder() {
  for (int i = 0; i < kTextNameCount; ++i)
    if (static_cast<int>(kTexts[static_cast<size_t>(i)].name) != i) return false;
  return true;
}
// Stops the build on a misplaced or missing row, which would otherwise show one label's text in
// another. The table's size comes from kTextNameCount, which is computed from NOT_NOW_TEXT, so a
// name added after that one is covered only once the count is moved to it.
static_assert(InOrder(), "the text table follows the enumeration");

// The enumeration can carry any 32-bit value, for instance one cast from a stored number, so the
// range is tested before indexing. Null means that no row exists; KeyOf and BuiltInEnglish turn it
// into an empty view.
const Entry* Find(TextName name) {
  const int i = static_cast<int>(name);
  if (i < 0 || i >= kTextNameCount) return nullptr;
  return &kTexts[static_cast<size_t>(i)];
}

}  // namespace

// Reverses TextNameFromKey: a key found there comes back unchanged here. An empty view marks a
// value outside the table.
std::string_view KeyOf(TextName name) {
  const Entry* e = Find(name);
  return e ? e->key : std::string_view();
}

// The match is exact and case-sensitive: "SOUND" is found, "sound" gives nullopt. "Default" is a
// row like the others, so it is found as well, and a caller that wants only real texts has to
// exclude it. Keys must stay unique, because the first match wins.
std::optional<TextName> TextNameFromKey(std::string_view key) {
  for (const Entry& e : kTexts)
    if (e.key == key) return e.name;
  return std::nullopt;
}

// The last step of the fallback in LanguageInitializer, and the only source when there is no
// world. For a name in the table the result has wording; only a value outside it gives an empty
// view.
std::string_view BuiltInEnglish(TextName name) {
  const Entry* e = Find(name);
  return e ? e->english : std::string_view();
}

}  // namespace Tandrel
