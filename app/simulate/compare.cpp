/*
 * Turns two sweeps into a plain-text table with one row per level. Both sweeps' games are
 * aggregated afresh into level figures, and the union of their level numbers is walked in
 * ascending order. Lines about damage shares gather in a separate string during that walk and go
 * below the finished table.
 */
#include "app/simulate/compare.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "app/simulate/level_figures.h"

namespace app::simulate {
namespace {

// A damage share that moved this much (in points) is listed.
constexpr double kShareMove = 0.05;

std::string F(double v, int digits = 0) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// The percentage is relative to the older value's magnitude, so 120 to 90 gives "(-25%)"; an older
// value of zero has no ratio and gets none.
std::string Change(double older, double newer, const std::string& unit, int digits = 0) {
  std::string text = F(older, digits) + unit + " -> " + F(newer, digits) + unit;
  if (older != 0) {
    const double percent = (newer - older) / std::abs(older) * 100;
    text += " (" + std::string(percent >= 0 ? "+" : "") + F(percent) + "%)";
  }
  return text;
}

std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string CompareText(const SweepOutput& older, const SweepOutput& newer) {
  std::map<int, LevelFigures> a, b;
  for (LevelFigures& f : Aggregate(older.games)) a[f.level] = f;
  for (LevelFigures& f : Aggregate(newer.games)) b[f.level] = f;
  std::set<int> levels;
  for (const auto& [level, f] : a) levels.insert(level);
  for (const auto& [level, f] : b) levels.insert(level);

  std::string out = Pad("level", 7) + Pad("win share", 26) + Pad("time to win (median)", 30) +
                    Pad("money at end (median)", 30) + "hits per chibi\n";
  std::string kinds;
  for (int level : levels) {
    const auto oa = a.find(level), nb = b.find(level);
    if (oa == a.end() || nb == b.end()) {
      out += Pad(std::to_string(level), 7) + (oa == a.end() ? "only in NEW\n" : "only in OLD\n");
      continue;
    }
    const LevelFigures& o = oa->second;
    const LevelFigures& n = nb->second;
    std::string share = F(o.winShare * 100) + "% -> " + F(n.winShare * 100) + "%";
    // The bracketed change is in points, not in percent of the old share: 0.50 to 0.65 prints "50%
    // -> 65% (+15)".
    if (o.winShare != n.winShare)
      share += " (" + std::string(n.winShare > o.winShare ? "+" : "") + F((n.winShare - o.winShare) * 100) + ")";
    // The spread of no wins has a median that measures nothing, so times are compared only when
    // both sides have won a game.
    const std::string time = o.timeToWin.count && n.timeToWin.count
                                 ? Change(o.timeToWin.median, n.timeToWin.median, " s")
                                 : std::string(o.timeToWin.count ? "no win in NEW" : "no win in OLD");
    const std::string money = o.moneyEnd.count && n.moneyEnd.count ? Change(o.moneyEnd.median, n.moneyEnd.median, "")
                                                                   : std::string("-");
    out += Pad(std::to_string(level), 7) + Pad(share, 26) + Pad(time, 30) + Pad(money, 30) +
           F(o.hitsPerChibi, 1) + " -> " + F(n.hitsPerChibi, 1);
    for (const std::string& flag : n.flags) out += "  [NEW: " + flag + "]";
    out += "\n";
    std::set<std::string> names;
    for (const auto& [kind, k] : o.kinds) names.insert(kind);
    for (const auto& [kind, k] : n.kinds) names.insert(kind);
    for (const std::string& kind : names) {
      // A kind absent from one side counts as a zero share, so a newly used trap is listed once it
      // deals 5% of the damage. The count test comes first because at() throws on a missing key.
      const double before = o.kinds.count(kind) ? o.kinds.at(kind).damageShare : 0;
      const double after = n.kinds.count(kind) ? n.kinds.at(kind).damageShare : 0;
      if (std::abs(after - before) >= kShareMove)
        kinds += "  level " + std::to_string(level) + " " + kind + ": " + F(before * 100) + "% -> " + F(after * 100) +
                 "% of the damage\n";
    }
  }
  if (!kinds.empty()) out += "\ndamage share moved:\n" + kinds;
  return out;
}

}  // namespace app::simulate
