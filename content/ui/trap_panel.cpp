#include "content/ui/trap_panel.h"

#include <filesystem>
#include <string>
#include <vector>

#include "content/ui/trap_pictures.h"
#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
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

namespace content::ui {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

// The row, cheapest unlock first, so that the starter pike is in view.
constexpr ObstacleType kRowOrder[] = {ObstacleType::Pike, ObstacleType::Trap, ObstacleType::Spike, ObstacleType::Turn,
                                      ObstacleType::Saw,  ObstacleType::Jumper, ObstacleType::BallThrower};

// A lock drawn from flat pieces: a shackle and a body with a keyhole.
engine::GameObject& LockPicture(engine::Transform& parent) {
  RectTransform& lock = Stretch("Lock", parent);
  Label(Place("Shackle", lock.transform(), {0.5f, 0.5f}, {0, 22}, {90, 80}), "\xE2\x88\xA9", 84, Color::White());
  RectTransform& body = Place("Body", lock.transform(), {0.5f, 0.5f}, {0, -18}, {74, 56});
  Fill(body, Color::White());
  Fill(Place("Keyhole", body.transform(), {0.5f, 0.5f}, {0, 0}, {12, 24}), Color::FromHex("#8E97A8"));
  return lock.gameObject();
}

// Shows the trap's picture on its tile except while the lock picture is up.
class PictureOverLock : public engine::Component {
 public:
  engine::Ref<engine::GameObject> picture;
  engine::Ref<engine::GameObject> lock;
  void LateUpdate() override {
    engine::GameObject* p = picture.Get();
    engine::GameObject* l = lock.Get();
    if (p && l && p->activeSelf() == l->activeSelf()) p->SetActive(!l->activeSelf());
  }
};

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
  Panel(Stretch("Pane", iconRect.transform(), 6), {1, 1, 1, 0.45f}, 14);
  RectTransform& pictureRect = Stretch("Picture", iconRect.transform());
  engine::Image& picture = Fill(pictureRect, Color::White());
  picture.SetSprite(data ? TrapPictureName(data->obstacleType) : "");
  view.lockPicture = &LockPicture(iconRect.transform());
  auto& swap = iconRect.gameObject().AddComponent<PictureOverLock>();
  swap.picture = &pictureRect.gameObject();
  swap.lock = view.lockPicture;
  trap.obstacleIcon = &icon;

  engine::Text& name = Label(Place("Name", root.transform(), {0.5f, 1}, {0, -120}, {kTrapButtonSize.x - 20, 52}), "", 40, Palette::Ink());
  name.SetResizeTextForBestFit(true);
  name.SetResizeTextMinSize(32);
  name.SetResizeTextMaxSize(40);
  trap.nameText = &name;
  engine::Text& damage =
      Label(Place("Damage", root.transform(), {0.5f, 1}, {0, -170}, {kTrapButtonSize.x - 20, 52}), "", 40, Palette::SoftInk(), false);
  damage.SetResizeTextForBestFit(true);
  damage.SetResizeTextMinSize(32);
  damage.SetResizeTextMaxSize(40);
  trap.damageText = &damage;

  RectTransform& strip = Place("Price Strip", root.transform(), {0.5f, 0}, {0, 10}, {kTrapButtonSize.x - 20, 118});
  Panel(strip, Palette::NavySolid(), 18);
  trap.contextText = &Label(Place("Context", strip.transform(), {0.5f, 1}, {0, -4}, {272, 48}), Tandrel::Localized(Tandrel::TextName::BUY_TEXT), 40, Color::White());
  trap.buttonText = &Label(Place("Price", strip.transform(), {0.5f, 0}, {0, 2}, {272, 66}), "0", 56, Palette::Gold());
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

  RectTransform& viewport = Stretch("Viewport", visual.transform(), 8);
  Fill(viewport, Color::Clear(), true);
  viewport.gameObject().AddComponent<engine::RectMask2D>();
  auto& scroll = viewport.gameObject().AddComponent<engine::ScrollRect>();
  scroll.SetVertical(false);
  scroll.SetHorizontal(true);

  constexpr float kGap = kTrapButtonGap;
  const int count = static_cast<int>(std::size(kRowOrder));
  const float width = kGap + count * (kTrapButtonSize.x + kGap);
  RectTransform& content = engine::CreateUiObject("Content", &viewport.transform());
  content.SetAnchors({0, 0}, {0, 1});
  content.SetPivot({0, 0.5f});
  content.SetSizeDelta({width, 0});
  content.SetAnchoredPosition({0, 0});
  scroll.SetContent(&content);
  scroll.SetViewport(&viewport);
  out.content = &content;
  out.scroll = &scroll;

  BuildTrapPictures(w, {kTrapPictureSize.x, kTrapPictureSize.y});
  std::vector<ObstacleDataSO*> kinds;
  if (std::filesystem::is_directory(w.resources().Root() / kObstacleDataFolder))
    kinds = w.resources().LoadAll<ObstacleDataSO>(kObstacleDataFolder);
  float x = kGap;
  for (ObstacleType kind : kRowOrder) {
    ObstacleDataSO* data = nullptr;
    for (ObstacleDataSO* each : kinds)
      if (each && each->obstacleType == kind) data = each;
    // A kind without data has nothing to sell.
    if (!data) continue;
    ObstacleButton& button = TrapButton(w, content.transform(), data, x);
    if (kind == ObstacleType::Pike) out.pikeButton = &button;
    x += kTrapButtonSize.x + kGap;
  }
  return out;
}

}  // namespace content::ui
