/*
 * Exercises the connection probe, the listener that repeats it and the error panel against a
 * loopback backend that the tests take offline and online. A failed probe stops the listener and
 * opens the panel, which freezes game time; a successful retry closes the panel, restores the
 * earlier time scale and sets the listener going again. Answers to probes arrive in later frames,
 * so the tests step the world before they look at results. The network time is static state, reset
 * by the backend fixture for each test.
 */
#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "framework/Scripts/ActionManager.h"
#include "sdk/NetworkConnection/NetworkErrorPanel.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"
#include "sdk/NetworkConnection/TandrelNetworkListener.h"
#include "sdk/sdk_fixture.h"

using namespace Tandrel;
using Clock = std::chrono::system_clock;

namespace {

// The backend is a base class, so it is running before MakeWorld asks for its address, and the
// world, a member, is destroyed before the backend and the data folder.
class ConnectivityTest : public ::testing::Test, public sdk_test::BackendFixture {
 protected:
  ConnectivityTest() : world(MakeWorld()) {
    // The handler captures this test object; the base destructor clears ActionManager's data so
    // that it is not left behind for the next test.
    ActionManager::ShowToastMessage.Add(ListenerToken::New(), [this](const std::string& t) { toasts.push_back(t); });
  }

  // The game scene's listener and error panel.
  void BuildGameScene(float listeningWaitTime = 1.0f) {
    // The fields below can be set only after AddComponent has returned, so Awake is held back
    // until the panel, the button and the wait time are in place.
    world->SuspendAwake();
    engine::GameObject& ui = world->CreateGameObject("UI");
    engine::GameObject& dim = world->CreateGameObject("Dim", &ui.transform());
    engine::GameObject& panelGO = world->CreateGameObject("Panel", &ui.transform());
    auto& retry = world->CreateGameObject("Retry", &panelGO.transform()).AddComponent<engine::Button>();
    dim.SetActive(false);
    panelGO.SetActive(false);
    // The component sits on the parent object, not on the panel it shows, so it stays active while
    // panelGO is switched off.
    panel = &ui.AddComponent<NetworkErrorPanel>();
    panel->dimeBG = &dim;
    panel->panelGO = &panelGO;
    panel->retryConnectionButton = &retry;
    listener = &world->CreateGameObject("Listener").AddComponent<TandrelNetworkListener>();
    listener->listeningWaitTime = listeningWaitTime;
    world->ResumeAwake();
  }
  bool PanelOpen() const { return panel->panelGO->activeSelf(); }

  std::unique_ptr<engine::World> world;
  NetworkErrorPanel* panel = nullptr;
  TandrelNetworkListener* listener = nullptr;
  std::vector<std::string> toasts;
};

TEST_F(ConnectivityTest, AnyAnswerOfAServerCountsAsReached) {
  struct Case {
    std::string url;
    bool reached;
    bool header;
  };
  const std::string base = backend.BaseUrl();
  // The second address names a page that the backend's content does not hold, and it still counts
  // as reached with a date header. Only the refused connection counts as unreached, and it gives
  // an empty header.
  for (const Case& c : {Case{base + "/probe", true, true}, Case{base + "/missing.html", true, true},
                        Case{sdk_test::OfflineUrl() + "/", false, false}}) {
    std::optional<std::pair<bool, std::string>> answer;
    TandrelNetworkConnection::GetConnection(c.url, "date", [&](bool r, const std::string& h) { answer = {r, h}; });
    while (!answer) world->Step();
    EXPECT_EQ(answer->first, c.reached) << c.url;
    EXPECT_EQ(!answer->second.empty(), c.header) << c.url;
  }
  std::optional<std::string> none;
  TandrelNetworkConnection::GetConnection(base + "/probe", "", [&](bool, const std::string& h) { none = h; });
  while (!none) world->Step();
  EXPECT_EQ(*none, "") << "no header asked, none given";
}

TEST_F(ConnectivityTest, HttpDates) {
  auto at = [](int y, int mo, int d, int h, int mi, int s) {
    // timegm reads the fields as UTC, so the result does not depend on the machine's time zone. A
    // tm counts years from 1900 and months from 0: November 1994 is stored as 94 and 10.
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    return Clock::from_time_t(timegm(&tm));
  };
  // The three date forms that HTTP knows must give the same instant. The second has a two-digit
  // year, where 94 means 1994, and the third pads the day with a space.
  EXPECT_EQ(TandrelNetworkConnection::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), at(1994, 11, 6, 8, 49, 37));
  EXPECT_EQ(TandrelNetworkConnection::ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), at(1994, 11, 6, 8, 49, 37));
  EXPECT_EQ(TandrelNetworkConnection::ParseHttpDate("Sun Nov  6 08:49:37 1994"), at(1994, 11, 6, 8, 49, 37));
  for (const char* bad : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 PST", "06/11/1994", "Friday, 25-Dec-26004"})
    EXPECT_FALSE(TandrelNetworkConnection::ParseHttpDate(bad)) << bad;
}

TEST_F(ConnectivityTest, NetworkTimeIsAskedForOnceAndKeptWhenOfflineLater) {
  std::optional<std::pair<bool, TandrelNetworkConnection::DateTime>> first, second, offline;
  GoOffline(*world);
  // Asked offline first, while no time has been kept yet: the callback then gets false and
  // DateTime::max() in place of a time.
  TandrelNetworkConnection::GetInternetTime([&](bool o, auto t) { offline = {o, t}; });
  while (!offline) world->Step();
  EXPECT_FALSE(offline->first);
  EXPECT_EQ(offline->second, TandrelNetworkConnection::DateTime::max());

  GoOnline(*world);
  TandrelNetworkConnection::GetInternetTime([&](bool o, auto t) { first = {o, t}; });
  while (!first) world->Step();
  EXPECT_TRUE(first->first);
  EXPECT_LT(std::chrono::abs(first->second - Clock::now()), std::chrono::minutes(1));

  GoOffline(*world);
  TandrelNetworkConnection::GetInternetTime([&](bool o, auto t) { second = {o, t}; });
  // No step lies between the call and this check, so the kept time has to be delivered inside the
  // call. It is the very value of the first answer, not advanced by the time passed since.
  ASSERT_TRUE(second) << "answered at once";
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(services::HttpClient::Of(*world).InFlight(), 0u);
}

TEST_F(ConnectivityTest, ListenerProbesWhileOnlineAndTheRetriedPanelResumesIt) {
  BuildGameScene(1.0f);
  // A scale other than 1, so that the check after the retry can tell restoring the old scale from
  // resetting it to 1.
  engine::Time::SetTimeScale(1.5f);
  world->StepSeconds(3.5f);
  EXPECT_TRUE(listener->hasInternetConnection);
  EXPECT_FALSE(PanelOpen());

  GoOffline(*world);
  // Longer than the listener's wait of one second, so a probe falls into the offline period.
  world->StepSeconds(1.2f);
  EXPECT_FALSE(listener->hasInternetConnection);
  ASSERT_TRUE(PanelOpen());
  EXPECT_TRUE(panel->dimeBG->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  // It stays stopped: no probe runs while the panel waits.
  world->StepSeconds(3);
  EXPECT_EQ(services::HttpClient::Of(*world).InFlight(), 0u);

  // A retry that fails shows a toast and leaves the panel open.
  panel->OnRetryConnectionButtonClick();
  world->StepFrames(3);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Internet connection failed!"}));
  EXPECT_TRUE(PanelOpen());

  GoOnline(*world);
  panel->OnRetryConnectionButtonClick();
  // Called directly, the handler is not shielded by the disabled button, so it must ignore the
  // second call itself; one request in flight shows that it does.
  panel->OnRetryConnectionButtonClick();  // a second quick tap starts no second probe
  EXPECT_FALSE(panel->retryConnectionButton->interactable());
  EXPECT_EQ(services::HttpClient::Of(*world).InFlight(), 1u);
  world->StepFrames(3);
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(panel->retryConnectionButton->interactable());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.5f);
  EXPECT_EQ(toasts.size(), 1u);
  world->StepFrames(3);
  EXPECT_TRUE(listener->hasInternetConnection) << "the listener probes again at once";
}

TEST_F(ConnectivityTest, APanelOpenedWhileTimeWasFrozenLeavesItFrozen) {
  GoOffline(*world);
  BuildGameScene();
  // Frozen before the panel opens, so the scale to be restored is 0. The first probe must also run
  // without game time, or the panel would not open within five frames.
  engine::Time::SetTimeScale(0);
  world->StepFrames(5);
  ASSERT_TRUE(PanelOpen());
  GoOnline(*world);
  panel->OnRetryConnectionButtonClick();
  world->StepFrames(3);
  EXPECT_FALSE(PanelOpen());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(ConnectivityTest, PanelOpensWithAnOvershootingScaleInRealTime) {
  BuildGameScene();
  panel->panelGO->transform().SetLocalScale({1, 1, 1});
  panel->ControlPanel(true);
  // The panel is at scale 0 as soon as the call returns, before any frame has run.
  EXPECT_EQ(panel->panelGO->transform().localScale().x, 0.0f);
  float peak = 0;
  // The peak is tracked frame by frame because the overshoot is over by the end, when the scale
  // rests at its default. An open panel holds the time scale at 0, so the animation has to advance
  // in real time.
  for (int i = 0; i < 24; ++i) {
    world->Step();
    peak = std::max(peak, panel->panelGO->transform().localScale().x);
  }
  EXPECT_GT(peak, 1.0f);
  EXPECT_FLOAT_EQ(panel->panelGO->transform().localScale().x, panel->panelDefaultScale.x);
}

TEST_F(ConnectivityTest, FocusLostBeforeTheFirstAnswerKeepsTheListenerStopped) {
  // With replies held for 10 frames, focus is lost after 2 frames while the first probe is
  // unanswered, and the 20 frames that follow outlast the reply.
  services::HttpClient::Of(*world).SetReplyFrames(10);
  BuildGameScene(0.5f);
  world->StepFrames(2);
  world->SetApplicationFocus(false);
  world->StepFrames(20);
  world->SetApplicationFocus(true);
  world->StepSeconds(3);
  // Returning focus restarts the listener only if it had been online. The flag is still false
  // here, so three seconds bring neither a probe nor a panel.
  EXPECT_FALSE(listener->hasInternetConnection);
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(services::HttpClient::Of(*world).InFlight(), 0u);

  // Once it has been online, focus coming back starts it again.
  listener->OnInternetConnectionSuccess();
  // Twelve frames cover the reply delay of 10; the same margin is used after focus returns below.
  world->StepFrames(12);
  EXPECT_TRUE(listener->hasInternetConnection);
  world->SetApplicationFocus(false);
  GoOffline(*world);
  // Four times the listening wait of 0.5, so a listener still running would have found the
  // connection gone and opened the panel.
  world->StepSeconds(2);
  EXPECT_FALSE(PanelOpen()) << "no probe while out of focus";
  world->SetApplicationFocus(true);
  world->StepFrames(12);
  EXPECT_TRUE(PanelOpen());
}

}  // namespace
