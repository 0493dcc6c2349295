#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/platform/screen.h"

namespace engine {
class RectTransform;
}

namespace Tandrel {

// The band at the bottom of the screen where the banner ad is drawn; one survives scene loads.
// Its height is in screen pixels: the safe area's bottom inset plus a base height for the device.
class BannerCanvas : public engine::Component {
 public:
  static inline engine::Ref<BannerCanvas> instance;
  engine::Ref<engine::RectTransform> bannerArea;

  void Awake() override;

  // Shows or hides the band, sizes it and raises OnBannerActivated.
  void ActivateBanner(bool activate);
  void SetBannerSize();
  static bool CheckIsIpad();
  static float DeviceDiagonalSizeInInches();

  // The same rules for any screen, for layouts and tests.
  static bool IsTablet(const engine::ScreenProfile& screen);
  static float DiagonalInches(const engine::ScreenProfile& screen);
  static float BaseHeight(const engine::ScreenProfile& screen);
  static float BandHeight(const engine::ScreenProfile& screen);

  static constexpr float kTabletBase = 125;
  static constexpr float kMidPhoneBase = 150;
  static constexpr float kPhoneBase = 160;
};

}  // namespace Tandrel
