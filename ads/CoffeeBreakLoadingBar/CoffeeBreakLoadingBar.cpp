/*
 * Shows how far the interstitial clock has run as a filling bar, with a bounce when the break is
 * due. OnInterstitialListenerStarted sets the range and caption for a new period, called by the
 * clock or by Start if the clock is already counting; Update then copies the clock's counter into
 * the bar each frame.
 */
#include "ads/CoffeeBreakLoadingBar/CoffeeBreakLoadingBar.h"

#include <algorithm>

#include "ads/Scripts/InterstitialListener.h"
#include "engine/tween/tween.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/Localization/LanguageInitializer.h"

namespace Tandrel {

void CoffeeBreakLoadingBar::Awake() {
  if (engine::Slider* bar = loadingBarSlider.Get()) {
    bar->SetValueWithoutNotify(0);
    // Kept as the base for the bounce, before any tween can have changed it.
    defaultSliderGOScale = bar->transform().localScale();
  }
}

void CoffeeBreakLoadingBar::Start() {
  Show(true);
  // A clock already counting (a later level of the same run) is picked up where it stands.
  if (InterstitialListener* clock = InterstitialListener::Instance(); clock && clock->IsCounting())
    OnInterstitialListenerStarted(clock->interstitialWaitTime);
}

void CoffeeBreakLoadingBar::OnInterstitialListenerStarted(int targetInterTime) {
  // Stored as given, while the bar's maximum is at least 1 so that its range is never empty. A
  // target of zero or less makes Update do nothing.
  targetTime = targetInterTime;
  if (engine::Slider* bar = loadingBarSlider.Get()) {
    bar->SetMinValue(0);
    bar->SetMaxValue(static_cast<float>(std::max(1, targetInterTime)));
    bar->SetValueWithoutNotify(0);
  }
  // Written only when it changes: every break ends here.
  if (engine::Text* caption = adBreakTimeText.Get(); caption && caption->text() != LocalizedView(TextName::AD_BREAK_TEXT))
    caption->SetText(std::string(LocalizedView(TextName::AD_BREAK_TEXT)));
  // Allows one bounce for the new period.
  scaleEffectCompleted = false;
  Show(true);
}

void CoffeeBreakLoadingBar::Update() {
  engine::Slider* bar = loadingBarSlider.Get();
  InterstitialListener* clock = InterstitialListener::Instance();
  if (!bar || !clock || targetTime <= 0) return;
  // The counter is capped at the target, so with a target of 60 a count of 61 still shows 60.
  bar->SetValueWithoutNotify(static_cast<float>(std::min(clock->interCounter, targetTime)));
  if (!scaleEffectCompleted && clock->interCounter >= targetTime) {
    // A little bounce when the break is due.
    scaleEffectCompleted = true;
    // A bounce still running is stopped and the scale restored, so the new one does not start from
    // a distorted size.
    engine::Tween::Kill(BAR_BOUNCE_TWEEN_ID);
    bar->transform().SetLocalScale(defaultSliderGOScale);
    engine::Tween::PunchScale(bar->transform(), defaultSliderGOScale * 0.15f, 0.4f)
        .SetId(BAR_BOUNCE_TWEEN_ID)
        .SetUpdate(engine::UpdateMode::Unscaled)
        .SetLink(this);
  }
}

void CoffeeBreakLoadingBar::Show(bool show) {
  if (engine::Slider* bar = loadingBarSlider.Get()) bar->gameObject().SetActive(show);
  // Hidden whichever way the bar is switched.
  if (engine::GameObject* rw = rwTextGO.Get()) rw->SetActive(false);
}

}  // namespace Tandrel
