#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {
class Canvas;
class Slider;
class Text;
}  // namespace engine

namespace Tandrel {

// A small bar that fills as the interstitial clock runs towards the next ad break.
class CoffeeBreakLoadingBar : public engine::Component {
 public:
  engine::Ref<engine::Slider> loadingBarSlider;
  engine::Ref<engine::Text> adBreakTimeText;
  engine::Ref<engine::GameObject> rwTextGO;
  engine::Ref<engine::Canvas> canvas;
  int targetTime = 0;
  bool scaleEffectCompleted = false;
  engine::Vec3 defaultSliderGOScale{1, 1, 1};
  static constexpr const char* BAR_BOUNCE_TWEEN_ID = "bar_bounce_tween_id";

  void Awake() override;
  void Start() override;
  void Update() override;

  void OnInterstitialListenerStarted(int targetInterTime);

 private:
  void Show(bool show);
};

}  // namespace Tandrel
