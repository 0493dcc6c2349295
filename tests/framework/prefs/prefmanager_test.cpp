/*
 * Checks the player's stored values through PrefManager: defaults, setters, counters, the events
 * raised on a change, the key texts and survival of a killed process. PrefManager's functions are
 * static and take no world, so they work on the world that is current, which the fixture supplies
 * fresh for each test. The last test has no fixture because it builds its worlds itself, one in a
 * forked child and one in the parent.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

using namespace Tandrel;

namespace {

class PrefManagerTest : public ::testing::Test {
 protected:
  // Listeners capture local variables of the test by reference, so they must be gone before
  // another test raises the same events.
  void TearDown() override { ActionManager::ClearActionManagerData(); }
  engine::World world;
};

TEST_F(PrefManagerTest, FreshInstallDefaults) {
  EXPECT_EQ(PrefManager::GetLevel(), 1);
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_EQ(PrefManager::GetDiamond(), 100);
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 0);
  EXPECT_FALSE(PrefManager::IsTutorialPlayed());
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 0);
  EXPECT_FALSE(PrefManager::IsByPass());
  EXPECT_EQ(PrefManager::GetVibration(), 1);
  EXPECT_TRUE(PrefManager::IsSoundFXActive());
  EXPECT_TRUE(PrefManager::IsMusicActive());
  EXPECT_FLOAT_EQ(PrefManager::GetSoundFXVolume(), 1.0f);
  EXPECT_FLOAT_EQ(PrefManager::GetMusicVolume(), 1.0f);
  EXPECT_FALSE(PrefManager::IsPushNotificationActive());
  EXPECT_FALSE(PrefManager::IsRateUsRequested());
  EXPECT_FALSE(PrefManager::IsCoffeeBreakPanelTutoPlayed());
}

// A negative count is dropped without an event, leaving 3 stored and one event counted. Zero is a
// valid count, so it is stored and raises the second event.
TEST_F(PrefManagerTest, TicketsRefuseNegativeCounts) {
  int events = 0;
  ActionManager::AdvertisementTicketCountChanged.Add([&] { ++events; });
  PrefManager::SetAdvertisementTicket(3);
  PrefManager::SetAdvertisementTicket(-1);
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 3);
  EXPECT_EQ(events, 1);
  PrefManager::SetAdvertisementTicket(0);
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 0);
  EXPECT_EQ(events, 2);
}

// The listener is added after SetMoney, so just the change is counted: 20 - 30 gives -10, with no
// stop at zero and a single event.
TEST_F(PrefManagerTest, MoneyChangeMayGoNegativeAndRaisesOnce) {
  PrefManager::SetMoney(20);
  int events = 0;
  ActionManager::OnMoneyChanged.Add([&] { ++events; });
  PrefManager::ChangeMoney(-30);
  EXPECT_EQ(PrefManager::GetMoney(), -10);
  EXPECT_EQ(events, 1);
}

// Four writes give four events, with the switches at index 1 and 3. Switching a channel off
// reports its stored volume and not zero, so a slider can keep its place.
TEST_F(PrefManagerTest, AudioWritesReportTheVolume) {
  std::vector<std::pair<SettingButtonType, float>> seen;
  ActionManager::OnAudioSliderChanged.Add([&](SettingButtonType t, float v) { seen.emplace_back(t, v); });
  PrefManager::SetMusicVolume(0.4f);
  PrefManager::SetMusicActive(false);
  PrefManager::SetSoundFXVolume(0.25f);
  PrefManager::SetSoundFXActive(false);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], std::make_pair(SettingButtonType::Music, 0.4f));  // the unchanged stored volume
  EXPECT_EQ(seen[3], std::make_pair(SettingButtonType::SoundFX, 0.25f));
  EXPECT_FALSE(PrefManager::IsMusicActive());
  EXPECT_FALSE(PrefManager::IsSoundFXActive());
}

// A flag counts as set when the stored integer is exactly 1. The raw 2 therefore reads as false
// until TutorialCompleted writes a 1.
TEST_F(PrefManagerTest, FlagsReadSetOnlyForOne) {
  world.prefs().SetInt(PrefManager::HAS_TUTORIAL_PKEY, 2);
  EXPECT_FALSE(PrefManager::IsTutorialPlayed());
  PrefManager::TutorialCompleted();
  EXPECT_EQ(world.prefs().GetInt(PrefManager::HAS_TUTORIAL_PKEY), 1);
  EXPECT_TRUE(PrefManager::IsTutorialPlayed());
}

// The two cross promotion counters are raised a different number of times, so mixing up their keys
// would show. The level goes 5, then 4, then back to 1.
TEST_F(PrefManagerTest, CountersAndTutorialStep) {
  int steps = 0;
  ActionManager::OnTutorialStepCompleted.Add([&] { ++steps; });
  PrefManager::IncrementTutoIndex();
  PrefManager::IncrementTutoIndex();
  PrefManager::CPActivationCountIncreased();
  PrefManager::CPCanceled();
  PrefManager::CPCanceled();
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 2);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(PrefManager::GetCPActivationCounter(), 1);
  EXPECT_EQ(PrefManager::GetCPCancelCount(), 2);
  PrefManager::SetLevel(5);
  PrefManager::DecrementLevel();
  EXPECT_EQ(PrefManager::GetLevel(), 4);
  PrefManager::ResetLevel();
  EXPECT_EQ(PrefManager::GetLevel(), 1);
}

// Stored values at the integer's limits stay there instead of wrapping round.
TEST_F(PrefManagerTest, CountersAndBalancesSaturateAtTheIntegersLimits) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* what;
    // Wrapping the three steps in functions lets one table cover values with a setter and counters
    // that have none; the latter are stored straight under their key.
    std::function<void(int)> store;
    std::function<void()> change;
    std::function<int()> read;
    // The start value lies at or near a limit. From kMax - 3, earning 10 would pass the limit by
    // 7, so kMax is expected.
    int from, expected;
  };
  const Case cases[] = {
      {"next level", PrefManager::SetLevel, PrefManager::IncrementLevel, PrefManager::GetLevel, kMax, kMax},
      {"previous level", PrefManager::SetLevel, PrefManager::DecrementLevel, PrefManager::GetLevel, kMin, kMin},
      {"money earned", PrefManager::SetMoney, [] { PrefManager::ChangeMoney(10); }, PrefManager::GetMoney, kMax - 3, kMax},
      {"money spent", PrefManager::SetMoney, [] { PrefManager::ChangeMoney(-10); }, PrefManager::GetMoney, kMin + 3, kMin},
      {"diamonds", PrefManager::SetDiamond, [] { PrefManager::ChangeDiamond(kMax); }, PrefManager::GetDiamond, 100, kMax},
      {"tutorial step", [](int v) { engine::World::Current().prefs().SetInt(PrefManager::CURRENT_TUTORIAL_INDEX_PKEY, v); },
       PrefManager::IncrementTutoIndex, PrefManager::GetTutorialIndex, kMax, kMax},
      {"cross promotion shown", [](int v) { engine::World::Current().prefs().SetInt(PrefManager::CROSS_PROMO_ACTIVATION_COUNTER, v); },
       PrefManager::CPActivationCountIncreased, PrefManager::GetCPActivationCounter, kMax, kMax},
      {"cross promotion closed", [](int v) { engine::World::Current().prefs().SetInt(PrefManager::CROSS_PROMO_CANCEL_COUNTER, v); },
       PrefManager::CPCanceled, PrefManager::GetCPCancelCount, kMax, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.store(c.from);
    c.change();
    EXPECT_EQ(c.read(), c.expected);
  }
}

// The keys are the store's exact, case-sensitive texts.
TEST_F(PrefManagerTest, KeysAsStored) {
  PrefManager::SetLevel(7);
  PrefManager::SetMoney(3);
  PrefManager::SetDiamond(4);
  PrefManager::SetByPass(true);
  PrefManager::SetVibration(0);
  PrefManager::SetMusicActive(true);
  PrefManager::SetPushNotification(true);
  std::vector<std::string> keys;
  // The entries come back sorted by byte value and not in the order of writing, so "diamond" and
  // "push_notification_status" follow the capitalised keys.
  for (const auto& e : world.prefs().Entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Bypass", "Level", "Money", "Music_state", "Vibration", "diamond",
                                            "push_notification_status"}));
}

// A child process writes a value, ends one frame and reports through a pipe; the parent then kills
// it and opens the same folder. Whatever the new world reads must have been on disk by the end of
// that frame.
TEST(PrefsDurability, SurvivesKillOneFrameAfterTheWrite) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("trapfall-kill-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left.
  fs::remove_all(dir);
  // The folder is kept between rounds and the amount changes from 1000 up to 1004, so a value left
  // by the previous round cannot pass for the new one.
  for (int round = 0; round < 5; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      engine::WorldConfig config;
      config.dataDir = dir;
      engine::World world(config);
      PrefManager::SetMoney(1000 + round);
      world.Step();  // the frame of the write ends: committed
      char ok = 'k';
      // The byte is sent after the frame has ended, so the parent cannot kill too early. _exit
      // leaves the child without running the test program's own cleanup a second time.
      if (write(pipeFds[1], &ok, 1) != 1) _exit(3);
      // Keeps the child alive and stepping until the signal arrives, so it never shuts down in an
      // orderly way.
      for (;;) world.Step();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of waiting for ever.
    close(pipeFds[1]);
    char got = 0;
    ASSERT_EQ(read(pipeFds[0], &got, 1), 1);
    close(pipeFds[0]);
    // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to save anything.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone before the folder is opened again, and the status shows
    // that the signal ended it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::WorldConfig config;
    config.dataDir = dir;
    engine::World world(config);
    EXPECT_EQ(PrefManager::GetMoney(), 1000 + round);
  }
  fs::remove_all(dir);
}

}  // namespace
