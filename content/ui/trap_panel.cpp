#include "content/ui/trap_panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/ui/trap_pictures.h"
#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/IconView.h"
#include "game/Scripts/UI/InteractableFade.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/UI/ScrollArea.h"
#include "content/modules/module_kit.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/PrefManager.h"

namespace content::ui {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

constexpr float kViewportInset = 8;

// The row, cheapest unlock first, so that the starter pike is in view.
constexpr ObstacleType kRowOrder[] = {ObstacleType::Pike, ObstacleType::Trap, ObstacleType::Spike, ObstacleType::Turn,
                                      ObstacleType::Saw,  ObstacleType::Jumper, ObstacleType::BallThrower};

// A padlock badge in the corner of the picture: a shackle and a body with a keyhole on a dark disc.
engine::GameObject& LockBadge(engine::Transform& tile) {
  RectTransform& badge = Place("Lock", tile, {1, 1}, {-4, -4}, {64, 64});
  Panel(badge, Palette::NavySolid(), 32);
  Label(Place("Shackle", badge.transform(), {0.5f, 0.5f}, {0, 9}, {44, 40}), "\xE2\x88\xA9", 40, Color::White());
  RectTransform& body = Place("Body", badge.transform(), {0.5f, 0.5f}, {0, -9}, {34, 26});
  Panel(body, Color::White(), 4);
  Fill(Place("Keyhole", body.transform(), {0.5f, 0.5f}, {0, 0}, {6, 12}), Palette::NavySolid());
  return badge.gameObject();
}

// The trap's picture in colour while the player can pay for the button; in grey, the tile and
// pane with it, while the kind is locked or costs more than the money there is. A locked kind
// also wears the padlock badge (its lock picture).
class TrapCardLook : public engine::Component {
 public:
  engine::Ref<ObstacleButton> button;
  engine::Ref<engine::Image> tile, pane, picture;

  void LateUpdate() override {
    const ObstacleButton* b = button.Get();
    if (!b) return;
    const bool grey = !b->isUnlocked || Tandrel::PrefManager::GetMoney() < b->Price();
    for (engine::Ref<engine::Image>* image : {&tile, &pane, &picture})
      if (engine::Image* i = image->Get(); i && i->greyscale() != grey) i->SetGreyscale(grey);
  }
};

// Lays the cards out for the width the row has on this screen: as many whole cards as fit with
// a narrow peek of the next one, the spare width shared among the gaps. The peek shows the next
// card's rim and price strip, not its words; a row that fits whole needs no peek.
class TrapRowLayout : public engine::Component {
 public:
  engine::Ref<RectTransform> viewport;
  engine::Ref<engine::ScrollRect> scroll;
  std::vector<engine::Ref<RectTransform>> cards;

  void LateUpdate() override {
    const RectTransform* view = viewport.Get();
    auto* content = GetComponent<RectTransform>();
    if (!view || !content) return;
    const float width = view->rect().w;
    if (width != laidOutFor_) {
      laidOutFor_ = width;
      const TrapRowPlan plan = PlanTrapRow(width, static_cast<int>(cards.size()));
      gap_ = plan.gap;
      float x = plan.gap;
      for (engine::Ref<RectTransform>& card : cards)
        if (RectTransform* r = card.Get()) {
          r->SetAnchoredPosition({x, 0});
          x += kTrapButtonSize.x + plan.gap;
        }
      content->SetSizeDelta({x, 0});
    }
    Settle(*content, width);
  }

 private:
  static constexpr float kSettleSeconds = 0.15f;

  // A swipe that ends between two cards glides on to the nearer one, so the row rests as it
  // starts: whole cards from its left edge (or its far end), none cut through its words.
  void Settle(RectTransform& content, float width) {
    engine::ScrollRect* row = scroll.Get();
    if (!row) return;
    const bool dragging = row->dragging();
    const float travel = content.rect().w - width;
    if (dragging || travel <= 0) {
      settling_ = false;
    } else if (wasDragging_) {
      const float shown = row->horizontalNormalizedPosition() * travel;
      const float pitch = kTrapButtonSize.x + gap_;
      const float nearest = std::min(std::round(shown / pitch) * pitch, travel);
      settleFrom_ = shown;
      settleTo_ = std::max(nearest, 0.0f);
      settleTime_ = 0;
      settling_ = settleFrom_ != settleTo_;
    }
    wasDragging_ = dragging;
    if (!settling_) return;
    settleTime_ += engine::Time::unscaledDeltaTime();
    const float t = std::min(settleTime_ / kSettleSeconds, 1.0f);
    const float eased = 1 - (1 - t) * (1 - t);
    row->SetHorizontalNormalizedPosition((settleFrom_ + (settleTo_ - settleFrom_) * eased) / travel);
    if (t >= 1) settling_ = false;
  }

  float laidOutFor_ = -1;
  float gap_ = kTrapButtonGap;
  bool wasDragging_ = false;
  bool settling_ = false;
  float settleFrom_ = 0, settleTo_ = 0, settleTime_ = 0;
};

// The boxes of a card's words; the words themselves, centred, start further in than the peek reaches.
constexpr float kTextWidth = kTrapButtonSize.x - 20;

ObstacleButton& TrapButton(engine::World& w, engine::Transform& row, ObstacleDataSO* data, float x) {
  const std::string kind = data ? ToString(data->obstacleType) : "Trap";
  RectTransform& root = Place("Button " + kind, row, {0, 0.5f}, {x, 0}, {kTrapButtonSize.x, kTrapButtonSize.y});
  engine::Button& button = ButtonBox(root, Color::White(), "", 40);
  root.gameObject().GetComponent<engine::Image>()->SetCornerRadius(Style::kCardRadius);
  root.gameObject().GetComponent<engine::Image>()->SetLip(10, Color::FromHex("#C9BFA8"));
  auto& group = root.gameObject().AddComponent<engine::CanvasGroup>();
  auto& fade = root.gameObject().AddComponent<InteractableFade>();
  fade.control = &button;
  fade.group = &group;

  auto& trap = root.gameObject().AddComponent<ObstacleButton>();
  trap.obstacleData = data;

  RectTransform& iconRect = Place("Icon", root.transform(), {0.5f, 1}, {0, -10}, {kTrapPictureSize.x, kTrapPictureSize.y});
  engine::Image& icon = Panel(iconRect, Color::FromHex("#8E97A8"), 18);
  auto& view = iconRect.gameObject().AddComponent<IconView>();
  view.tile = &icon;
  // A soft light pane over the kind's colour, and the trap itself on it.
  engine::Image& pane = Panel(Stretch("Pane", iconRect.transform(), 6), {1, 1, 1, 0.45f}, 14);
  RectTransform& pictureRect = Stretch("Picture", iconRect.transform());
  engine::Image& picture = Fill(pictureRect, Color::White());
  picture.SetSprite(data ? TrapPictureName(data->obstacleType) : "");
  view.lockPicture = &LockBadge(iconRect.transform());
  auto& look = iconRect.gameObject().AddComponent<TrapCardLook>();
  look.button = &trap;
  look.tile = &icon;
  look.pane = &pane;
  look.picture = &picture;
  trap.obstacleIcon = &icon;

  engine::Text& name = Label(Place("Name", root.transform(), {0.5f, 1}, {0, -120}, {kTextWidth, 52}), "", 40, Palette::Ink());
  name.SetResizeTextForBestFit(true);
  name.SetResizeTextMinSize(32);
  name.SetResizeTextMaxSize(40);
  trap.nameText = &name;
  engine::Text& damage =
      Label(Place("Damage", root.transform(), {0.5f, 1}, {0, -170}, {kTextWidth, 52}), "", 40, Palette::SoftInk(), false);
  damage.SetResizeTextForBestFit(true);
  damage.SetResizeTextMinSize(32);
  damage.SetResizeTextMaxSize(40);
  trap.damageText = &damage;

  RectTransform& strip = Place("Price Strip", root.transform(), {0.5f, 0}, {0, 10}, {kTrapButtonSize.x - 20, 118});
  Panel(strip, Palette::NavySolid(), 18);
  trap.contextText = &Label(Place("Context", strip.transform(), {0.5f, 1}, {0, -4}, {kTextWidth, 48}), Tandrel::Localized(Tandrel::TextName::BUY_TEXT), 40, Color::White());
  trap.buttonText = &Label(Place("Price", strip.transform(), {0.5f, 0}, {0, 2}, {kTextWidth, 66}), "0", 56, Palette::Gold());
  RectTransform& max = Stretch("Max", strip.transform());
  modules::FollowLanguage(Label(max, "", 60, Palette::Red()), Tandrel::TextName::MAX_TEXT);
  max.gameObject().SetActive(false);
  trap.maxText = &max.gameObject();
  RectTransform& ad = Stretch("Ad Badge", strip.transform(), 6);
  Panel(ad, Palette::Purple(), 14);
  modules::FollowLanguage(LabelIn(ad.transform(), "Caption", "", 52, Color::White()), Tandrel::TextName::AD_TEXT,
                          "\xE2\x96\xB6 {0}");
  ad.gameObject().SetActive(false);
  trap.adButtonGraphic = &ad.transform();
  (void)w;
  return trap;
}

}  // namespace

TrapRowPlan PlanTrapRow(float width, int cards) {
  const float card = kTrapButtonSize.x;
  if (cards <= 0) return {kTrapButtonGap, 0};
  // Everything in view: even gaps, no peek.
  if (kTrapButtonGap + cards * (card + kTrapButtonGap) <= width) return {kTrapButtonGap, cards};
  int whole = static_cast<int>((width - kTrapRowPeek - kTrapButtonGap) / (card + kTrapButtonGap));
  whole = std::clamp(whole, 1, cards - 1);
  // The gaps before each whole card and before the peek share what the cards leave.
  const float gap = std::max(kTrapButtonGap, (width - kTrapRowPeek - whole * card) / (whole + 1));
  return {gap, whole};
}

TrapPanel BuildTrapPanel(engine::World& w, engine::Transform& safe, float height) {
  TrapPanel out;
  RectTransform& panel = Place("Trap Panel", safe, {0.5f, 0}, {0, 0}, {1080, height});
  panel.SetAnchors({0, 0}, {1, 0});
  panel.SetSizeDelta({0, height});
  auto& area = panel.gameObject().AddComponent<ScrollArea>();
  out.scrollArea = &area;

  RectTransform& visual = Stretch("Visual", panel.transform());
  Fill(visual, Color::FromHex("#FFF8E7"));
  // A darker rim along its top edge sets the row off the field above it.
  Fill(Place("Rim", visual.transform(), {0.5f, 1}, {0, 0}, {1080, 8}), Color::FromHex("#E2D6BC"));
  area.visual = &visual.gameObject();

  RectTransform& viewport = Stretch("Viewport", visual.transform(), kViewportInset);
  Fill(viewport, Color::Clear(), true);
  viewport.gameObject().AddComponent<engine::RectMask2D>();
  auto& scroll = viewport.gameObject().AddComponent<engine::ScrollRect>();
  scroll.SetVertical(false);
  scroll.SetHorizontal(true);

  RectTransform& content = engine::CreateUiObject("Content", &viewport.transform());
  content.SetAnchors({0, 0}, {0, 1});
  content.SetPivot({0, 0.5f});
  content.SetAnchoredPosition({0, 0});
  scroll.SetContent(&content);
  scroll.SetViewport(&viewport);
  out.content = &content;
  out.scroll = &scroll;
  auto& layout = content.gameObject().AddComponent<TrapRowLayout>();
  layout.viewport = &viewport;
  layout.scroll = &scroll;

  BuildTrapPictures(w, {kTrapPictureSize.x, kTrapPictureSize.y});
  std::vector<ObstacleDataSO*> kinds;
  if (std::filesystem::is_directory(w.resources().Root() / kObstacleDataFolder))
    kinds = w.resources().LoadAll<ObstacleDataSO>(kObstacleDataFolder);
  for (ObstacleType kind : kRowOrder) {
    ObstacleDataSO* data = nullptr;
    for (ObstacleDataSO* each : kinds)
      if (each && each->obstacleType == kind) data = each;
    // A kind without data has nothing to sell.
    if (!data) continue;
    ObstacleButton& button = TrapButton(w, content.transform(), data, 0);
    layout.cards.push_back(button.GetComponent<RectTransform>());
    if (kind == ObstacleType::Pike) out.pikeButton = &button;
  }
  // Laid out at once for the phone's row; a screen of another width lays it out again.
  const TrapRowPlan plan = PlanTrapRow(1080 - 2 * kViewportInset, static_cast<int>(layout.cards.size()));
  float x = plan.gap;
  for (auto& card : layout.cards) {
    card->SetAnchoredPosition({x, 0});
    x += kTrapButtonSize.x + plan.gap;
  }
  content.SetSizeDelta({x, 0});
  return out;
}

}  // namespace content::ui
