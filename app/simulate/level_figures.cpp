/*
 * Condenses many games into figures per player and level, marks the levels that stand out, and
 * renders the result as JSON or as a one-line verdict. Aggregate groups games by skill and level,
 * lets FiguresOf reduce each group, and then has FlagJumps compare each entry with the ones beside
 * it, which works because the entries are already in level order. Sessions cuts the same games the
 * other way, following one seed upwards through its levels. Both summarise their values with
 * SpreadOf and use Played to keep partial games out.
 */
#include "app/simulate/level_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "framework/Scripts/Enums.h"

namespace app::simulate {
namespace {

// Expects ascending values and interpolates between the two ranks around q. For 10, 20, 40, 80 and
// q = 0.25 the position is 0.75, so the result is 10 + (20 - 10) * 0.75 = 17.5.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(std::floor(at));
  // Keeps the upper index inside the vector when the position is the last element, as with a
  // single value.
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

double Mean(double total, int count) { return count > 0 ? total / count : 0; }

// Games that ran to an end, won, given up or out of time; a crashed or stopped game's figures are partial.
bool Played(const GameRecord& g) { return g.started && IsPlayed(g.outcome); }

// Sums over the games first and divides at the end. The outcome counts cover the whole group,
// while the means divide by played, the number of games that passed Played.
LevelFigures FiguresOf(int level, const std::string& skill, const std::vector<const GameRecord*>& games) {
  LevelFigures f;
  f.level = level;
  f.skill = skill;
  f.games = static_cast<int>(games.size());
  std::vector<double> times, ends, perChibi, playSeconds, revenue;
  int played = 0;
  double chibis = 0, landed = 0, ads = 0, breaks = 0, inters = 0, rewarded = 0;
  std::vector<std::vector<double>> waves, money;
  for (const GameRecord* g : games) {
    switch (g->outcome) {
      case Outcome::Won: ++f.won; break;
      case Outcome::NotWon: ++f.notWon; break;
      case Outcome::Crashed: ++f.crashed; break;
      case Outcome::Hung: ++f.hung; break;
      case Outcome::Interrupted: ++f.interrupted; break;
      case Outcome::GaveUp: ++f.gaveUp; break;
    }
    // Time to win and final money describe won games alone; a game that was given up would distort
    // both.
    if (g->outcome == Outcome::Won) {
      times.push_back(g->seconds);
      ends.push_back(g->moneyEnd);
    }
    // Crashed, hung and interrupted games have been counted by outcome above, but add nothing to
    // the figures below.
    if (!Played(*g)) continue;
    ++played;
    chibis += g->chibis;
    landed += g->landedAlive;
    ads += g->ads;
    inters += g->interstitials;
    rewarded += g->rewarded;
    playSeconds.push_back(g->realSeconds);
    revenue.push_back(g->revenue);
    breaks += g->coffeeBreaks;
    for (int h : g->hitsPerChibi) perChibi.push_back(h);
    // The first mention of a kind creates a zeroed entry. These fields hold sums until the loop
    // further down turns them into means.
    for (const auto& [kind, n] : g->bought) f.kinds[kind].bought += n;
    for (const auto& [kind, n] : g->sold) f.kinds[kind].sold += n;
    for (const auto& [kind, d] : g->damage) f.kinds[kind].damage += d;
    for (const auto& [kind, n] : g->hits) f.kinds[kind].hits += n;
    for (const auto& [kind, n] : g->kills) f.kinds[kind].kills += n;
    // Values are pooled by wave index, and the list grows to the longest game. With one game of 3
    // waves and one of 5, the first three spreads have a count of 2 and the last two a count of 1.
    // Money samples are pooled the same way.
    if (waves.size() < g->waves.size()) waves.resize(g->waves.size());
    for (size_t i = 0; i < g->waves.size(); ++i) waves[i].push_back(g->waves[i]);
    if (money.size() < g->money.size()) money.resize(g->money.size());
    for (size_t i = 0; i < g->money.size(); ++i) money[i].push_back(g->money[i]);
  }
  // Of 6 won, 1 not won, 1 given up and 2 crashed games, 8 ended, so the share is 6 / 8 = 0.75.
  f.winShare = f.ended() > 0 ? static_cast<double>(f.won) / f.ended() : 0;
  f.timeToWin = SpreadOf(times);
  f.playSeconds = SpreadOf(playSeconds);
  f.revenue = SpreadOf(revenue);
  f.interstitials = Mean(inters, played);
  f.rewarded = Mean(rewarded, played);
  f.moneyEnd = SpreadOf(ends);
  f.chibis = Mean(chibis, played);
  f.landedAlive = Mean(landed, played);
  f.ads = Mean(ads, played);
  f.coffeeBreaks = Mean(breaks, played);
  double totalHits = 0;
  for (double h : perChibi) totalHits += h;
  // This mean is over chibis, not games, so a game with many deaths weighs more.
  f.hitsPerChibi = Mean(totalHits, static_cast<int>(perChibi.size()));
  f.hitsPerChibiMedian = SpreadOf(perChibi).median;
  double totalDamage = 0;
  // The total has to be complete before the next loop, which overwrites each damage sum with its
  // mean.
  for (auto& [kind, k] : f.kinds) totalDamage += k.damage;
  for (auto& [kind, k] : f.kinds) {
    k.damageShare = totalDamage > 0 ? k.damage / totalDamage : 0;
    // Divides by all played games, including those without this kind: 8 bought in one game out of
    // 4 gives 2.
    k.bought = Mean(k.bought, played);
    k.sold = Mean(k.sold, played);
    k.damage = Mean(k.damage, played);
    k.hits = Mean(k.hits, played);
    k.kills = Mean(k.kills, played);
  }
  for (auto& w : waves) f.waves.push_back(SpreadOf(std::move(w)));
  // The index gives the time back, since samples are kMoneyStep apart: sample 3 is at 15 s.
  for (size_t i = 0; i < money.size(); ++i)
    f.money.push_back({static_cast<double>(i) * kMoneyStep, SpreadOf(std::move(money[i]))});
  return f;
}

// Figures are written to a thousandth: enough for a designer, and no float noise in the file.
double Round(double v) { return std::round(v * 1000.0) / 1000.0; }

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// "110 s" or "110-120 s": what the neighbours show.
std::string Around(double low, double high, double scale, const char* unit) {
  std::string text = Fixed(low * scale, 0);
  // Compares the rounded texts, not the numbers, so 110.2 and 110.4 print as "110 s" and not as
  // "110-110 s".
  if (Fixed(high * scale, 0) != text) text += "-" + Fixed(high * scale, 0);
  return text + unit;
}

// A level is flagged when a figure lies outside what its neighbours show, widened by the jump allowed:
// the neighbours of a jump stay quiet because the jump itself widens their range.
// Levels no player ended (every game stopped or crashed) have no figures to judge, and judge none.
void FlagJumps(std::vector<LevelFigures>& levels, const std::vector<LevelKnobs>& knobs) {
  auto knobsOf = [&](int level) -> const LevelKnobs* {
    for (const LevelKnobs& k : knobs)
      if (k.level == level) return &k;
    return nullptr;
  };
  for (size_t i = 0; i < levels.size(); ++i) {
    LevelFigures& f = levels[i];
    if (f.ended() == 0) continue;
    std::vector<const LevelFigures*> near;
    // Being next in the list is not enough: the entry must have the same skill and a level exactly
    // one away. If level 4 has no games, levels 3 and 5 do not judge each other.
    if (i > 0 && levels[i - 1].skill == f.skill && levels[i - 1].level == f.level - 1 && levels[i - 1].ended() > 0)
      near.push_back(&levels[i - 1]);
    if (i + 1 < levels.size() && levels[i + 1].skill == f.skill && levels[i + 1].level == f.level + 1 &&
        levels[i + 1].ended() > 0)
      near.push_back(&levels[i + 1]);
    if (near.empty()) continue;
    // The share bounds start reversed, so the first neighbour replaces both. Times have no natural
    // upper limit to start from, so timed marks whether one has been taken yet.
    double shareLow = 1, shareHigh = 0, timeLow = 0, timeHigh = 0;
    bool timed = false;
    for (const LevelFigures* n : near) {
      shareLow = std::min(shareLow, n->winShare);
      shareHigh = std::max(shareHigh, n->winShare);
      // A neighbour nobody won still bounds the win share, but has no time to compare with.
      if (n->timeToWin.count == 0) continue;
      timeLow = timed ? std::min(timeLow, n->timeToWin.median) : n->timeToWin.median;
      timeHigh = timed ? std::max(timeHigh, n->timeToWin.median) : n->timeToWin.median;
      timed = true;
    }
    // Neighbours at 0.8 and 0.9 allow 0.55 to 1.15, so in that case only a share below 0.55 is
    // flagged.
    f.shareJumps = f.winShare < shareLow - kShareJump || f.winShare > shareHigh + kShareJump;
    if (f.shareJumps)
      f.flags.push_back("win share " + Fixed(f.winShare * 100, 0) + "% against " + Around(shareLow, shareHigh, 100, "%") +
                        " around it");
    const double time = f.timeToWin.median;
    // With neighbours at 70 and 80 s, a median above 120 s or below about 46.7 s is flagged.
    // Without a win on both sides of the comparison there is no time jump.
    f.timeJumps = timed && f.timeToWin.count > 0 && (time > timeHigh * kTimeJump || time * kTimeJump < timeLow);
    if (f.timeJumps)
      f.flags.push_back("time to win " + Fixed(time, 0) + " s against " + Around(timeLow, timeHigh, 1, " s") +
                        " around it");
    if (f.flags.empty()) continue;
    const LevelKnobs* own = knobsOf(f.level);
    std::vector<const LevelKnobs*> around;
    for (const LevelFigures* n : near)
      if (const LevelKnobs* k = knobsOf(n->level)) around.push_back(k);
    // The jump stays flagged without an explanation when knobs are lacking for this level or for
    // its neighbours, as when Aggregate is called without any.
    if (!own || around.empty()) continue;
    std::vector<std::string> apart = KnobsApart(*own, around);
    std::string why;
    for (const std::string& a : apart) why += (why.empty() ? "" : ", ") + a;
    f.flags.push_back(why.empty() ? "no knob sets it apart from its neighbours (placement or trap kinds?)"
                                  : "knobs: " + why);
  }
}

}  // namespace

// Sorts its own copy, which Quantile depends on, so callers keep their order. No values give all
// zeros, and count = 0 is what tells that apart from real zeros.
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  s.median = Quantile(values, 0.5);
  s.p25 = Quantile(values, 0.25);
  s.p75 = Quantile(values, 0.75);
  return s;
}

// Players keep the order of their first game, and the map yields levels ascending, the order
// FlagJumps relies on to find neighbours. The lists hold pointers into games, which stays
// unchanged throughout.
std::vector<LevelFigures> Aggregate(const std::vector<GameRecord>& games, const std::vector<LevelKnobs>& knobs) {
  std::vector<std::string> skills;
  for (const GameRecord& g : games)
    if (std::find(skills.begin(), skills.end(), g.skill) == skills.end()) skills.push_back(g.skill);
  std::vector<LevelFigures> levels;
  for (const std::string& skill : skills) {
    std::map<int, std::vector<const GameRecord*>> byLevel;
    for (const GameRecord& g : games)
      if (g.skill == skill) byLevel[g.level].push_back(&g);
    for (auto& [level, list] : byLevel) {
      // The same figures whatever order the games came in.
      std::stable_sort(list.begin(), list.end(),
                       [](const GameRecord* a, const GameRecord* b) { return a->seed < b->seed; });
      levels.push_back(FiguresOf(level, skill, list));
    }
  }
  FlagJumps(levels, knobs);
  return levels;
}

// Treats the games of one skill and seed as one sitting. If levels 1 and 2 are won and level 3 is
// given up, each after 600 s, the session is 2 levels in 0.5 hours, or 4 levels per hour.
std::vector<SessionFigures> Sessions(const std::vector<GameRecord>& games) {
  std::vector<std::string> skills;
  for (const GameRecord& g : games)
    if (std::find(skills.begin(), skills.end(), g.skill) == skills.end()) skills.push_back(g.skill);
  std::vector<SessionFigures> out;
  for (const std::string& skill : skills) {
    std::map<uint32_t, std::vector<const GameRecord*>> bySeed;
    for (const GameRecord& g : games)
      if (g.skill == skill) bySeed[g.seed].push_back(&g);
    std::vector<double> levels, hours, perHour, revenuePerHour;
    for (auto& [seed, list] : bySeed) {
      // The walk below stops at the first level not won, so the levels must be ascending.
      std::stable_sort(list.begin(), list.end(),
                       [](const GameRecord* a, const GameRecord* b) { return a->level < b->level; });
      double seconds = 0, revenue = 0;
      int won = 0;
      for (const GameRecord* g : list) {
        // A partial game ends the session without adding its time or revenue.
        if (!Played(*g)) break;
        seconds += g->realSeconds;
        revenue += g->revenue;
        // A game given up or out of time does add its time and revenue, but no level.
        if (g->outcome != Outcome::Won) break;
        ++won;
      }
      // Leaves out sessions without any play time, which would divide by zero below. They are
      // missing from the session count too.
      if (seconds <= 0) continue;
      levels.push_back(won);
      hours.push_back(seconds / 3600);
      perHour.push_back(won / (seconds / 3600));
      revenuePerHour.push_back(revenue / (seconds / 3600));
    }
    SessionFigures s;
    s.skill = skill;
    s.sessions = static_cast<int>(levels.size());
    s.levels = SpreadOf(levels);
    s.hours = SpreadOf(hours);
    s.levelsPerHour = SpreadOf(perHour);
    s.revenuePerHour = SpreadOf(revenuePerHour);
    out.push_back(s);
  }
  return out;
}

// Any flag or failure turns the verdict into CHECK. Running out of time counts as a failure,
// whereas given up or interrupted games are mentioned but leave it ok.
std::string Verdict(const LevelFigures& f) {
  std::string line = f.skill + " level " + std::to_string(f.level) + ": " + std::to_string(f.won) + "/" +
                     std::to_string(f.ended()) + " won";
  if (f.gaveUp > 0) line += ", " + std::to_string(f.gaveUp) + " gave up";
  if (f.timeToWin.count > 0)
    line += ", time to win " + Fixed(f.timeToWin.median, 0) + " s (" + Fixed(f.timeToWin.p25, 0) + "-" +
            Fixed(f.timeToWin.p75, 0) + "), money at end " + Fixed(f.moneyEnd.median, 0);
  if (f.failures() > 0) line += ", " + std::to_string(f.failures()) + " failed";
  if (f.interrupted > 0) line += ", " + std::to_string(f.interrupted) + " interrupted";
  if (f.flags.empty() && f.failures() == 0) return line + " - ok";
  std::string why;
  for (const std::string& flag : f.flags) why += (why.empty() ? "" : "; ") + flag;
  if (why.empty()) why = "see the failures";
  return line + " - CHECK: " + why;
}

nlohmann::ordered_json ToJson(const SessionFigures& s) {
  return {{"skill", s.skill},
          {"sessions", s.sessions},
          {"levels", ToJson(s.levels)},
          {"hours", ToJson(s.hours)},
          {"levelsPerHour", ToJson(s.levelsPerHour)},
          {"revenuePerHour", ToJson(s.revenuePerHour, 1e6)}};
}

// The precision is the number of steps per unit. At 1000, a revenue of 0.00125 would be written as
// 0.001; at 1e6, which the revenue figures pass, it survives.
nlohmann::ordered_json ToJson(const Spread& s, double precision) {
  auto r = [&](double v) { return std::round(v * precision) / precision; };
  return {{"count", s.count}, {"median", r(s.median)}, {"p25", r(s.p25)},
          {"p75", r(s.p75)},   {"min", r(s.min)},       {"max", r(s.max)}};
}

// Jumps are written as the sentences in flags; shareJumps and timeJumps stay in memory.
nlohmann::ordered_json ToJson(const LevelFigures& f) {
  nlohmann::ordered_json j;
  j["level"] = f.level;
  j["skill"] = f.skill;
  j["games"] = f.games;
  j["won"] = f.won;
  j["notWon"] = f.notWon;
  j["crashed"] = f.crashed;
  j["hung"] = f.hung;
  j["interrupted"] = f.interrupted;
  j["gaveUp"] = f.gaveUp;
  j["winShare"] = Round(f.winShare);
  j["timeToWin"] = ToJson(f.timeToWin);
  j["playSeconds"] = ToJson(f.playSeconds);
  j["revenue"] = ToJson(f.revenue, 1e6);
  j["interstitials"] = Round(f.interstitials);
  j["rewarded"] = Round(f.rewarded);
  j["moneyEnd"] = ToJson(f.moneyEnd);
  j["chibis"] = Round(f.chibis);
  j["landedAlive"] = Round(f.landedAlive);
  j["hitsPerChibi"] = Round(f.hitsPerChibi);
  j["hitsPerChibiMedian"] = Round(f.hitsPerChibiMedian);
  j["ads"] = Round(f.ads);
  j["coffeeBreaks"] = Round(f.coffeeBreaks);
  nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
  for (const auto& [kind, k] : f.kinds)
    kinds[kind] = {{"bought", Round(k.bought)}, {"sold", Round(k.sold)},   {"damage", Round(k.damage)},
                   {"hits", Round(k.hits)},     {"kills", Round(k.kills)}, {"damageShare", Round(k.damageShare)}};
  j["kinds"] = kinds;
  nlohmann::ordered_json waves = nlohmann::ordered_json::array();
  for (const Spread& w : f.waves) waves.push_back(ToJson(w));
  j["waves"] = waves;
  nlohmann::ordered_json money = nlohmann::ordered_json::array();
  for (const MoneyPoint& p : f.money) {
    // Each point is the balance's spread with its time added as one more key.
    nlohmann::ordered_json point = ToJson(p.balance);
    point["t"] = p.t;
    money.push_back(point);
  }
  j["money"] = money;
  j["flags"] = f.flags;
  return j;
}

std::vector<std::string> KindOrder(const std::vector<GameRecord>& games) {
  std::vector<std::string> order;
  // Takes the enum values from 0 up to Turn, so kinds the games never used are listed as well.
  for (int i = 0; i <= static_cast<int>(ObstacleType::Turn); ++i) order.push_back(ToString(static_cast<ObstacleType>(i)));
  // The set drops repeats and sorts by name, so the order of the extra kinds does not depend on
  // the order of the games.
  std::set<std::string> others;
  for (const GameRecord& g : games)
    for (const auto* map : {&g.bought, &g.sold, &g.hits, &g.kills})
      for (const auto& [kind, n] : *map)
        if (std::find(order.begin(), order.end(), kind) == order.end()) others.insert(kind);
  // Damage needs a loop of its own because its map holds doubles and cannot share the list of
  // pointers above.
  for (const GameRecord& g : games)
    for (const auto& [kind, d] : g.damage)
      if (std::find(order.begin(), order.end(), kind) == order.end()) others.insert(kind);
  order.insert(order.end(), others.begin(), others.end());
  return order;
}

}  // namespace app::simulate
