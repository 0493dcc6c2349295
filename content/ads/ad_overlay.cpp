#include "content/ads/ad_overlay.h"

#include <cmath>
#include <string>

#include "ads/Scripts/BannerCanvas.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Localization/LanguageInitializer.h"
#include "services/ads/ad_network.h"

namespace content {

void AdOverlay::Awake() {
  if (AdOverlay* alive = instance.Get(); alive && alive != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

void AdOverlay::Start() {
  if (engine::Button* close = closeButton.Get())
    close->onClick().AddListener(*this, [this] {
      if (auto* network = services::AdNetwork::Find(gameObject().world())) network->Close();
    });
}

bool AdOverlay::IsShowing() const {
  engine::GameObject* p = panel.Get();
  return p && p->activeSelf();
}

void AdOverlay::LateUpdate() {
  if (instance.Get() != this) return;
  auto* network = services::AdNetwork::Find(gameObject().world());
  const services::ShownAd* ad = network ? network->shown() : nullptr;
  engine::GameObject* p = panel.Get();
  if (!p) return;
  if (!ad) {
    if (p->activeSelf()) p->SetActive(false);
    shownState_ = -2;
    return;
  }
  if (!p->activeSelf()) p->SetActive(true);
  const bool rewarded = ad->format == services::AdFormat::Rewarded;
  const double left = std::max(0.0, ad->length - ad->elapsed);
  const int seconds = static_cast<int>(std::ceil(left - 1e-6));
  const double toReward = std::max(0.0, ad->watchTime - ad->elapsed);
  // The texts change once a second: written only then, so a frame of the ad allocates nothing.
  const int shownState = rewarded ? (ad->rewardGranted ? -1 : static_cast<int>(std::ceil(toReward - 1e-6)))
                                  : 1000 + seconds;
  if (shownState != shownState_) {
    shownState_ = shownState;
    using Tandrel::LocalizedView;
    using Tandrel::TextName;
    if (engine::Text* t = title.Get()) {
      const std::string_view shown = LocalizedView(rewarded ? TextName::REWARDED_AD_TEXT : TextName::AD_TEXT);
      if (t->text() != shown) t->SetText(std::string(shown));
    }
    if (engine::Text* t = countdown.Get()) {
      if (!rewarded && seconds > 0) {
        Tandrel::FillNumber(countdownText_, LocalizedView(TextName::AD_ENDS_IN_TEXT), seconds);
      } else if (rewarded && !ad->rewardGranted) {
        Tandrel::FillNumber(countdownText_, LocalizedView(TextName::REWARD_IN_TEXT), shownState);
      } else if (rewarded) {
        countdownText_.assign(LocalizedView(TextName::REWARD_EARNED_TEXT));
        countdownText_.append(" \xE2\x9C\x93");
      } else {
        countdownText_.assign(LocalizedView(TextName::AD_GO_BACK_TEXT));
      }
      t->SetText(countdownText_);
    }
  }
  if (engine::Image* bar = progress.Get())
    bar->SetFillAmount(ad->length > 0 ? static_cast<float>(std::min(1.0, ad->elapsed / ad->length)) : 1.0f);
}

void BannerAdView::LateUpdate() {
  auto* network = services::AdNetwork::Find(gameObject().world());
  const bool showing = network && network->IsBannerShowing();
  if (engine::GameObject* a = ad.Get(); a && a->activeSelf() != showing) a->SetActive(showing);
}

void BannerInset::LateUpdate() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  float inset = 0;
  // Kept clear from the scene's first frame, before the band shows: the first banner of a session
  // loads some seconds in, and content that rose then moved a button from under the finger.
  Tandrel::BannerCanvas* banner = Tandrel::BannerCanvas::instance.Get();
  if (banner && banner->bannerArea) {
    engine::Canvas* canvas = rect->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1;
    // The band is in screen pixels above the screen's bottom; the safe area already lifts this
    // rectangle by the bottom inset.
    const engine::ScreenProfile& screen = gameObject().world().screen();
    inset = std::max(0.0f, Tandrel::BannerCanvas::BandHeight(screen) - screen.safeArea.y) / (scale > 0 ? scale : 1);
  }
  if (inset == applied_) return;
  // The safe area refits the anchors; the offset rides on top of them.
  rect->SetOffsetMin({rect->offsetMin().x, inset});
  applied_ = inset;
}

}  // namespace content
