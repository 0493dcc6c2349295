/*
 * Runs one ad break from request to close: it freezes the game, announces a rounded gift, fills a
 * bar or starts the tutorial, shows the ad, then pays and releases the game. The bar's end and the
 * tutorial's taps lead to OnClaimButtonClicked, while a completed rewarded ad goes straight to
 * OnInterCallback; these panel paths meet in PayGiftAndClose. With the panel switched off,
 * InterWithoutPanel shows the interstitial alone and pays nothing. breakRunning_ refuses a second
 * request, and closing_ lets a break be paid only once. Each freeze is matched by the release in
 * CloseBreak.
 */
#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"

#include <algorithm>
#include <limits>
#include <string>
#include <nlohmann/json.hpp>

#include "ads/CoffeeBreak/CoffeeBreakPanelTutorial.h"
#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"
#include "ads/Scripts/MediationManager.h"
#include "ads/Scripts/PublishingLink.h"
#include "engine/core/transform.h"
#include "engine/diagnostics/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/DeviceClass/ObjectSizeSetter.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/MoneyDisplay/MoneyParticle.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/CalcUtils.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {
namespace {

// A reference that is unset or whose object is gone is skipped, so the panel works without some of
// its parts.
void Show(const engine::Ref<engine::GameObject>& object, bool show) {
  if (engine::GameObject* o = object.Get()) o->SetActive(show);
}


}  // namespace

// The returned reference points at announcement_, which the next call overwrites.
const std::string& InterstitialCoffeeBreak::Announcement(int gift) {
  FillNumber(announcement_, LocalizedView(TextName::COFFEE_BREAK_GIFT_TEXT), gift);
  return announcement_;
}

// With step 5, 12 gives quotient 2 and remainder 2 and becomes 10, while 13 leaves 3 and becomes
// 15. A step of zero or less turns rounding off.
int InterstitialCoffeeBreak::RoundGift(int amount, int step) {
  if (step <= 0) return amount;
  // Floor division first, so that the remainder says which neighbour is nearer.
  long long quotient = amount / step, remainder = amount % step;
  // Integer division truncates towards zero, so a negative amount is moved to floor form: -7 by 5
  // goes from -1 remainder -2 to -2 remainder 3, and then rounds to -5.
  if (remainder < 0) {
    remainder += step;
    --quotient;
  }
  // Doubling the remainder compares it with half a step without fractions. With step 10, 25 is a
  // tie on quotient 2 and stays at 20, while 35 is a tie on 3 and goes up to 40.
  if (2 * remainder > step || (2 * remainder == step && quotient % 2 != 0)) ++quotient;
  long long rounded = quotient * step;
  // Near the integer's limits the nearer multiple may not fit: the next one inwards does.
  if (rounded > std::numeric_limits<int>::max()) rounded -= step;
  // For the lowest 32-bit value, -2147483648, and step 5 the nearest multiple is -2147483650,
  // which does not fit, so -2147483645 is returned.
  if (rounded < std::numeric_limits<int>::min()) rounded += step;
  return static_cast<int>(rounded);
}

int InterstitialCoffeeBreak::MultipliedGift(int gift, int multiplier) {
  // Widened before multiplying, so the product itself cannot overflow: 2000000000 times 2 is
  // computed as 4000000000 and then held at 2147483647.
  const long long product = static_cast<long long>(gift) * multiplier;
  return static_cast<int>(std::clamp<long long>(product, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void InterstitialCoffeeBreak::Awake() {
  if (auto* sizes = GetComponent<ObjectSizeSetter>()) sizes->SetSize();
  // Read before any tween has touched the icon, because StartFilling grows it back to this scale
  // and a killed tween restores it.
  if (engine::Transform* content = coffeeBreakIconGO.Get()) defaultIconScale = content->localScale();
  ActionManager::OnInterstitialCoffeeBreakRequested.Add(this, &InterstitialCoffeeBreak::OnInterstitialCoffeeBreakRequested);
}

void InterstitialCoffeeBreak::Start() {
  mediationManager = MediationManager::Instance();
  moneyParticle = ::MoneyParticle::Instance();
  if (CoffeeBreakRWButton* button = coffeeBreakRWButton.Get()) {
    // These two events form a pair: the click pauses the panel, and the ad's result either ends
    // the break or lets the panel run on.
    button->OnCoffeeRWButtonClicked.Add(this, &InterstitialCoffeeBreak::PauseCoffeePanel);
    button->OnCoffeeRWButtonProcessCompleted.Add(this, &InterstitialCoffeeBreak::OnCoffeeRWButtonProcessCompleted);
  }
}

void InterstitialCoffeeBreak::TraceBreak(const char* phase, int amount) const {
  if (!engine::Trace::Enabled()) return;
  nlohmann::json fields{{"phase", phase}};
  // A negative amount, the default, leaves the field out; zero is still written.
  if (amount >= 0) fields["amount"] = amount;
  engine::Trace::Emit("coffee_break", fields);
}

// ---- the request ----

void InterstitialCoffeeBreak::OnInterstitialCoffeeBreakRequested(const std::function<void(bool)>& onReady,
                                                                 const std::function<void()>& onComplete) {
  // Looked up again here in case Start has not run yet or found no instance.
  if (!mediationManager) mediationManager = MediationManager::Instance();
  MediationManager* mediation = mediationManager.Get();
  // One break at a time; without a loaded interstitial there is none.
  if (breakRunning_ || !mediation || !mediation->IsInterstitialReady()) {
    TraceBreak("refused");
    // Answered through the new request's own callback. The stored ones are not touched, as they
    // may belong to a break still running.
    if (onReady) onReady(false);
    return;
  }
  onInterstitialReady = onReady;
  onAdvertisementComplete = onComplete;
  breakRunning_ = true;
  closing_ = false;
  if (!AdsRemote::CoffeeBreakPanelStatus()) {
    InterWithoutPanel();
    return;
  }

  SetBar(0);
  // From here game time may stand still, so the panel's tweens run on unscaled time. CloseBreak
  // gives the freeze back.
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(true);
  // Ends an icon pulse left from an earlier break before a new one starts under the same id.
  KillContentTweens();
  if (ActionManager::OnInterstitialCoffeeBreakStatusChanged) ActionManager::OnInterstitialCoffeeBreakStatusChanged(true);
  TraceBreak("started");

  // Over everything else on its canvas, also what moved itself to the top since (the tutorial's hand).
  transform().SetAsLastSibling();
  ActivateCoffeeBreakIcon(true);
  Show(moneyIconGO, false);
  Show(coffeeIconGO, true);
  Show(dimeBG, true);

  // The rounded gift is the base for both the announcement and the rewarded offer, so the two
  // texts agree.
  giftAmount = RoundGift(AdsRemote::CoffeeBreakGiftAmount(), roundValue);
  if (engine::Text* text = coffeeBreakGiftText.Get())
    text->SetText(AdsRemote::CoffeeBreakGiftStatus() ? Announcement(giftAmount) : std::string());
  CoffeeBreakRWButton* button = coffeeBreakRWButton.Get();
  const bool offerRewarded = AdsRemote::CoffeeBreakRWButtonStatus();
  if (button) {
    button->gameObject().SetActive(offerRewarded);
    if (offerRewarded) button->SetGiftText(giftAmount);
  }

  // The tutorial needs the loading bar switched off, the rewarded offer on, no earlier play, and
  // its component present. StartTutorial relies on that last test and does not repeat it.
  if (AdsRemote::CoffeeBreakLoadingBarStatus() || !offerRewarded || PrefManager::IsCoffeeBreakPanelTutoPlayed() ||
      !GetComponent<CoffeeBreakPanelTutorial>())
    StartFilling();
  else
    StartTutorial();
}

// The icon pops in for 0.4 seconds, then pulses without end while the bar fills; the full bar
// makes the claim. If the icon or the bar is missing the claim is made at once, so the break
// cannot stall.
void InterstitialCoffeeBreak::StartFilling() {
  engine::Transform* content = coffeeBreakIconGO.Get();
  if (!content) {
    OnClaimButtonClicked();
    return;
  }
  // The pop-in and the pulse share this id, so one pause, play or kill reaches whichever of them
  // is running.
  const int contentId = content->HashCode();
  engine::Ref<InterstitialCoffeeBreak> self(this);
  content->SetLocalScale({0, 0, 0});
  engine::Tween::Scale(*content, defaultIconScale, 0.4f)
      .SetEase(engine::Ease::OutBack)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetId(contentId)
      .SetLink(this)
      .OnKill([self] {
        // A pop-in cut short would leave the icon at a partial size, so a kill puts the resting
        // scale back.
        if (InterstitialCoffeeBreak* b = self.Get())
          if (engine::Transform* c = b->coffeeBreakIconGO.Get()) c->SetLocalScale(b->defaultIconScale);
      })
      .OnComplete([self, contentId] {
        InterstitialCoffeeBreak* b = self.Get();
        engine::Transform* c = b ? b->coffeeBreakIconGO.Get() : nullptr;
        if (!c) return;
        engine::Tween::Scale(*c, b->defaultIconScale * 1.05f, 0.3f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetUpdate(engine::UpdateMode::Unscaled)
            .SetId(contentId)
            .SetLink(b)
            .OnKill([self] {
              if (InterstitialCoffeeBreak* k = self.Get())
                if (engine::Transform* t = k->coffeeBreakIconGO.Get()) t->SetLocalScale(k->defaultIconScale);
            });
        engine::Slider* bar = b->interstitialFillSlider.Get();
        if (!bar) {
          b->OnClaimButtonClicked();
          return;
        }
        // The fill starts from the bar's present value. If the component is gone the getter
        // returns 1, the target, so nothing is left to animate.
        engine::Tween::To([self] { return self ? self->Bar() : 1.0f; },
                          [self](float v) {
                            if (InterstitialCoffeeBreak* k = self.Get()) k->SetBar(v);
                          },
                          1.0f, AdsRemote::InterstitialFillTime())
            .SetEase(engine::Ease::Linear)
            .SetUpdate(engine::UpdateMode::Unscaled)
            .SetId(bar->HashCode())
            .SetTarget(bar)
            .SetLink(b)
            .OnComplete([self] {
              if (InterstitialCoffeeBreak* k = self.Get()) k->OnClaimButtonClicked();
            });
      });
}

void InterstitialCoffeeBreak::StartTutorial() {
  auto* tutorial = GetComponent<CoffeeBreakPanelTutorial>();
  // Comes before the bar tween below is created, since that tween uses the bar's id and would be
  // paused as well.
  PauseCoffeePanel();
  if (engine::Slider* bar = interstitialFillSlider.Get()) {
    engine::Ref<InterstitialCoffeeBreak> self(this);
    // Moves the bar to a fifth in half a second and stops there. It has no completion step: during
    // the tutorial only the player's choice makes the claim.
    engine::Tween::To([self] { return self ? self->Bar() : 0.2f; },
                      [self](float v) {
                        if (InterstitialCoffeeBreak* k = self.Get()) k->SetBar(v);
                      },
                      0.2f, 0.5f)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(engine::UpdateMode::Unscaled)
        .SetId(bar->HashCode())
        .SetTarget(bar)
        .SetLink(this);
  }
  // Removing first keeps a single subscription to each event when the tutorial is started again.
  tutorial->OnPanelTapToContinueButtonClicked.Remove(this, &InterstitialCoffeeBreak::OnClaimButtonClicked);
  tutorial->OnPanelRWButtonClicked.Remove(this, &InterstitialCoffeeBreak::OnTutorialRWChosen);
  tutorial->OnPanelTapToContinueButtonClicked.Add(this, &InterstitialCoffeeBreak::OnClaimButtonClicked);
  tutorial->OnPanelRWButtonClicked.Add(this, &InterstitialCoffeeBreak::OnTutorialRWChosen);
  TraceBreak("tutorial");
  tutorial->StartTutorial();
}

// Takes the same claim path as the plain gift. Only the multiplier differs, and it has to be set
// before the claim because PayGiftAndClose reads it.
void InterstitialCoffeeBreak::OnTutorialRWChosen() {
  KillContentTweens();
  KillBarTweens();
  giftMultiplier = AdsRemote::CoffeeBreakRWButtonMultiplier();
  OnClaimButtonClicked();
}

// ---- the interstitial ----

void InterstitialCoffeeBreak::OnClaimButtonClicked() {
  if (!breakRunning_ || closing_) return;
  KillContentTweens();
  if (!ActionManager::ShowInterstitialAd) {
    EndWithoutInterstitial();
    return;
  }
  TraceBreak("interstitial");
  engine::Ref<InterstitialCoffeeBreak> self(this);
  // Cleared before the call, because the ready callback may set it before the call returns, and
  // the test after the call depends on that.
  refused_ = false;
  ActionManager::ShowInterstitialAd(
      [self](bool ready) {
        InterstitialCoffeeBreak* b = self.Get();
        if (!b) return;
        if (b->onInterstitialReady) b->onInterstitialReady(ready);
        b->refused_ = !ready;
      },
      [self] {
        if (InterstitialCoffeeBreak* b = self.Get()) b->OnInterCallback();
      });
  // The interstitial went between the request and the claim: the break still ends and pays, so
  // the game is never left frozen behind the panel.
  if (refused_) EndWithoutInterstitial();
}

void InterstitialCoffeeBreak::OnInterCallback() {
  if (!breakRunning_ || closing_) return;
  // Set before the callbacks below, so a repeated report of the ad's end is dropped by the guard
  // above and the gift is not paid twice.
  closing_ = true;
  if (onAdvertisementComplete) onAdvertisementComplete();
  AdsAnalytics::CustomEvent("inter_callback", PrefManager::GetLevel());
  PayGiftAndClose();
}

// Pays like OnInterCallback but calls no onAdvertisementComplete and sends no analytics event,
// since no ad was watched.
void InterstitialCoffeeBreak::EndWithoutInterstitial() {
  if (!breakRunning_ || closing_) return;
  closing_ = true;
  TraceBreak("no_interstitial");
  PayGiftAndClose();
}

void InterstitialCoffeeBreak::PayGiftAndClose() {
  // With gifts switched off nothing is credited or flown, and the break closes at once. The
  // multiplier is still reset so that it cannot carry over into a later break.
  if (!AdsRemote::CoffeeBreakGiftStatus()) {
    Show(coffeeIconGO, false);
    Show(dimeBG, false);
    ActivateCoffeeBreakIcon(false);
    giftMultiplier = 1;
    CloseBreak();
    return;
  }
  Show(moneyIconGO, true);
  Show(coffeeIconGO, false);
  Show(dimeBG, false);
  if (CoffeeBreakRWButton* button = coffeeBreakRWButton.Get()) button->gameObject().SetActive(false);
  // The total replaces the base gift: 25 with a multiplier of 3 becomes 75, and the texts, the
  // trace and the payment below all use it. The multiplier then returns to 1 for the next break.
  giftAmount = MultipliedGift(giftAmount, giftMultiplier);
  giftMultiplier = 1;
  if (engine::Text* text = moneyValueText.Get()) text->SetText("$" + CalcUtils::FormatNumber(giftAmount));
  // A doubled gift is announced as what it now is.
  if (engine::Text* text = coffeeBreakGiftText.Get()) text->SetText(Announcement(giftAmount));
  TraceBreak("paid", giftAmount);

  engine::Ref<InterstitialCoffeeBreak> self(this);
  // Run at the end of the coin flight, or directly when there is none. Until then the break counts
  // as running and the game stays frozen.
  auto done = [self] {
    if (InterstitialCoffeeBreak* b = self.Get()) {
      b->ActivateCoffeeBreakIcon(false);
      b->CloseBreak();
    }
  };
  if (!moneyParticle) moneyParticle = ::MoneyParticle::Instance();
  ::MoneyParticle* particles = moneyParticle.Get();
  engine::GameObject* icon = moneyIconGO.Get();
  if (particles && particles->isActiveAndEnabled() && icon) {
    particles->StartCurrencyFly(CurrencyType::Gold, giftAmount, icon->transform().position(), 1, false, done);
    // Leaves before the direct credit below, which is meant only for the case without a flight.
    return;
  }
  // No coin flight on this screen: the gift is credited at once.
  PrefManager::ChangeMoney(giftAmount);
  done();
}

// Takes the same freeze as the panel path, so CloseBreak can release it, but never reaches
// PayGiftAndClose.
void InterstitialCoffeeBreak::InterWithoutPanel() {
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(true);
  if (ActionManager::OnInterstitialCoffeeBreakStatusChanged) ActionManager::OnInterstitialCoffeeBreakStatusChanged(true);
  TraceBreak("interstitial");
  engine::Ref<InterstitialCoffeeBreak> self(this);
  // A missing hub function counts as a refusal, and the caller is then told false further down.
  refused_ = !ActionManager::ShowInterstitialAd;
  if (!refused_) {
    ActionManager::ShowInterstitialAd(
        [self](bool ready) {
          InterstitialCoffeeBreak* b = self.Get();
          if (!b) return;
          if (b->onInterstitialReady) b->onInterstitialReady(ready);
          b->refused_ = !ready;
        },
        [self] {
          InterstitialCoffeeBreak* b = self.Get();
          if (!b || b->closing_) return;
          b->closing_ = true;
          if (b->onAdvertisementComplete) b->onAdvertisementComplete();
          AdsAnalytics::CustomEvent("inter_callback", PrefManager::GetLevel());
          b->CloseBreak();
        });
  } else if (onInterstitialReady) {
    onInterstitialReady(false);
  }
  // Covers both the missing function and a refusal given during the call. Without it the game
  // would stay frozen with no ad to end the break.
  if (refused_ && !closing_) {
    closing_ = true;
    CloseBreak();
  }
}

// The flags are cleared before the hub is told, so a listener that asks for a new break in
// response is not refused as if this one were still running. InterstitialListener counts freezes,
// so the release here must match the one taken at the start.
void InterstitialCoffeeBreak::CloseBreak() {
  breakRunning_ = false;
  closing_ = false;
  TraceBreak("ended");
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(false);
  if (ActionManager::OnInterstitialCoffeeBreakStatusChanged) ActionManager::OnInterstitialCoffeeBreakStatusChanged(false);
}

// ---- the panel's rewarded ad ----

void InterstitialCoffeeBreak::PauseCoffeePanel() {
  if (engine::Transform* content = coffeeBreakIconGO.Get()) engine::Tween::Pause(content->HashCode());
  if (engine::Slider* bar = interstitialFillSlider.Get()) engine::Tween::Pause(bar->HashCode());
}

// The counterpart of PauseCoffeePanel: the icon and the bar carry on from where they were paused.
void InterstitialCoffeeBreak::PlayCoffeePanel() {
  if (engine::Transform* content = coffeeBreakIconGO.Get()) engine::Tween::Play(content->HashCode());
  if (engine::Slider* bar = interstitialFillSlider.Get()) engine::Tween::Play(bar->HashCode());
}

void InterstitialCoffeeBreak::OnCoffeeRWButtonProcessCompleted(RewardedAdResult result) {
  if (!breakRunning_ || closing_) return;
  if (result == RewardedAdResult::Succeeded) {
    // Set before OnInterCallback, which pays with it. The rewarded ad stands in for the
    // interstitial, so that callback is called directly and no claim is made.
    giftMultiplier = AdsRemote::CoffeeBreakRWButtonMultiplier();
    OnInterCallback();
    KillContentTweens();
    // The paused fill has to go as well: left alive, it could be resumed in a later break and make
    // a claim there.
    KillBarTweens();
    return;
  }
  // Any other result lets the bar fill on, so the break ends with the interstitial and the plain
  // gift.
  PlayCoffeePanel();
}

void InterstitialCoffeeBreak::ActivateCoffeeBreakIcon(bool activate) {
  if (engine::Transform* content = coffeeBreakIconGO.Get()) content->gameObject().SetActive(activate);
}

// The kill handlers set in StartFilling put the icon back to its resting scale.
void InterstitialCoffeeBreak::KillContentTweens() {
  if (engine::Transform* content = coffeeBreakIconGO.Get()) engine::Tween::Kill(content->HashCode());
}

void InterstitialCoffeeBreak::KillBarTweens() {
  if (engine::Slider* bar = interstitialFillSlider.Get()) engine::Tween::Kill(bar->HashCode());
}

void InterstitialCoffeeBreak::SetBar(float value) {
  if (engine::Slider* bar = interstitialFillSlider.Get()) bar->SetValueWithoutNotify(value);
}

float InterstitialCoffeeBreak::Bar() const {
  // Without a slider the bar reads as empty.
  engine::Slider* bar = interstitialFillSlider.Get();
  return bar ? bar->value() : 0;
}

}  // namespace Tandrel
