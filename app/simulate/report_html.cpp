/*
 * Builds one self-contained HTML page from a sweep's games and level figures, with tables and
 * charts drawn as inline SVG. ReportHtml appends the page to a single string from top to bottom,
 * and the chart functions return finished fragments for it to insert. Within a chart, a Plot turns
 * data values into SVG units, Text, Line and Rect make the shapes, and Svg wraps them up. Text
 * taken from the data goes through Escape where it enters the markup, while fragments are joined
 * as they are, so escaping a fragment again would show its tags as text. The functions keep no
 * changing state; the positions in the kinds and skills lists tie the colours together across
 * charts.
 */
#include "app/simulate/report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/simulate/compare.h"

namespace app::simulate {
namespace {

// Kinds keep their colour in every chart; kinds beyond the list share the last one.
const char* const kKindColours[] = {"#e4572e", "#f3a712", "#6a4c93", "#1982c4", "#8ac926", "#ff7eb6", "#17becf", "#8c8c8c"};
// a figure that jumps against its neighbours
constexpr const char* kAlarm = "#e4572e";

// Fixed number of decimals, none by default: F(2.34, 1) gives 2.3.
std::string F(double v, int digits = 0) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Takes a share from 0 to 1 and prints whole percent: 0.254 gives 25%.
std::string Pct(double share) { return F(share * 100, 0) + "%"; }

// A round step for an axis that reaches `top` in about `ticks` steps.
double NiceStep(double top, int ticks) {
  // A logarithm needs a positive number, so an empty axis gets a step of 1.
  if (top <= 0) return 1;
  // For a top of 130 in 4 steps the raw step is 32.5 and its power of ten is 10; 25 is too small,
  // so the step becomes 50.
  const double raw = top / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // Reached just when rounding in the logarithm leaves the power slightly too small for the loop.
  return 10 * power;
}

// One chart's drawing area: data coordinates mapped into a box of the SVG.
struct Plot {
  double x0, y0, w, h;  // the box, in SVG units
  double xMax, yMax;    // data at the box's right and top edges
  // An axis without a range puts its values at the left edge, which avoids a division by zero.
  double X(double v) const { return x0 + (xMax > 0 ? v / xMax : 0) * w; }
  // SVG counts y downwards, so the value is taken off the bottom edge. In a box from 20 with
  // height 190 and a top of 1, a value of 0.25 lands at 210 - 47.5 = 162.5.
  double Y(double v) const { return y0 + h - (yMax > 0 ? v / yMax : 0) * h; }
};

// Escapes the text but inserts anchor and extra as they are; extra must begin with a space, as it
// follows directly after another attribute.
std::string Text(double x, double y, const std::string& text, const char* anchor = "middle", int size = 12,
                 const char* extra = "") {
  return "<text x=\"" + F(x, 1) + "\" y=\"" + F(y, 1) + "\" text-anchor=\"" + anchor + "\" font-size=\"" +
         std::to_string(size) + "\"" + extra + ">" + Escape(text) + "</text>";
}

std::string Line(double x1, double y1, double x2, double y2, const char* colour, double width = 1) {
  return "<line x1=\"" + F(x1, 1) + "\" y1=\"" + F(y1, 1) + "\" x2=\"" + F(x2, 1) + "\" y2=\"" + F(y2, 1) +
         "\" stroke=\"" + colour + "\" stroke-width=\"" + F(width, 1) + "\"/>";
}

std::string Rect(double x, double y, double w, double h, const std::string& colour, const std::string& title = "") {
  // Negative sizes become 0, because SVG does not allow them.
  std::string r = "<rect x=\"" + F(x, 1) + "\" y=\"" + F(y, 1) + "\" width=\"" + F(std::max(w, 0.0), 1) +
                  "\" height=\"" + F(std::max(h, 0.0), 1) + "\" fill=\"" + colour + "\"";
  if (title.empty()) return r + "/>";
  // The title is a child element that browsers show as a tooltip, so this form needs a closing tag
  // where the plain one closes itself.
  return r + "><title>" + Escape(title) + "</title></rect>";
}

// Horizontal grid lines with their values on the left (as percentages for a share).
std::string YAxis(const Plot& p, double step, bool share = false) {
  std::string s;
  // Adding the step again and again can end a little above yMax; the margin of a hundredth of a
  // step keeps the top line from being lost.
  for (double v = 0; v <= p.yMax + step * 0.01; v += step) {
    s += Line(p.x0, p.Y(v), p.x0 + p.w, p.Y(v), "#e3e8ee");
    // Steps below 1 need a decimal, or neighbouring lines could carry the same number.
    s += Text(p.x0 - 6, p.Y(v) + 4, share ? Pct(v) : F(v, step < 1 ? 1 : 0), "end", 11);
  }
  // The base line comes last so that it covers the pale grid line at zero.
  return s + Line(p.x0, p.y0 + p.h, p.x0 + p.w, p.y0 + p.h, "#9aa5b1");
}

// The view box has the same size as the picture, so one unit is one pixel at normal zoom. The body
// goes in as finished markup, while the label is escaped here.
std::string Svg(int w, int h, const std::string& body, const std::string& label) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
         "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" role=\"img\" aria-label=\"" +
         Escape(label) + "\">" + body + "</svg>";
}

// The position in the list picks the colour, so callers must pass the same kinds in the same order
// for a kind to look the same throughout. A kind that is not found counts as past the end and gets
// the last colour.
std::string KindColour(const std::vector<std::string>& kinds, const std::string& kind) {
  const auto it = std::find(kinds.begin(), kinds.end(), kind);
  const size_t i = static_cast<size_t>(it - kinds.begin());
  constexpr size_t n = sizeof kKindColours / sizeof kKindColours[0];
  return kKindColours[std::min(i, n - 1)];
}

// Players keep their colour in every chart.
std::string SkillColour(const std::vector<std::string>& skills, const std::string& skill) {
  // The alarm colour is not in this list, so a flagged dot cannot be taken for a player's ordinary
  // one. The limit of 5 below is the index of the last entry and has to follow the list's length.
  static const char* const colours[] = {"#1982c4", "#f3a712", "#6a4c93", "#8ac926", "#17becf", "#52606d"};
  const size_t i = static_cast<size_t>(std::find(skills.begin(), skills.end(), skill) - skills.begin());
  return colours[std::min<size_t>(i, 5)];
}

// One line per player over the levels: `value` of each level's figures, none where there is no value.
std::string CurveChart(const std::vector<LevelFigures>& levels, const std::vector<std::string>& skills, int first,
                       int last, bool share, const char* label) {
  const int w = 620, h = 260;
  // Shares use a fixed axis up to 100%. Times use the highest median over all players, so that
  // their curves share one scale.
  double top = share ? 1 : 0;
  if (!share)
    for (const LevelFigures& f : levels) top = std::max(top, f.timeToWin.count ? f.timeToWin.median : 0.0);
  const double step = share ? 0.25 : NiceStep(std::max(top, 1.0), 4);
  // The top is rounded up to whole steps: a highest median of 130 with a step of 50 gives an axis
  // up to 150.
  Plot p{54, 20, w - 74.0, h - 70.0, 1, share ? 1 : std::max(step, std::ceil(top / step) * step)};
  const int count = std::max(1, last - first + 1);
  // Puts a level in the middle of its slot. With levels 1 to 10 and a box 546 wide from 54, level
  // 1 sits at 54 + 27.3 = 81.3.
  auto x = [&](int level) { return p.x0 + p.w * (level - first + 0.5) / count; };
  std::string s = YAxis(p, step, share);
  for (int level = first; level <= last; ++level)
    if (count <= 12 || level % 5 == 0 || level == first)
      s += Text(x(level), p.y0 + p.h + 16, std::to_string(level), "middle", 11);
  for (const std::string& skill : skills) {
    const std::string colour = SkillColour(skills, skill);
    std::string points, marks;
    for (const LevelFigures& f : levels) {
      // A level without ended games gives no point, and the line runs straight from the point
      // before it to the one after.
      if (f.skill != skill || f.ended() == 0) continue;
      // Without a win there is no median time, and drawing 0 would look like a very quick level.
      if (!share && f.timeToWin.count == 0) continue;
      const double v = share ? f.winShare : f.timeToWin.median;
      points += F(x(f.level), 1) + "," + F(p.Y(v), 1) + " ";
      // The two charts look at different flags, so a level can have a red dot in one and an
      // ordinary dot in the other. The tooltip lists the level's flags in both.
      const bool flagged = share ? f.shareJumps : f.timeJumps;
      std::string title = skill + " level " + std::to_string(f.level) + ": " +
                          (share ? Pct(v) + " won" : F(v) + " s to win");
      for (const std::string& flag : f.flags) title += "; " + flag;
      marks += "<circle cx=\"" + F(x(f.level), 1) + "\" cy=\"" + F(p.Y(v), 1) + "\" r=\"" + (flagged ? "5" : "3") +
               "\" fill=\"" + (flagged ? std::string(kAlarm) : colour) + "\" stroke=\"#fff\"><title>" + Escape(title) +
               "</title></circle>";
    }
    // The dots follow the line in the markup, so they are drawn on top of it.
    s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>" + marks;
  }
  double lx = p.x0;
  for (const std::string& skill : skills) {
    s += Rect(lx, h - 22, 12, 12, SkillColour(skills, skill));
    s += Text(lx + 16, h - 12, skill, "start", 11);
    // The width of a name is estimated at 7 units a letter, since the text cannot be measured
    // here: a six-letter name moves the next entry by 30 + 42 = 72.
    lx += 30 + 7.0 * static_cast<double>(skill.size());
  }
  s += Text(p.x0 + p.w, h - 12, "level (a large red dot: off the curve)", "end", 11);
  return Svg(w, h, s, label);
}

// The median balance over time, a line per level, lighter for the early levels.
std::string MoneyChart(const std::vector<LevelFigures>& levels, const std::string& skill) {
  const int w = 620, h = 240;
  double tMax = 0, mTop = 0;
  int first = 0, last = 0;
  for (const LevelFigures& f : levels) {
    if (f.skill != skill) continue;
    // Zero means that no level has been seen yet. First and last are simply the first and last
    // met, so the shading below relies on the levels coming in ascending order.
    if (first == 0) first = f.level;
    last = f.level;
    for (const MoneyPoint& m : f.money) {
      tMax = std::max(tMax, m.t);
      mTop = std::max(mTop, m.balance.median);
    }
  }
  const double yStep = NiceStep(std::max(mTop, 1.0), 4), xStep = NiceStep(std::max(tMax, 1.0), 6);
  // The time axis ends at the last money point, while the balance axis is rounded up to whole
  // steps. Both are at least 1, so an empty chart still has a valid scale.
  Plot p{54, 16, w - 74.0, h - 56.0, std::max(tMax, 1.0), std::max(yStep, std::ceil(mTop / yStep) * yStep)};
  std::string s = YAxis(p, yStep);
  for (double t = 0; t <= p.xMax + 0.01; t += xStep) s += Text(p.X(t), p.y0 + p.h + 14, F(t), "middle", 10);
  for (const LevelFigures& f : levels) {
    if (f.skill != skill || f.money.empty()) continue;
    // A single level gets the darkest shade, which also avoids dividing by zero.
    const double shade = last > first ? static_cast<double>(f.level - first) / (last - first) : 1;
    char colour[16];
    // Runs from (240, 200, 90) for the first level to (100, 80, 10) for the last; halfway it is
    // (170, 140, 50). With a shade between 0 and 1, each part fits two hex digits.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(240 - 140 * shade),
                  static_cast<int>(200 - 120 * shade), static_cast<int>(90 - 80 * shade));
    std::string line;
    for (const MoneyPoint& m : f.money) line += F(p.X(m.t), 1) + "," + F(p.Y(m.balance.median), 1) + " ";
    s += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"><title>level " +
         std::to_string(f.level) + "</title></polyline>";
  }
  s += Text(p.x0 + p.w / 2, h - 4, "seconds of game time (a line per level: median balance; darker is later)", "middle", 10);
  return Svg(w, h, s, "money over time, " + skill);
}

std::string DamageChart(const std::vector<LevelFigures>& levels, const std::vector<std::string>& kinds,
                        const std::string& skill) {
  // Holds pointers into levels, so the player's rows are gathered without copying. Their number is
  // needed first because it sets the picture's height.
  std::vector<const LevelFigures*> rows;
  for (const LevelFigures& f : levels)
    if (f.skill == skill) rows.push_back(&f);
  const int rowH = 14, w = 620;
  // Ten levels give 40 + 140 + 40 = 220: room for the percentages above, the rows, and the legend
  // below.
  const int h = 40 + rowH * static_cast<int>(rows.size()) + 40;
  Plot p{70, 30, w - 90.0, static_cast<double>(rowH * rows.size()), 1, 1};
  std::string s;
  for (double v = 0; v <= 1.001; v += 0.25) {
    s += Line(p.X(v), p.y0 - 4, p.X(v), p.y0 + p.h, "#e3e8ee");
    s += Text(p.X(v), p.y0 - 8, Pct(v), "middle", 10);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelFigures& f = *rows[i];
    const double y = p.y0 + static_cast<double>(i) * rowH + 2;
    s += Text(p.x0 - 8, y + 10, "level " + std::to_string(f.level), "end", 10);
    // The left end of the next piece. Shares of 0.5 and 0.3 on a box 530 wide from 70 fill 70 to
    // 335 and then 335 to 494.
    double at = 0;
    for (const std::string& kind : kinds) {
      auto it = f.kinds.find(kind);
      // Skipping a kind without damage leaves no gap, as the position moves on just after a drawn
      // piece. The fixed order of kinds keeps the colours in the same sequence from row to row.
      if (it == f.kinds.end() || it->second.damageShare <= 0) continue;
      const double share = it->second.damageShare;
      s += Rect(p.X(at), y, p.X(at + share) - p.X(at), rowH - 3, KindColour(kinds, kind),
                kind + ": " + Pct(share) + " of the damage");
      at += share;
    }
  }
  double x = p.x0;
  const double legendY = p.y0 + p.h + 20;
  for (const std::string& kind : kinds) {
    s += Rect(x, legendY - 10, 12, 12, KindColour(kinds, kind));
    s += Text(x + 16, legendY, kind, "start", 11);
    // Spaced by the same estimate of 7 units a letter as the curve chart's legend.
    x += 24 + 7.0 * static_cast<double>(kind.size());
  }
  return Svg(w, h, s, "share of the damage per trap kind and level, " + skill);
}

// Goes into the page's style element as it stands. ReportHtml uses these class names in its
// markup, so renaming one means changing both places.
const char* kStyle = R"(
body{font-family:"DejaVu Sans",Verdana,sans-serif;margin:24px auto;max-width:1280px;color:#1f2933;background:#f7fbff}
h1{font-size:26px;margin:0 0 4px}h2{font-size:19px;margin:28px 0 8px;border-bottom:2px solid #d9e2ec;padding-bottom:4px}
p.run{color:#52606d;margin:4px 0 16px}
table{border-collapse:collapse;font-size:13px;background:#fff}
th,td{border:1px solid #d9e2ec;padding:4px 8px;text-align:right}th{background:#eaf2fb}
td.l,th.l{text-align:left}tr.flag td{background:#fff1e6}td.bad{color:#c0392b;font-weight:bold}
.charts{display:flex;flex-wrap:wrap;gap:16px}.chart{background:#fff;border:1px solid #d9e2ec;padding:8px}
.chart h3{font-size:14px;margin:0 0 6px}.note{color:#52606d;font-size:12px}
code{background:#eef2f7;padding:1px 4px}.warn{background:#fff1e6;border:1px solid #f0b37e;padding:8px;margin:8px 0}
)";

}  // namespace

// Works through the input once, so the ampersand of a replacement just written is not replaced
// again. Quotes are included because the result also ends up inside attributes, such as the label
// of a chart. Bytes of multi-byte characters pass through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The tables take the level figures as given, while the sessions and the lists of failed and
// interrupted games come from the game records. Both arguments must therefore describe the same
// sweep.
std::string ReportHtml(const SweepOutput& output, const std::vector<LevelFigures>& levels) {
  const RunInfo& run = output.run;
  const std::vector<std::string> kinds = KindOrder(output.games);
  // The run's own players come first and keep their order; a player found just in the figures is
  // added at the end, so its results are still shown.
  std::vector<std::string> skills = run.skills();
  for (const LevelFigures& f : levels)
    if (std::find(skills.begin(), skills.end(), f.skill) == skills.end()) skills.push_back(f.skill);
  int failures = 0, interrupted = 0, gaveUp = 0;
  for (const GameRecord& g : output.games) {
    // A true comparison adds 1, so one pass counts the three outcomes.
    failures += IsFailure(g.outcome);
    interrupted += g.outcome == Outcome::Interrupted;
    gaveUp += g.outcome == Outcome::GaveUp;
  }
  int first = run.firstLevel, last = run.lastLevel;
  // Widens the run's range where figures lie outside it, so that they still get a row and a place
  // in the charts.
  for (const LevelFigures& f : levels) {
    first = std::min(first, f.level);
    last = std::max(last, f.level);
  }
  // Returns a null pointer when the player has no figures for the level, which both uses below
  // have to test.
  auto figures = [&](const std::string& skill, int level) -> const LevelFigures* {
    for (const LevelFigures& f : levels)
      if (f.skill == skill && f.level == level) return &f;
    return nullptr;
  };

  // The policy blocks scripts and the loading of images, fonts and style sheets, and allows inline
  // styles. New content must therefore be part of the page itself, as the style text and the SVG
  // charts are.
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                  "<title>Trapfall balance simulation</title><style>" +
                  std::string(kStyle) + "</style></head><body>\n";
  h += "<h1>Trapfall balance simulation</h1>\n<p class=\"run\">" + Escape(RunSettings(run)) + ". " +
       std::to_string(output.games.size()) + " games: " + std::to_string(gaveUp) + " given up by their player, " +
       std::to_string(failures) + " failed.</p>\n";
  if (!run.remote.empty()) {
    h += "<details><summary>Remote configuration served</summary><p class=\"note\">";
    for (const auto& [key, value] : run.remote) h += "<code>" + Escape(key) + "</code> = " + Escape(value) + "; ";
    h += "</p></details>\n";
  }
  // Shown when the run says it is unfinished or when a game was interrupted. With 150 records, 4
  // of them interrupted, and 160 planned it reads 146 of 160.
  if (!run.complete || interrupted > 0) {
    h += "<p class=\"warn\">The sweep was stopped before its end: " +
         std::to_string(output.games.size() - interrupted) + " of " + std::to_string(run.planned) +
         " games finished; the figures are of those. Left out of every figure:";
    for (const GameRecord& g : output.games)
      if (g.outcome == Outcome::Interrupted)
        h += " " + Escape(g.skill) + " level " + std::to_string(g.level) + " seed " + std::to_string(g.seed) + ";";
    h += "</p>\n";
  }

  h += "<h2>Players</h2>\n<table><tr><th class=\"l\">player</th><th>reaction</th><th>buys every</th><th>kind "
       "judgement</th><th>turns every</th><th>moves every</th><th>sells every</th><th>placement</th><th>taps a "
       "second</th><th>lapses</th><th>patience</th></tr>\n";
  // Zero or less means the player does not do this at all. Below ten seconds one decimal is kept:
  // 2.5 gives "2.5 s" and 12 gives "12 s".
  auto every = [](double s) { return s > 0 ? F(s, s < 10 ? 1 : 0) + " s" : std::string("never"); };
  // Lapses or patience of zero or less are shown in words, as a plain 0 s of patience would read
  // as giving up at once.
  for (const PlayerModel& m : run.players)
    h += "<tr><td class=\"l\">" + Escape(m.name) + "</td><td>" + F(m.reactionSeconds, 2) + " s</td><td>" +
         every(m.buyEverySeconds) + "</td><td>" + F(m.kindJudgement, 2) + "</td><td>" + every(m.turnEverySeconds) +
         "</td><td>" + every(m.moveEverySeconds) + "</td><td>" + every(m.sellEverySeconds) + "</td><td>" +
         F(m.placement, 2) + "</td><td>" + F(m.tapsPerSecond, 1) + "</td><td>" +
         (m.lapsesPerMinute > 0 ? F(m.lapsesPerMinute, 1) + "/min &times; " + F(m.lapseSeconds) + " s" : "none") +
         "</td><td>" +
         (m.patienceSeconds > 0 ? F(m.patienceSeconds) + " s &plusmn; " + Pct(m.patienceSpread) : "endless") +
         "</td></tr>\n";
  h += "</table>\n";

  h += "<h2>Difficulty per player</h2>\n<div class=\"charts\"><div class=\"chart\"><h3>Share of games won within "
       "the player's patience</h3>" +
       CurveChart(levels, skills, first, last, true, "win share per level and player") +
       "</div><div class=\"chart\"><h3>Median time to win (seconds of game time; the speed bar shortens the real wait)</h3>" +
       CurveChart(levels, skills, first, last, false, "time to win per level and player") + "</div></div>\n";

  h += "<h2>Sessions</h2>\n<p class=\"note\">A seed's levels in a row up to the first it did not win, where a real "
       "player stops; real seconds of play, ads and panels included. Medians over the seeds, middle half in "
       "brackets.</p>\n<table><tr><th class=\"l\">player</th><th>sessions</th><th>levels won</th><th>hours</th>"
       "<th>levels per hour</th><th>ad revenue per hour</th></tr>\n";
  // Medians, with the quartiles in brackets where there is room for them; the hours show the
  // median alone.
  for (const SessionFigures& s : Sessions(output.games))
    h += "<tr><td class=\"l\">" + Escape(s.skill) + "</td><td>" + std::to_string(s.sessions) + "</td><td>" +
         F(s.levels.median, 1) + " (" + F(s.levels.p25, 1) + "&ndash;" + F(s.levels.p75, 1) + ")</td><td>" +
         F(s.hours.median, 2) + "</td><td>" + F(s.levelsPerHour.median, 1) + " (" + F(s.levelsPerHour.p25, 1) +
         "&ndash;" + F(s.levelsPerHour.p75, 1) + ")</td><td>$" + F(s.revenuePerHour.median, 2) + " ($" +
         F(s.revenuePerHour.p25, 2) + "&ndash;$" + F(s.revenuePerHour.p75, 2) + ")</td></tr>\n";
  h += "</table>\n";

  h += "<h2>Levels: the knobs beside the outcomes</h2>\n<table><tr><th rowspan=\"2\">level</th><th colspan=\"8\">"
       "knobs</th>";
  // A player takes four columns here, in the second heading row and in the body, where a dash
  // spans the same four. The knobs take eight in the same way, so a column added in one place has
  // to be added in the others.
  for (const std::string& skill : skills) h += "<th colspan=\"4\">" + Escape(skill) + "</th>";
  h += "<th rowspan=\"2\" class=\"l\">off the curve</th></tr>\n<tr><th>waves</th><th>chibis</th><th>health</th>"
       "<th>hit points</th><th>cells</th><th>route</th><th>climb</th><th>drop</th>";
  for (size_t i = 0; i < skills.size(); ++i)
    h += "<th>won</th><th>time to win</th><th>gave up</th><th>revenue</th>";
  h += "</tr>\n";
  // Runs over the whole range and not over the figures, so a level without games or without knobs
  // still has its row, filled with dashes.
  for (int level = first; level <= last; ++level) {
    const LevelKnobs* k = nullptr;
    for (const LevelKnobs& kn : run.knobs)
      if (kn.level == level) k = &kn;
    std::string flags;
    bool any = false;
    // Gathers the flags of the players in one cell, under their names, before the row is opened,
    // because a single flag already colours the whole row.
    for (const std::string& skill : skills)
      if (const LevelFigures* f = figures(skill, level); f && !f->flags.empty()) {
        any = true;
        flags += "<b>" + Escape(skill) + "</b>: ";
        // The separator goes before the second and later flags, so none is left hanging at the
        // end.
        for (size_t i = 0; i < f->flags.size(); ++i) flags += (i ? "; " : "") + Escape(f->flags[i]);
        flags += "<br>";
      }
    h += std::string(any ? "<tr class=\"flag\">" : "<tr>") + "<td>" + std::to_string(level) + "</td>";
    if (k)
      h += "<td>" + std::to_string(k->waves) + "</td><td>" + std::to_string(k->chibis) + "</td><td>" +
           std::to_string(k->healthFirst) + "&ndash;" + std::to_string(k->healthLast) + "</td><td>" +
           std::to_string(k->hitPoints) + "</td><td>" + std::to_string(k->cells) + "</td><td>" + F(k->route, 1) +
           "</td><td>" + F(k->speed, 2) +
           "</td><td>" + F(k->drop, 1) + "</td>";
    else
      h += "<td colspan=\"8\">&ndash;</td>";
    for (const std::string& skill : skills) {
      const LevelFigures* f = figures(skill, level);
      // Figures without an ended game are treated like missing ones, as "0/0" would say nothing
      // about the level.
      if (!f || f->ended() == 0) {
        h += "<td colspan=\"4\">&ndash;</td>";
        continue;
      }
      // Both branches close the opening tag themselves, with or without the class. The share
      // counts ended games: 7 wins out of 10 show as 7/10.
      h += std::string("<td") + (f->shareJumps ? " class=\"bad\">" : ">") + std::to_string(f->won) + "/" +
           std::to_string(f->ended()) + "</td><td" + (f->timeJumps ? " class=\"bad\">" : ">") +
           (f->timeToWin.count ? F(f->timeToWin.median) + " s" : "&ndash;") + "</td><td>" +
           std::to_string(f->gaveUp) + "</td><td>$" + F(f->revenue.median, 3) + "</td>";
    }
    h += "<td class=\"l\">" + (flags.empty() ? std::string("in line") : flags) + "</td></tr>\n";
  }
  // The money settings are read once for the whole folder, so the first record speaks for every
  // level. The limits for share and time are printed from their constants, but the 12% is plain
  // text and has to be changed together with kApart in level_knobs.cpp.
  h += "</table>\n<p class=\"note\">Every level: start money " +
       (run.knobs.empty() ? std::string("&ndash;") : std::to_string(run.knobs.front().startMoney)) +
       ", cheapest trap " + (run.knobs.empty() ? std::string("&ndash;") : std::to_string(run.knobs.front().cheapestTrap)) +
       ", death price " + (run.knobs.empty() ? std::string("&ndash;") : std::to_string(run.knobs.front().deathPrice)) +
       ". Hit points: chibis &times; health over the waves. A level is off the curve when its win share lies more "
       "than " +
       Pct(kShareJump) + " below or above every neighbour's, or its median time to win is more than " + F(kTimeJump, 1) +
       " times its slower neighbour's (or less than its faster neighbour's divided by " + F(kTimeJump, 1) +
       "); the knobs beyond their neighbours' range by more than 12% are named.</p>\n";

  // Gives every player a section of its own, with two charts and a table. The kinds are the same
  // list in each, so colours and columns can be compared between players.
  for (const std::string& skill : skills) {
    h += "<h2>" + Escape(skill) + ": traps, money and ads</h2>\n<div class=\"charts\"><div class=\"chart\"><h3>Damage "
         "by trap kind</h3>" +
         DamageChart(levels, kinds, skill) + "</div><div class=\"chart\"><h3>Money over time</h3>" +
         MoneyChart(levels, skill) + "</div></div>\n";
    h += "<p class=\"note\">Means per game: bought / sold / kills; the kind's share of the damage.</p>\n<table><tr>"
         "<th>level</th>";
    for (const std::string& kind : kinds) h += "<th>" + Escape(kind) + "</th>";
    h += "<th>interstitials</th><th>rewarded</th><th>coffee breaks</th><th>play time</th></tr>\n";
    for (const LevelFigures& f : levels) {
      if (f.skill != skill) continue;
      h += "<tr><td>" + std::to_string(f.level) + "</td>";
      for (const std::string& kind : kinds) {
        auto it = f.kinds.find(kind);
        // A dash means that the figures hold no entry for this kind, which differs from an entry
        // whose means are 0.0.
        if (it == f.kinds.end()) {
          h += "<td>&ndash;</td>";
          continue;
        }
        const KindFigures& k = it->second;
        h += "<td>" + F(k.bought, 1) + " / " + F(k.sold, 1) + " / " + F(k.kills, 1) + "; " + Pct(k.damageShare) + "</td>";
      }
      h += "<td>" + F(f.interstitials, 1) + "</td><td>" + F(f.rewarded, 1) + "</td><td>" + F(f.coffeeBreaks, 1) +
           "</td><td>" + F(f.playSeconds.median) + " s</td></tr>\n";
    }
    h += "</table>\n";
  }

  h += "<h2>Failures</h2>\n";
  if (failures == 0) {
    h += "<p>None: every game ended with a win or with its player giving up.</p>\n";
  } else {
    h += "<table><tr><th class=\"l\">player</th><th>level</th><th>seed</th><th class=\"l\">what happened</th><th "
         "class=\"l\">to play it again</th></tr>\n";
    // Goes back to the game records, as the figures do not name single seeds. The command is
    // escaped as well, so that it shows and copies as it was written.
    for (const GameRecord& g : output.games)
      if (IsFailure(g.outcome))
        h += "<tr><td class=\"l\">" + Escape(g.skill) + "</td><td>" + std::to_string(g.level) + "</td><td>" +
             std::to_string(g.seed) + "</td><td class=\"l\">" +
             Escape(std::string(ToString(g.outcome)) + (g.detail.empty() ? "" : ": " + g.detail)) +
             "</td><td class=\"l\"><code>" + Escape(ReproduceCommand(run, g)) + "</code></td></tr>\n";
    h += "</table>\n<p class=\"note\">Each failed game's trace and data folder stay in the output's "
         "<code>work/L&lt;level&gt;-&lt;player&gt;-s&lt;seed&gt;</code> folder; games.csv has a line per game.</p>\n";
  }
  h += "</body></html>\n";
  return h;
}

}  // namespace app::simulate
