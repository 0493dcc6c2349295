/*
 * Groups game records by level, reduces each group to spreads and means, and flags levels that
 * stand out from their neighbours. Aggregate drives this: it orders a level's games by seed,
 * FiguresOf computes the numbers, and FlagJumps runs last because it needs the finished figures on
 * both sides of a level. Verdict and the ToJson functions only present the result, so rounding
 * happens on output and the figures in memory stay unrounded.
 */
#include "app/simulate/level_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "framework/Scripts/Enums.h"

namespace app::simulate {
namespace {

// Interpolates linearly between the two nearest ranks; the input must be sorted ascending. For 10,
// 20, 30, 40 and q = 0.25, at is 0.75 and the result is 10 + 10 * 0.75 = 17.5.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(std::floor(at));
  // Capped at the last index, which matters for q = 1 and for a single value.
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

double Mean(double total, int count) { return count > 0 ? total / count : 0; }

// Games that ran to an end, won or out of time; a crashed or stopped game's figures are partial.
bool Played(const GameRecord& g) { return g.started && (g.outcome == Outcome::Won || g.outcome == Outcome::NotWon); }

// The figures rest on different sets of games: time to win and money at end on the won ones, the
// win share on all but the interrupted, and the means and per-kind figures on those that Played
// accepts.
LevelFigures FiguresOf(int level, const std::vector<const GameRecord*>& games) {
  LevelFigures f;
  f.level = level;
  f.games = static_cast<int>(games.size());
  std::vector<double> times, ends, perChibi;
  int played = 0;
  double chibis = 0, landed = 0, ads = 0, breaks = 0;
  std::vector<std::vector<double>> waves, money;
  for (const GameRecord* g : games) {
    switch (g->outcome) {
      case Outcome::Won: ++f.won; break;
      case Outcome::NotWon: ++f.notWon; break;
      case Outcome::Crashed: ++f.crashed; break;
      case Outcome::Hung: ++f.hung; break;
      case Outcome::Interrupted: ++f.interrupted; break;
    }
    if (g->outcome == Outcome::Won) {
      times.push_back(g->seconds);
      ends.push_back(g->moneyEnd);
    }
    if (!Played(*g)) continue;
    ++played;
    chibis += g->chibis;
    landed += g->landedAlive;
    ads += g->ads;
    breaks += g->coffeeBreaks;
    // Hits are pooled across games, so a game with 40 entries weighs twice as much as one with 20.
    for (int h : g->hitsPerChibi) perChibi.push_back(h);
    for (const auto& [kind, n] : g->bought) f.kinds[kind].bought += n;
    for (const auto& [kind, n] : g->sold) f.kinds[kind].sold += n;
    for (const auto& [kind, d] : g->damage) f.kinds[kind].damage += d;
    for (const auto& [kind, n] : g->hits) f.kinds[kind].hits += n;
    for (const auto& [kind, n] : g->kills) f.kinds[kind].kills += n;
    // Games differ in how many waves they finish. The outer vector grows to the longest, so
    // waves[i] holds values only from games that got that far, and later waves may rest on fewer
    // games.
    if (waves.size() < g->waves.size()) waves.resize(g->waves.size());
    for (size_t i = 0; i < g->waves.size(); ++i) waves[i].push_back(g->waves[i]);
    if (money.size() < g->money.size()) money.resize(g->money.size());
    for (size_t i = 0; i < g->money.size(); ++i) money[i].push_back(g->money[i]);
  }
  // Interrupted games leave the denominator, while crashed and hung ones stay in it: 10 games with
  // 7 won and 2 interrupted give 7 / 8 = 0.875.
  const int finished = f.games - f.interrupted;
  f.winShare = finished > 0 ? static_cast<double>(f.won) / finished : 0;
  f.timeToWin = SpreadOf(times);
  f.moneyEnd = SpreadOf(ends);
  f.chibis = Mean(chibis, played);
  f.landedAlive = Mean(landed, played);
  f.ads = Mean(ads, played);
  f.coffeeBreaks = Mean(breaks, played);
  double totalHits = 0;
  for (double h : perChibi) totalHits += h;
  f.hitsPerChibi = Mean(totalHits, static_cast<int>(perChibi.size()));
  f.hitsPerChibiMedian = SpreadOf(perChibi).median;
  double totalDamage = 0;
  for (auto& [kind, k] : f.kinds) totalDamage += k.damage;
  for (auto& [kind, k] : f.kinds) {
    // Taken while k.damage is still a sum like totalDamage; a few lines down it becomes a mean per
    // game.
    k.damageShare = totalDamage > 0 ? k.damage / totalDamage : 0;
    // Divides by all played games, including those that never used the kind: 6 bought in one of 3
    // games gives 2.
    k.bought = Mean(k.bought, played);
    k.sold = Mean(k.sold, played);
    k.damage = Mean(k.damage, played);
    k.hits = Mean(k.hits, played);
    k.kills = Mean(k.kills, played);
  }
  for (auto& w : waves) f.waves.push_back(SpreadOf(std::move(w)));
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
  // The rounded texts are compared, not the values, so 110.2 and 110.4 show as "110 s" and not as
  // a range.
  std::string text = Fixed(low * scale, 0);
  if (Fixed(high * scale, 0) != text) text += "-" + Fixed(high * scale, 0);
  return text + unit;
}

// A level is flagged when a figure lies outside what its neighbours show, widened by the jump allowed:
// the neighbours of a jump stay quiet because the jump itself widens their range.
void FlagJumps(std::vector<LevelFigures>& levels) {
  for (size_t i = 0; i < levels.size(); ++i) {
    LevelFigures& f = levels[i];
    std::vector<const LevelFigures*> near;
    // Only directly adjacent level numbers are neighbours. With levels 1, 2 and 4 present, level 4
    // has none and is never flagged.
    if (i > 0 && levels[i - 1].level == f.level - 1) near.push_back(&levels[i - 1]);
    if (i + 1 < levels.size() && levels[i + 1].level == f.level + 1) near.push_back(&levels[i + 1]);
    if (near.empty()) continue;
    // The share bounds start inverted so that the first neighbour sets both. Times have no such
    // natural limits, so timed marks whether a first value was taken.
    double shareLow = 1, shareHigh = 0, timeLow = 0, timeHigh = 0;
    bool timed = false;
    for (const LevelFigures* n : near) {
      shareLow = std::min(shareLow, n->winShare);
      shareHigh = std::max(shareHigh, n->winShare);
      // A neighbour without a win has no time to compare, but its win share has already counted.
      if (n->timeToWin.count == 0) continue;
      timeLow = timed ? std::min(timeLow, n->timeToWin.median) : n->timeToWin.median;
      timeHigh = timed ? std::max(timeHigh, n->timeToWin.median) : n->timeToWin.median;
      timed = true;
    }
    f.shareJumps = f.winShare < shareLow - kShareJump || f.winShare > shareHigh + kShareJump;
    if (f.shareJumps)
      f.flags.push_back("win share " + Fixed(f.winShare * 100, 0) + "% against " + Around(shareLow, shareHigh, 100, "%") +
                        " around it");
    const double time = f.timeToWin.median;
    // The share range is widened by a difference, the time range by a factor. If kTimeJump were
    // 1.5, neighbours at 100 and 120 s would allow times from about 67 to 180 s.
    f.timeJumps = timed && f.timeToWin.count > 0 && (time > timeHigh * kTimeJump || time * kTimeJump < timeLow);
    if (f.timeJumps)
      f.flags.push_back("time to win " + Fixed(time, 0) + " s against " + Around(timeLow, timeHigh, 1, " s") +
                        " around it");
  }
}

}  // namespace

// Takes its own copy because it sorts; callers done with their values move them in. No values give
// a count of 0, which callers check before using the median.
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

std::vector<LevelFigures> Aggregate(const std::vector<GameRecord>& games) {
  // The map's ascending keys put the levels in the order FlagJumps relies on when it looks at the
  // elements before and after.
  std::map<int, std::vector<const GameRecord*>> byLevel;
  for (const GameRecord& g : games) byLevel[g.level].push_back(&g);
  std::vector<LevelFigures> levels;
  for (auto& [level, list] : byLevel) {
    // The same figures whatever order the games came in.
    std::stable_sort(list.begin(), list.end(), [](const GameRecord* a, const GameRecord* b) { return a->seed < b->seed; });
    levels.push_back(FiguresOf(level, list));
  }
  FlagJumps(levels);
  return levels;
}

std::string Verdict(const LevelFigures& f) {
  std::string line = "level " + std::to_string(f.level) + ": " + std::to_string(f.won) + "/" +
                     std::to_string(f.games - f.interrupted) + " won";
  if (f.timeToWin.count > 0)
    line += ", time to win " + Fixed(f.timeToWin.median, 0) + " s (" + Fixed(f.timeToWin.p25, 0) + "-" +
            Fixed(f.timeToWin.p75, 0) + "), money at end " + Fixed(f.moneyEnd.median, 0);
  if (f.failures() > 0) line += ", " + std::to_string(f.failures()) + " failed";
  if (f.interrupted > 0) line += ", " + std::to_string(f.interrupted) + " interrupted";
  // Interrupted games alone do not spoil the "ok"; a flag or a failure does.
  if (f.flags.empty() && f.failures() == 0) return line + " - ok";
  std::string why;
  for (const std::string& flag : f.flags) why += (why.empty() ? "" : "; ") + flag;
  // With no flags, only failures can have led here.
  if (why.empty()) why = "see the failures";
  return line + " - CHECK: " + why;
}

nlohmann::ordered_json ToJson(const Spread& s) {
  return {{"count", s.count},   {"median", Round(s.median)}, {"p25", Round(s.p25)},
          {"p75", Round(s.p75)}, {"min", Round(s.min)},       {"max", Round(s.max)}};
}

nlohmann::ordered_json ToJson(const LevelFigures& f) {
  nlohmann::ordered_json j;
  j["level"] = f.level;
  j["games"] = f.games;
  j["won"] = f.won;
  j["notWon"] = f.notWon;
  j["crashed"] = f.crashed;
  j["hung"] = f.hung;
  j["interrupted"] = f.interrupted;
  j["winShare"] = Round(f.winShare);
  j["timeToWin"] = ToJson(f.timeToWin);
  j["moneyEnd"] = ToJson(f.moneyEnd);
  j["chibis"] = Round(f.chibis);
  j["landedAlive"] = Round(f.landedAlive);
  j["hitsPerChibi"] = Round(f.hitsPerChibi);
  j["hitsPerChibiMedian"] = Round(f.hitsPerChibiMedian);
  j["ads"] = Round(f.ads);
  j["coffeeBreaks"] = Round(f.coffeeBreaks);
  // Created as an explicit object so that a level without kinds is written as {} and not null; the
  // arrays below are made explicit for the same reason.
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
  // Known kinds come first in enum order, even when no game used them. The loop ends at Turn, so a
  // type placed after it would be handled as one of the others.
  for (int i = 0; i <= static_cast<int>(ObstacleType::Turn); ++i) order.push_back(ToString(static_cast<ObstacleType>(i)));
  // The set drops duplicates and sorts the remaining names, so the order does not depend on that
  // of the games.
  std::set<std::string> others;
  for (const GameRecord& g : games)
    for (const auto* map : {&g.bought, &g.sold, &g.hits, &g.kills})
      for (const auto& [kind, n] : *map)
        if (std::find(order.begin(), order.end(), kind) == order.end()) others.insert(kind);
  // Damage maps hold doubles, so their type differs and they cannot join the pointer list above.
  for (const GameRecord& g : games)
    for (const auto& [kind, d] : g.damage)
      if (std::find(order.begin(), order.end(), kind) == order.end()) others.insert(kind);
  order.insert(order.end(), others.begin(), others.end());
  return order;
}

}  // namespace app::simulate
