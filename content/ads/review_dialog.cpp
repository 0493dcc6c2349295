/*
 * Shows the rating dialog while the review service has one open and passes the player's choice
 * back to it. BuildReviewDialog creates the canvas, the sheet and its buttons once, hidden; from
 * then on ReviewDialogView copies the service's open state to the dialog each frame. A star sends
 * 1 to 5, "Not now" sends 0, and both go through Answer.
 */
#include "content/ads/review_dialog.h"

#include <string>

#include "content/modules/module_kit.h"
#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "framework/Localization/TextName.h"
#include "services/review/review_service.h"

namespace content {
namespace {

using engine::Color;
using engine::RectTransform;
using ui::Palette;

// Over the ads' own overlay and the publishing layer's notices: the platform draws it last.
constexpr int kReviewSortingOrder = 200;
// Also the highest answer a tap can send.
constexpr int kStars = 5;
constexpr float kStarSize = 130;

}  // namespace

// False as well while no dialog is assigned or it has been destroyed.
bool ReviewDialogView::IsShowing() const {
  engine::GameObject* d = dialog.Get();
  return d && d->activeSelf();
}

void ReviewDialogView::LateUpdate() {
  auto* review = gameObject().world().GetSystem<services::ReviewService>();
  // Without a review service the dialog counts as closed, so one that is still up gets hidden.
  const bool open = review && review->dialogOpen();
  if (engine::GameObject* d = dialog.Get(); d && d->activeSelf() != open) d->SetActive(open);
}

void ReviewDialogView::Answer(int stars) {
  // The service hears the answer before the dialog is hidden. Hiding it here spares the wait for
  // LateUpdate, which would show it again if the service still reported it open.
  if (auto* review = gameObject().world().GetSystem<services::ReviewService>()) review->Answer(stars);
  if (engine::GameObject* d = dialog.Get()) d->SetActive(false);
}

void BuildReviewDialog(engine::World& w) {
  using Tandrel::TextName;
  engine::GameObject& canvasObject = w.CreateGameObject("Review Canvas");
  canvasObject.AddComponent<RectTransform>();
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetSortingOrder(kReviewSortingOrder);
  // Sits on the canvas object, which stays active, because it must keep running while the dialog
  // below is off.
  auto& view = canvasObject.AddComponent<ReviewDialogView>();

  RectTransform& root = ui::Stretch("Review Dialog", canvasObject.transform());
  // The dimming takes every touch: the game under the dialog waits for the answer.
  ui::Fill(ui::Stretch("Dim", root.transform()), Palette::Dim(), true);
  RectTransform& safe = ui::Stretch("Safe Area", root.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  // A sheet at the foot of the screen, as the platform's rating sheet comes up.
  RectTransform& sheet = ui::Place("Sheet", safe.transform(), {0.5f, 0}, {0, 40}, {980, 620});
  ui::Panel(sheet, Color::White(), ui::Style::kPanelRadius, 10, true);
  ui::Coin(ui::Place("Icon", sheet.transform(), {0, 1}, {40, -40}, {120, 120}));
  modules::LocalLabel(ui::Place("Title", sheet.transform(), {0, 1}, {190, -40}, {750, 120}), TextName::REVIEW_TITLE_TEXT,
                      56, Palette::Ink(), true, engine::TextAnchor::MiddleLeft);
  modules::LocalLabel(ui::Place("Message", sheet.transform(), {0.5f, 1}, {0, -180}, {900, 100}),
                      TextName::REVIEW_MESSAGE_TEXT, 42, Palette::SoftInk(), false);
  for (int i = 0; i < kStars; ++i) {
    // Centres the row: the step is 130 + 40 = 170, so five stars stand at -340, -170, 0, 170 and
    // 340 and span 810 of the sheet's 980.
    const float x = (static_cast<float>(i) - (kStars - 1) / 2.0f) * (kStarSize + 40);
    RectTransform& star = ui::Place("Star " + std::to_string(i + 1), sheet.transform(), {0.5f, 1}, {x, -300},
                                    {kStarSize, kStarSize});
    ui::Label(star, "\xE2\x98\x85", 120, Palette::Gold());
    auto& button = star.gameObject().AddComponent<engine::Button>();
    engine::Ref<ReviewDialogView> ref = &view;
    // Captures i by value, so each star keeps its own number; the first, with i = 0, answers 1.
    button.onClick().AddListener([ref, i] {
      if (ReviewDialogView* v = ref.Get()) v->Answer(i + 1);
    });
  }
  RectTransform& later = ui::Place("Not Now Button", sheet.transform(), {0.5f, 0}, {0, 30}, {460, 130});
  engine::Button& notNow = ui::ButtonBox(later, Color::FromHex("#DCE3F0"), "", 48);
  modules::LocalLabel(ui::Stretch("Caption", later.transform(), 16), TextName::NOT_NOW_TEXT, 52, Palette::Ink());
  engine::Ref<ReviewDialogView> ref = &view;
  notNow.onClick().AddListener([ref] {
    // Zero marks a dismissal, which no star can send.
    if (ReviewDialogView* v = ref.Get()) v->Answer(0);
  });
  root.gameObject().SetActive(false);
  // Assigned last; until then the view's methods find no dialog and leave it alone.
  view.dialog = &root.gameObject();
}

}  // namespace content
