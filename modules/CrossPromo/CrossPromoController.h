#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/time/sequence.h"
#include "engine/tween/tween_handle.h"
#include "modules/CrossPromo/GameInfo.h"
#include "services/video/VideoPlayer.h"

namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine

// The remote values the card is paced by (their keys and defaults live with the remote values).
struct CrossPromoRemoteValues {
  bool isActive = true;
  std::string jsonURL;
  std::vector<int> funnel{0, 1};
  int activationLevel = 30;
  int displayTime = 10;
  int cooldown = 50;
  int longCooldown = 100;
  int longCooldownCancelCount = 10;
  int changeShowCount = 2;
  std::string campaignName = "?campaign=#vorrel_game#";
};

// The card that slides in from the left at intervals and advertises another game of the
// publisher: its video, its name, a store button and a close button. It lives across scene loads.
class CrossPromoController : public engine::Component {
 public:
  static constexpr float kShownX = 0;
  static constexpr float kHiddenX = -400;
  static constexpr float kSlideSeconds = 0.2f;
  static constexpr float kPulseSeconds = 0.2f;

  static CrossPromoController* instance() { return instance_.Get(); }

  engine::Ref<services::VideoPlayer> videoPlayer;
  engine::Ref<engine::Text> gameNameHeader;
  engine::Ref<engine::Button> crossPromoButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::RectTransform> cardGO;
  std::optional<GameInfo> displayingGameInfo;
  std::vector<GameInfo> crossPromosToDisplay;
  // Where the values come from: the remote configuration, read when the card is created.
  std::function<CrossPromoRemoteValues()> remoteManager;
  // How the document is fetched (the game's HTTP client).
  services::VideoPlayer::Fetch fetch;
  int displayingGameIndex = 0;
  int cooldown = 0;
  int activationLevel = 0;
  int cancelCountLimit = 0;
  int changeShowCount = 0;
  std::string jsonURL;
  int showCounter = 0;
  engine::TweenHandle closeButtonTween;
  engine::TweenHandle cardMovementTween;
  std::string campaingName;
  bool isActivated = false;
  float displayWait = 0;

  void Awake() override;
  void OnDestroy() override;

  void Initialize();
  // Where a relative video address of the document points.
  static std::string Resolve(const std::string& documentUrl, const std::string& address);
  bool looping() const { return looping_; }

 private:
  void SetRemoteValues();
  void SetCooldown();
  bool CheckActivation();
  void OnActivationCounterChanged();
  engine::Sequence InitializeCrossPromo();
  engine::Sequence DisplayingLoopIE();
  void SetCard();
  void MoveCard(bool bring);
  void OnCrossPromoClicked();
  void OnCloseClicked();
  void OnVideoFailed(const std::string& url);
  void Fail(const std::string& why);

  static inline engine::Ref<CrossPromoController> instance_;
  CrossPromoRemoteValues remote_;
  engine::SequenceHandle loop_;
  bool looping_ = false;
};
