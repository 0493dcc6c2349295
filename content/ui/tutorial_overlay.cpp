#include "content/ui/tutorial_overlay.h"

#include <cmath>

#include "content/ui/ui_kit.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "framework/DeviceClass/ObjectSizeSetter.h"
#include "game/TutorialSystem/TutorialHand.h"
#include "game/TutorialSystem/TutorialManager.h"
#include "framework/Localization/LanguageInitializer.h"

namespace content::ui {
namespace {
// Under the top bar's second row (its buttons end 300 below the top of the safe area), right
// aligned with them and right of the chibis' drop point: there it stays clear of the field, the
// speed bar and the trap row on every device, wherever the banner pushes the lower bands.
constexpr engine::Vec3 kInfoBoxTopRight{-30, -308, 0};
constexpr engine::Vec2 kInfoBoxSize{600, 130};
constexpr float kInfoTextInset = 10;
// A tablet's field comes closer to the top bar; its larger screen still shows the smaller box
// bigger than a phone does.
constexpr engine::Vec3 kTabletInfoBoxScale{0.75f, 0.75f, 1};
// The focus ring round the point the hand shows.
constexpr float kRingSize = 250;
constexpr float kRingBead = 20;
constexpr int kRingBeads = 40;
}  // namespace

void BuildTutorialOverlay(engine::RectTransform& canvas, engine::Transform* button) {
  using engine::Color;
  engine::RectTransform& overlay = Stretch("Tutorial", canvas.transform());
  auto& manager = overlay.gameObject().AddComponent<TutorialManager>();
  manager.buttonPos = button;
  manager.tutorialStepMessages = {
      {TutorialStep::BuyStep, Tandrel::Localized(Tandrel::TextName::TUTORIAL_BUY_TEXT)},
      {TutorialStep::LocateStep, Tandrel::Localized(Tandrel::TextName::TUTORIAL_LOCATE_TEXT)},
      {TutorialStep::RotateStep, Tandrel::Localized(Tandrel::TextName::TUTORIAL_ROTATE_TEXT)},
  };

  engine::RectTransform& panel = Stretch("Darkening Panel", overlay.transform());
  Fill(panel, {0, 0, 0, 0.35f}, true);
  panel.gameObject().SetActive(false);
  manager.tutorialPanel = &panel.gameObject();

  engine::RectTransform& safe = Stretch("Safe Area", overlay.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  engine::RectTransform& info =
      Place("Info Box", safe.transform(), {1, 1}, {kInfoBoxTopRight.x, kInfoBoxTopRight.y}, kInfoBoxSize);
  auto& sizes = info.gameObject().AddComponent<Tandrel::ObjectSizeSetter>();
  sizes.lowPhonePos = sizes.highPhonePos = sizes.iPadPos = kInfoBoxTopRight;
  sizes.iPadScale = kTabletInfoBoxScale;
  Panel(info, Palette::Navy(), Style::kPanelRadius, 8);
  engine::Text& infoText =
      Label(Stretch("Info Text", info.transform(), kInfoTextInset), "", 46, Color::White());
  infoText.SetResizeTextForBestFit(true);
  infoText.SetResizeTextMinSize(40);
  infoText.SetResizeTextMaxSize(46);
  // A hint that needs two lines splits them evenly: no word is left alone on the second.
  infoText.SetBalancedLines(true);
  manager.infoText = &infoText;
  info.gameObject().SetActive(false);
  manager.infoBox = &info.gameObject();

  // The fingertip sits at the point the hand shows; the hand can be pressed around it.
  engine::RectTransform& hand = Place("Hand", overlay.transform(), {0.5f, 0.5f}, {0, 0}, {240, 320});
  hand.SetPivot({0.5f, 0.3f});
  Fill(hand, Color::Clear(), true);
  engine::RectTransform& ring = Place("Focus Ring", hand.transform(), {0.5f, 0.3f}, {0, 0}, {kRingSize, kRingSize});
  ring.SetPivot({0.5f, 0.5f});
  // Beads round the point itself (a drawn circle glyph sits on its baseline, a cell below).
  for (int i = 0; i < kRingBeads; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kRingBeads;
    const float r = (kRingSize - kRingBead) / 2;
    engine::RectTransform& bead = Place("Bead", ring.transform(), {0.5f, 0.5f}, {r * std::cos(a), r * std::sin(a)},
                                        {kRingBead, kRingBead});
    bead.SetPivot({0.5f, 0.5f});
    Panel(bead, {1, 1, 1, 0.9f}, kRingBead / 2);
  }
  manager.focusArea = &ring.transform();
  // A dark copy under the white hand keeps it readable over any background.
  engine::RectTransform& shadow = Place("Pointer Shadow", hand.transform(), {0.5f, 0.3f}, {8, 2}, {220, 220});
  shadow.SetPivot({0.5f, 0});
  Label(shadow, "\xE2\x98\x9F", 210, {0.1f, 0.12f, 0.2f, 0.85f});
  engine::RectTransform& glyph = Place("Pointer", hand.transform(), {0.5f, 0.3f}, {0, 10}, {220, 220});
  glyph.SetPivot({0.5f, 0});
  Label(glyph, "\xE2\x98\x9F", 210, Color::White());
  engine::RectTransform& arrows = Place("Arrows", hand.transform(), {0.5f, 1}, {0, -10}, {200, 60});
  Label(arrows, "\xE2\x96\xBC", 48, Palette::Gold());
  auto& tutorialHand = hand.gameObject().AddComponent<TutorialHand>();
  // The hand stays inside the overlay, so that panels built after it (the level's end, the
  // settings, the shop) are drawn over it; the overlay covers the canvas, its points are the same.
  tutorialHand.canvasRectTransform = &overlay;
  tutorialHand.arrows = &arrows.transform();
  hand.gameObject().SetActive(false);
  manager.tutoHand = &tutorialHand;
}

}  // namespace content::ui
