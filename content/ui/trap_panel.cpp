#include "content/ui/trap_panel.h"

#include <filesystem>
#include <string>
#include <vector>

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

ObstacleButton& TrapButton(engine::World& w, engine::Transform& row, ObstacleDataSO* data, float x) {
  const std::string kind = data ? ToString(data->obstacleType) : "Trap";
  RectTransform& root = Place("Button " + kind, row, {0, 0.5f}, {x, 0}, {kTrapButtonSize.x, kTrapButtonSize.y});
  engine::Button& button = ButtonBox(root, Color::White(), "", 40);
  auto& group = root.gameObject().AddComponent<engine::CanvasGroup>();
  auto& fade = root.gameObject().AddComponent<InteractableFade>();
  fade.control = &button;
  fade.group = &group;

  auto& trap = root.gameObject().AddComponent<ObstacleButton>();
  trap.obstacleData = data;

  RectTransform& iconRect = Place("Icon", root.transform(), {0.5f, 1}, {0, -10}, {160, 100});
  engine::Image& icon = Fill(iconRect, Color::FromHex("#8E97A8"));
  auto& view = iconRect.gameObject().AddComponent<IconView>();
  view.tile = &icon;
  view.symbol = &LabelIn(iconRect.transform(), "Symbol", "", 84, Color::White());
  view.lockPicture = &LockPicture(iconRect.transform());
  trap.obstacleIcon = &icon;

  engine::Text& name = Label(Place("Name", root.transform(), {0.5f, 1}, {0, -112}, {292, 52}), "", 40, Palette::Ink());
  name.SetResizeTextForBestFit(true);
  name.SetResizeTextMinSize(32);
  name.SetResizeTextMaxSize(40);
  trap.nameText = &name;
  engine::Text& damage =
      Label(Place("Damage", root.transform(), {0.5f, 1}, {0, -164}, {292, 52}), "", 40, Palette::SoftInk(), false);
  damage.SetResizeTextForBestFit(true);
  damage.SetResizeTextMinSize(32);
  damage.SetResizeTextMaxSize(40);
  trap.damageText = &damage;

  RectTransform& strip = Place("Price Strip", root.transform(), {0.5f, 0}, {0, 8}, {284, 118});
  Fill(strip, Palette::NavySolid());
  trap.contextText = &Label(Place("Context", strip.transform(), {0.5f, 1}, {0, -4}, {272, 48}), Tandrel::Localized(Tandrel::TextName::BUY_TEXT), 40, Color::White());
  trap.buttonText = &Label(Place("Price", strip.transform(), {0.5f, 0}, {0, 2}, {272, 66}), "0", 56, Palette::Gold());
  RectTransform& max = Stretch("Max", strip.transform());
  modules::FollowLanguage(Label(max, "", 60, Palette::Red()), Tandrel::TextName::MAX_TEXT);
  max.gameObject().SetActive(false);
  trap.maxText = &max.gameObject();
  RectTransform& ad = Stretch("Ad Badge", strip.transform(), 6);
  Fill(ad, Palette::Purple());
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
  Fill(visual, Color::FromHex("#FFF8E7F2"));
  area.visual = &visual.gameObject();

  RectTransform& viewport = Stretch("Viewport", visual.transform(), 8);
  Fill(viewport, Color::Clear(), true);
  viewport.gameObject().AddComponent<engine::RectMask2D>();
  auto& scroll = viewport.gameObject().AddComponent<engine::ScrollRect>();
  scroll.SetVertical(false);
  scroll.SetHorizontal(true);

  constexpr float kGap = 14;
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
