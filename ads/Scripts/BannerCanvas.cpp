/*
 * Shows, hides and sizes the band that holds the banner ad. ActivateBanner switches the area's
 * object and has SetBannerSize recompute its height, which the static functions derive from the
 * screen's pixels, dpi and safe area without touching a component. The first instance to wake
 * persists, and a later one destroys its own object.
 */
#include "ads/Scripts/BannerCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

void BannerCanvas::Awake() {
  if (BannerCanvas* alive = instance.Get(); alive && alive != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void BannerCanvas::ActivateBanner(bool activate) {
  if (engine::RectTransform* band = bannerArea.Get()) band->gameObject().SetActive(activate);
  // The size is set before the event goes out, so a handler that reads the band finds its new
  // height; hiding raises the event too.
  SetBannerSize();
  if (ActionManager::OnBannerActivated) ActionManager::OnBannerActivated();
}

void BannerCanvas::SetBannerSize() {
  engine::RectTransform* band = bannerArea.Get();
  if (!band) return;
  band->SetSizeDelta({band->sizeDelta().x, BandHeight(engine::World::Current().screen())});
}

bool BannerCanvas::CheckIsIpad() { return IsTablet(engine::World::Current().screen()); }

float BannerCanvas::DeviceDiagonalSizeInInches() { return DiagonalInches(engine::World::Current().screen()); }

float BannerCanvas::DiagonalInches(const engine::ScreenProfile& screen) {
  // Without a usable dpi the diagonal is 0, which IsTablet takes as not a tablet.
  if (screen.dpi <= 0) return 0;
  const float w = static_cast<float>(screen.width) / screen.dpi;
  const float h = static_cast<float>(screen.height) / screen.dpi;
  return std::sqrt(w * w + h * h);
}

bool BannerCanvas::IsTablet(const engine::ScreenProfile& screen) {
  const int longSide = std::max(screen.width, screen.height);
  const int shortSide = std::min(screen.width, screen.height);
  if (shortSide <= 0) return false;
  // The integer division agrees with a real ratio below 2: 2048 by 1536 gives 1 and passes, 2400
  // by 1080 gives 2 and fails.
  return DiagonalInches(screen) > 6.5f && longSide / shortSide < 2;
}

float BannerCanvas::BaseHeight(const engine::ScreenProfile& screen) {
  if (IsTablet(screen)) return kTabletBase;
  if (screen.width <= 0) return kPhoneBase;
  const double ratio = static_cast<double>(screen.height) / static_cast<double>(screen.width);
  // A phone of 1080 by 1920 has a ratio of about 1.78 and gets 150; 1080 by 2400 has about 2.22
  // and gets 160.
  return ratio > static_cast<double>(1.7f) && ratio < static_cast<double>(1.8f) ? kMidPhoneBase : kPhoneBase;
}

float BannerCanvas::BandHeight(const engine::ScreenProfile& screen) {
  // The safe area's lower edge above the screen's bottom.
  return std::max(0.0f, screen.safeArea.y) + BaseHeight(screen);
}

}  // namespace Tandrel
