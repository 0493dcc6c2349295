// The simulator's players: their models as a designer writes them, a player who gives up, what a trace
// says of ads and revenue, sessions that end where a player stops, and a flagged level's knobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/lib/bot_player.h"
#include "app/run_game.h"
#include "app/simulate/game_record.h"
#include "app/simulate/level_figures.h"
#include "app/simulate/level_knobs.h"
#include "app/simulate/simulate.h"
#include "app/simulate/sweep.h"

namespace {

namespace fs = std::filesystem;
using namespace app::simulate;

// A directory for one test, removed with the object. Process id and test name are both in its
// path, so tests running side by side do not share files.
class TempDir {
 public:
  // Only to be made inside a running test: outside one, current_test_info() is null. Anything left
  // at the same path by an earlier run is cleared first.
  TempDir() : path(fs::temp_directory_path() / ("trapfall-players-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Writing the same name again replaces the file.
  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return path / name;
  }
  fs::path path;
};

// Values not named in the file keep those of a starting model: the built-in one of the same name,
// or the expert for a name that is new.
TEST(SimulatePlayers, AFileSetsWhatItNamesAndRefusesWhatMakesNoSense) {
  TempDir dir;
  std::string error;
  const fs::path good = dir.Write("players.json", R"({"casual": {"patienceSeconds": 200, "placement": 0.8},
                                                      "hasty": {"reactionSeconds": 0.05}})");
  auto players = app::ReadPlayersFile(good.string(), error);
  ASSERT_TRUE(players) << error;
  ASSERT_EQ(players->size(), 2u);
  EXPECT_EQ((*players)[0].name, "casual");
  EXPECT_EQ((*players)[0].patienceSeconds, 200);
  EXPECT_EQ((*players)[0].placement, 0.8);
  EXPECT_EQ((*players)[0].buyEverySeconds, app::PlayerModel::Casual().buyEverySeconds) << "the rest stays casual";
  EXPECT_EQ((*players)[1].reactionSeconds, 0.05);
  EXPECT_EQ((*players)[1].moveEverySeconds, app::PlayerModel::Expert().moveEverySeconds) << "a new name starts as the expert";

  struct Bad {
    const char* text;
    const char* error;
  };
  // One case for each kind of refusal: out of range, unknown key, wrong type, reserved name, and a
  // document that is not an object. "mix" is reserved because it stands for the three built-in
  // players.
  for (const Bad& c : std::vector<Bad>{{R"({"casual": {"placement": 2}})", "placement needs a number from 0 to 1"},
                                       {R"({"casual": {"patience": 20}})", "unknown player value \"patience\""},
                                       {R"({"casual": {"tapsPerSecond": "fast"}})", "tapsPerSecond needs a number"},
                                       {R"({"mix": {}})", "\"mix\" cannot name a player"},
                                       {R"([1, 2])", "is not a players file"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(app::ReadPlayersFile(dir.Write("bad.json", c.text).string(), error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // The models a sweep plays: mix is all three; a name the players file does not have is refused.
  SimParse mix = ParseSimOptions({"--skill", "mix"});
  ASSERT_TRUE(mix.options);
  EXPECT_EQ(mix.options->skills, (std::vector<std::string>{"novice", "casual", "expert"}));
  SimOptions options;
  // One name is missing from the players file and one is only there, so the lookup has to use both
  // the built-in models and the file.
  options.skills = {"expert", "hasty"};
  options.players = good;
  auto resolved = ResolvePlayers(options, error);
  ASSERT_TRUE(resolved) << error;
  EXPECT_EQ((*resolved)[1].reactionSeconds, 0.05);
  options.skills = {"clumsy"};
  EXPECT_FALSE(ResolvePlayers(options, error));
  EXPECT_NE(error.find("no player named \"clumsy\""), std::string::npos) << error;

  // A remote configuration is text values only, as the backend serves them.
  EXPECT_TRUE(ReadRemoteDocument(dir.Write("r.json", R"({"interstitial_time": "45"})"), error));
  // The same value as a bare number is refused, where the quoted "45" passed.
  EXPECT_FALSE(ReadRemoteDocument(dir.Write("r.json", R"({"interstitial_time": 45})"), error));
  EXPECT_NE(error.find("is not a text"), std::string::npos) << error;
}

// Three rules in one trace: ads are counted when shown, revenue is added from every format, and
// the gave_up event closes the game just as a win does.
TEST(SimulatePlayers, ATraceTellsTheAdsTheirRevenueAndAPlayerWhoGaveUp) {
  std::istringstream trace(R"({"frame":60,"t":1.0,"event":"game_start","level":7,"money":50}
{"frame":100,"t":1.5,"event":"ad","format":"banner","phase":"revenue","revenue":0.0005}
{"frame":900,"t":14.0,"event":"ad","format":"interstitial","phase":"shown","unit":"i"}
{"frame":900,"t":14.0,"event":"ad","format":"interstitial","phase":"revenue","revenue":0.01}
{"frame":1200,"t":15.0,"event":"ad","format":"rewarded","phase":"shown","unit":"r"}
{"frame":1300,"t":16.0,"event":"ad","format":"rewarded","phase":"revenue","revenue":0.02}
{"frame":3660,"t":50.0,"event":"gave_up","level":7,"player":"novice","seconds":60}
{"frame":3700,"t":50.5,"event":"ad","format":"rewarded","phase":"revenue","revenue":1.0}
)");
  const GameRecord g = ReadTrace(trace);
  EXPECT_EQ(g.outcome, Outcome::GaveUp);
  EXPECT_EQ(g.interstitials, 1);
  EXPECT_EQ(g.rewarded, 1);
  // The interstitial and the rewarded ad. The banner's revenue event adds money but no ad.
  EXPECT_EQ(g.ads, 2);
  // 0.0005 + 0.01 + 0.02 = 0.0305. The 1.0 at t=50.5 comes after gave_up at t=50 and is dropped.
  EXPECT_DOUBLE_EQ(g.revenue, 0.0305) << "nothing after the player left counts";
  EXPECT_DOUBLE_EQ(g.seconds, 49);
  // Frames 60 to 3660 are 3600 frames, 60 s at 60 per second, while t advances only 49 s. The two
  // clocks differ, so one cannot stand in for the other.
  EXPECT_DOUBLE_EQ(g.realSeconds, 60) << "frames of real play, the speed bar aside";
  EXPECT_FALSE(IsFailure(g.outcome)) << "a player giving up is a finding, not a fault";
}

// Four games of one player and one seed make a single session, played in order of level up to the
// first give-up.
TEST(SimulatePlayers, ASessionEndsWhereThePlayerStops) {
  std::vector<GameRecord> games;
  for (int level = 1; level <= 4; ++level) {
    GameRecord g;
    g.level = level;
    g.seed = 1;
    g.skill = "casual";
    g.started = true;
    g.outcome = level == 3 ? Outcome::GaveUp : Outcome::Won;
    g.realSeconds = 600;
    g.revenue = 0.1;
    games.push_back(g);
  }
  const std::vector<SessionFigures> sessions = Sessions(games);
  ASSERT_EQ(sessions.size(), 1u);
  // The session covers levels 1 to 3, but only the two that were won count as levels.
  EXPECT_EQ(sessions[0].levels.median, 2) << "level 4, after the give-up, is no part of it";
  // The level given up still costs its time: 3 * 600 s is half an hour. Two levels in that time
  // make 4 per hour, and its revenue counts too, 0.3 / 0.5 = 0.6 per hour.
  EXPECT_DOUBLE_EQ(sessions[0].hours.median, 0.5);
  EXPECT_DOUBLE_EQ(sessions[0].levelsPerHour.median, 4);
  EXPECT_NEAR(sessions[0].revenuePerHour.median, 0.6, 1e-9);
}

TEST(SimulatePlayers, AFlaggedLevelNamesTheKnobsThatSetItApart) {
  std::vector<GameRecord> games;
  for (int level = 1; level <= 6; ++level)
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      GameRecord g;
      g.level = level;
      g.seed = seed;
      g.skill = "casual";
      g.started = true;
      // On level 3 only seed 1 wins, which gives the share of 25%. All games last 100 s, so time
      // cannot raise a flag of its own.
      g.outcome = level == 3 && seed > 1 ? Outcome::GaveUp : Outcome::Won;
      // Every game of level 6 was stopped: it has no figures to judge and judges none.
      if (level == 6) g.outcome = Outcome::Interrupted;
      g.seconds = 100;
      games.push_back(g);
    }
  std::vector<LevelKnobs> knobs(6);
  for (int i = 0; i < 6; ++i) {
    knobs[static_cast<size_t>(i)].level = i + 1;
    knobs[static_cast<size_t>(i)].chibis = 40 + i;
    knobs[static_cast<size_t>(i)].cells = 16;
  }
  // Index 2 is level 3, the same level that loses games. The other levels climb by one chibi each,
  // and cells is 16 everywhere, so chibis is the only knob that can be named.
  knobs[2].chibis = 70;
  const std::vector<LevelFigures> levels = Aggregate(games, knobs);
  ASSERT_EQ(levels.size(), 6u);
  // The finding comes first and the knobs that may explain it second. 41 and 43 are the chibis of
  // levels 2 and 4.
  ASSERT_EQ(levels[2].flags.size(), 2u);
  EXPECT_EQ(levels[2].flags[0], "win share 25% against 100% around it");
  EXPECT_EQ(levels[2].flags[1], "knobs: chibis 70 against 41-43");
  // Levels 2 and 4 lie next to the odd one, and level 5 next to one without figures; none of them
  // may be flagged for that.
  for (size_t i : {0, 1, 3, 4, 5}) EXPECT_TRUE(levels[i].flags.empty()) << "level " << i + 1;
  EXPECT_EQ(levels[5].ended(), 0);
}

// The patience runs out and the player leaves the level unwon: the game closes, and says so.
TEST(SimulatePlayers, AnImpatientPlayerGivesUpAndTheGameEnds) {
  TempDir dir;
  // With no spread the patience is exactly 12 s, so the time can be checked below. This file holds
  // a single player with its name inside, unlike the file keyed by name above.
  const fs::path player = dir.Write("impatient.json", R"({"name": "novice", "patienceSeconds": 12, "patienceSpread": 0})");
  const fs::path out = dir.path / "out.txt";
  // The limit of 600 s is far beyond the patience, so it is the player who ends the run. Giving up
  // is a normal end with exit code 0.
  EXPECT_EQ(app_test::RunProgram({app_test::GamePath(), "--headless", "--player", player.string(), "--levels", "1",
                                  "--data-dir", (dir.path / "data").string(), "--trace",
                                  (dir.path / "trace.jsonl").string(), "--seconds", "600"},
                                 out),
            0);
  EXPECT_NE(app_test::ReadFile(out).find("the novice player gave up on level 1"), std::string::npos)
      << app_test::ReadFile(out);
  std::ifstream in(dir.path / "trace.jsonl");
  const GameRecord g = ReadTrace(in);
  EXPECT_EQ(g.outcome, Outcome::GaveUp);
  // Patience runs on real seconds of play, so it is compared with realSeconds and not with the
  // game's own clock.
  EXPECT_NEAR(g.realSeconds, 12, 0.1);
  EXPECT_EQ(app_test::RunProgram({app_test::GamePath(), "--headless", "--player", "grandmaster", "--frames", "1"}, out), 2)
      << "an unknown player is a usage error";
}

}  // namespace
