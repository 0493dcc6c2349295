/*
 * Downloads a list of promoted games, keeps those the remote funnel names and slides a card for
 * them in and out until none is left. Awake leads through Initialize and CheckActivation to the
 * download sequence, which starts the display loop once it has games. The loop only times the
 * slides; the end of a slide out fills the card for the next round through SetCard. A failed
 * download or document ends the sequence with the card still hidden.
 */
#include "modules/CrossPromo/CrossPromoController.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/PrefManager.h"

using Tandrel::PrefManager;

namespace {

void TracePhase(const char* phase, const nlohmann::json& extra = nlohmann::json::object()) {
  if (!engine::Trace::Enabled()) return;
  nlohmann::json fields = {{"phase", phase}};
  fields.update(extra);
  engine::Trace::Emit("cross_promo", fields);
}

}  // namespace

void CrossPromoController::Awake() {
  remote_ = remoteManager ? remoteManager() : CrossPromoRemoteValues{};
  // A second controller, as from a reloaded scene, removes itself and leaves the first one
  // running.
  if (!remote_.isActive || instance_) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(gameObject());
  Initialize();
}

void CrossPromoController::OnDestroy() {
  // A rejected duplicate is destroyed too and must not clear the first one's entry.
  if (instance_ == this) instance_.Reset();
}

void CrossPromoController::Initialize() {
  SetRemoteValues();
  displayWait = static_cast<float>(remote_.displayTime);
  if (engine::Button* card = crossPromoButton.Get()) card->SetInteractable(false);
  if (engine::RectTransform* card = cardGO.Get()) card->gameObject().SetActive(false);
  if (engine::Button* card = crossPromoButton.Get()) card->onClick().AddListener(*this, [this] { OnCrossPromoClicked(); });
  if (engine::Button* close = closeButton.Get()) close->onClick().AddListener(*this, [this] { OnCloseClicked(); });
  // A Ref rather than this is captured: the player may report after the controller is gone, and
  // the Ref is empty then.
  if (services::VideoPlayer* player = videoPlayer.Get())
    player->errorReceived = [self = engine::Ref<CrossPromoController>(this)](const std::string& url, const std::string&) {
      if (self) self->OnVideoFailed(url);
    };
  CheckActivation();
}

void CrossPromoController::SetRemoteValues() {
  jsonURL = remote_.jsonURL;
  activationLevel = remote_.activationLevel;
  cancelCountLimit = remote_.longCooldownCancelCount;
  changeShowCount = remote_.changeShowCount;
  campaingName = remote_.campaignName;
  SetCooldown();
}

void CrossPromoController::SetCooldown() {
  // With a limit of 10, the ninth cancel still gives the short cooldown and the tenth the long
  // one.
  cooldown = PrefManager::GetCPCancelCount() < cancelCountLimit ? remote_.cooldown : remote_.longCooldown;
}

bool CrossPromoController::CheckActivation() {
  if (isActivated) {
    Tandrel::Log::WarningMessage("You probably forgot to unsubscribe CP activation action! Check CrossPromoController comments!");
    return false;
  }
  isActivated = PrefManager::GetCPActivationCounter() >= activationLevel;
  if (!isActivated) return false;
  StartSequence(InitializeCrossPromo());
  return true;
}

void CrossPromoController::OnActivationCounterChanged() {
  PrefManager::CPActivationCountIncreased();
  CheckActivation();
}

// Only reports: nothing is hidden or stopped here, so callers must leave the sequence themselves.
void CrossPromoController::Fail(const std::string& why) {
  engine::LogWarning("The cross promotion is hidden for this launch: " + why);
  TracePhase("failed", {{"reason", why}});
}

engine::Sequence CrossPromoController::InitializeCrossPromo() {
  // Shared with the request, which may answer after this sequence has gone.
  struct Download {
    bool done = false, ok = false;
    std::string body;
  };
  auto download = std::make_shared<Download>();
  if (fetch && !jsonURL.empty()) {
    fetch(jsonURL, [download](bool success, const std::string& text) {
      download->ok = success;
      download->body = text;
      // Set last, as the waiting loop reads the other two once it sees this.
      download->done = true;
    });
  } else {
    download->body = "no address to fetch";
    download->done = true;
  }
  while (!download->done) co_await engine::NextFrame{};
  if (!download->ok) {
    Tandrel::Log::Message("Connection error");
    Fail("Connection error: " + download->body);
    co_return;
  }
  std::string error;
  std::optional<GameList> list = GameList::Parse(download->body, error);
  if (!list) {
    Fail(error);
    co_return;
  }
  TracePhase("downloaded", {{"games", list->games.size()}});
  for (int index : remote_.funnel) {
    // One bad index rejects the whole funnel: with 3 games, index 3 fails and the games already
    // collected are dropped.
    if (index < 0 || static_cast<size_t>(index) >= list->games.size()) {
      crossPromosToDisplay.clear();
      Fail("the funnel names game " + std::to_string(index) + " of " + std::to_string(list->games.size()));
      co_return;
    }
    GameInfo game = list->games[static_cast<size_t>(index)];
    // Stored in resolved form because OnVideoFailed compares it with the address the player
    // reports.
    game.videoURL = Resolve(jsonURL, game.videoURL);
    crossPromosToDisplay.push_back(std::move(game));
  }
  if (crossPromosToDisplay.empty()) {
    Fail("the funnel names no game");
    co_return;
  }
  loop_ = StartSequence(DisplayingLoopIE());
}

engine::Sequence CrossPromoController::DisplayingLoopIE() {
  looping_ = true;
  SetCard();
  while (!crossPromosToDisplay.empty()) {
    // Read anew each round, so a longer cooldown set by a close applies from the next wait on.
    co_await engine::WaitSeconds{static_cast<float>(cooldown)};
    if (crossPromosToDisplay.empty()) break;
    MoveCard(true);
    co_await engine::WaitSeconds{displayWait};
    MoveCard(false);
  }
  looping_ = false;
}

// Chooses the game for the next showing. With changeShowCount 2 and two games, the first call
// advances index 0 to 1 and sets the counter to 1; the second keeps game 1 and makes the counter
// 2; the third finds 2 % 2 = 0 and moves on to game 0.
void CrossPromoController::SetCard() {
  if (crossPromosToDisplay.empty()) return;
  int r = 0;
  // Zero cannot be a divisor. The bare counter is nonzero after the first choice, so the game then
  // stays until its video fails.
  if (changeShowCount == 0) r = showCounter;
  else r = showCounter % changeShowCount;
  if (r != 0) {
    ++showCounter;
  } else {
    displayingGameIndex = (displayingGameIndex + 1) % static_cast<int>(crossPromosToDisplay.size());
    showCounter = 1;
  }
  displayingGameIndex = std::clamp(displayingGameIndex, 0, static_cast<int>(crossPromosToDisplay.size()) - 1);
  displayingGameInfo = crossPromosToDisplay[static_cast<size_t>(displayingGameIndex)];
  if (engine::Button* card = crossPromoButton.Get()) card->SetInteractable(true);
  if (services::VideoPlayer* player = videoPlayer.Get()) player->SetUrl(displayingGameInfo->videoURL);
  if (engine::Text* header = gameNameHeader.Get()) header->SetText(displayingGameInfo->gameName);
}

void CrossPromoController::MoveCard(bool bring) {
  // Two slides must not drive the same x. The new one starts from the present position, so an
  // interrupted slide turns around where it is.
  cardMovementTween.Kill();
  engine::RectTransform* card = cardGO.Get();
  if (!card) return;
  engine::Ref<engine::RectTransform> ref = card;
  engine::Ref<CrossPromoController> self = this;
  cardMovementTween = engine::Tween::To([ref] { return ref ? ref->anchoredPosition().x : 0.0f; },
                                        [ref](float x) {
                                          if (ref) ref->SetAnchoredPosition({x, ref->anchoredPosition().y});
                                        },
                                        bring ? kShownX : kHiddenX, kSlideSeconds)
                          .SetEase(engine::Ease::InOutQuad)
                          .SetLink(this)
                          .OnComplete([self, bring] {
                            CrossPromoController* c = self.Get();
                            if (!c) return;
                            if (bring) {
                              if (engine::Button* close = c->closeButton.Get()) close->SetInteractable(true);
                              return;
                            }
                            // Filled only after the slide out, so the player does not see the game
                            // change.
                            c->SetCard();
                            if (engine::RectTransform* r = c->cardGO.Get()) r->gameObject().SetActive(false);
                          });
  if (bring) {
    card->gameObject().SetActive(true);
    if (displayingGameInfo) TracePhase("shown", {{"game", displayingGameInfo->gameName}});
  } else if (engine::Button* close = closeButton.Get()) {
    // Disabled as soon as the card leaves, so one showing counts as one cancel.
    close->SetInteractable(false);
  }
}

void CrossPromoController::OnCrossPromoClicked() {
  if (!displayingGameInfo) return;
  const std::string link = displayingGameInfo->playStoreLink + campaingName;
  const bool opened = engine::World::Current().application().OpenURL(link);
  TracePhase("clicked", {{"game", displayingGameInfo->gameName}, {"opened", opened}});
  if (!opened) engine::LogWarning("The store link \"" + link + "\" was refused: only http and https addresses open");
}

void CrossPromoController::OnCloseClicked() {
  MoveCard(false);
  PrefManager::CPCanceled();
  // After CPCanceled, because the cooldown depends on the count that call raises.
  SetCooldown();
  closeButtonTween.Kill();
  engine::Button* close = closeButton.Get();
  if (!close) return;
  close->SetInteractable(false);
  // A killed pulse can leave the button shrunk, and the next would start from there.
  close->transform().SetLocalScale({1, 1, 1});
  closeButtonTween = engine::Tween::Scale(close->transform(), 0.9f, kPulseSeconds).SetLoops(2, engine::LoopType::Yoyo);
  TracePhase("closed", {{"cancels", PrefManager::GetCPCancelCount()}});
}

void CrossPromoController::OnVideoFailed(const std::string& url) {
  const size_t before = crossPromosToDisplay.size();
  // The funnel may name a game twice; all its entries go. An unchanged size means an unknown or
  // already handled address.
  std::erase_if(crossPromosToDisplay, [&](const GameInfo& g) { return g.videoURL == url; });
  if (crossPromosToDisplay.size() == before) return;
  TracePhase("failed", {{"video", url}});
  const bool wasShowing = displayingGameInfo && displayingGameInfo->videoURL == url;
  displayingGameInfo.reset();
  if (crossPromosToDisplay.empty()) {
    engine::LogWarning("No promoted game has a playable video: the card is hidden for this launch");
    cardMovementTween.Kill();
    if (engine::RectTransform* card = cardGO.Get()) card->gameObject().SetActive(false);
    return;
  }
  displayingGameIndex = std::min(displayingGameIndex, static_cast<int>(crossPromosToDisplay.size()) - 1);
  // Zero makes SetCard advance. If B of A, B, C fails at index 1, C moves to 1; the step back to 0
  // lets that advance land on C instead of skipping it.
  showCounter = 0;
  if (!wasShowing) return;
  // The next game takes the card at once, out of view.
  --displayingGameIndex;
  SetCard();
}

std::string CrossPromoController::Resolve(const std::string& documentUrl, const std::string& address) {
  if (address.find("://") != std::string::npos || address.empty()) return address;
  // A slash inside the query or fragment would mislead the search for the last one.
  const size_t query = documentUrl.find_first_of("?#");
  const std::string base = documentUrl.substr(0, query);
  if (address.front() == '/') {
    const size_t scheme = base.find("://");
    // Starting 3 characters on skips the slashes of "://", so the first slash found ends the host.
    const size_t path = scheme == std::string::npos ? std::string::npos : base.find('/', scheme + 3);
    return (path == std::string::npos ? base : base.substr(0, path)) + address;
  }
  // A relative address replaces the document's last segment: host/a/list.json with v.mp4 gives
  // host/a/v.mp4.
  const size_t slash = base.rfind('/');
  return (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + address;
}
