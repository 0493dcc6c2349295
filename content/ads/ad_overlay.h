#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace content {

// The ad network's full-screen ad as the player sees it: a panel over everything with the ad, a
// countdown, a close button and, for a rewarded ad, the reward once the watch time is over. It
// survives scene loads like the ad facade; copies placed by later scenes remove themselves.
class AdOverlay : public engine::Component {
 public:
  static AdOverlay* Instance() { return instance.Get(); }

  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Text> title, countdown, pitch;
  engine::Ref<engine::Image> progress;
  engine::Ref<engine::Button> closeButton;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  bool IsShowing() const;

 private:
  static inline engine::Ref<AdOverlay> instance;
  // what the texts show: the seconds left, -1 once rewarded; -2 for nothing yet
  int shownState_ = -2;
  // the countdown's text, written where the last one was
  std::string countdownText_;
};

// The banner ad drawn in the banner band while the network shows one.
class BannerAdView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ad;
  void LateUpdate() override;
};

// Keeps the game screen's content clear of the banner band: raises the bottom of its rectangle
// by the band's height, whether the band shows yet or not.
class BannerInset : public engine::Component {
 public:
  void LateUpdate() override;

 private:
  float applied_ = -1;
};

}  // namespace content
