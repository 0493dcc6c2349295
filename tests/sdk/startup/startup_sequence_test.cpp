/*
 * Drives the start-up scene frame by frame on a loopback backend and checks when and on which
 * configuration values the game scene comes in. Scene 0 is built in code with a logo, a
 * network-failed panel, a toast and the core; scene 1 is empty and only marks that the game has
 * started. A test sets the logo length first, then makes a world, registers both scenes and loads
 * scene 0, since registering copies the length. The configuration and the core are reached through
 * static instances that outlive a world, so tests that imitate a later launch clear the
 * configuration in between while the data folder stays.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "sdk/NetworkConnection/SDKNetworkFailedPanel.h"
#include "sdk/RemoteConfig/RemoteManager.h"
#include "sdk/Startup/SDKActions.h"
#include "sdk/Startup/SDKLogoAnimationEventHandler.h"
#include "sdk/Startup/SDKToastMessage.h"
#include "sdk/Startup/TandrelCore.h"
#include "services/analytics/analytics_services.h"
#include "sdk/sdk_fixture.h"

using namespace Tandrel;

namespace {

// The start-up scene, reduced to its working parts, with a logo of the given length.
struct StartupScene {
  float logoSeconds = 1.0f;
  void Register(engine::World& w) {
    // The scene builder keeps a copy of the length, so changing logoSeconds after Register has no
    // effect on that world.
    float seconds = logoSeconds;
    w.scenes().Register("Startup", 0, [seconds](engine::World& world) {
      // The panel and the toast presenter get their references only after AddComponent, so Awake
      // is held back until the whole scene is wired.
      world.SuspendAwake();
      engine::GameObject& logo = world.CreateGameObject("Logo");
      auto controller = std::make_shared<engine::AnimatorController>();
      controller->AddBool("Start");
      controller->AddState("Idle", 1, true);
      // The 1.0 marks the end of the state and not one second: a logo of 0.1 s reports completion
      // in fewer than 10 frames.
      controller->AddState("Logo", seconds, false).events.push_back({1.0f, SDKLogoAnimationEventHandler::COMPLETED_EVENT});
      controller->WhenBool("Start", true, "Logo", "Idle");
      logo.AddComponent<engine::Animator>().SetController(controller);
      logo.AddComponent<SDKLogoAnimationEventHandler>();

      engine::GameObject& ui = world.CreateGameObject("Startup UI");
      engine::GameObject& dim = world.CreateGameObject("Dim", &ui.transform());
      engine::GameObject& panel = world.CreateGameObject("Panel", &ui.transform());
      auto& retry = world.CreateGameObject("Retry", &panel.transform()).AddComponent<engine::Button>();
      // Both start hidden, so a test that finds the panel active knows the start-up code has shown
      // it.
      dim.SetActive(false);
      panel.SetActive(false);
      auto& failed = ui.AddComponent<SDKNetworkFailedPanel>();
      failed.dimeBG = &dim;
      failed.panelGO = &panel;
      failed.retryConnectionButton = &retry;
      engine::RectTransform& toast = engine::CreateUiObject("Toast", &ui.transform());
      auto& toastText = toast.gameObject().AddComponent<engine::Text>();
      toast.gameObject().SetActive(false);
      auto& presenter = ui.AddComponent<SDKToastMessage>();
      presenter.toastMessageGO = &toast.gameObject();
      presenter.toastMessageText = &toastText;
      world.CreateGameObject("TandrelCore").AddComponent<TandrelCore>();
      world.ResumeAwake();
    });
    // Nothing is built here; the tests recognise the game scene by its index 1 alone.
    w.scenes().Register("Main", 1, [](engine::World&) {});
  }
};

// The worlds are locals of each test and go before the fixture does, while the content and data
// folders last for the whole test. Booting twice in one test therefore acts as two launches of one
// installation.
class StartupTest : public ::testing::Test, public sdk_test::BackendFixture {
 protected:
  // Loads the start-up scene at once, which counts as the first of the two scene loads the tests
  // expect. Tests that must adjust the HTTP client, the data folder or a service before the scene
  // wakes repeat these steps by hand.
  std::unique_ptr<engine::World> Boot(bool online = true) {
    auto w = MakeWorld(online);
    scene.Register(*w);
    w->LoadSceneNow("Startup");
    return w;
  }
  // Steps until the game scene is in, at most `limit` frames; the frame it came in, or -1.
  static int64_t RunUntilMain(engine::World& w, int limit = 600) {
    // At 60 frames a second the default limit of 600 is ten seconds. If the game scene is already
    // active, no frame is stepped.
    for (int i = 0; i < limit && w.activeSceneIndex() != 1; ++i) w.Step();
    return w.activeSceneIndex() == 1 ? w.time().frameCount : -1;
  }
  // Without a core the logo counts as not done, so this can be polled from the first frame on.
  static bool LogoDone(engine::World& w) {
    TandrelCore* core = TandrelCore::Instance.Get();
    (void)w;
    return core && core->isLogoAnimated;
  }
  // Null means the panel component no longer exists, which is how a test sees that the start-up
  // scene was unloaded.
  static engine::GameObject* Panel(engine::World& w) {
    auto* p = w.FindObjectOfType<SDKNetworkFailedPanel>(true);
    return p ? p->panelGO.Get() : nullptr;
  }
  // Calls the click handler directly and does not check for null, so the start-up scene must still
  // be loaded.
  static void Retry(engine::World& w) { w.FindObjectOfType<SDKNetworkFailedPanel>(true)->OnRetryConnectionButtonClick(); }

  StartupScene scene;
};

// The slower of logo and configuration decides when the game loads; here the logo is slower, and
// the next test turns this round.
TEST_F(StartupTest, ConfigurationReadyBeforeTheLogoEndsWaitsForTheLogo) {
  scene.logoSeconds = 1.0f;
  auto w = Boot();
  bool configured = false;
  int64_t configuredAt = -1, logoAt = -1;
  while (w->activeSceneIndex() == 0 && w->time().frameCount < 600) {
    w->Step();
    // The fixture's document serves 30 and the fallback is 0, so 30 can only be read once the
    // fetched values are in.
    if (!configured && QuarnRemoteConfig::Instance().GetInt("interstitial_time", 0) == 30) {
      configured = true;
      configuredAt = w->time().frameCount;
    }
    if (logoAt < 0 && LogoDone(*w)) logoAt = w->time().frameCount;
  }
  ASSERT_EQ(w->activeSceneIndex(), 1);
  EXPECT_LT(configuredAt, 20);
  // One second is 60 frames; 59 leaves room for one frame of rounding.
  EXPECT_GE(logoAt, 59);
  // The load happens at the end of the frame the logo finished in.
  EXPECT_EQ(w->time().frameCount, logoAt);
  EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 30);
  EXPECT_EQ(RemoteManager::Instance().CrossPromoGameFunnel(), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(data.Exists("REMOTE_CONFIG_DATA"));
  // One load for the start-up scene and one for the game; a third would mean the game was loaded
  // twice.
  EXPECT_EQ(w->sceneLoadCount(), 2);
  EXPECT_EQ(services::AnalyticsServices::Of(*w).game.trackingRequests(), 1);
  EXPECT_TRUE(services::AnalyticsServices::Of(*w).level.started());
}

TEST_F(StartupTest, LogoEndingFirstLoadsTheGameAsSoonAsTheConfigurationIsIn) {
  scene.logoSeconds = 0.1f;
  auto w = MakeWorld();
  // The delay has to be in place before the scene load sends its first request, so Boot is not
  // used here.
  services::HttpClient::Of(*w).SetReplyFrames(40);  // a slow network
  scene.Register(*w);
  w->LoadSceneNow("Startup");
  int64_t logoAt = -1, configuredAt = -1;
  while (w->activeSceneIndex() == 0 && w->time().frameCount < 600) {
    w->Step();
    if (logoAt < 0 && LogoDone(*w)) logoAt = w->time().frameCount;
    if (configuredAt < 0 && QuarnRemoteConfig::Instance().GetInt("interstitial_time", 0) == 30)
      configuredAt = w->time().frameCount;
  }
  ASSERT_EQ(w->activeSceneIndex(), 1);
  // A logo of 0.1 s lasts about 6 frames, long before the first delayed reply at frame 40.
  EXPECT_LT(logoAt, 10);
  // The probe and the fetch each take 40 frames; the game comes in with the fetch's answer.
  EXPECT_GT(configuredAt, 80);
  EXPECT_EQ(w->time().frameCount, configuredAt);
}

TEST_F(StartupTest, FirstLaunchOfflineWaitsOnThePanelThenOneRetryStartsOneConfiguration) {
  scene.logoSeconds = 0.2f;
  auto w = Boot(/*online=*/false);
  // The logo takes about 12 frames, so after 60 only the missing connection can hold the game
  // back.
  w->StepFrames(60);
  EXPECT_EQ(w->activeSceneIndex(), 0);
  ASSERT_TRUE(Panel(*w));
  EXPECT_TRUE(Panel(*w)->activeSelf());

  // A failed retry: the toast, the panel stays.
  Retry(*w);
  w->StepFrames(3);
  auto* toast = w->FindObjectOfType<SDKToastMessage>(true);
  ASSERT_TRUE(toast);
  EXPECT_TRUE(toast->toastMessageGO->activeSelf());
  EXPECT_EQ(toast->toastMessageText->text(), "Internet connection failed!");
  EXPECT_TRUE(Panel(*w)->activeSelf());

  GoOnline(*w);
  Retry(*w);
  Retry(*w);  // a second tap while the probe runs starts nothing
  EXPECT_EQ(services::HttpClient::Of(*w).InFlight(), 1u);
  ASSERT_GT(RunUntilMain(*w), 0);
  EXPECT_FALSE(Panel(*w));  // gone with the start-up scene
  // Neither the failed attempts nor the double tap led to a further fetch.
  EXPECT_EQ(services::RemoteConfigService::Of(*w).fetchRequests(), 1);
  EXPECT_EQ(w->sceneLoadCount(), 2);
  // Extra frames give a late second load the chance to show up in the count.
  w->StepFrames(30);
  EXPECT_EQ(w->sceneLoadCount(), 2);
}

// An empty document is a fetch that succeeded, unlike the failures in the next test: the saved 20
// is left on disk but not applied, and the run uses 75.
TEST_F(StartupTest, AFetchWithNoKeysKeepsTheLastSnapshotForTheNextLaunch) {
  data.Write("REMOTE_CONFIG_DATA", R"({"tag": "NO_TAG", "remoteParams": [{"key": "interstitial_time", "value": "20"}]})");
  const std::string before = data.Read("REMOTE_CONFIG_DATA");
  content.Write("RemoteConfig.json", "{}");
  auto w = Boot();
  ASSERT_GT(RunUntilMain(*w), 0);
  EXPECT_EQ(data.Read("REMOTE_CONFIG_DATA"), before);
  EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 75) << "this run goes on with the built-in defaults";
  EXPECT_TRUE(TandrelCore::Instance->isOldUser);
}

TEST_F(StartupTest, ALaterLaunchWithTheServiceFailingRunsOnTheSavedValues) {
  {
    auto first = Boot();
    ASSERT_GT(RunUntilMain(*first), 0);
  }
  // Drops the values the first launch left in the static instance, so the 30 expected below has to
  // come from the saved snapshot.
  QuarnRemoteConfig::Instance().Initialize(RemoteParameters{});
  struct Case {
    const char* what;
    std::function<void(StartupTest&, engine::World&)> breakIt;
  };
  for (const Case& c : {Case{"document missing", [](StartupTest& t, engine::World&) {
                               std::filesystem::remove(t.content.path / "RemoteConfig.json");
                             }},
                        Case{"document not JSON", [](StartupTest& t, engine::World&) {
                               t.content.Write("RemoteConfig.json", "{ not json");
                             }},
                        Case{"dependencies missing", [](StartupTest&, engine::World& w) {
                               services::RemoteConfigService::Of(w).SetDependencyStatus(
                                   services::DependencyStatus::UnavailableMissing);
                             }}}) {
    QuarnRemoteConfig::Instance().Initialize(RemoteParameters{});
    auto w = MakeWorld();
    scene.Register(*w);
    // Runs between making the world and loading the scene, because one case changes a service that
    // belongs to this world.
    c.breakIt(*this, *w);
    w->LoadSceneNow("Startup");
    ASSERT_GT(RunUntilMain(*w), 0) << c.what;
    EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 30) << c.what;
    // The fixture's document has no key for this delay, so 45 does not come from the backend.
    EXPECT_EQ(RemoteManager::Instance().RateUsRequestDelay(), 45) << c.what;
  }
}

// Builds the text in loops without recursion, so the depth costs only length: Nested(3, "[", "1",
// "]") gives [[[1]]].
std::string Nested(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// What one server sends reaches every installed copy: a document past the bounds is refused whole,
// the game starts on the values of the last launch, and their snapshot stays for the next one.
TEST_F(StartupTest, AHostileDocumentIsRefusedAndTheGameStartsOnTheLastValues) {
  {
    auto first = Boot();
    ASSERT_GT(RunUntilMain(*first), 0);
  }
  const std::string snapshot = data.Read("REMOTE_CONFIG_DATA");
  std::string manyKeys = "{";
  for (int i = 0; i < 30000; ++i) manyKeys += "\"key" + std::to_string(i) + "\": \"1\", ";
  // The last member closes the list after the trailing comma. Its 5 would replace the expected 30
  // if the document were taken even in part.
  manyKeys += "\"interstitial_time\": \"5\"}";
  struct Case {
    const char* what;
    std::string document;
    const char* warning;
  };
  // Each case expects its own warning text, so a message left by an earlier case cannot satisfy a
  // later one. The second document is 6,000,001 bytes long: a million times five opening and one
  // closing character, plus the 1.
  const Case cases[] = {
      {"a value nested 100000 lists deep", "{\"interstitial_time\": " + Nested(100000, "[", "1", "]") + "}",
       "nested deeper than"},
      {"1000000 nested objects", Nested(1000000, "{\"a\":", "1", "}"), "larger than"},
      {"30000 keys", manyKeys, "more than 1024 members"},
  };
  for (const Case& c : cases) {
    QuarnRemoteConfig::Instance().Initialize(RemoteParameters{});
    content.Write("RemoteConfig.json", c.document);
    auto w = Boot();
    ASSERT_GT(RunUntilMain(*w), 0) << c.what;
    EXPECT_TRUE(engine::LogSink::Current().Contains(engine::LogLevel::Warning, c.warning)) << c.what;
    EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 30) << c.what;
    EXPECT_EQ(data.Read("REMOTE_CONFIG_DATA"), snapshot) << c.what;
  }
}

// The snapshot is a file of the data folder like the saves: beyond their size limit it is neither
// read nor written.
TEST_F(StartupTest, TheSnapshotKeepsToTheSizeLimitOfTheSaves) {
  const std::string stored = R"({"tag": "NO_TAG", "remoteParams": [{"key": "interstitial_time", "value": "20"}]})";
  // The stored text is 80 bytes and the spaces make it 380, past the limit of 256 set below.
  // Trailing spaces keep it valid JSON, so size is the only reason to refuse it.
  data.Write("REMOTE_CONFIG_DATA", stored + std::string(300, ' '));
  // With no document to fetch, the run would fall back on the saved 20 if the snapshot were read.
  std::filesystem::remove(content.path / "RemoteConfig.json");
  {
    auto w = MakeWorld();
    w->dataFolder().SetSizeLimit(256);
    scene.Register(*w);
    w->LoadSceneNow("Startup");
    ASSERT_GT(RunUntilMain(*w), 0);
    EXPECT_TRUE(engine::LogSink::Current().Contains(engine::LogLevel::Warning, "beyond the limit of 256"));
    EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 75) << "an oversized snapshot is not read";
  }
  data.Write("REMOTE_CONFIG_DATA", stored);
  // The padding value alone is longer than 256 bytes, so a snapshot of these values cannot fit the
  // limit, while the 80 bytes stored before do.
  content.Write("RemoteConfig.json", "{\"interstitial_time\": \"30\", \"padding\": \"" + std::string(300, 'x') + "\"}");
  QuarnRemoteConfig::Instance().Initialize(RemoteParameters{});
  auto w = MakeWorld();
  w->dataFolder().SetSizeLimit(256);
  scene.Register(*w);
  w->LoadSceneNow("Startup");
  ASSERT_GT(RunUntilMain(*w), 0);
  EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 30) << "the fetched values hold for this run";
  EXPECT_EQ(data.Read("REMOTE_CONFIG_DATA"), stored) << "a snapshot that could not be read back is not written";
}

TEST_F(StartupTest, ASecondCoreDestroysItselfAndTheFirstKeepsRunning) {
  auto w = Boot();
  TandrelCore* first = TandrelCore::Instance.Get();
  ASSERT_TRUE(first);
  engine::GameObject& copy = w->CreateGameObject("TandrelCore copy");
  copy.AddComponent<TandrelCore>();
  // The reference turns empty when the object is destroyed, where a plain pointer would dangle.
  engine::Ref<engine::GameObject> copyRef(&copy);
  w->Step();
  EXPECT_FALSE(copyRef);
  EXPECT_EQ(TandrelCore::Instance.Get(), first);
  ASSERT_GT(RunUntilMain(*w), 0);
  EXPECT_EQ(TandrelCore::Instance.Get(), first) << "the core survives the load";
  // The copy went away without starting a configuration of its own.
  EXPECT_EQ(services::RemoteConfigService::Of(*w).fetchRequests(), 1);
}

TEST(SDKActionsTest, HooksRunInOrderAndAnEmptyHookDoesNothing) {
  SDKActions::OnSDKNetworkConnectionFailed.Invoke();  // nobody listens yet
  std::vector<int> order;
  auto a = SDKActions::OnSDKLogoAnimationCompleted.Add([&] { order.push_back(1); });
  auto b = SDKActions::OnSDKLogoAnimationCompleted.Add([&] { order.push_back(2); });
  SDKActions::OnSDKLogoAnimationCompleted.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The hooks are static and the handlers capture a local vector by reference; left registered,
  // they would write to a dead object when a later test raises the hook.
  SDKActions::OnSDKLogoAnimationCompleted.Remove(a);
  SDKActions::OnSDKLogoAnimationCompleted.Remove(b);
}

// Half a second is 30 frames. The second message comes at frame 18, so at frame 47 the first one's
// time is long over and the toast must still show; at frame 49, 31 frames after the second, it
// must be gone.
TEST_F(StartupTest, StartupToastRaisedTwiceStaysUntilHalfASecondAfterTheSecond) {
  auto w = MakeWorld();
  scene.Register(*w);
  w->LoadSceneNow("Startup");
  auto* toast = w->FindObjectOfType<SDKToastMessage>(true);
  ASSERT_TRUE(toast);
  SDKActions::SDKToastMessage.Invoke("one");
  w->StepFrames(18);  // 0.3 s
  SDKActions::SDKToastMessage.Invoke("two");
  w->StepFrames(29);
  EXPECT_TRUE(toast->toastMessageGO->activeSelf());
  EXPECT_EQ(toast->toastMessageText->text(), "two");
  w->StepFrames(2);
  EXPECT_FALSE(toast->toastMessageGO->activeSelf());
}

}  // namespace
