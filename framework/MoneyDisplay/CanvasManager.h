#pragma once
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Singleton.h"

namespace engine {
class Canvas;
class RectTransform;
class Text;
}  // namespace engine

// The game canvas: the level label, the unit-letter money counter, the confetti of a win and the
// banner strip sized for the device.
class CanvasManager : public Tandrel::Singleton<CanvasManager> {
 public:
  // each optional
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> moneyText;
  engine::Ref<engine::GameObject> confetti;
  engine::Ref<engine::GameObject> moneyArea;
  engine::Ref<engine::RectTransform> bannerArea;
  bool confettiOnGameWin = false;

  static constexpr float kTabletBannerHeight = 67;
  static constexpr float kTallPhoneBannerHeight = 160;
  static constexpr float kPhoneBannerHeight = 150;

  void Start() override;

  void InitializeLevelTexts();
  void SetMoneyText();
  void Confetti();
  void ActivateMoneyArea(bool active);
  void SetBannerSize();
  // One per banner provider of the ad layer; both size the strip.
  void OnMediationBannerShown() { SetBannerSize(); }
  void OnNetworkBannerShown() { SetBannerSize(); }

  // The canvas this manager sits on (or the nearest one above it).
  engine::Canvas* canvas() const;
};
