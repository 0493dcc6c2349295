/*
 * Handles ad tickets in the shop: earning one, showing the count and hinting that the ticket list
 * scrolls. A granted reward raises the stored count by one, and the count label redraws when
 * AdvertisementTicketCountChanged fires. The hint is independent of both and is controlled by a
 * saved flag, which is set when its scroll completes.
 */
#include "modules/Shop/ShopTickets.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "modules/Shop/Hand.h"
#include "modules/Shop/ShopButtons.h"
#include "modules/Shop/ShopManager.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

void TicketButtonArea::Awake() {
  if (!showButton) showButton = GetComponent<engine::Button>();
  for (engine::Button* button : {showButton.Get(), ticketAdButton.Get()})
    if (button) button->onClick().AddListener(*this, [this] { RequestReward(); });
}

void TicketButtonArea::RequestReward() {
  RequestShopReward(*this, [](EventSourceType) {
    // The lambda captures nothing, since the new count is read from the preferences when the
    // reward arrives, not when it was requested.
    PrefManager::SetAdvertisementTicket(PrefManager::AdvertisementTicket() + 1);
    ShopManager::SendEvent("free_ticket_button_rw");
    if (engine::Trace::Enabled()) engine::Trace::Emit("shop", {{"phase", "reward"}, {"gift", "ticket"}, {"amount", 1}});
  });
}

void TicketTextController::Awake() {
  // The search includes inactive children, so a label that starts hidden is still found.
  if (!ticketInfoText) ticketInfoText = GetComponentInChildren<engine::Text>(true);
  ShowTickets();
  ActionManager::AdvertisementTicketCountChanged.Add(this, &TicketTextController::ShowTickets);
  if (auto* button = GetComponent<engine::Button>())
    button->onClick().AddListener(*this, [] {
      // The handler is a single optional function, so a press does nothing while none is set.
      if (ActionManager::ActivateShopTab) ActionManager::ActivateShopTab(ShopTabButtonTypes::Ticket);
    });
}

void TicketTextController::ShowTickets() {
  const int count = PrefManager::AdvertisementTicket();
  if (engine::Text* text = ticketInfoText.Get()) text->SetText(numberFormat ? numberFormat(count) : std::to_string(count));
}

void TicketBotArea::Start() {
  engine::PrefsStore& prefs = engine::World::Current().prefs();
  // Any stored value but 0 means the hint has already run to its end.
  if (prefs.GetInt(PREF_KEY, 0) != 0) return;
  if (!hand.empty()) {
    // An empty template name skips the hand, but the list still scrolls.
    if (engine::GameObject* created = engine::World::Current().Instantiate(hand, &transform())) {
      shownHand_ = created;
      if (auto* shopHand = created->GetComponent<ShopHand>()) shopHand->PlayScroll();
    }
  }
  engine::Scrollbar* bar = GetComponentInChildren<engine::Scrollbar>(true);
  if (!bar) return;
  engine::Ref<engine::Scrollbar> ref = bar;
  engine::Ref<TicketBotArea> self = this;
  // Two yoyo loops go to 0 and back: a bar at 1 reaches 0 after 1.5 seconds and is at 1 again
  // after 3. Unscaled time lets this run while game time is frozen.
  engine::Tween::To([ref] { return ref ? ref->value() : 0.0f; },
                    [ref](float v) {
                      if (ref) ref->SetValue(v);
                    },
                    0.0f, kScrollSeconds)
      .SetLoops(2, engine::LoopType::Yoyo)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetLink(bar)
      .OnComplete([self] {
        if (!self) return;
        // The flag is saved on completion rather than at the start, so a hint that never finished
        // can show again. The hand is held weakly and may already be gone.
        engine::World::Current().prefs().SetInt(PREF_KEY, 1);
        if (engine::GameObject* shown = self->shownHand_.Get()) engine::Destroy(shown);
      });
}

void TicketBotArea::OnDisable() {
  // Leaves the bar at 1, the opposite end from the hint's turning point, even if the list was
  // scrolled or the hint was under way.
  if (auto* bar = GetComponentInChildren<engine::Scrollbar>(true)) bar->SetValue(1);
}
