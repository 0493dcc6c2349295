/*
 * Builds the promotion card as a small tree on a canvas of its own and connects it to a
 * CrossPromoController on the root. Awake is held back during the building, so that the
 * controller's fields are filled before it wakes. The video player and the controller share one
 * fetch function, and the remote values reach the controller as a function it can call again.
 */
#include "content/modules/promo_card.h"

#include "content/modules/module_kit.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"

namespace content::modules {
namespace {

using engine::Color;
using engine::RectTransform;
using ui::Palette;

struct CardLayout {
  static constexpr float kTop = -330;  // below the module buttons
  static constexpr float kWidth = 320;
  static constexpr float kHeight = 470;
  static constexpr float kVideoWidth = 296;
  // 296 x 14 / 24 = 172.7, rounded up to 173; a new width needs a new height.
  static constexpr float kVideoHeight = 173;  // the clips' 24 x 14
};

}  // namespace

void BuildPromoCard(engine::World& w, std::function<CrossPromoRemoteValues()> remoteValues,
                    services::VideoPlayer::Fetch fetch) {
  // The controller's fields are set after AddComponent, so without this pause it could wake while
  // they are still empty.
  w.SuspendAwake();
  engine::GameObject& root = w.CreateGameObject("CrossPromo");
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  // Under the game's own canvas, whose pop-ups cover it.
  canvas.SetSortingOrder(-1);
  RectTransform& safe = ui::Stretch("Safe Area", root.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();

  // The start position is the controller's own hidden x, so the layout and the controller agree on
  // where the card rests.
  RectTransform& card = ui::Place("Card", safe.transform(), {0, 1}, {CrossPromoController::kHiddenX, CardLayout::kTop},
                                  {CardLayout::kWidth, CardLayout::kHeight});
  ui::Fill(card, Palette::Cream(), true);
  // The whole card is one button. Play Now further down is only drawn and has no button of its
  // own.
  engine::Button& body = card.gameObject().AddComponent<engine::Button>();
  ui::Fill(ui::Place("Edge", card.transform(), {1, 0.5f}, {0, 0}, {8, CardLayout::kHeight}), Palette::Orange());
  // The name may take two lines beside the close button.
  RectTransform& headerRect = ui::Place("Header", card.transform(), {0, 1}, {14, -8}, {168, 124});
  engine::Text& header = ui::Label(headerRect, "", 40, Palette::Ink(), true, engine::TextAnchor::MiddleLeft);
  header.SetLineSpacing(0.9f);
  // Its left edge lies at 320 - 8 - 130 = 182, just where the header ends (14 + 168), so widening
  // either makes them overlap.
  RectTransform& closeRect = ui::Place("Close", card.transform(), {1, 1}, {-8, -8}, {130, 130});
  engine::Button& close = ui::ButtonBox(closeRect, Palette::Red(), "\xE2\x9C\x95", 64);

  RectTransform& frame = ui::Place("Video Frame", card.transform(), {0.5f, 1}, {0, -146},
                                   {CardLayout::kVideoWidth + 8, CardLayout::kVideoHeight + 8});
  ui::Fill(frame, Palette::NavySolid());
  // The inset of 4 on each side takes up the 8 units added to the frame, which leaves the video
  // its 296 x 173.
  RectTransform& screen = ui::Stretch("Video", frame.transform(), 4);
  auto& video = screen.gameObject().AddComponent<services::VideoPlayer>();
  // Copied and not moved, because the controller takes the same function below.
  video.fetch = fetch;

  RectTransform& play = ui::Place("Play Now", card.transform(), {0.5f, 0}, {0, 18}, {CardLayout::kVideoWidth, 110});
  ui::Fill(play, Palette::Green());
  LocalLabel(ui::Stretch("Caption", play.transform(), 10), Tandrel::TextName::PLAY_NOW_TEXT, 48, Color::White());

  auto& controller = root.AddComponent<CrossPromoController>();
  controller.videoPlayer = &video;
  controller.gameNameHeader = &header;
  controller.crossPromoButton = &body;
  controller.closeButton = &close;
  controller.cardGO = &card;
  controller.remoteManager = std::move(remoteValues);
  controller.fetch = std::move(fetch);
  w.ResumeAwake();
}

}  // namespace content::modules
