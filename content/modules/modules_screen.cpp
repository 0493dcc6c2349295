/*
 * Places the module controls on the game's HUD and builds the panels behind them. BuildModuleHud
 * lays out the settings gear, the shop button and the ticket counter in the safe area, while
 * BuildModulePanels builds the settings panel, the shop and the promo card, handing them functions
 * for remote values and downloads. The gear holds no reference to the settings panel and searches
 * for it on a press. RegisterModules gives the world the shop's assets and templates.
 */
#include "content/modules/modules_screen.h"

#include "content/modules/module_kit.h"
#include "content/modules/promo_card.h"
#include "content/modules/settings_panel.h"
#include "content/modules/shop_panel.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ScreenServices.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "modules/Shop/ShopButtons.h"
#include "modules/Shop/ShopTickets.h"
#include "modules/Shop/ShopTypes.h"
#include "sdk/RemoteConfig/RemoteManager.h"
#include "services/haptics/Haptics.h"
#include "services/http/http_client.h"

namespace content::modules {
namespace {

using engine::Color;
using engine::RectTransform;
using ui::Palette;

// Under the top bar, clear of the trap field below.
struct HudLayout {
  // Offsets from the top corners of the safe area: y grows upwards, so the top is negative, and
  // the side is negated for controls anchored on the right.
  static constexpr float kTop = -170;
  static constexpr float kSide = 30;
  static constexpr float kSize = 130;
  static constexpr float kShopWidth = 280;
};

// The card's pacing, as the remote configuration sets it.
CrossPromoRemoteValues PromoValues() {
  // BuildPromoCard is given this function and not its result, so each call reads the manager's
  // present values.
  Tandrel::RemoteManager& r = Tandrel::RemoteManager::Instance();
  CrossPromoRemoteValues v;
  v.isActive = r.CrossPromoIsActive();
  v.jsonURL = r.CrossPromoJsonURL();
  v.funnel = r.CrossPromoGameFunnel();
  v.activationLevel = r.CrossPromoActivationLevel();
  v.displayTime = r.CrossPromoDisplayTime();
  v.cooldown = r.CrossPromoCooldown();
  v.longCooldown = r.CrossPromoLongCooldown();
  v.longCooldownCancelCount = r.CrossPromoLongCooldownCancelCount();
  v.changeShowCount = r.CrossPromoChangeShowCount();
  v.campaignName = r.CrossPromoCampaignName();
  return v;
}

// A GET through the game's HTTP client: only a 2xx answer with a whole body counts.
void Fetch(const std::string& url, services::VideoPlayer::Done done) {
  // The callback moves into the lambda, which keeps it alive if the answer comes after Fetch has
  // returned.
  services::HttpClient::Current().Get(url, [done = std::move(done)](const services::HttpResponse& r) {
    const bool ok = r.reached && r.status >= 200 && r.status < 300 && r.error.empty();
    // The second argument is the body on success and the reason otherwise: a 404 without an error
    // text gives "HTTP status 404", while a 200 with its error set fails with that error.
    done(ok, ok ? r.body : !r.error.empty() ? r.error : "HTTP status " + std::to_string(r.status));
  });
}

// The settings panel, found when the gear is pressed (it is built after the gear).
Tandrel::TandrelSettingsPanel* SettingsPanel() {
  return engine::FindObjectOfType<Tandrel::TandrelSettingsPanel>();
}

}  // namespace

void BuildModuleHud(engine::World&, engine::Transform& safe) {
  RectTransform& gear = ui::Place("Settings Button", safe, {0, 1}, {HudLayout::kSide, HudLayout::kTop},
                                  {HudLayout::kSize, HudLayout::kSize});
  ui::ButtonBox(gear, Palette::Navy(), "\xE2\x9A\x99", 96).onClick().AddListener(gear.gameObject(), [] {
    // With no settings panel in the world, a press does nothing.
    if (Tandrel::TandrelSettingsPanel* panel = SettingsPanel()) panel->ActivatePanel(true);
  });

  RectTransform& shop = ui::Place("Shop Button", safe, {1, 1}, {-HudLayout::kSide, HudLayout::kTop},
                                  {HudLayout::kShopWidth, HudLayout::kSize});
  // The box's own caption stays empty because the word comes from LocalLabel, which follows the
  // language; at size 52 it may shrink to 40.
  ui::ButtonBox(shop, Palette::Orange(), "", 40);
  LocalLabel(ui::Stretch("Caption", shop.transform(), 10), Tandrel::TextName::SHOP, 52, Color::White());
  shop.gameObject().AddComponent<ShopButton>();

  // The x offset is -30 - 280 - 24 = -334, which clears the shop button's margin and width and
  // leaves a gap of 24.
  RectTransform& tickets = ui::Place("Ticket Count", safe, {1, 1}, {-HudLayout::kSide - HudLayout::kShopWidth - 24, HudLayout::kTop},
                                     {200, HudLayout::kSize});
  ui::ButtonBox(tickets, Palette::Purple(), "", 40);
  RectTransform& badge = ui::Place("Badge", tickets.transform(), {0, 0.5f}, {12, 0}, {96, 96});
  ui::Fill(badge, Color::White());
  // A ticket stands for one ad: the play mark of a video.
  ui::LabelIn(badge.transform(), "Mark", "\xE2\x96\xB6", 56, Palette::Purple(), false);
  RectTransform& count = ui::Place("Count", tickets.transform(), {1, 0.5f}, {-12, 0}, {80, 110});
  // The label must be on this object before GetComponent below looks for it; its zero is a
  // starting text for the controller to replace.
  ui::Label(count, "0", 64, Color::White(), true, engine::TextAnchor::MiddleRight);
  auto& ticketText = tickets.gameObject().AddComponent<TicketTextController>();
  ticketText.ticketInfoText = count.gameObject().GetComponent<engine::Text>();
  ticketText.numberFormat = ShortNumber;
}

void BuildModulePanels(engine::World& world, engine::Transform& canvasRoot) {
  Tandrel::TandrelSettingsPanel& settings = BuildSettingsPanel(canvasRoot);
  // The link is read when the function is called, so a remote value that changes after the panels
  // are built still takes effect.
  settings.rateUsLink = [] { return Tandrel::RemoteManager::Instance().RateUsLink(); };
  BuildShop(world, canvasRoot);
  BuildPromoCard(world, PromoValues, Fetch);
  // The screen's haptic feedback goes to the device's haptics, which the vibration switch gates.
  if (!ScreenServices::haptic)
    ScreenServices::haptic = [](ScreenServices::HapticPreset preset) {
      // The preset crosses over by its number, so both enums must give the same preset the same
      // value. A handler installed earlier is kept, and this one is then not used.
      services::Haptics::Play(static_cast<services::HapticPreset>(preset));
    };
}

void RegisterModules(engine::World& world) {
  // Only the shop registers anything here; the settings panel and the promo card are built
  // directly in BuildModulePanels.
  RegisterShopAssets(world.assetTypes());
  RegisterShopTemplates(world);
}

}  // namespace content::modules
