/*
 * Finds or creates the manager on demand and fills its typed fields from the store in
 * QuarnRemoteConfig. Init copies the values, so the store has to be filled before the manager is
 * first created, and a later change in the store shows only after another Init.
 */
#include "sdk/RemoteConfig/RemoteManager.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"

namespace Tandrel {

RemoteManager& RemoteManager::Instance() {
  if (RemoteManager* cached = instance.Get()) return *cached;
  // A manager found this way is cached without calling Init, so it keeps whatever its fields
  // already hold; only one created below is read from the store here.
  if (auto* found = engine::FindObjectOfType<RemoteManager>(true)) {
    instance = found;
    return *found;
  }
  engine::GameObject& holder = engine::World::Current().CreateGameObject("RemoteManager");
  holder.SetHidden(true);
  RemoteManager& created = holder.AddComponent<RemoteManager>();
  // Cached before Init, so that a call of Instance made during Init would get this object and not
  // create a second one.
  instance = &created;
  created.Init();
  return created;
}

void RemoteManager::Init() {
  const QuarnRemoteConfig& config = QuarnRemoteConfig::Instance();
  interstitialActive = config.GetBool(INTERSTITIAL_ACTIVE, true);
  rewardedActive = config.GetBool(REWARDED_ACTIVE, false);
  interstitialTime = config.GetInt(INTERSTITIAL_TIME, 75);
  interstitialFillTime = config.GetFloat(INTERSTITIAL_FILL_TIME, 3.0f);
  rateUsRequestDelay = config.GetInt(RATE_US_REQUEST_DELAY, 45);
  coffeeBreakGiftAmount = config.GetInt(COFFEE_BREAK_GIFT_AMOUNT, 100);
  coffeeBreakGiftStatus = config.GetBool(COFFEE_BREAK_GIFT_STATUS, true);
  coffeeBreakLoadingBarStatus = config.GetBool(COFFEE_BREAK_LOADING_BAR_STATUS, false);
  coffeeBreakPanelStatus = config.GetBool(COFFEE_BREAK_PANEL_STATUS, true);
  coffeeBreakRWButtonStatus = config.GetBool(COFFEE_BREAK_RW_BUTTON_STATUS, false);
  coffeeBreakRWButtonMultiplier = config.GetInt(COFFEE_BREAK_RW_BUTTON_MULTIPLIER, 2);
  appOpenToken = config.Get(APP_OPEN_TOKEN, "k3w9rp");
  rateUsLink = config.Get(RATE_US_LINK, "test");
  crossPromoIsActive = config.GetBool(CP_IS_ACTIVE, true);
  crossPromoJsonURL = config.Get(CP_JSON_URL, DEFAULT_CP_JSON_URL);
  crossPromoGameFunnel = RemoteManagerStaticMethods::ConvertCPFunnel(config.Get(CP_GAME_FUNNEL, DEFAULT_CP_GAME_FUNNEL));
  crossPromoActivationLevel = config.GetInt(CP_ACTIVATION_LEVEL, 30);
  crossPromoDisplayTime = config.GetInt(CP_DISPLAY_TIME, 10);
  crossPromoCooldown = config.GetInt(CP_COOLDOWN, 50);
  crossPromoLongCooldown = config.GetInt(CP_LONG_COOLDOWN, 100);
  crossPromoLongCooldownCancelCount = config.GetInt(CP_LONG_COOLDOWN_CANCEL_COUNT, 10);
  crossPromoChangeShowCount = config.GetInt(CP_CHANGE_SHOW_COUNT, 2);
  crossPromoCampaignName = config.Get(CP_CAMPAIGN_NAME, "?campaign=#vorrel_game#");
}

// Works all or nothing: "12, 5" gives [12, 5], but "4,x,7" gives [0, 1], since one bad piece
// discards the good ones before it. The result has at least one element.
std::vector<int> RemoteManagerStaticMethods::ConvertCPFunnel(std::string_view cpFunnel) {
  std::vector<int> funnel;
  size_t start = 0;
  for (;;) {
    size_t comma = cpFunnel.find(',', start);
    // With no comma left the piece runs to the end of the text; otherwise its length is comma -
    // start, which is 0 for two commas in a row.
    std::string_view piece = cpFunnel.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::optional<int> value = RemoteText::ParseInt(piece);
    if (!value) {
      engine::LogWarning("cross_promo_game_funnel \"" + std::string(cpFunnel) +
                         "\" has a piece that is not a whole number; the default funnel 0,1 is used");
      return {0, 1};
    }
    funnel.push_back(*value);
    // Tested after the push so that the last piece is kept. After a trailing comma start equals
    // the text's size, which substr accepts, giving an empty last piece.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return funnel;
}

}  // namespace Tandrel
