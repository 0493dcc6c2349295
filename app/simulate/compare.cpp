/*
 * Sets two simulation outputs side by side and tells which figures moved by more than the seeds'
 * own scatter. Compare checks the two runs' settings, lists what changed between them, then
 * reduces the games of each player both runs have to one value per seed and hands the two maps to
 * Change, which does the statistics. The resulting Comparison feeds three writers, for text, JSON
 * and HTML, which format it without judging again. Figures must stay grouped by player, whole run
 * first, because the text writer starts a section whenever the player changes.
 */
#include "app/simulate/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "app/simulate/level_figures.h"
#include "app/simulate/report_html.h"

namespace app::simulate {
namespace {

// Rounds to the given number of decimals, so 10.6 gives "11" by default. snprintf cuts text that
// would not fit the buffer.
std::string F(double v, int digits = 0) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// A minus comes from the number itself, so just the plus is added, and zero gets no sign. The sign
// is chosen before rounding: 0.0004 with 3 digits reads "+0.000".
std::string Signed(double v, int digits) { return (v > 0 ? "+" : "") + F(v, digits); }

// How a figure is written: "$0.031", "75%", "142 s".
std::string Show(double v, const std::string& unit) {
  // The unit string picks both scale and decimals. A new unit that needs its own form must be
  // added here and in ShowChange, or it falls through to a whole number followed by the unit.
  if (unit == "$") return "$" + F(v, 3);
  if (unit == "$/h") return "$" + F(v, 2) + "/h";
  if (unit == "%") return F(v * 100) + "%";
  if (unit == "/h") return F(v, 1) + "/h";
  if (unit == "ads") return F(v, 1);
  return F(v) + " " + unit;
}

// Puts the money unit after the number so that the sign comes first: 0.004 reads "+0.004 $".
// Shares are held as fractions and their change is given in points: from 0.5 to 0.75 is "+25
// points", not a relative 50%.
std::string ShowChange(double v, const std::string& unit) {
  if (unit == "$") return Signed(v, 3) + " $";
  if (unit == "$/h") return Signed(v, 2) + " $/h";
  if (unit == "%") return Signed(v * 100, 0) + " points";
  if (unit == "/h") return Signed(v, 1) + "/h";
  if (unit == "ads") return Signed(v, 1);
  return Signed(v, 0) + " " + unit;
}

std::string Seeds(const std::vector<uint32_t>& seeds) {
  if (seeds.empty()) return "no seeds";
  std::string text = std::to_string(seeds.size()) + " seed" + (seeds.size() == 1 ? "" : "s") + " (";
  // Tests for an unbroken range by its ends and its count, which relies on ascending seeds without
  // repeats. Seeds 1 to 8 give 8 - 1 + 1 = 8 and print as "8 seeds (1-8)"; 1,2,5 give 5, not 3,
  // and are listed one by one. The empty list has returned by now, so front and back exist.
  bool run = seeds.back() - seeds.front() + 1 == seeds.size();
  if (run && seeds.size() > 2) return text + std::to_string(seeds.front()) + "-" + std::to_string(seeds.back()) + ")";
  for (size_t i = 0; i < seeds.size(); ++i) text += (i ? "," : "") + std::to_string(seeds[i]);
  return text + ")";
}

// The per-seed values of one figure of one player's games on one level (or all of them).
using PerSeed = std::map<uint32_t, double>;

// The unit does more than label the value: "%" also makes Change average the seeds and use the
// binomial test instead of medians and quartiles.
struct Figure {
  const char* name;
  const char* unit;
  // One game's value, none when the game does not count for it.
  std::function<std::optional<double>(const GameRecord&)> game;
};

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// Each entry turns one finished game into a number for the per-level figures; whole-run figures
// are worked out in AddWholeRun.
const std::vector<Figure>& LevelFiguresList() {
  static const std::vector<Figure> list = {
      {"win share", "%", [](const GameRecord& g) -> std::optional<double> { return g.outcome == Outcome::Won ? 1 : 0; }},
      {"time to win", "s",
       [](const GameRecord& g) -> std::optional<double> {
         // A lost game has no time to win. Returning none drops its seed from this figure, where a
         // zero would pull the median down.
         if (g.outcome != Outcome::Won) return std::nullopt;
         return g.seconds;
       }},
      {"play time", "s", [](const GameRecord& g) -> std::optional<double> { return g.realSeconds; }},
      {"ad revenue", "$", [](const GameRecord& g) -> std::optional<double> { return g.revenue; }},
      {"full-screen ads", "ads",
       [](const GameRecord& g) -> std::optional<double> { return g.interstitials + g.rewarded; }},
  };
  return list;
}

// The filter for per-level and whole-run figures alike, so both rest on the same set of games.
bool Ended(const GameRecord& g) { return g.started && IsPlayed(g.outcome); }

// Takes a copy, because Change still needs its vectors afterwards for the spread.
double Median(std::vector<double> v) { return SpreadOf(std::move(v)).median; }

// Picks one of three methods: binomial scatter for "%", per-seed differences when both sides hold
// the same seeds, otherwise a difference of medians. One seed counts as one sample in all three.
FigureChange Change(const std::string& skill, int level, const std::string& figure, const std::string& unit,
                    const PerSeed& a, const PerSeed& b) {
  FigureChange c;
  c.skill = skill;
  c.level = level;
  c.figure = figure;
  c.unit = unit;
  std::vector<double> va, vb, diffs;
  for (const auto& [seed, v] : a) va.push_back(v);
  for (const auto& [seed, v] : b) vb.push_back(v);
  // Shares are averaged because a median of ones and zeros hides the rate: 5 wins in 8 games
  // average 0.625, while their median is 1. An empty side counts as 0 here and is marked as noise
  // further down.
  c.older = unit == "%" ? (va.empty() ? 0 : [&] {
    double s = 0;
    for (double v : va) s += v;
    return s / va.size();
  }())
                        : Median(va);
  c.newer = unit == "%" ? (vb.empty() ? 0 : [&] {
    double s = 0;
    for (double v : vb) s += v;
    return s / vb.size();
  }())
                        : Median(vb);
  // Equal sizes plus every older seed found in the newer map prove the two sets equal. These are
  // the seeds that count for this figure, so "time to win" can be unpaired even when both runs
  // used the same seeds, as when seed 3 won in just one of them.
  bool sameSeeds = a.size() == b.size();
  for (const auto& [seed, v] : a)
    if (!b.count(seed)) sameSeeds = false;
  c.paired = sameSeeds && !a.empty();
  c.seeds = static_cast<int>(std::min(a.size(), b.size()));
  if (unit == "%") {
    // A share of games won: the change against the binomial scatter of both shares.
    c.change = c.newer - c.older;
    // The variances of the two shares add up. With 4 of 8 won against 6 of 8, se is sqrt(0.25/8 +
    // 0.1875/8), about 0.234, so the change of 0.25 lies inside 2 * se = 0.468 and counts as
    // noise.
    const double se = std::sqrt((va.empty() ? 0 : c.older * (1 - c.older) / va.size()) +
                                (vb.empty() ? 0 : c.newer * (1 - c.newer) / vb.size()));
    c.low = c.change - 2 * se;
    c.high = c.change + 2 * se;
    c.withinNoise = std::abs(c.change) <= 2 * se || va.empty() || vb.empty();
    // Every game won (or lost) on both sides leaves no scatter: a move of one game out of few is still noise.
    if (se == 0 && std::abs(c.change) * std::min(va.size(), vb.size()) <= 1) c.withinNoise = true;
    return c;
  }
  if (c.paired) {
    // Subtracting within a seed removes the luck both games share. The median of these differences
    // need not equal newer - older: 10, 20, 30 against 30, 10, 20 has the median 20 on both sides,
    // yet the differences 20, -10, -10 have the median -10.
    for (const auto& [seed, v] : a) diffs.push_back(b.at(seed) - v);
    const Spread d = SpreadOf(diffs);
    c.change = d.median;
    c.low = d.p25;
    c.high = d.p75;
    // A middle half that touches or spans zero means the seeds do not agree on a direction: -2 to
    // 5 is noise, 1 to 5 is not. One seed alone has no scatter to judge by.
    c.withinNoise = diffs.size() < 2 || (d.p25 <= 0 && d.p75 >= 0);
    return c;
  }
  const Spread sa = SpreadOf(va), sb = SpreadOf(vb);
  c.change = c.newer - c.older;
  // The mean width of the two middle halves. Widths of 10 and 6 give 8, so a change of 5 is noise
  // and its range runs from -3 to 13.
  const double scatter = ((sa.p75 - sa.p25) + (sb.p75 - sb.p25)) / 2;
  c.low = c.change - scatter;
  c.high = c.change + scatter;
  c.withinNoise = va.size() < 2 || vb.size() < 2 || std::abs(c.change) <= scatter;
  return c;
}

// Adds the level 0 figures. A seed's games are summed over its levels before any rate is taken, so
// long games weigh more than short ones and each seed still gives Change a single value.
void AddWholeRun(const std::string& skill, const SweepOutput& older, const SweepOutput& newer, Comparison& out) {
  auto perSeed = [&](const SweepOutput& o, int what) {
    std::map<uint32_t, double> seconds, revenue, wins, games, winning;
    for (const GameRecord& g : o.games)
      if (g.skill == skill && Ended(g)) {
        seconds[g.seed] += g.realSeconds;
        if (g.outcome == Outcome::Won) winning[g.seed] += g.realSeconds;
        revenue[g.seed] += g.revenue;
        wins[g.seed] += g.outcome == Outcome::Won;
        games[g.seed] += 1;
      }
    PerSeed v;
    for (const auto& [seed, s] : seconds) {
      // A seed without playing time has no hourly rate, and skipping it here avoids the division
      // by zero. It is left out of all five figures.
      if (s <= 0) continue;
      // Seconds become hours first: $0.05 earned in 600 s is 0.05 / (600 / 3600) = $0.30 an hour.
      if (what == 0) v[seed] = revenue[seed] / (s / 3600);
      if (what == 1) v[seed] = wins[seed] / (s / 3600);
      if (what == 2) v[seed] = s;
      if (what == 3) v[seed] = wins[seed] / games[seed];
      // A seed that won nothing gets no entry, which also keeps the divisor above zero.
      if (what == 4 && wins[seed] > 0) v[seed] = winning[seed] / wins[seed];
    }
    return v;
  };
  // The position in both arrays is the `what` number tested in perSeed, so the names, units and
  // branches must be changed together.
  const char* names[] = {"revenue per hour", "levels won per hour", "play time, all levels", "share of levels won",
                         "time to win a level (mean)"};
  const char* units[] = {"$/h", "/h", "s", "%", "s"};
  for (int what = 0; what < 5; ++what)
    out.figures.push_back(Change(skill, 0, names[what], units[what], perSeed(older, what), perSeed(newer, what)));
}

std::string Joined(const std::vector<std::string>& items, const char* glue = ", ") {
  std::string text;
  for (const std::string& i : items) text += (text.empty() ? "" : glue) + i;
  return text;
}

std::string ChangeLine(const FigureChange& c) {
  std::string line = c.figure + " " + Show(c.older, c.unit) + " -> " + Show(c.newer, c.unit) + ": " +
                     ShowChange(c.change, c.unit);
  // The relative change comes from the two shown values, not from c.change, so in a paired figure
  // it can differ from the change before it. From 120 s to 90 s is -30 / 120, or "-25%". It is
  // left out when the older value is 0, and for shares, where a second percentage beside the
  // points would confuse.
  if (c.older != 0 && c.unit != "%") line += " (" + Signed((c.newer - c.older) / std::abs(c.older) * 100, 0) + "%)";
  line += c.paired ? ", seeds " : ", spread ";
  line += ShowChange(c.low, c.unit) + " to " + ShowChange(c.high, c.unit);
  line += c.withinNoise ? " - within noise" : " - beyond noise";
  return line;
}

}  // namespace

// All three writers use this line, so their settings agree. Optional parts appear only when set,
// and the build is cut to its first 12 characters.
std::string RunSettings(const RunInfo& run) {
  std::string text = "levels " + std::to_string(run.firstLevel) + "-" + std::to_string(run.lastLevel) + ", " +
                     Seeds(run.seeds) + ", players " + Joined(run.skills(), " ") + ", " +
                     (run.fresh ? "each level fresh" : "levels in a row") + ", up to " + F(run.gameLimit) +
                     " s a level, build " + (run.build.empty() ? "unknown" : run.build.substr(0, 12));
  if (!run.resources.empty()) text += ", resources " + run.resources;
  if (!run.remoteFile.empty()) text += ", remote configuration " + run.remoteFile;
  if (!run.shard.empty()) text += ", shard " + run.shard;
  if (!run.complete) text += ", stopped before its end";
  return text;
}

// A mismatch in settings clears `comparable` and adds a reason but does not stop the work: figures
// are still computed for whatever the runs have in common.
Comparison Compare(const SweepOutput& older, const SweepOutput& newer) {
  Comparison out;
  const RunInfo &a = older.run, &b = newer.run;
  if (a.firstLevel != b.firstLevel || a.lastLevel != b.lastLevel) {
    out.comparable = false;
    out.reasons.push_back("the levels differ: " + std::to_string(a.firstLevel) + "-" + std::to_string(a.lastLevel) +
                          " against " + std::to_string(b.firstLevel) + "-" + std::to_string(b.lastLevel) +
                          " (only the levels both played are compared)");
  }
  if (a.seeds != b.seeds) {
    out.comparable = false;
    out.reasons.push_back("the seeds differ: " + Seeds(a.seeds) + " against " + Seeds(b.seeds) +
                          "; changes are differences of medians, not per seed, and seed noise weighs more");
  }
  if (a.skills() != b.skills()) {
    out.comparable = false;
    out.reasons.push_back("the players differ: " + Joined(a.skills(), " ") + " against " + Joined(b.skills(), " ") +
                          " (only the players both have are compared)");
  }
  // Players are matched by name, so a model that was altered under the same name is caught by
  // comparing its JSON form.
  for (const PlayerModel& p : a.players)
    for (const PlayerModel& q : b.players)
      if (p.name == q.name && ToJson(p) != ToJson(q)) {
        out.comparable = false;
        out.reasons.push_back("the " + p.name + " player plays differently in the two runs");
      }
  if (a.fresh != b.fresh || a.gameLimit != b.gameLimit) {
    out.comparable = false;
    out.reasons.push_back("the runs start their levels differently or give them different limits");
  }
  // An early stop adds a reason but leaves `comparable` as it is.
  if (!a.complete || !b.complete) out.reasons.push_back("a run was stopped before its end: its stopped games are left out");
  std::set<std::string> keys;
  for (const auto& [k, v] : a.remote) keys.insert(k);
  for (const auto& [k, v] : b.remote) keys.insert(k);
  for (const std::string& k : keys) {
    auto x = a.remote.find(k), y = b.remote.find(k);
    // The keys are the union of both maps, so a key may be absent on one side. The placeholder
    // then stands for its value, and setting or removing a key shows up as a change.
    const std::string va = x == a.remote.end() ? "(built-in default)" : x->second;
    const std::string vb = y == b.remote.end() ? "(built-in default)" : y->second;
    if (va != vb) out.remoteChanges.push_back(k + ": " + va + " -> " + vb);
  }
  std::set<std::string> files;
  for (const auto& [f, h] : a.files) files.insert(f);
  for (const auto& [f, h] : b.files) files.insert(f);
  for (const std::string& f : files) {
    auto x = a.files.find(f), y = b.files.find(f);
    // Each name comes from at least one of the maps. Ruling out both missing cases first makes it
    // valid to dereference x and y in the last branch.
    if (x == a.files.end()) out.fileChanges.push_back(f + " (only in NEW)");
    else if (y == b.files.end()) out.fileChanges.push_back(f + " (only in OLD)");
    else if (x->second != y->second) out.fileChanges.push_back(f);
  }
  out.buildChanged = a.build != b.build;
  // Counts kinds of change, from 0 to 3, not single items: ten changed files are one kind, while
  // one file and a new build are two and bring the warning.
  const int changes = (!out.remoteChanges.empty()) + (!out.fileChanges.empty()) + out.buildChanged;
  if (changes > 1)
    out.reasons.push_back("more than one thing changed (" +
                          Joined([&] {
                            std::vector<std::string> what;
                            if (!out.remoteChanges.empty()) what.push_back("remote values");
                            if (!out.fileChanges.empty()) what.push_back("resource files");
                            if (out.buildChanged) what.push_back("the game build");
                            return what;
                          }()) +
                          "): a change cannot be laid at one of them");
  if (changes == 0) out.reasons.push_back("nothing differs between the runs: every change below is noise");

  for (const std::string& skill : a.skills()) {
    const std::vector<std::string> theirs = b.skills();
    if (std::find(theirs.begin(), theirs.end(), skill) == theirs.end()) continue;
    AddWholeRun(skill, older, newer, out);
    // Walks the overlap of the two level ranges: 1-30 against 11-40 gives 11-30. Without an
    // overlap the loop does not run and the player keeps just the whole-run figures.
    for (int level = std::max(a.firstLevel, b.firstLevel); level <= std::min(a.lastLevel, b.lastLevel); ++level)
      for (const Figure& figure : LevelFiguresList()) {
        auto perSeed = [&](const SweepOutput& o) {
          PerSeed v;
          for (const GameRecord& g : o.games)
            if (g.skill == skill && g.level == level && Ended(g))
              if (std::optional<double> x = figure.game(g)) v[g.seed] = *x;
          return v;
        };
        const PerSeed va = perSeed(older), vb = perSeed(newer);
        // Skips a figure neither run has, such as the time to win a level nobody won. With one
        // side empty the figure is kept, and Change marks it as noise.
        if (va.empty() && vb.empty()) continue;
        out.figures.push_back(Change(skill, level, figure.name, figure.unit, va, vb));
      }
  }
  return out;
}

std::string CompareText(const SweepOutput& older, const SweepOutput& newer, const Comparison& c) {
  std::string out = "OLD: " + RunSettings(older.run) + "\nNEW: " + RunSettings(newer.run) + "\n";
  out += c.comparable ? "\nThe runs are comparable.\n" : "\nNOT COMPARABLE as they stand:\n";
  for (const std::string& r : c.reasons) out += "  - " + r + "\n";
  out += "\nWhat changed:\n";
  for (const std::string& r : c.remoteChanges) out += "  remote " + r + "\n";
  for (const std::string& f : c.fileChanges) out += "  resource file " + f + "\n";
  if (c.buildChanged)
    out += "  game build " + older.run.build.substr(0, 12) + " -> " + newer.run.build.substr(0, 12) + "\n";
  if (c.remoteChanges.empty() && c.fileChanges.empty() && !c.buildChanged) out += "  nothing\n";
  std::string skill;
  int quiet = 0;
  for (const FigureChange& f : c.figures) {
    if (f.skill != skill) {
      // The count belongs to the player just finished, so it is written and reset before the next
      // heading. The last player has no following heading and gets its line after the loop.
      if (quiet > 0) out += "  (" + std::to_string(quiet) + " level figures within noise, in compare.json)\n";
      quiet = 0;
      skill = f.skill;
      out += "\n" + skill + ", all levels:\n";
    }
    // Whole-run figures are printed even when they are noise; level figures have to be beyond
    // noise to get a line of their own.
    if (f.level == 0) {
      out += "  " + ChangeLine(f) + "\n";
    } else if (f.withinNoise) {
      ++quiet;
    } else {
      out += "  level " + std::to_string(f.level) + " " + ChangeLine(f) + "\n";
    }
  }
  if (quiet > 0) out += "  (" + std::to_string(quiet) + " level figures within noise, in compare.json)\n";
  return out;
}

nlohmann::ordered_json CompareJson(const SweepOutput& older, const SweepOutput& newer, const Comparison& c) {
  nlohmann::ordered_json j;
  j["old"] = {{"settings", RunSettings(older.run)}, {"remote", older.run.remote}, {"build", older.run.build}};
  j["new"] = {{"settings", RunSettings(newer.run)}, {"remote", newer.run.remote}, {"build", newer.run.build}};
  j["comparable"] = c.comparable;
  j["reasons"] = c.reasons;
  j["remoteChanges"] = c.remoteChanges;
  j["fileChanges"] = c.fileChanges;
  j["buildChanged"] = c.buildChanged;
  nlohmann::ordered_json figures = nlohmann::ordered_json::array();
  // Rounds to six decimals to keep floating-point tails out of the file: 0.0312345678 becomes
  // 0.031235.
  auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
  // Every figure goes in, including the level figures the text merely counts. Values stay
  // unscaled, so a share of 75% is stored as 0.75 next to its unit "%".
  for (const FigureChange& f : c.figures)
    figures.push_back({{"skill", f.skill},
                       {"level", f.level},
                       {"figure", f.figure},
                       {"unit", f.unit},
                       {"old", r(f.older)},
                       {"new", r(f.newer)},
                       {"change", r(f.change)},
                       {"low", r(f.low)},
                       {"high", r(f.high)},
                       {"paired", f.paired},
                       {"seeds", f.seeds},
                       {"withinNoise", f.withinNoise}});
  j["figures"] = figures;
  return j;
}

// Builds one self-contained page. Its content policy blocks scripts and outside resources and
// allows inline styles, so anything added must be plain markup or inline style. Names and values
// taken from the runs go through Escape, since file names or remote values may hold markup
// characters.
std::string CompareHtml(const SweepOutput& older, const SweepOutput& newer, const Comparison& c) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
      "<title>Trapfall simulation compared</title><style>"
      "body{font-family:\"DejaVu Sans\",Verdana,sans-serif;margin:24px auto;max-width:1280px;color:#1f2933;"
      "background:#f7fbff}table{border-collapse:collapse;font-size:13px;background:#fff}th,td{border:1px solid "
      "#d9e2ec;padding:4px 8px;text-align:right}th{background:#eaf2fb}td.l,th.l{text-align:left}tr.noise "
      "td{color:#7b8794}tr.moved td{background:#fff1e6}.warn{background:#fff1e6;border:1px solid "
      "#f0b37e;padding:8px}</style></head><body>\n<h1>Two simulations compared</h1>\n";
  h += "<p><b>OLD</b> " + Escape(RunSettings(older.run)) + "<br><b>NEW</b> " + Escape(RunSettings(newer.run)) + "</p>\n";
  h += c.comparable ? "<p>The runs are comparable.</p>\n" : "<p class=\"warn\"><b>Not comparable as they stand.</b></p>\n";
  if (!c.reasons.empty()) {
    h += "<ul>";
    for (const std::string& r : c.reasons) h += "<li>" + Escape(r) + "</li>";
    h += "</ul>\n";
  }
  h += "<h2>What changed</h2>\n<ul>";
  for (const std::string& r : c.remoteChanges) h += "<li>remote " + Escape(r) + "</li>";
  for (const std::string& f : c.fileChanges) h += "<li>resource file " + Escape(f) + "</li>";
  if (c.buildChanged) h += "<li>the game build</li>";
  if (c.remoteChanges.empty() && c.fileChanges.empty() && !c.buildChanged) h += "<li>nothing</li>";
  h += "</ul>\n<h2>Figures</h2>\n<p>Change: NEW &minus; OLD, the median over the seeds of each seed's difference "
       "when both ran the same seeds; spread: the middle half of those differences (for a win share, two standard "
       "errors either way). Grey rows are within noise.</p>\n<table><tr><th class=\"l\">player</th><th>level</th>"
       "<th class=\"l\">figure</th><th>OLD</th><th>NEW</th><th>change</th><th>spread</th><th class=\"l\">"
       "verdict</th></tr>\n";
  // Noise rows stay in the table and are greyed by their class, unlike in the text. The
  // std::string around the first choice is needed because two string literals cannot be joined
  // with +.
  for (const FigureChange& f : c.figures)
    h += std::string(f.withinNoise ? "<tr class=\"noise\">" : "<tr class=\"moved\">") + "<td class=\"l\">" +
         Escape(f.skill) + "</td><td>" + (f.level ? std::to_string(f.level) : std::string("all")) +
         "</td><td class=\"l\">" + Escape(f.figure) + "</td><td>" + Escape(Show(f.older, f.unit)) + "</td><td>" +
         Escape(Show(f.newer, f.unit)) + "</td><td>" + Escape(ShowChange(f.change, f.unit)) + "</td><td>" +
         Escape(ShowChange(f.low, f.unit) + " to " + ShowChange(f.high, f.unit)) + "</td><td class=\"l\">" +
         (f.withinNoise ? "within noise" : "beyond noise") + "</td></tr>\n";
  h += "</table>\n</body></html>\n";
  return h;
}

}  // namespace app::simulate
