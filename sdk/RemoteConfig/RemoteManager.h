/*
 * Keeps the remote settings as typed fields beside the key names used to read them. Callers obtain
 * the manager through Instance, which calls Init on an object it creates, and then use the
 * getters. A setter changes only this object: nothing goes back to the key/value store, and the
 * next Init overwrites the change.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Tandrel {

// Every remote key with its built-in default, read once per scene into typed properties. The one
// place where key names and defaults live.
class RemoteManager : public engine::Component {
 public:
  // The lookup uses these texts, not the constants' names, and the store's map compares them
  // exactly, letter case included. A key that is not found gives the default, so a renamed key
  // must change here and in the served configuration together.
  static constexpr const char* INTERSTITIAL_ACTIVE = "interstitial_active";
  static constexpr const char* REWARDED_ACTIVE = "rewarded_active";
  // Read as a whole number: the text "80" is taken, while "80.5" does not parse as an int and
  // leaves the default of 75.
  static constexpr const char* INTERSTITIAL_TIME = "interstitial_time";
  // The one key read as a float, so a fraction such as "2.5" is accepted here.
  static constexpr const char* INTERSTITIAL_FILL_TIME = "interstitial_fill_time";
  static constexpr const char* RATE_US_REQUEST_DELAY = "rate_us_request_delay";
  static constexpr const char* COFFEE_BREAK_GIFT_AMOUNT = "coffee_break_gift_amount";
  static constexpr const char* COFFEE_BREAK_GIFT_STATUS = "coffee_break_gift_status";
  static constexpr const char* COFFEE_BREAK_LOADING_BAR_STATUS = "coffee_break_loading_bar_status";
  static constexpr const char* COFFEE_BREAK_PANEL_STATUS = "coffee_break_panel_status";
  static constexpr const char* COFFEE_BREAK_RW_BUTTON_STATUS = "coffee_break_rw_button_status";
  static constexpr const char* COFFEE_BREAK_RW_BUTTON_MULTIPLIER = "coffee_break_rw_button_multiplier";
  static constexpr const char* APP_OPEN_TOKEN = "app_open_token";
  // The key text carries the ending "_drd", which the constant's name lacks.
  static constexpr const char* RATE_US_LINK = "rate_us_link_drd";
  static constexpr const char* CP_IS_ACTIVE = "cross_promo_is_active";
  static constexpr const char* CP_JSON_URL = "cross_promo_json_url";
  // Its value is one text of whole numbers separated by commas, which Init passes through
  // ConvertCPFunnel before storing it as a list.
  static constexpr const char* CP_GAME_FUNNEL = "cross_promo_game_funnel";
  static constexpr const char* CP_ACTIVATION_LEVEL = "cross_promo_activation_level";
  static constexpr const char* CP_DISPLAY_TIME = "cross_promo_display_time";
  static constexpr const char* CP_COOLDOWN = "cross_promo_cooldown";
  static constexpr const char* CP_LONG_COOLDOWN = "cross_promo_long_cooldown";
  static constexpr const char* CP_LONG_COOLDOWN_CANCEL_COUNT = "cross_promo_long_cooldown_cancel_count";
  static constexpr const char* CP_CHANGE_SHOW_COUNT = "cross_promo_change_show_count";
  static constexpr const char* CP_CAMPAIGN_NAME = "cross_promo_campaign_name";

  // The maker's web server; the game's --backend option may route it elsewhere.
  static constexpr const char* MAKER_WEB_ORIGIN = "https://cdn.tandrel.games";
  // Spells out the same origin as MAKER_WEB_ORIGIN instead of being built from it, so a change of
  // origin has to be made in both constants.
  static constexpr const char* DEFAULT_CP_JSON_URL = "https://cdn.tandrel.games/CrossPromo/CrossPromos.json";
  // The same default exists as the list {0, 1} in two more places, the initialiser of
  // crossPromoGameFunnel and the fallback inside ConvertCPFunnel. All three have to change
  // together.
  static constexpr const char* DEFAULT_CP_GAME_FUNNEL = "0,1";

  // The current scene's manager: the cached one while it lives, else one found in the scene,
  // else a new hidden object "RemoteManager" that reads every key.
  static RemoteManager& Instance();

  // Reads every key with its getter and default, in table order.
  void Init();

  // The getters return the field as it stands and do not consult the store. The setters store what
  // they are given without a range check, and Init does not limit the numbers it reads either, so
  // code that needs a positive or bounded value must check it itself.
  bool InterstitialActive() const { return interstitialActive; }
  void SetInterstitialActive(bool v) { interstitialActive = v; }
  bool RewardedActive() const { return rewardedActive; }
  void SetRewardedActive(bool v) { rewardedActive = v; }
  int InterstitialTime() const { return interstitialTime; }
  void SetInterstitialTime(int v) { interstitialTime = v; }
  float InterstitialFillTime() const { return interstitialFillTime; }
  void SetInterstitialFillTime(float v) { interstitialFillTime = v; }
  int RateUsRequestDelay() const { return rateUsRequestDelay; }
  void SetRateUsRequestDelay(int v) { rateUsRequestDelay = v; }
  int CoffeeBreakGiftAmount() const { return coffeeBreakGiftAmount; }
  void SetCoffeeBreakGiftAmount(int v) { coffeeBreakGiftAmount = v; }
  bool CoffeeBreakGiftStatus() const { return coffeeBreakGiftStatus; }
  void SetCoffeeBreakGiftStatus(bool v) { coffeeBreakGiftStatus = v; }
  bool CoffeeBreakLoadingBarStatus() const { return coffeeBreakLoadingBarStatus; }
  void SetCoffeeBreakLoadingBarStatus(bool v) { coffeeBreakLoadingBarStatus = v; }
  bool CoffeeBreakPanelStatus() const { return coffeeBreakPanelStatus; }
  void SetCoffeeBreakPanelStatus(bool v) { coffeeBreakPanelStatus = v; }
  bool CoffeeBreakRWButtonStatus() const { return coffeeBreakRWButtonStatus; }
  void SetCoffeeBreakRWButtonStatus(bool v) { coffeeBreakRWButtonStatus = v; }
  int CoffeeBreakRWButtonMultiplier() const { return coffeeBreakRWButtonMultiplier; }
  void SetCoffeeBreakRWButtonMultiplier(int v) { coffeeBreakRWButtonMultiplier = v; }
  // The text and list getters return references into this component. Such a reference ends with
  // the component, and its content changes when the setter or Init runs, so copy the value if it
  // has to be kept, for example across a scene load.
  const std::string& AppOpenToken() const { return appOpenToken; }
  // Takes the text by value and moves it in, so a temporary is handed over without a copy.
  void SetAppOpenToken(std::string v) { appOpenToken = std::move(v); }
  const std::string& RateUsLink() const { return rateUsLink; }
  void SetRateUsLink(std::string v) { rateUsLink = std::move(v); }
  bool CrossPromoIsActive() const { return crossPromoIsActive; }
  void SetCrossPromoIsActive(bool v) { crossPromoIsActive = v; }
  const std::string& CrossPromoJsonURL() const { return crossPromoJsonURL; }
  void SetCrossPromoJsonURL(std::string v) { crossPromoJsonURL = std::move(v); }
  const std::vector<int>& CrossPromoGameFunnel() const { return crossPromoGameFunnel; }
  // Accepts an empty list, whereas a funnel that comes from ConvertCPFunnel has at least one
  // element. Readers of the funnel should therefore not index it unchecked.
  void SetCrossPromoGameFunnel(std::vector<int> v) { crossPromoGameFunnel = std::move(v); }
  int CrossPromoActivationLevel() const { return crossPromoActivationLevel; }
  void SetCrossPromoActivationLevel(int v) { crossPromoActivationLevel = v; }
  int CrossPromoDisplayTime() const { return crossPromoDisplayTime; }
  void SetCrossPromoDisplayTime(int v) { crossPromoDisplayTime = v; }
  int CrossPromoCooldown() const { return crossPromoCooldown; }
  void SetCrossPromoCooldown(int v) { crossPromoCooldown = v; }
  int CrossPromoLongCooldown() const { return crossPromoLongCooldown; }
  void SetCrossPromoLongCooldown(int v) { crossPromoLongCooldown = v; }
  int CrossPromoLongCooldownCancelCount() const { return crossPromoLongCooldownCancelCount; }
  void SetCrossPromoLongCooldownCancelCount(int v) { crossPromoLongCooldownCancelCount = v; }
  int CrossPromoChangeShowCount() const { return crossPromoChangeShowCount; }
  void SetCrossPromoChangeShowCount(int v) { crossPromoChangeShowCount = v; }
  const std::string& CrossPromoCampaignName() const { return crossPromoCampaignName; }
  void SetCrossPromoCampaignName(std::string v) { crossPromoCampaignName = std::move(v); }

 private:
  // Shared by the whole process although the component it refers to lives in a scene. Once that
  // component is gone the reference no longer yields it, and the next Instance call searches or
  // creates again.
  static inline engine::Ref<RemoteManager> instance;

  // Each initialiser below equals the default that Init passes for the same key, for example 75
  // for interstitialTime in both. Change the two together, or a manager whose Init has not run
  // will differ from one read from an empty store.
  bool interstitialActive = true;
  bool rewardedActive = false;
  int interstitialTime = 75;
  float interstitialFillTime = 3.0f;
  int rateUsRequestDelay = 45;
  int coffeeBreakGiftAmount = 100;
  bool coffeeBreakGiftStatus = true;
  bool coffeeBreakLoadingBarStatus = false;
  bool coffeeBreakPanelStatus = true;
  bool coffeeBreakRWButtonStatus = false;
  int coffeeBreakRWButtonMultiplier = 2;
  std::string appOpenToken = "k3w9rp";
  std::string rateUsLink = "test";
  bool crossPromoIsActive = true;
  // Uses the constant that Init also passes, so this default is written in one place only, unlike
  // the literals around it.
  std::string crossPromoJsonURL = DEFAULT_CP_JSON_URL;
  std::vector<int> crossPromoGameFunnel = {0, 1};
  int crossPromoActivationLevel = 30;
  int crossPromoDisplayTime = 10;
  int crossPromoCooldown = 50;
  int crossPromoLongCooldown = 100;
  int crossPromoLongCooldownCancelCount = 10;
  int crossPromoChangeShowCount = 2;
  std::string crossPromoCampaignName = "?campaign=#vorrel_game#";
};

// Holds no state, so the conversion can be called without a manager: ConvertCPFunnel("2, 7") gives
// [2, 7].
struct RemoteManagerStaticMethods {
  // Splits at every comma (empty pieces stay) and parses each piece as an integer, white space
  // around allowed. A piece that is not an integer gives the default funnel [0, 1] and one log line.
  static std::vector<int> ConvertCPFunnel(std::string_view cpFunnel);
};

}  // namespace Tandrel
