/*
 * Sends events through AnalyticsInit and checks what reaches the disk, reading back the JSON-lines
 * file that each of the four services (level, event, attribution, game) keeps in the world's
 * analytics folder. The fixture owns the world and empties the process-wide remote config around
 * each test. Most tests first step the world until the level service is initialized, because
 * events sent earlier are dropped. After that, one call should add one line to each file, compared
 * either as parsed JSON or as raw bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "sdk/Analytics/AnalyticsInit.h"
#include "sdk/Analytics/CustomEvent.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "services/analytics/analytics_services.h"

using namespace Tandrel;
using json = nlohmann::ordered_json;

namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  // The config outlives a test, so it is emptied on both sides; otherwise the empty token stored
  // by the app open test would reach whichever test runs next.
  AnalyticsTest() { QuarnRemoteConfig::Instance().Initialize(RemoteParameters{}); }
  ~AnalyticsTest() override { QuarnRemoteConfig::Instance().Initialize(RemoteParameters{}); }

  // Starts the services of this world and waits until the level analytics service is up.
  void StartServices() {
    AnalyticsInit::Instance().Initialize();
    while (!services::AnalyticsServices::Of(world).level.IsInitialized()) world.Step();
  }
  // A missing file gives an empty vector, because the first getline then fails, so callers can
  // read emptiness as "nothing was sent". A malformed line makes json::parse throw, which fails
  // the test.
  std::vector<json> Lines(const std::string& service) {
    std::vector<json> out;
    std::ifstream in(world.dataFolder().Root() / "analytics" / (service + ".jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  // Unparsed lines, for the comparison in which key order, escaping and number formatting must
  // match as well.
  std::vector<std::string> RawLines(const std::string& service) {
    std::vector<std::string> out;
    std::ifstream in(world.dataFolder().Root() / "analytics" / (service + ".jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  engine::World world;
};

TEST_F(AnalyticsTest, EventsBeforeTheLevelServiceIsUpReachNoService) {
  AnalyticsInit::Instance().Initialize();
  // No frame has run since Initialize, so both calls come too early.
  AnalyticsInit::Instance().CustomEvent(CustomEvent::SHOP_ACTIVE_EVENT, 3);
  AnalyticsInit::Instance().StartLevelEvent(3);
  for (const char* s : {"level", "event", "attribution", "game"}) EXPECT_TRUE(Lines(s).empty()) << s;
  // After one second the services are up. A count of exactly 1 also shows that the two early
  // events were dropped and not queued, which would give 3.
  world.StepSeconds(1);
  AnalyticsInit::Instance().StartLevelEvent(3);
  for (const char* s : {"level", "event", "attribution", "game"}) EXPECT_EQ(Lines(s).size(), 1u) << s;
}

TEST_F(AnalyticsTest, LevelEventCarriesTheLevelAsEachServiceWantsIt) {
  StartServices();
  AnalyticsInit::Instance().StartLevelEvent(12);
  json level = Lines("level").at(0), event = Lines("event").at(0), attribution = Lines("attribution").at(0),
       game = Lines("game").at(0);
  EXPECT_EQ(level["name"], "level_started");
  // The same level takes three shapes: level and game store an object with the number 12, event
  // stores a list of name and value entries, and attribution stores pairs of strings, hence "12".
  EXPECT_EQ(level["parameters"], (json{{"level", 12}}));
  EXPECT_EQ(event["parameters"], json::parse(R"([{"name":"level","value":12}])"));
  EXPECT_EQ(attribution["token"], "level_started");
  EXPECT_EQ(attribution["callbackParameters"], json::parse(R"([["level","12"]])"));
  EXPECT_EQ(game["fields"], (json{{"level", 12}}));

  AnalyticsInit::Instance().CompletedLevelEvent(12);
  AnalyticsInit::Instance().FailedLevelEvent(12);
  std::vector<std::string> names;
  for (const json& l : Lines("game")) names.push_back(l["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"level_started", "level_completed", "level_failed"}));
}

TEST_F(AnalyticsTest, CustomEventParameterLists) {
  StartServices();
  // Without parameters: the level goes as an integer and then again as text.
  AnalyticsInit::Instance().CustomEvent(CustomEvent::INTER_CALLBACK, 4);
  EXPECT_EQ(Lines("event").at(0)["parameters"],
            json::parse(R"([{"name":"level","value":4},{"name":"level","value":"4"}])"));
  EXPECT_EQ(Lines("attribution").at(0)["callbackParameters"], json::parse(R"([["level","4"],["level","4"]])"));
  // This record is keyed by name, so the level appears once, as a number, although the event and
  // attribution lists hold it twice.
  EXPECT_EQ(Lines("level").at(0)["parameters"], (json{{"level", 4}}));

  // With parameters: theirs first, in the caller's order, then the level.
  AnalyticsInit::Instance().CustomEvent("shop_direct_access_event_money", 5,
                                        AnalyticsParameters{{"tab", "money"}, {"count", 2}});
  // The integer level leads, then come the caller's two parameters as text (2 becomes "2"), then
  // the level again as text.
  EXPECT_EQ(Lines("event").at(1)["parameters"],
            json::parse(R"([{"name":"level","value":5},{"name":"tab","value":"money"},
                            {"name":"count","value":"2"},{"name":"level","value":"5"}])"));
  // Dumped to text so that the key order is checked too. Here count stays a number and the level
  // comes last.
  EXPECT_EQ(Lines("game").at(1)["fields"].dump(), R"({"tab":"money","count":2,"level":5})");
}

TEST_F(AnalyticsTest, AnEventWithOnlyTheLevelWritesTheBytesOfTheGeneralOne) {
  StartServices();
  // The first goes the way written without heap blocks, the second through the general parameters.
  AnalyticsInit::Instance().CustomEvent(CustomEvent::INTER_CALLBACK, -37);
  // The list already holds a level of 0. The lines can only match if the argument -37 replaces it;
  // keeping the 0 or adding a further entry would change the bytes.
  AnalyticsInit::Instance().CustomEvent(CustomEvent::INTER_CALLBACK, -37, AnalyticsParameters{{"level", 0}});
  for (const char* s : {"level", "event", "attribution", "game"}) {
    const std::vector<std::string> lines = RawLines(s);
    ASSERT_EQ(lines.size(), 2u) << s;
    EXPECT_EQ(lines[0], lines[1]) << s;
  }
}

TEST_F(AnalyticsTest, AppOpenUsesTheRemoteTokenAndAnEmptyTokenSendsNothing) {
  StartServices();
  AnalyticsInit::Instance().AppOpenEvent();
  // The store is empty, so this token is RemoteManager's default. Only the attribution record is
  // checked for it; the other services get an app_open parameter with empty text.
  EXPECT_EQ(Lines("attribution").at(0)["token"], "k3w9rp");
  EXPECT_EQ(Lines("event").at(0)["parameters"], json::parse(R"([{"name":"app_open","value":""}])"));
  EXPECT_EQ(Lines("game").at(0)["fields"], (json{{"app_open", ""}}));
  EXPECT_EQ(Lines("level").at(0)["parameters"], (json{{"app_open", ""}}));
  EXPECT_FALSE(world.log().Contains("k3w9rp"));

  RemoteParameters p;
  p.remoteParams = {{"app_open_token", ""}};
  // An empty value is not the same as an absent key: absence would bring back the default token,
  // while the stored empty text must stop the event.
  QuarnRemoteConfig::Instance().Initialize(p);
  // The scene needs no content, since only the reload matters: RemoteManager keeps the values it
  // has read for as long as its scene runs.
  world.scenes().Register("Main", 1, [](engine::World&) {});
  world.LoadSceneNow("Main");  // a fresh RemoteManager reads the empty token
  AnalyticsInit::Instance().AppOpenEvent();
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "app open token empty!"));
  // Still the single line from the first call, so the empty token holds back all four services,
  // not just attribution.
  for (const char* s : {"level", "event", "attribution", "game"}) EXPECT_EQ(Lines(s).size(), 1u) << s;
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedOnceAndTheGameGoesOn) {
  StartServices();
  // A folder where the level file should be makes it unopenable.
  std::filesystem::create_directories(world.dataFolder().Root() / "analytics" / "level.jsonl");
  for (int i = 0; i < 3; ++i) AnalyticsInit::Instance().StartLevelEvent(i);
  int logged = 0;
  for (const auto& [level, text] : world.log().Captured())
    if (level == engine::LogLevel::Error && text.find("level analytics file") != std::string::npos) ++logged;
  EXPECT_EQ(logged, 1);
  // The other services keep writing: all three events are in the game file although each level
  // write failed.
  EXPECT_EQ(Lines("game").size(), 3u);
}

}  // namespace
