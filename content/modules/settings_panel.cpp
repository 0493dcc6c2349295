/*
 * Builds the settings pop-up as a tree of UI objects and ties its buttons to one panel component.
 * BuildSettingsPanel lays a dimmed close area under a card, then stacks rows down the card with a
 * running y; the switch and slider builders tie an icon and a control to one setting type. Sprite
 * names are turned into colours and glyphs by SpriteLook, so the names given to a control have to
 * match those in its looks. Presses go to the panel, and SwitchSync brings the rows back to the
 * stored state. Card and close area are left inactive, while the panel's own object stays active.
 */
#include "content/modules/settings_panel.h"

#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "content/modules/module_kit.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/diagnostics/trace.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/QuarnUtil.h"
#include "framework/SettingModule/SettingsPanelButton.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "framework/SettingModule/TandrelToggleButton.h"

namespace content::modules {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;
using Tandrel::SettingButtonType;
using Tandrel::TextName;
using ui::Palette;

// Sizes in canvas units. Rows are 130 high and follow at a step of 135, so 5 units stay free
// between neighbours; y is measured from the card's top edge and is negative downwards.
struct PanelLayout {
  static constexpr float kWidth = 900;
  static constexpr float kHeight = 1380;
  static constexpr float kRowWidth = 800;
  static constexpr float kRowHeight = 130;
  static constexpr float kFirstRow = -200;
  static constexpr float kRowStep = 135;
  static constexpr float kSwitchWidth = 220;
  // Distance of the knob's middle from the switch's middle, to the right for on and to the left
  // for off. The track is 220 - 2 * 12 = 196 wide, half of which is 98, and the knob reaches 50 +
  // 92 / 2 = 96, so there are just 2 units to spare.
  static constexpr float kHandleX = 50;
  static constexpr float kHandleSize = 92;
  static constexpr float kTrackInset = 12;
};

// Keeps every control on the stored state while the panel is open: a volume slider at 0 turns
// its sound off, and the switch and icons of that sound follow (as a switch turned off greys the
// slider's icon).
class SwitchSync : public engine::Component {
 public:
  struct Entry {
    engine::Ref<Tandrel::SettingsPanelButton> control;
    engine::Ref<Tandrel::TandrelToggleButton> toggle;  // none for a slider
  };
  std::vector<Entry> controls;

  // Compares before it acts: a control or toggle that already agrees with the stored state is left
  // alone, so an idle frame costs just the reads. A control that no longer exists is skipped
  // together with its toggle.
  void LateUpdate() override {
    for (Entry& e : controls) {
      Tandrel::SettingsPanelButton* c = e.control.Get();
      if (!c) continue;
      const bool stored = Tandrel::QuarnUtil::IsActive(c->buttonType);
      if (c->activeState != stored) c->OnTimeScaleChangedListener();
      Tandrel::TandrelToggleButton* t = e.toggle.Get();
      // Checked after the control, whose refresh may already have moved the toggle, so it is woken
      // just when it still disagrees.
      if (t && stored != (t->toggleState == Tandrel::ToggleState::Active)) t->OnWakeUp(c->buttonType, stored);
    }
  }
};

// Stem of the sprite names: "sound" becomes "sound_on" and "sound_off". Icon, SliderRow and
// Control add the suffixes separately, so a change of suffix has to be made in all three.
const char* IconName(SettingButtonType type) {
  switch (type) {
    case SettingButtonType::SoundFX: return "sound";
    case SettingButtonType::Music: return "music";
    case SettingButtonType::Vibration: return "vibration";
    case SettingButtonType::PushNotification: return "notification";
  }
  // Reached by a value outside the four cases; a real stem is returned because callers build a
  // std::string from it, which a null pointer would break.
  return "sound";
}

const char* Glyph(SettingButtonType type) {
  switch (type) {
    case SettingButtonType::SoundFX: return "\xE2\x99\xAA";           // ♪
    case SettingButtonType::Music: return "\xE2\x99\xAB";             // ♫
    case SettingButtonType::Vibration: return "\xE2\x89\x8B";         // ≋
    case SettingButtonType::PushNotification: return "\xE2\x9C\x89";  // ✉
  }
  return "";
}

// The round icon left of a row; its sprite says on or off.
engine::Image& Icon(engine::Transform& row, SettingButtonType type) {
  RectTransform& rect = ui::Place("Icon", row, {0, 0.5f}, {0, 0}, {110, 110});
  engine::Image& image = ui::Panel(rect, Palette::Blue(), 22);
  engine::Text& glyph = ui::LabelIn(rect.transform(), "Glyph", Glyph(type), 64, Color::White(), false);
  auto& look = rect.gameObject().AddComponent<SpriteLook>();
  look.image = &image;
  look.glyph = &glyph;
  const std::string name = IconName(type);
  // The keys must equal the iconStates that Control sets for the same type. On and off share the
  // glyph and differ in colour.
  look.looks = {{name + "_on", {Palette::Blue(), Glyph(type)}}, {name + "_off", {Color::FromHex("#A3A9B8"), Glyph(type)}}};
  return image;
}

// Puts the setting's control on go and points it at an icon drawn elsewhere in the row. iconStates
// holds the on name first, then the off name. A slider row passes an empty action, so
// onButtonClick may hold nothing to call.
Tandrel::SettingsPanelButton& Control(engine::GameObject& go, SettingButtonType type, engine::Image& icon,
                                      std::function<void()> action) {
  auto& control = go.AddComponent<Tandrel::SettingsPanelButton>();
  control.buttonType = type;
  control.buttonIcon = &icon;
  const std::string name = IconName(type);
  control.iconStates = {name + "_on", name + "_off"};
  control.onButtonClick = std::move(action);
  return control;
}

// Builds a labelled switch row and returns its two components for SwitchSync to watch; they belong
// to their game object, not to the caller.
std::pair<Tandrel::SettingsPanelButton*, Tandrel::TandrelToggleButton*> SwitchRow(engine::Transform& panel, float y,
                                                                                  SettingButtonType type, TextName label,
                                                                                  std::function<void()> action) {
  RectTransform& row = ui::Place(std::string("Row ") + IconName(type), panel, {0.5f, 1}, {0, y},
                                 {PanelLayout::kRowWidth, PanelLayout::kRowHeight});
  engine::Image& icon = Icon(row.transform(), type);
  LocalLabel(ui::Place("Label", row.transform(), {0, 0.5f}, {140, 0}, {420, 100}), label, 56, Palette::Ink(), true,
             engine::TextAnchor::MiddleLeft);

  // The whole row's height takes the finger; the switch drawn in it is a rounded track with a
  // round knob.
  RectTransform& sw = ui::Place("Switch", row.transform(), {1, 0.5f}, {0, 0}, {PanelLayout::kSwitchWidth, PanelLayout::kRowHeight});
  ui::Fill(sw, Color::Clear(), true);
  RectTransform& track = ui::Stretch("Track", sw.transform(), PanelLayout::kTrackInset);
  // The radius is half the track's height, (130 - 24) / 2 = 53, which makes both ends half
  // circles.
  engine::Image& bg = ui::Panel(track, Palette::Green(), (PanelLayout::kRowHeight - 2 * PanelLayout::kTrackInset) / 2);
  sw.gameObject().AddComponent<engine::Button>();
  auto& bgLook = sw.gameObject().AddComponent<SpriteLook>();
  bgLook.image = &bg;
  bgLook.looks = {{"toggle_on", {Palette::Green(), ""}}, {"toggle_off", {Color::FromHex("#A3A9B8"), ""}}};
  RectTransform& handle = ui::Place("Handle", sw.transform(), {0.5f, 0.5f}, {PanelLayout::kHandleX, 0},
                                     {PanelLayout::kHandleSize, PanelLayout::kHandleSize});
  engine::Image& knob = ui::Panel(handle, Color::White(), PanelLayout::kHandleSize / 2, 6);
  auto& knobLook = handle.gameObject().AddComponent<SpriteLook>();
  knobLook.image = &knob;
  knobLook.looks = {{"handle_on", {Color::White(), ""}}, {"handle_off", {Color::FromHex("#F1F3F7"), ""}}};

  auto& toggle = sw.gameObject().AddComponent<Tandrel::TandrelToggleButton>();
  toggle.toggleBG = &bg;
  toggle.toggleHandle = &knob;
  // One entry for each state: background sprite, knob sprite and knob x. The names have to match
  // the looks set above, and the x values mirror each other, 50 for on and -50 for off.
  toggle.toggleData = {{Tandrel::ToggleState::Active, "toggle_on", "handle_on", PanelLayout::kHandleX},
                       {Tandrel::ToggleState::Inactive, "toggle_off", "handle_off", -PanelLayout::kHandleX}};
  auto& control = Control(sw.gameObject(), type, icon, std::move(action));
  engine::Ref<Tandrel::TandrelToggleButton> toggleRef = &toggle;
  // Passes the control's state on to the toggle. The lambda holds a Ref, so it does nothing once
  // the toggle is gone.
  control.OnButtonWakeUp = [toggleRef](SettingButtonType t, bool active) {
    if (toggleRef) toggleRef->OnWakeUp(t, active);
  };
  return {&control, &toggle};
}

// Builds a volume row whose smaller icon is indented by 140, in line with the switch labels. The
// control sits on the row itself and the Slider on a child; there is no toggle for SwitchSync to
// drive.
Tandrel::SettingsPanelButton& SliderRow(engine::Transform& panel, float y, SettingButtonType type) {
  RectTransform& row = ui::Place(std::string("Volume ") + IconName(type), panel, {0.5f, 1}, {0, y},
                                 {PanelLayout::kRowWidth, PanelLayout::kRowHeight});
  RectTransform& iconRect = ui::Place("Small Icon", row.transform(), {0, 0.5f}, {140, 0}, {80, 80});
  engine::Image& icon = ui::Panel(iconRect, Palette::Blue(), 18);
  engine::Text& glyph = ui::LabelIn(iconRect.transform(), "Glyph", Glyph(type), 48, Color::White(), false);
  auto& look = iconRect.gameObject().AddComponent<SpriteLook>();
  look.image = &icon;
  look.glyph = &glyph;
  const std::string name = IconName(type);
  look.looks = {{name + "_on", {Palette::Blue(), Glyph(type)}}, {name + "_off", {Color::FromHex("#A3A9B8"), Glyph(type)}}};

  RectTransform& track = ui::Place("Slider", row.transform(), {1, 0.5f}, {0, 0}, {540, 110});
  // A rounded groove, its blue part up to a round knob, as the switches are drawn.
  ui::Panel(ui::Place("Track", track.transform(), {0.5f, 0.5f}, {0, 0}, {500, 24}), Color::FromHex("#D5D9E2"), 12);
  RectTransform& fillArea = ui::Place("Fill Area", track.transform(), {0.5f, 0.5f}, {0, 0}, {500, 24});
  RectTransform& fill = ui::Stretch("Fill", fillArea.transform());
  ui::Panel(fill, Palette::Blue(), 12);
  RectTransform& handleArea = ui::Place("Handle Area", track.transform(), {0.5f, 0.5f}, {0, 0}, {500, 100});
  RectTransform& handle = ui::Place("Handle", handleArea.transform(), {0.5f, 0.5f}, {0, 0}, {72, 72});
  ui::Panel(handle, Color::White(), 36, 6, true);
  ui::Panel(ui::Stretch("Dot", handle.transform(), 22), Palette::Blue(), 14);
  // The whole row catches the finger, not only the thin track.
  ui::Fill(track, {1, 1, 1, 0}, true);
  auto& slider = track.gameObject().AddComponent<engine::Slider>();
  slider.SetFillRect(&fill);
  slider.SetHandleRect(&handle);
  slider.SetTargetGraphic(handle.gameObject().GetComponent<engine::Image>());
  // Starts at full without telling any listener, so building the panel does not itself count as a
  // change of volume.
  slider.SetValueWithoutNotify(1);
  return Control(row.gameObject(), type, icon, {});
}

// The language: its own name on a button that goes on to the next shipped language.
void LanguageRow(engine::Transform& panel, float y) {
  RectTransform& row = ui::Place("Row language", panel, {0.5f, 1}, {0, y}, {PanelLayout::kRowWidth, PanelLayout::kRowHeight});
  RectTransform& icon = ui::Place("Icon", row.transform(), {0, 0.5f}, {0, 0}, {110, 110});
  ui::Panel(icon, Palette::Blue(), 22);
  ui::LabelIn(icon.transform(), "Glyph", "A\xE2\x86\x94", 48, Color::White());
  LocalLabel(ui::Place("Label", row.transform(), {0, 0.5f}, {140, 0}, {340, 100}), TextName::LANGUAGE_TEXT, 56,
             Palette::Ink(), true, engine::TextAnchor::MiddleLeft);
  RectTransform& choice = ui::Place("Language Button", row.transform(), {1, 0.5f}, {0, 0}, {300, PanelLayout::kRowHeight});
  // The box gets an empty text because the localized caption below takes its place. Without a next
  // language the press does nothing; otherwise the language is selected first and the trace then
  // reports the new one.
  ui::ButtonBox(choice, Palette::Blue(), "", 40).onClick().AddListener(choice.gameObject(), [] {
    Tandrel::LanguageInitializer* languages = Tandrel::LanguageInitializer::Instance();
    const Tandrel::LocalizationBase* next = languages->NextLanguage();
    if (!next) return;
    languages->SelectLanguage(next);
    if (engine::Trace::Enabled()) engine::Trace::Emit("settings", {{"control", "Language"}, {"state", next->Language()}});
  });
  LocalLabel(ui::Stretch("Caption", choice.transform(), 10), TextName::LANGUAGE_NAME, 52, Color::White());
}

// Two of these stand side by side at the card's bottom: at x -205 and 205 with a width of 390 they
// leave 20 between them and end 400 from the middle, level with the edges of the 800 wide rows.
engine::Button& WideButton(engine::Transform& panel, const std::string& name, Vec2 position, Color color,
                           const char* glyph, TextName caption) {
  RectTransform& rect = ui::Place(name, panel, {0.5f, 0}, position, {390, 150});
  engine::Button& button = ui::ButtonBox(rect, color, "", 40);
  ui::Label(ui::Place("Glyph", rect.transform(), {0, 0.5f}, {16, 0}, {90, 120}), glyph, 60, Color::White(), false);
  LocalLabel(ui::Place("Caption", rect.transform(), {1, 0.5f}, {-16, 0}, {270, 120}), caption, 52, Color::White());
  return button;
}

}  // namespace

Tandrel::TandrelSettingsPanel& BuildSettingsPanel(engine::Transform& canvasRoot) {
  RectTransform& root = ui::Stretch("Settings", canvasRoot);
  auto& panel = root.gameObject().AddComponent<Tandrel::TandrelSettingsPanel>();
  engine::Ref<Tandrel::TandrelSettingsPanel> ref = &panel;
  // Turns a panel method into a listener. The Ref is captured by value, so the listener can
  // outlive this function and does nothing when the panel has gone.
  auto action = [ref](void (Tandrel::TandrelSettingsPanel::*method)()) {
    return [ref, method] {
      if (ref) (ref.Get()->*method)();
    };
  };

  // Made before the card so that it lies beneath it: a press beside the card closes the panel,
  // while the card's own image catches the presses on it.
  RectTransform& back = ui::Stretch("Close Area", root.transform());
  ui::Fill(back, Palette::Dim(), true);
  back.gameObject().AddComponent<engine::Button>().onClick().AddListener(panel, [ref] {
    if (ref) ref->ActivatePanel(false);
  });
  back.gameObject().SetActive(false);
  panel.closeButtonPanel = &back.gameObject();

  RectTransform& card = ui::Place("Settings Panel", root.transform(), {0.5f, 0.5f}, {0, 0},
                                  {PanelLayout::kWidth, PanelLayout::kHeight});
  ui::Panel(card, Palette::Cream(), ui::Style::kPanelRadius, 0, true);
  // Clear of the close button in the corner.
  LocalLabel(ui::Place("Title", card.transform(), {0.5f, 1}, {0, -40}, {560, 110}), TextName::SETTINGS_TEXT, 76,
             Palette::Ink());
  RectTransform& close = ui::Place("Close Button", card.transform(), {1, 1}, {-20, -20}, {130, 130});
  ui::ButtonBox(close, Palette::Red(), "\xE2\x9C\x95", 70).onClick().AddListener(panel, [ref] {
    if (ref) ref->ActivatePanel(false);
  });

  using P = Tandrel::TandrelSettingsPanel;
  auto& sync = card.gameObject().AddComponent<SwitchSync>();
  float y = PanelLayout::kFirstRow;
  // Adds a switch at the current y and moves y one step down, so the order of the calls is the
  // order on the card. The slider rows take their step by hand.
  auto addSwitch = [&](SettingButtonType type, TextName label, void (P::*method)()) {
    auto [control, toggle] = SwitchRow(card.transform(), y, type, label, action(method));
    sync.controls.push_back({control, toggle});
    y -= PanelLayout::kRowStep;
  };
  addSwitch(SettingButtonType::SoundFX, TextName::SOUND, &P::SoundFXButton);
  sync.controls.push_back({&SliderRow(card.transform(), y, SettingButtonType::SoundFX), {}});
  y -= PanelLayout::kRowStep;
  addSwitch(SettingButtonType::Music, TextName::MUSIC_TEXT, &P::MusicButton);
  sync.controls.push_back({&SliderRow(card.transform(), y, SettingButtonType::Music), {}});
  y -= PanelLayout::kRowStep;
  addSwitch(SettingButtonType::Vibration, TextName::VIBRATION, &P::VibrationButton);
  addSwitch(SettingButtonType::PushNotification, TextName::PUSH_NOTIFICATION_TEXT, &P::PushNotificationButton);

  // Six steps have been taken by now: -200 - 6 * 135 = -1010. This row ends at -1140 and the wide
  // buttons begin at -1180, 200 above the bottom of the 1380 high card, so there is no room for a
  // further row.
  LanguageRow(card.transform(), y);

  WideButton(card.transform(), "Restart Button", {-205, 50}, Palette::Orange(), "\xE2\x86\xBB", TextName::RESTART)
      .onClick()
      .AddListener(panel, action(&P::RestartGame));
  WideButton(card.transform(), "Rate Button", {205, 50}, Palette::Purple(), "\xE2\x98\x85", TextName::RATE)
      .onClick()
      .AddListener(panel, action(&P::RateUsButton));
  card.gameObject().SetActive(false);
  panel.panelTR = &card.gameObject();
  return panel;
}

}  // namespace content::modules
