// The balance simulator's reading of traces and its figures per level, against figures worked out by
// hand from a fixed set of traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/simulate/game_record.h"
#include "app/simulate/level_figures.h"
#include "app/simulate/outputs.h"
#include "app/simulate/report_html.h"

namespace {

using namespace app::simulate;

// Level 2, seed 1: two waves, a Pike bought and sold, a Spike's kill, one chibi landing alive, an
// event nobody knows. Play starts at t=1.
const char* kWonWithTwoKinds = R"({"frame":0,"t":0.0,"event":"scene_loaded","scene":"Main"}
{"frame":60,"t":1.0,"event":"game_start","level":2,"money":50}
{"frame":60,"t":1.0,"event":"wave_start","level":2,"wave":0,"health":12,"count":1}
{"frame":120,"t":2.0,"event":"money_changed","balance":20}
{"frame":120,"t":2.0,"event":"obstacle_spawned","type":"Pike","gridId":3}
{"frame":240,"t":4.0,"event":"chibi_damaged","damage":6.0,"money":12,"chibi":7,"fatal":false,"kind":"Pike"}
{"frame":240,"t":4.0,"event":"money_changed","balance":32}
{"frame":300,"t":5.0,"event":"chibi_damaged","damage":6.0,"money":12,"chibi":7,"fatal":true,"kind":"Pike"}
{"frame":300,"t":5.0,"event":"money_changed","balance":44}
{"frame":360,"t":6.0,"event":"chibi_landed","chibi":8,"alive":true}
{"frame":400,"t":6.5,"event":"chibi_landed","chibi":7,"alive":false}
{"frame":420,"t":7.0,"event":"chibi_death","chibi":7,"price":25}
{"frame":420,"t":7.0,"event":"money_changed","balance":69}
{"frame":480,"t":8.0,"event":"shop","opened":true}
{"frame":540,"t":9.0,"event":"wave_start","level":2,"wave":1,"health":10,"count":1}
{"frame":600,"t":10.0,"event":"chibi_damaged","damage":10.0,"money":20,"chibi":8,"fatal":true,"kind":"Spike"}
{"frame":600,"t":10.0,"event":"money_changed","balance":89}
{"frame":660,"t":11.0,"event":"obstacle_sold","type":"Pike","refund":30}
{"frame":660,"t":11.0,"event":"money_changed","balance":119}
{"frame":720,"t":12.0,"event":"chibi_death","chibi":8,"price":25}
{"frame":720,"t":12.0,"event":"money_changed","balance":144}
{"frame":720,"t":12.0,"event":"game_win","level":2}
{"frame":720,"t":12.0,"event":"level_summary","level":2,"seconds":11.0,"money":144,"traps":0}
{"frame":721,"t":12.1,"event":"money_changed","balance":9999}
)";

// Level 2, seed 2: a pooled chibi (id 1) dies twice, a ball thrower's kill, an interstitial shown in a
// coffee break (an ad only asked for is not one seen).
const char* kWonWithAnAd = R"({"frame":0,"t":0.0,"event":"game_start","level":2,"money":50}
{"frame":0,"t":0.0,"event":"wave_start","wave":0}
{"frame":180,"t":3.0,"event":"money_changed","balance":20}
{"frame":180,"t":3.0,"event":"obstacle_spawned","type":"Saw","gridId":1}
{"frame":240,"t":4.0,"event":"chibi_damaged","damage":5.0,"money":10,"chibi":1,"fatal":true,"kind":"Saw"}
{"frame":240,"t":4.0,"event":"money_changed","balance":70}
{"frame":300,"t":5.0,"event":"ad","format":"interstitial","phase":"requested","unit":"i"}
{"frame":350,"t":5.8,"event":"coffee_break","phase":"started"}
{"frame":360,"t":6.0,"event":"ad","format":"interstitial","phase":"shown","unit":"i"}
{"frame":370,"t":6.2,"event":"coffee_break","phase":"ended"}
{"frame":480,"t":8.0,"event":"chibi_death","chibi":1,"price":25}
{"frame":600,"t":10.0,"event":"wave_start","wave":1}
{"frame":720,"t":12.0,"event":"chibi_damaged","damage":4.0,"money":8,"chibi":1,"fatal":true,"kind":"BallThrower"}
{"frame":840,"t":14.0,"event":"chibi_death","chibi":1,"price":25}
{"frame":840,"t":14.0,"event":"money_changed","balance":100}
{"frame":1200,"t":20.0,"event":"game_win","level":2}
)";

// Level 2, seed 3: the worker died while writing a line.
const char* kCutShort = R"({"frame":0,"t":0.0,"event":"game_start","level":2,"money":50}
{"frame":0,"t":0.0,"event":"wave_start","wave":0}
{"frame":120,"t":2.0,"event":"money_changed","balance":10}
{"frame":120,"t":2.0,"event":"obstacle_spawned","type":"Pike","gridId":0}
{"frame":180,"t":3.0,"event":"chib)";

// Level and seed come from the arguments and overwrite what the trace gave. A win read from the
// trace stands; every other outcome is replaced by unlessWon, which is how the trace cut off in
// mid-line comes to count as crashed.
GameRecord Read(const char* trace, int level, uint32_t seed, Outcome unlessWon) {
  std::istringstream in(trace);
  GameRecord r = ReadTrace(in);
  r.level = level;
  r.seed = seed;
  if (r.outcome != Outcome::Won) r.outcome = unlessWon;
  return r;
}

// The first two traces hold a game_win, so Crashed has no effect on them; only the third takes it.
// The tests rely on this order: index 0 is seed 1, index 1 is seed 2 and index 2 is seed 3.
std::vector<GameRecord> FixedGames() {
  return {Read(kWonWithTwoKinds, 2, 1, Outcome::Crashed), Read(kWonWithAnAd, 2, 2, Outcome::Crashed),
          Read(kCutShort, 2, 3, Outcome::Crashed)};
}

// Play time is counted from game_start and not from the first line of the trace. The first game
// starts at t=1 and is won at t=12, so it lasts 11 s, and its samples every 5 s fall on t=1, 6 and
// 11.
TEST(SimulateFigures, ATraceReadsAsTheGameItTells) {
  const std::vector<GameRecord> games = FixedGames();
  const GameRecord& a = games[0];
  EXPECT_EQ(a.outcome, Outcome::Won);
  EXPECT_DOUBLE_EQ(a.seconds, 11.0);
  EXPECT_EQ(a.moneyStart, 50);
  // The last balance up to the win is 144. The 9999 of the trace's final line comes at t=12.1,
  // after game_win, and must not get in.
  EXPECT_EQ(a.moneyEnd, 144) << "nothing after the win counts";
  // balances at 0, 5 and 10 s of play (t = 1, 6, 11)
  EXPECT_EQ(a.money, (std::vector<int>{50, 44, 119}));
  EXPECT_EQ(a.bought, (std::map<std::string, int>{{"Pike", 1}}));
  EXPECT_EQ(a.sold, (std::map<std::string, int>{{"Pike", 1}}));
  // Damage is summed over all hits of a kind, fatal or not: Pike hits twice for 6.0, which makes
  // 12. Kills count the fatal hits alone, so the same two hits are one kill.
  EXPECT_EQ(a.damage, (std::map<std::string, double>{{"Pike", 12.0}, {"Spike", 10.0}}));
  EXPECT_EQ(a.kills, (std::map<std::string, int>{{"Pike", 1}, {"Spike", 1}}));
  // Chibi 7 was hit at t=4 and t=5, chibi 8 once at t=10.
  EXPECT_EQ(a.hitsPerChibi, (std::vector<int>{2, 1}));
  EXPECT_EQ(a.chibis, 2);
  // Chibi 7 landed too, but with alive false, so only chibi 8 counts.
  EXPECT_EQ(a.landedAlive, 1);
  // A wave lasts until the next wave starts or the game ends: wave 0 runs from t=1 to t=9, which
  // is 8 s, and wave 1 from t=9 to the win at t=12, which is 3 s.
  EXPECT_EQ(a.waves, (std::vector<double>{8.0, 3.0}));
  EXPECT_EQ(a.ads, 0);

  const GameRecord& b = games[1];
  EXPECT_DOUBLE_EQ(b.seconds, 20.0);
  // A sample holds the last balance known at that time, and one that falls on the very end is
  // still taken. At 0 s it is 50, at 5 and 10 s the 70 set at t=4, at 15 and 20 s the 100 set at
  // t=14.
  EXPECT_EQ(b.money, (std::vector<int>{50, 70, 70, 100, 100}));
  // Id 1 dies at t=8 and again at t=14. Hits kept by id alone would give one chibi with two hits,
  // so a death has to close the count for its id.
  EXPECT_EQ(b.hitsPerChibi, (std::vector<int>{1, 1})) << "a pooled chibi starts again at no hits";
  EXPECT_EQ(b.ads, 1);
  EXPECT_EQ(b.coffeeBreaks, 1);

  const GameRecord& c = games[2];
  EXPECT_EQ(c.outcome, Outcome::Crashed);
  EXPECT_TRUE(c.started);
  // The half-written line carries t=3.0 but cannot be parsed, so the time stops at the purchase at
  // t=2.
  EXPECT_DOUBLE_EQ(c.seconds, 2.0) << "up to the last whole line";
  // Only the sample at 0 s exists, because the game broke off before 5 s. The drop to 10 shows in
  // moneyEnd alone.
  EXPECT_EQ(c.money, (std::vector<int>{50}));
  EXPECT_EQ(c.moneyEnd, 10);
  EXPECT_TRUE(c.waves.empty()) << "a wave still running has no duration";

  GameRecord empty;
  // Three lines that tell of no game: text that is not JSON, an empty line, and valid JSON without
  // an event. Reading has to get past all of them without failing, and the record must not look
  // started or won.
  std::istringstream nothing("not json\n\n{\"t\":1}\n");
  empty = ReadTrace(nothing);
  EXPECT_FALSE(empty.started);
  EXPECT_NE(empty.outcome, Outcome::Won);
}

// All three games belong to level 2, so they fold into one LevelFigures. The crashed game shows in
// games, crashed and failures(), while the other figures rest on the two wins.
TEST(SimulateFigures, ALevelsFiguresAreTheOnesWorkedOutByHand) {
  const std::vector<LevelFigures> levels = Aggregate(FixedGames());
  ASSERT_EQ(levels.size(), 1u);
  const LevelFigures& f = levels[0];
  EXPECT_EQ(f.level, 2);
  EXPECT_EQ(f.games, 3);
  EXPECT_EQ(f.won, 2);
  EXPECT_EQ(f.crashed, 1);
  EXPECT_EQ(f.failures(), 1);
  EXPECT_DOUBLE_EQ(f.winShare, 1.0) << "a crash is no player's outcome: the share is of the games a player ended";
  // wins in 11 and 20 s
  EXPECT_DOUBLE_EQ(f.timeToWin.median, 15.5);
  // Interpolated between the two wins: 11 + 0.25 * (20 - 11) = 13.25, and 11 + 0.75 * 9 = 17.75
  // for the upper quartile.
  EXPECT_DOUBLE_EQ(f.timeToWin.p25, 13.25);
  EXPECT_DOUBLE_EQ(f.timeToWin.p75, 17.75);
  EXPECT_DOUBLE_EQ(f.timeToWin.min, 11);
  EXPECT_DOUBLE_EQ(f.timeToWin.max, 20);
  // Halfway between the final balances 144 and 100.
  EXPECT_DOUBLE_EQ(f.moneyEnd.median, 122);
  // Means over the two games that ran to an end; the crashed one's half game is left out.
  EXPECT_DOUBLE_EQ(f.chibis, 2);
  // One chibi landed alive in the first game and none in the second, so the mean over two games is
  // 0.5. Ads and coffee breaks come out the same way, from 0 and 1.
  EXPECT_DOUBLE_EQ(f.landedAlive, 0.5);
  EXPECT_DOUBLE_EQ(f.ads, 0.5);
  EXPECT_DOUBLE_EQ(f.coffeeBreaks, 0.5);
  // The mean is over the four chibis of both games: 5 hits / 4 = 1.25.
  EXPECT_DOUBLE_EQ(f.hitsPerChibi, 1.25);  // 2, 1, 1, 1
  EXPECT_DOUBLE_EQ(f.hitsPerChibiMedian, 1);
  struct KindCase {
    const char* kind;
    double bought, sold, damage, kills, share;
  };
  // Counts and damage are divided by both ended games, even for a kind that appears in only one:
  // Pike's 12 damage gives 6 per game. The share is taken of all damage in those games, 12 + 10 +
  // 5 + 4 = 31. Spike and BallThrower were never bought in the traces, yet they have an entry
  // because they did damage.
  for (const KindCase& k : std::vector<KindCase>{{"Pike", 0.5, 0.5, 6, 0.5, 12.0 / 31},
                                                 {"Spike", 0, 0, 5, 0.5, 10.0 / 31},
                                                 {"Saw", 0.5, 0, 2.5, 0.5, 5.0 / 31},
                                                 {"BallThrower", 0, 0, 2, 0.5, 4.0 / 31}}) {
    SCOPED_TRACE(k.kind);
    // Stops here if the kind is missing, since at() below would throw.
    ASSERT_TRUE(f.kinds.count(k.kind));
    const KindFigures& got = f.kinds.at(k.kind);
    EXPECT_DOUBLE_EQ(got.bought, k.bought);
    EXPECT_DOUBLE_EQ(got.sold, k.sold);
    EXPECT_DOUBLE_EQ(got.damage, k.damage);
    EXPECT_DOUBLE_EQ(got.kills, k.kills);
    EXPECT_DOUBLE_EQ(got.damageShare, k.share);
  }
  // Waves are matched by position across games, so each spread holds the first or second wave of
  // both.
  ASSERT_EQ(f.waves.size(), 2u);
  EXPECT_DOUBLE_EQ(f.waves[0].median, 9);    // 8 and 10
  EXPECT_DOUBLE_EQ(f.waves[1].median, 6.5);  // 3 and 10
  // The games still playing at each sample: both up to 10 s, then the longer one alone.
  const std::vector<std::pair<double, double>> money = {{0, 50}, {5, 57}, {10, 94.5}, {15, 100}, {20, 100}};
  ASSERT_EQ(f.money.size(), money.size());
  // At 5 s the balances are 44 and 70, median 57; at 10 s they are 119 and 70, median 94.5. From
  // 15 s on only the 20 s game has a sample, so its 100 stands alone.
  for (size_t i = 0; i < money.size(); ++i) {
    EXPECT_DOUBLE_EQ(f.money[i].t, money[i].first);
    EXPECT_DOUBLE_EQ(f.money[i].balance.median, money[i].second) << "at " << money[i].first << " s";
  }
  // The count tells how many games stand behind a sample: two at 5 s, one at 15 s.
  EXPECT_EQ(f.money[1].balance.count, 2);
  EXPECT_EQ(f.money[3].balance.count, 1);
  // The line shows rounded figures: 15.5 as 16, and the quartiles 13.25 and 17.75 as 13 and 18.
  // The crash is left out of 2/2 but still turns the verdict to CHECK.
  EXPECT_NE(Verdict(f).find("expert level 2: 2/2 won, time to win 16 s (13-18), money at end 122, 1 failed - CHECK"),
            std::string::npos)
      << Verdict(f);
}

// A quartile is read at position p * (n - 1) of the sorted values. For 4 and 1, given unsorted,
// p25 lies at 0.25 between 1 and 4, which is 1.75. With five values it lies at position 1 exactly,
// which is 2, and the outlier 100 moves neither the median nor p75. No values give zeros and a
// count of 0.
TEST(SimulateFigures, QuartilesInterpolateBetweenNeighbours) {
  struct Case {
    std::vector<double> values;
    double median, p25, p75;
  };
  for (const Case& c : std::vector<Case>{{{}, 0, 0, 0},
                                         {{7}, 7, 7, 7},
                                         {{4, 1}, 2.5, 1.75, 3.25},
                                         {{1, 2, 3, 4, 100}, 3, 2, 4}}) {
    const Spread s = SpreadOf(c.values);
    EXPECT_EQ(s.count, static_cast<int>(c.values.size()));
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p25, c.p25);
    EXPECT_DOUBLE_EQ(s.p75, c.p75);
  }
}

// Games of levels 1-5 with these times to win; a 0 is a game not won.
std::vector<GameRecord> Levels(const std::vector<std::vector<double>>& times) {
  std::vector<GameRecord> games;
  for (size_t level = 0; level < times.size(); ++level)
    for (size_t seed = 0; seed < times[level].size(); ++seed) {
      GameRecord g;
      g.level = static_cast<int>(level) + 1;
      g.seed = static_cast<uint32_t>(seed) + 1;
      g.started = true;
      g.outcome = times[level][seed] > 0 ? Outcome::Won : Outcome::NotWon;
      // A game not won gets a long time of 1800 s. If it were taken for a time to win, the half
      // lost level below would be flagged for its time as well.
      g.seconds = times[level][seed] > 0 ? times[level][seed] : 1800;
      games.push_back(g);
    }
  return games;
}

// Time and win share are judged apart, each against the levels around. A level that stands out
// must not drag its neighbours along, so in these cases at most one level is flagged.
TEST(SimulateFigures, ALevelThatJumpsAgainstItsNeighboursIsFlaggedAndTheyAreNot) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> times;
    std::vector<bool> timeFlags, shareFlags;
  };
  // The flags run parallel to the levels. A jump counts in both directions, slow or quick, and the
  // last level is judged too, though it has neighbours on one side only. A level without a single
  // win has no time to compare, so only its share is flagged.
  const std::vector<Case> cases = {
      {"a smooth climb", {{100, 100}, {120, 130}, {150, 150}, {170, 180}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"a slow level in the middle", {{100, 100}, {110, 110}, {300, 300}, {120, 120}, {130, 130}},
       {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}},
      {"a quick level", {{200, 200}, {205, 205}, {60, 60}, {210, 210}, {215, 215}}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}},
      {"a level half lost", {{100, 100}, {100, 100}, {100, 0}, {100, 100}, {100, 100}}, {0, 0, 0, 0, 0},
       {0, 0, 1, 0, 0}},
      {"the one level won every time among half lost ones", {{100, 0}, {100, 0}, {100, 100}}, {0, 0, 0}, {0, 0, 1}},
      {"a level not won at all", {{100, 100}, {100, 100}, {0, 0}, {100, 100}, {100, 100}}, {0, 0, 0, 0, 0},
       {0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LevelFigures> levels = Aggregate(Levels(c.times));
    ASSERT_EQ(levels.size(), c.timeFlags.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].timeJumps, c.timeFlags[i]) << "level " << levels[i].level;
      EXPECT_EQ(levels[i].shareJumps, c.shareFlags[i]) << "level " << levels[i].level;
      // There is a flag text exactly when one of the two jumps is set.
      EXPECT_EQ(levels[i].flags.empty(), !c.timeFlags[i] && !c.shareFlags[i]);
    }
  }
  const std::vector<LevelFigures> slow = Aggregate(Levels(cases[1].times));
  // The range quoted is that of the levels directly beside it: 110 s for level 2 and 120 s for
  // level 4.
  EXPECT_EQ(slow[2].flags, (std::vector<std::string>{"time to win 300 s against 110-120 s around it"}));
}

// The record goes through text and back, and both sides are compared as ToJson writes them, so the
// check covers the fields that ToJson knows.
TEST(SimulateFigures, ARecordKeepsEveryFigureThroughSummaryJson) {
  for (const GameRecord& g : FixedGames()) {
    GameRecord back;
    ASSERT_TRUE(FromJson(nlohmann::json::parse(ToJson(g).dump()), back));
    EXPECT_EQ(ToJson(back).dump(), ToJson(g).dump());
  }
  GameRecord none;
  // Level and a known outcome are required: "lost" is not one of the outcome names, so the record
  // is refused and not read with a default.
  EXPECT_FALSE(FromJson(nlohmann::json::parse(R"({"seed":1,"outcome":"won"})"), none)) << "no level";
  EXPECT_FALSE(FromJson(nlohmann::json::parse(R"({"level":1,"seed":1,"outcome":"lost"})"), none)) << "no outcome";
}

TEST(SimulateFigures, TheReportIsOnePageThatFetchesNothing) {
  SweepOutput output;
  output.run.firstLevel = output.run.lastLevel = 2;
  output.run.seeds = {1, 2, 3};
  output.run.gameLimit = 1800;
  output.games = FixedGames();
  // The angle brackets are there for the escaping check below; unescaped, they would read as a
  // tag.
  output.games[2].detail = "killed by signal 9 <Killed>";
  const std::string html = ReportHtml(output, Aggregate(output.games));
  // Each of these would make the page load or link to something outside itself.
  for (const char* outside : {"<script", "src=", "href=", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("killed by signal 9 &lt;Killed&gt;"), std::string::npos) << "texts are escaped";
  // Only seed 3 failed, so the command to play it again names that seed alone. The quotes around
  // the player appear as &#39; because the command is escaped like other text.
  EXPECT_NE(html.find("trapfall simulate --levels 2-2 --seed-list 3 --skill &#39;expert&#39;"), std::string::npos)
      << "the failure's seed and player";

  const std::string csv = GamesCsv(output.games);
  std::istringstream lines(csv);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  // rfind with position 0 finds a match only at the start, so this is a prefix check; the columns
  // after bought_Spike are left open.
  EXPECT_EQ(header.rfind("skill,level,seed,outcome,seconds,real_seconds,money_start,money_end,chibis,hits,landed_alive,waves,"
                         "ads,interstitials,rewarded,coffee_breaks,revenue,bought_Spike", 0), 0u);
  // Real seconds come from frames: 720 - 60 = 660 frames at 60 per second is 11. The zeros run
  // from ads to bought_Spike, since this game bought a Pike only.
  EXPECT_EQ(first.rfind("expert,2,1,won,11,11,50,144,2,3,1,2,0,0,0,0,0,0,", 0), 0u) << first;
  // One header and three games, each ended by a line break; the crashed game has a row as well.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

}  // namespace
