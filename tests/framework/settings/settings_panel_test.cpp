/*
 * Checks that settings controls, stored preferences, haptics and the panel's freeze requests stay
 * in step. The fixture builds a closed panel in its own world and listens to the global action
 * events, counting freezes and collecting toasts. Tests then press buttons, move sliders or open
 * the panel, and compare the stored values, icons and counters. Because those events outlive a
 * test, each test that subscribes has to clear them at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/QuarnUtil.h"
#include "framework/SettingModule/SettingsPanelButton.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "framework/SettingModule/TandrelToggleButton.h"
#include "services/haptics/Haptics.h"

using namespace Tandrel;

namespace {

class SettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::Haptics::Reset();
    // Counted as the game's time-scale controller counts.
    ActionManager::ChangeTimeScaleStatus.Add([this](bool stop) {
      // The count stops at zero, so a surplus release shows only while another freeze is held.
      if (stop) ++freezes;
      else if (freezes > 0) --freezes;
    });
    ActionManager::ShowToastMessage.Add([this](const std::string& m) { toasts.push_back(m); });
    engine::GameObject& root = world.CreateGameObject("Settings");
    panel = &root.AddComponent<TandrelSettingsPanel>();
    back = &world.CreateGameObject("Close Area", &root.transform());
    card = &world.CreateGameObject("Panel", &root.transform());
    back->SetActive(false);
    card->SetActive(false);
    panel->closeButtonPanel = back;
    panel->panelTR = card;
  }
  void TearDown() override {
    // The listeners added in SetUp capture this fixture; left in place, they would be called after
    // it is gone.
    ActionManager::ClearActionManagerData();
    services::Haptics::Reset();
  }

  // A switch (button) or a slider control of the given setting, started.
  SettingsPanelButton& Control(SettingButtonType type, bool slider, std::function<void()> action) {
    engine::RectTransform& rect = engine::CreateUiObject("Control", nullptr);
    // Replaced by each call, so the icon belongs to the control made last.
    icon = &rect.gameObject().AddComponent<engine::Image>();
    // The slider or button is added before the control, which reaches it through slider() or
    // button().
    if (slider) rect.gameObject().AddComponent<engine::Slider>();
    else rect.gameObject().AddComponent<engine::Button>();
    auto& control = rect.gameObject().AddComponent<SettingsPanelButton>();
    control.buttonType = type;
    control.buttonIcon = icon;
    control.iconStates = {"on", "off"};
    control.onButtonClick = std::move(action);
    // Runs one frame so the control starts with the type, icon and states set above.
    world.Step();
    return control;
  }

  engine::World world;
  TandrelSettingsPanel* panel = nullptr;
  engine::GameObject* back = nullptr;
  engine::GameObject* card = nullptr;
  engine::Image* icon = nullptr;
  int freezes = 0;
  std::vector<std::string> toasts;
};

TEST_F(SettingsPanelTest, StoredStateOfEachSetting) {
  // Only a stored vibration of 1 counts as active; 0 and 2 do not. Push notifications and the
  // out-of-range type 9 store nothing and are expected to read as inactive.
  struct Case {
    SettingButtonType type;
    std::function<void()> store;
    bool active;
  } cases[] = {
      {SettingButtonType::Vibration, [] { PrefManager::SetVibration(1); }, true},
      {SettingButtonType::Vibration, [] { PrefManager::SetVibration(2); }, false},
      {SettingButtonType::Vibration, [] { PrefManager::SetVibration(0); }, false},
      {SettingButtonType::SoundFX, [] { PrefManager::SetSoundFXActive(false); }, false},
      {SettingButtonType::Music, [] { PrefManager::SetMusicActive(true); }, true},
      {SettingButtonType::PushNotification, [] {}, false},
      {static_cast<SettingButtonType>(9), [] {}, false},
  };
  for (const Case& c : cases) {
    c.store();
    EXPECT_EQ(QuarnUtil::IsActive(c.type), c.active) << ToString(c.type);
  }
}

TEST_F(SettingsPanelTest, VibrationSwitchStoresAndGatesHaptics) {
  // Pairs of stored value and value after one press: 1 turns to 0, while both 0 and 2 turn to 1.
  const std::pair<int, int> cases[] = {{1, 0}, {0, 1}, {2, 1}};
  for (auto [stored, expected] : cases) {
    PrefManager::SetVibration(stored);
    panel->VibrationButton();
    EXPECT_EQ(PrefManager::GetVibration(), expected);
    EXPECT_EQ(services::Haptics::HapticsActive(), expected == 1);
    EXPECT_EQ(services::Haptics::Play(services::HapticPreset::SoftImpact), expected == 1);
  }
  // Enabling the panel follows the stored value: anything but 0 is on.
  PrefManager::SetVibration(0);
  // The last round above left haptics on, so the check below needs a real change to off. Switching
  // the object off and on makes the panel run its enabling step again.
  panel->gameObject().SetActive(false);
  panel->gameObject().SetActive(true);
  EXPECT_FALSE(services::Haptics::HapticsActive());
}

TEST_F(SettingsPanelTest, SwitchFlipsTheSettingAndItsIcon) {
  SettingsPanelButton& sound = Control(SettingButtonType::SoundFX, false, [this] { panel->SoundFXButton(); });
  EXPECT_EQ(icon->sprite(), "on");
  // The press runs the action given to Control, which flips the stored setting through the panel;
  // the icon must follow without another frame.
  sound.button()->onClick().Invoke();
  EXPECT_FALSE(PrefManager::IsSoundFXActive());
  EXPECT_EQ(icon->sprite(), "off");
  sound.button()->onClick().Invoke();
  EXPECT_TRUE(PrefManager::IsSoundFXActive());
  // Changed elsewhere: the control shows it once OnTimeScaleChanged is raised.
  PrefManager::SetSoundFXActive(false);
  ActionManager::OnTimeScaleChanged();
  EXPECT_EQ(icon->sprite(), "off");
  EXPECT_FALSE(sound.activeState);
}

TEST_F(SettingsPanelTest, SliderTurnsItsSoundOffAtOrBelowTheThreshold) {
  // Stored before the control is made, because the slider takes its value when the control starts.
  PrefManager::SetMusicVolume(0.5f);
  SettingsPanelButton& music = Control(SettingButtonType::Music, true, {});
  EXPECT_FLOAT_EQ(music.slider()->value(), 0.5f) << "the slider starts at the stored volume";
  // The limit of 0.05 itself is off, and an off slider stores 0 instead of its position: 0.05
  // gives off and 0, while 0.06 gives on and 0.06. The third case also shows that the sound comes
  // back on after being off.
  const struct {
    float value;
    bool on;
    float stored;
  } cases[] = {{0.05f, false, 0}, {0.0f, false, 0}, {0.06f, true, 0.06f}, {1.0f, true, 1.0f}};
  for (auto c : cases) {
    music.OnSliderValueChanged(c.value);
    EXPECT_EQ(PrefManager::IsMusicActive(), c.on) << c.value;
    EXPECT_FLOAT_EQ(PrefManager::GetMusicVolume(), c.stored) << c.value;
    EXPECT_EQ(icon->sprite(), c.on ? "on" : "off") << c.value;
  }
}

TEST_F(SettingsPanelTest, PanelHoldsOneFreezeAndGivesItBack) {
  ActionManager::ChangeTimeScaleStatus(true);  // someone else froze the game first
  panel->ActivatePanel(true);
  panel->ActivatePanel(true);  // pressed twice in one frame
  EXPECT_TRUE(card->activeSelf());
  EXPECT_TRUE(back->activeSelf());
  // One freeze from the other requester and one from the panel; the second opening adds none.
  EXPECT_EQ(freezes, 2);
  panel->ActivatePanel(false);
  panel->ActivatePanel(false);
  EXPECT_FALSE(card->activeSelf());
  // Closing twice gives back one freeze. A second release would take the other requester's and
  // leave 0 here.
  EXPECT_EQ(freezes, 1) << "the other request still holds the game";
  ActionManager::ChangeTimeScaleStatus(false);
  EXPECT_EQ(freezes, 0);

  panel->ActivatePanel(true);
  world.Destroy(&panel->gameObject());
  // Gives the destruction a frame to take effect; the panel pointer must not be used afterwards.
  world.Step();
  EXPECT_EQ(freezes, 0) << "a panel that goes while open releases its freeze";
}

TEST_F(SettingsPanelTest, OpeningPopsThePanelOnRealTime) {
  // A scale other than 1 shows that the panel returns to its configured size and not to a fixed
  // one.
  card->transform().SetLocalScale({2, 2, 2});
  panel->gameObject().SetActive(false);
  panel->gameObject().SetActive(true);  // records the configured scale
  // With game time stopped, the pop can finish only if it runs on real time.
  engine::Time::SetTimeScale(0);
  panel->ActivatePanel(true);
  // Opening sets the scale to zero at once, before any frame runs.
  EXPECT_EQ(card->transform().localScale().x, 0);
  world.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 2);
}

TEST_F(SettingsPanelTest, RateButtonOpensOnlyWebAddresses) {
  struct Case {
    const char* link;
    bool opened;
  } cases[] = {{"https://play.example.com/store/apps/details?id=trapfall", true},
               {"test", false},
               {"file:///etc/passwd", false},
               {"", false}};
  for (const Case& c : cases) {
    toasts.clear();
    // Captures the loop's case by reference, so the link is valid only during this round.
    panel->rateUsLink = [&] { return std::string(c.link); };
    panel->RateUsButton();
    // Refused addresses are recorded too, marked as not accepted, so the last entry belongs to
    // this press.
    EXPECT_EQ(world.application().OpenedURLs().back().accepted, c.opened) << c.link;
    // A refused link gives exactly one toast and an opened one gives none; the list is cleared
    // each round so that earlier toasts do not count.
    EXPECT_EQ(toasts, c.opened ? std::vector<std::string>{} : std::vector<std::string>{"Try again later"}) << c.link;
  }
}

TEST(ToggleButton, WakesInItsStateAndSlidesOnEveryPress) {
  engine::World world;
  engine::RectTransform& rect = engine::CreateUiObject("Switch", nullptr);
  rect.gameObject().AddComponent<engine::Button>();
  auto& bg = rect.gameObject().AddComponent<engine::Image>();
  engine::RectTransform& handleRect = engine::CreateUiObject("Handle", &rect.transform());
  auto& handle = handleRect.gameObject().AddComponent<engine::Image>();
  // The height of 7 is there to show that the switch moves its handle sideways only.
  handleRect.SetAnchoredPosition({0, 7});
  auto& toggle = rect.gameObject().AddComponent<TandrelToggleButton>();
  toggle.toggleBG = &bg;
  toggle.toggleHandle = &handle;
  // Each entry holds a state, the background and handle sprites, and the handle's horizontal
  // position.
  toggle.toggleData = {{ToggleState::Active, "bg_on", "handle_on", 40}, {ToggleState::Inactive, "bg_off", "handle_off", -40}};
  // Waking applies the state at once: the handle is at -40 with no frame run, so nothing slides
  // when the panel first appears.
  toggle.OnWakeUp(SettingButtonType::Music, false);
  EXPECT_EQ(toggle.toggleState, ToggleState::Inactive);
  EXPECT_EQ(bg.sprite(), "bg_off");
  EXPECT_FLOAT_EQ(handleRect.anchoredPosition().x, -40);
  EXPECT_FLOAT_EQ(handleRect.anchoredPosition().y, 7);

  engine::Time::SetTimeScale(0);  // the panel freezes the game; the switch still slides
  rect.gameObject().GetComponent<engine::Button>()->onClick().Invoke();
  // State and sprite change with the press itself, while the position is checked only after 0.2
  // seconds, when the slide from -40 to 40 has ended.
  EXPECT_EQ(toggle.toggleState, ToggleState::Active);
  EXPECT_EQ(handle.sprite(), "handle_on");
  world.StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(handleRect.anchoredPosition().x, 40);
  EXPECT_FLOAT_EQ(handleRect.anchoredPosition().y, 7);
  // This test has no fixture to do the cleanup, so it clears the global events itself.
  ActionManager::ClearActionManagerData();
}

}  // namespace
