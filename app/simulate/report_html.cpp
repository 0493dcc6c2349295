/*
 * Builds one self-contained HTML page from a sweep and its figures per level, with inline styles,
 * inline SVG charts and no scripts. ReportHtml appends the sections to a single string in page
 * order, and each chart function returns a complete SVG string for it to place. The charts share
 * Plot, which maps data to SVG units, and small helpers that write single elements. Text, Rect and
 * Svg escape the words they are given, while free text that ReportHtml joins in itself has to pass
 * through Escape there. The lists of failures and games come from the records, the charts and
 * level tables from the aggregated figures.
 */
#include "app/simulate/report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace app::simulate {
namespace {

// Kinds keep their colour in every chart; kinds beyond the list share the last one.
const char* const kKindColours[] = {"#e4572e", "#f3a712", "#6a4c93", "#1982c4", "#8ac926", "#ff7eb6", "#17becf", "#8c8c8c"};
constexpr const char* kAccent = "#1982c4";
constexpr const char* kGold = "#ffc83d";
// a figure that jumps against its neighbours
constexpr const char* kAlarm = "#e4572e";

// Fixed notation, rounded to `digits` places: 142.46 gives 142, or 142.5 with one digit.
// Coordinates use one digit, which keeps the page small and is finer than the eye can tell.
std::string F(double v, int digits = 0) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string Pct(double share) { return F(share * 100, 0) + "%"; }

// A round step for an axis that reaches `top` in about `ticks` steps.
double NiceStep(double top, int ticks) {
  // A positive step even without data matters, because the axis loops add it until they pass the
  // top and would not end with 0.
  if (top <= 0) return 1;
  const double raw = top / ticks;
  // `power` is the largest power of ten not above `raw`, and the first multiple that reaches `raw`
  // wins. For a top of 142 in 4 ticks, raw is 35.5 and power 10; 10, 20 and 25 fall short, so the
  // step is 50.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // Reached only when rounding in the logarithm leaves `raw` a hair above ten times `power`.
  return 10 * power;
}

// One chart's drawing area: data coordinates mapped into a box of the SVG.
struct Plot {
  double x0, y0, w, h;  // the box, in SVG units
  double xMax, yMax;    // data at the box's right and top edges
  // An empty range maps everything to the left edge and avoids a division by zero; Y does the same
  // with the bottom edge.
  double X(double v) const { return x0 + (xMax > 0 ? v / xMax : 0) * w; }
  // SVG's y grows downwards, so values are measured up from the bottom of the box. With y0 20, h
  // 180 and yMax 1, a value of 0.75 lands at 200 - 135 = 65.
  double Y(double v) const { return y0 + h - (yMax > 0 ? v / yMax : 0) * h; }
};

// Only `text` is escaped. `anchor` and `extra` go into the tag as they are, so they should be
// literals, and `extra` has to begin with a space to stay apart from the attribute before it.
std::string Text(double x, double y, const std::string& text, const char* anchor = "middle", int size = 12,
                 const char* extra = "") {
  return "<text x=\"" + F(x, 1) + "\" y=\"" + F(y, 1) + "\" text-anchor=\"" + anchor + "\" font-size=\"" +
         std::to_string(size) + "\"" + extra + ">" + Escape(text) + "</text>";
}

std::string Line(double x1, double y1, double x2, double y2, const char* colour, double width = 1) {
  return "<line x1=\"" + F(x1, 1) + "\" y1=\"" + F(y1, 1) + "\" x2=\"" + F(x2, 1) + "\" y2=\"" + F(y2, 1) +
         "\" stroke=\"" + colour + "\" stroke-width=\"" + F(width, 1) + "\"/>";
}

// Negative sizes are drawn as 0, since SVG does not allow them. A title becomes a child element
// that browsers show as a tooltip, which is how the charts give exact figures without scripts.
std::string Rect(double x, double y, double w, double h, const std::string& colour, const std::string& title = "") {
  std::string r = "<rect x=\"" + F(x, 1) + "\" y=\"" + F(y, 1) + "\" width=\"" + F(std::max(w, 0.0), 1) +
                  "\" height=\"" + F(std::max(h, 0.0), 1) + "\" fill=\"" + colour + "\"";
  if (title.empty()) return r + "/>";
  return r + "><title>" + Escape(title) + "</title></rect>";
}

// Horizontal grid lines with their values on the left (as percentages for a share).
std::string YAxis(const Plot& p, double step, bool share = false) {
  std::string s;
  // The extra hundredth of a step absorbs rounding that builds up in `v`; without it the topmost
  // line could go missing.
  for (double v = 0; v <= p.yMax + step * 0.01; v += step) {
    s += Line(p.x0, p.Y(v), p.x0 + p.w, p.Y(v), "#e3e8ee");
    // Steps below 1 get a decimal, as whole numbers would print 0.5 and 1.5 as misleading labels.
    // The 4 units added to y centre the text on its line.
    s += Text(p.x0 - 6, p.Y(v) + 4, share ? Pct(v) : F(v, step < 1 ? 1 : 0), "end", 11);
  }
  // The baseline comes last so that it covers the paler grid line at 0.
  return s + Line(p.x0, p.y0 + p.h, p.x0 + p.w, p.y0 + p.h, "#9aa5b1");
}

// `body` is inserted as finished markup, so its text must be escaped already; only `label` is
// escaped here. The view box equals the width and height, which makes one SVG unit one CSS pixel.
std::string Svg(int w, int h, const std::string& body, const std::string& label) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
         "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" role=\"img\" aria-label=\"" +
         Escape(label) + "\">" + body + "</svg>";
}

// The colour follows from the kind's place in `kinds`, so bars and legend must be given the same
// list in the same order. With eight colours, index 9 is cut to 7.
std::string KindColour(const std::vector<std::string>& kinds, const std::string& kind) {
  const auto it = std::find(kinds.begin(), kinds.end(), kind);
  const size_t i = static_cast<size_t>(it - kinds.begin());
  constexpr size_t n = sizeof kKindColours / sizeof kKindColours[0];
  return kKindColours[std::min(i, n - 1)];
}

std::string WinShareChart(const std::vector<LevelFigures>& levels) {
  const int w = 520, h = 240;
  // The y range is fixed at 0 to 1 and not fitted to the data, so bars of the same height mean the
  // same share in every report. The box leaves 40 units below it for level numbers and the
  // caption.
  Plot p{50, 20, w - 70.0, h - 60.0, static_cast<double>(levels.size()), 1};
  std::string s = YAxis(p, 0.25, true);
  // The lower bound of 1 avoids dividing by zero when there are no levels. Each slot is 15% gap,
  // 70% bar and 15% gap: ten levels give slots of 45 units with bars of 31.5.
  const double slot = p.w / std::max<size_t>(levels.size(), 1);
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelFigures& f = levels[i];
    const double x = p.x0 + slot * static_cast<double>(i) + slot * 0.15;
    const char* colour = f.shareJumps ? kAlarm : kAccent;
    // The bar's top is the value's y and its height the distance down to Y(0), because rectangles
    // are placed by their upper left corner.
    s += Rect(x, p.Y(f.winShare), slot * 0.7, p.Y(0) - p.Y(f.winShare), colour,
              "level " + std::to_string(f.level) + ": " + Pct(f.winShare) + " won");
    s += Text(x + slot * 0.35, p.Y(f.winShare) - 4, Pct(f.winShare), "middle", 10);
    s += Text(x + slot * 0.35, p.y0 + p.h + 16, std::to_string(f.level), "middle", 11);
  }
  s += Text(p.x0 + p.w / 2, h - 6, "level", "middle", 11);
  return Svg(w, h, s, "share of games won per level");
}

std::string TimeChart(const std::vector<LevelFigures>& levels) {
  const int w = 520, h = 240;
  double top = 0;
  for (const LevelFigures& f : levels) top = std::max(top, f.timeToWin.max);
  const double step = NiceStep(top, 4);
  // Rounds the top up to whole steps so that the highest grid line reaches the slowest win: 142
  // with a step of 50 gives 150. Without any wins the top is 0 and the axis still spans one step.
  Plot p{50, 20, w - 70.0, h - 60.0, static_cast<double>(levels.size()), std::max(step, std::ceil(top / step) * step)};
  std::string s = YAxis(p, step);
  const double slot = p.w / std::max<size_t>(levels.size(), 1);
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelFigures& f = levels[i];
    const double cx = p.x0 + slot * (static_cast<double>(i) + 0.5);
    s += Text(cx, p.y0 + p.h + 16, std::to_string(f.level), "middle", 11);
    const Spread& t = f.timeToWin;
    // A level without winning times keeps its number on the axis but gets no box, as the zeros in
    // its Spread are not measurements.
    if (t.count == 0) continue;
    const char* colour = f.timeJumps ? kAlarm : kAccent;
    // Drawn from back to front: the whisker, the box over its middle, then the white median line,
    // which would be hidden if the box came later.
    s += Line(cx, p.Y(t.min), cx, p.Y(t.max), "#52606d");
    s += Rect(cx - slot * 0.3, p.Y(t.p75), slot * 0.6, p.Y(t.p25) - p.Y(t.p75), colour,
              "level " + std::to_string(f.level) + ": median " + F(t.median) + " s, " + F(t.p25) + "-" + F(t.p75) +
                  " s, " + F(t.min) + "-" + F(t.max) + " s");
    s += Line(cx - slot * 0.3, p.Y(t.median), cx + slot * 0.3, p.Y(t.median), "#ffffff", 2);
  }
  s += Text(p.x0 + p.w / 2, h - 6, "level (box: middle half, line: median, whiskers: fastest and slowest)", "middle", 11);
  return Svg(w, h, s, "time to win per level in seconds of play");
}

// Each level gets its own scales, so the heights of two levels' curves can only be compared by
// their axis labels.
std::string MoneyChart(const LevelFigures& f) {
  const int w = 300, h = 180;
  double tMax = 0, mTop = 0;
  for (const MoneyPoint& m : f.money) {
    tMax = std::max(tMax, m.t);
    // The upper quartile is the highest thing drawn, so it sets the scale; a single rich game
    // beyond it does not flatten the band.
    mTop = std::max(mTop, m.balance.p75);
  }
  // The floors of 1 give both axes a usable range when a level has no money points or its balances
  // are all 0.
  const double yStep = NiceStep(std::max(mTop, 1.0), 3), xStep = NiceStep(std::max(tMax, 1.0), 4);
  Plot p{46, 24, w - 60.0, h - 56.0, std::max(tMax, 1.0), std::max(yStep, std::ceil(mTop / yStep) * yStep)};
  std::string s = Text(w / 2.0, 14, "level " + std::to_string(f.level), "middle", 12, " font-weight=\"bold\"");
  // yMax is a whole number of steps, so this division gives yStep back. For a top of 311 the step
  // is 200 and yMax 400; 400 / 2 is 200 again.
  s += YAxis(p, p.yMax / std::max(1.0, std::round(p.yMax / yStep)));
  for (double t = 0; t <= p.xMax + 0.01; t += xStep) s += Text(p.X(t), p.y0 + p.h + 14, F(t), "middle", 10);
  if (!f.money.empty()) {
    std::string band, median;
    // The band's outline runs along the upper quartiles from left to right and back along the
    // lower ones, and the polygon closes itself. This needs `money` in time order; otherwise the
    // outline would cross itself.
    for (const MoneyPoint& m : f.money) band += F(p.X(m.t), 1) + "," + F(p.Y(m.balance.p75), 1) + " ";
    for (auto it = f.money.rbegin(); it != f.money.rend(); ++it)
      band += F(p.X(it->t), 1) + "," + F(p.Y(it->balance.p25), 1) + " ";
    for (const MoneyPoint& m : f.money) median += F(p.X(m.t), 1) + "," + F(p.Y(m.balance.median), 1) + " ";
    s += "<polygon points=\"" + band + "\" fill=\"" + kGold + "\" fill-opacity=\"0.35\" stroke=\"none\"/>";
    s += "<polyline points=\"" + median + "\" fill=\"none\" stroke=\"#b8860b\" stroke-width=\"2\"/>";
  }
  s += Text(p.x0 + p.w / 2, h - 4, "seconds of play", "middle", 10);
  return Svg(w, h, s, "money over time on level " + std::to_string(f.level));
}

std::string DamageChart(const std::vector<LevelFigures>& levels, const std::vector<std::string>& kinds) {
  const int rowH = 22, w = 620;
  const int h = 40 + rowH * static_cast<int>(levels.size()) + 40;
  // Both data ranges are 1, but only X is used for mapping. Rows have a fixed height, so the
  // drawing grows with the levels: ten of them make it 40 + 220 + 40 = 300 units high.
  Plot p{70, 30, w - 90.0, static_cast<double>(rowH * levels.size()), 1, 1};
  std::string s;
  for (double v = 0; v <= 1.001; v += 0.25) {
    s += Line(p.X(v), p.y0 - 4, p.X(v), p.y0 + p.h, "#e3e8ee");
    s += Text(p.X(v), p.y0 - 8, Pct(v), "middle", 10);
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelFigures& f = levels[i];
    const double y = p.y0 + static_cast<double>(i) * rowH + 3;
    s += Text(p.x0 - 8, y + 13, "level " + std::to_string(f.level), "end", 11);
    // Running sum of the shares drawn so far, where the next piece starts. Shares of 0.5 and 0.3
    // put the second piece from 0.5 to 0.8.
    double at = 0;
    for (const std::string& kind : kinds) {
      auto it = f.kinds.find(kind);
      // Kinds without damage take no room and leave the sum alone. As `kinds` sets the order, the
      // pieces are stacked alike in every row.
      if (it == f.kinds.end() || it->second.damageShare <= 0) continue;
      const double share = it->second.damageShare;
      s += Rect(p.X(at), y, p.X(at + share) - p.X(at), rowH - 6, KindColour(kinds, kind),
                kind + ": " + Pct(share) + " of the damage");
      at += share;
    }
  }
  double x = p.x0;
  const double legendY = p.y0 + p.h + 20;
  for (const std::string& kind : kinds) {
    bool used = false;
    // The legend names only kinds that have a piece in some row. Colours still come from the full
    // list, so leaving a kind out does not shift the others.
    for (const LevelFigures& f : levels)
      if (auto it = f.kinds.find(kind); it != f.kinds.end() && it->second.damageShare > 0) used = true;
    if (!used) continue;
    s += Rect(x, legendY - 10, 12, 12, KindColour(kinds, kind));
    s += Text(x + 16, legendY, kind, "start", 11);
    // The width of the name is estimated at 7 units a byte, as SVG text cannot be measured here; a
    // five-letter name moves the next entry by 59.
    x += 24 + 7.0 * static_cast<double>(kind.size());
  }
  return Svg(w, h, s, "share of the damage per trap kind and level");
}

std::string WaveChart(const std::vector<LevelFigures>& levels) {
  size_t most = 0;
  double top = 0;
  for (const LevelFigures& f : levels) {
    // The largest number of waves sets the bar width for all levels, so a level with fewer waves
    // leaves room at the right of its slot and does not get wider bars.
    most = std::max(most, f.waves.size());
    // Upper quartiles bound everything drawn, since the bars end at the median and the lines at
    // p75.
    for (const Spread& s : f.waves) top = std::max(top, s.p75);
  }
  const int w = 620, h = 240;
  const double step = NiceStep(std::max(top, 1.0), 4);
  Plot p{50, 20, w - 70.0, h - 60.0, static_cast<double>(levels.size()), std::max(step, std::ceil(top / step) * step)};
  std::string s = YAxis(p, step);
  const double slot = p.w / std::max<size_t>(levels.size(), 1);
  // Bars share 80% of the slot. With ten levels and at most five waves, the slot is 55 units and
  // each bar gets 44 / 5 = 8.8.
  const double bar = slot * 0.8 / static_cast<double>(std::max<size_t>(most, 1));
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelFigures& f = levels[i];
    const double left = p.x0 + slot * static_cast<double>(i) + slot * 0.1;
    for (size_t k = 0; k < f.waves.size(); ++k) {
      const Spread& wv = f.waves[k];
      const double x = left + bar * static_cast<double>(k);
      // Alternating shades tell neighbouring waves apart. `k` counts from 0, while the tooltip
      // counts from 1.
      const std::string colour = k % 2 == 0 ? "#4f9dde" : "#9cc9ef";
      s += Rect(x, p.Y(wv.median), bar * 0.9, p.Y(0) - p.Y(wv.median), colour,
                "level " + std::to_string(f.level) + " wave " + std::to_string(k + 1) + ": median " + F(wv.median) +
                    " s (" + F(wv.p25) + "-" + F(wv.p75) + ")");
      s += Line(x + bar * 0.45, p.Y(wv.p25), x + bar * 0.45, p.Y(wv.p75), "#1f3a5f");
    }
    s += Text(p.x0 + slot * (static_cast<double>(i) + 0.5), p.y0 + p.h + 16, std::to_string(f.level), "middle", 11);
  }
  s += Text(p.x0 + p.w / 2, h - 6, "level (a bar per wave, in order: median seconds, line: middle half)", "middle", 11);
  return Svg(w, h, s, "duration of each wave per level");
}

// The class names here are the ones ReportHtml writes into its tags, so a name has to change in
// both places.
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

// Covers the characters that matter in element text and in attributes with either kind of quote.
// One pass over the input means the ampersands it adds are not escaped again. UTF-8 text passes
// unchanged, as the bytes of its longer characters never equal these.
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

// `levels` must be the aggregate of output.games; the page shows both, and its counts would
// disagree otherwise.
std::string ReportHtml(const SweepOutput& output, const std::vector<LevelFigures>& levels) {
  const RunInfo& run = output.run;
  const std::vector<std::string> kinds = KindOrder(output.games);
  int failures = 0, interrupted = 0;
  for (const GameRecord& g : output.games) {
    failures += IsFailure(g.outcome);
    interrupted += g.outcome == Outcome::Interrupted;
  }
  // The policy lets the browser load nothing and apply inline styles only. A script, web font or
  // outside image added to the page would be blocked unless the policy changes too.
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                  "<title>Trapfall balance simulation</title><style>" +
                  std::string(kStyle) + "</style></head><body>\n";
  h += "<h1>Trapfall balance simulation</h1>\n<p class=\"run\">Levels " + std::to_string(run.firstLevel) + "&ndash;" +
       std::to_string(run.lastLevel) + ", " + std::to_string(run.seeds.size()) + " seed" +
       (run.seeds.size() == 1 ? "" : "s") + ", " +
       (run.fresh ? "each level from a fresh player's data"
                  : "each level from what winning the levels before leaves") +
       ", " + std::to_string(output.games.size()) + " games, " + std::to_string(failures) + " failed" +
       (run.shard.empty() ? "" : ", shard " + Escape(run.shard)) +
       (run.resources.empty() ? "" : ", resources " + Escape(run.resources)) + ". Up to " + F(run.gameLimit) +
       " s of play per level.</p>\n";
  // Interrupted games have records as well, so they are taken off the count: 40 records with 4
  // interrupted out of 160 planned read as 36 of 160.
  if (!run.complete || interrupted > 0)
    h += "<p class=\"warn\">The sweep was stopped before its end: " + std::to_string(output.games.size() - interrupted) +
         " of " + std::to_string(run.planned) + " games finished; the figures are of those.</p>\n";

  h += "<h2>Levels</h2>\n<table><tr><th>level</th><th>games</th><th>won</th><th>win share</th><th>time to win "
       "(median)</th><th>middle half</th><th>money at end</th><th>chibis</th><th>hits per chibi</th><th>landed "
       "alive</th><th>ads</th><th>coffee breaks</th><th>failed</th><th class=\"l\">against its neighbours</th></tr>\n";
  for (const LevelFigures& f : levels) {
    // The std::string wrapper is needed because the conditional gives a plain character pointer,
    // and two of those cannot be joined with +.
    h += std::string(f.flags.empty() ? "<tr>" : "<tr class=\"flag\">") + "<td>" + std::to_string(f.level) + "</td><td>" +
         std::to_string(f.games) + "</td><td>" + std::to_string(f.won) + "</td><td>" + Pct(f.winShare) + "</td><td>" +
         (f.timeToWin.count ? F(f.timeToWin.median) + " s" : "&ndash;") + "</td><td>" +
         (f.timeToWin.count ? F(f.timeToWin.p25) + "&ndash;" + F(f.timeToWin.p75) + " s" : "&ndash;") + "</td><td>" +
         (f.moneyEnd.count ? F(f.moneyEnd.median) : "&ndash;") + "</td><td>" + F(f.chibis, 1) + "</td><td>" +
         F(f.hitsPerChibi, 1) + "</td><td>" + F(f.landedAlive, 1) + "</td><td>" + F(f.ads, 1) + "</td><td>" + F(f.coffeeBreaks, 1) + "</td><td" +
         (f.failures() ? " class=\"bad\">" : ">") + std::to_string(f.failures()) + "</td><td class=\"l\">";
    std::string flags;
    for (const std::string& flag : f.flags) flags += (flags.empty() ? "" : "; ") + Escape(flag);
    h += (flags.empty() ? "in line" : "<b>" + flags + "</b>") + "</td></tr>\n";
  }
  // The thresholds are printed from the constants, so this note follows when they are changed.
  h += "</table>\n<p class=\"note\">A level is flagged when its win share lies more than " + Pct(kShareJump) +
       " below or above every neighbour's, or its median time to win is more than " + F(kTimeJump, 1) +
       " times its slower neighbour's (or less than its faster neighbour's divided by " + F(kTimeJump, 1) + ").</p>\n";

  h += "<h2>Win share and time to win</h2>\n<div class=\"charts\"><div class=\"chart\"><h3>Share of games won</h3>" +
       WinShareChart(levels) + "</div><div class=\"chart\"><h3>Time to win (seconds of play)</h3>" +
       TimeChart(levels) + "</div></div>\n";
  h += "<h2>Money over time</h2>\n<p class=\"note\">Line: median balance of the games still playing; band: the middle "
       "half of them.</p>\n<div class=\"charts\">";
  for (const LevelFigures& f : levels) h += "<div class=\"chart\">" + MoneyChart(f) + "</div>";
  h += "</div>\n";
  h += "<h2>Damage per trap kind</h2>\n<div class=\"charts\"><div class=\"chart\">" + DamageChart(levels, kinds) +
       "</div></div>\n";
  h += "<h2>Waves</h2>\n<div class=\"charts\"><div class=\"chart\">" + WaveChart(levels) + "</div></div>\n";

  h += "<h2>Traps per kind</h2>\n<p class=\"note\">Means per game: bought / sold / damage dealt / kills.</p>\n"
       "<table><tr><th>level</th>";
  std::vector<std::string> used;
  // Collects the kinds that have figures on at least one level, in the order of `kinds`. The
  // search keeps a kind found on several levels from being added twice. Unlike in the damage
  // legend, a kind that dealt no damage still gets a column.
  for (const std::string& kind : kinds)
    for (const LevelFigures& f : levels)
      if (f.kinds.count(kind) && std::find(used.begin(), used.end(), kind) == used.end()) used.push_back(kind);
  for (const std::string& kind : used) h += "<th>" + Escape(kind) + "</th>";
  h += "</tr>\n";
  for (const LevelFigures& f : levels) {
    h += "<tr><td>" + std::to_string(f.level) + "</td>";
    for (const std::string& kind : used) {
      auto it = f.kinds.find(kind);
      // A dash means the level has no figures for this kind, as opposed to means that came out as
      // 0.
      if (it == f.kinds.end()) {
        h += "<td>&ndash;</td>";
        continue;
      }
      const KindFigures& k = it->second;
      h += "<td>" + F(k.bought, 1) + " / " + F(k.sold, 1) + " / " + F(k.damage, 0) + " / " + F(k.kills, 1) + "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n";

  h += "<h2>Failures</h2>\n";
  if (failures == 0) {
    h += "<p>None: every game finished with a win.</p>\n";
  } else {
    h += "<table><tr><th>level</th><th>seed</th><th class=\"l\">what happened</th><th class=\"l\">to play it "
         "again</th></tr>\n";
    // The outcome and its detail are joined first and escaped as one text; the command is escaped
    // on its own because it sits in a code element.
    for (const GameRecord& g : output.games)
      if (IsFailure(g.outcome))
        h += "<tr><td>" + std::to_string(g.level) + "</td><td>" + std::to_string(g.seed) + "</td><td class=\"l\">" +
             Escape(std::string(ToString(g.outcome)) + (g.detail.empty() ? "" : ": " + g.detail)) +
             "</td><td class=\"l\"><code>" + Escape(ReproduceCommand(run, g)) + "</code></td></tr>\n";
    h += "</table>\n<p class=\"note\">Each failed game's trace and data folder stay in the output's "
         "<code>work/L&lt;level&gt;-s&lt;seed&gt;</code> folder.</p>\n";
  }

  // The details element starts folded and opens without a script, which the page's policy would
  // block.
  h += "<h2>Games</h2>\n<p class=\"note\">A line per game; the same figures are in games.csv.</p>\n<details><summary>" +
       std::to_string(output.games.size()) +
       " games</summary><table><tr><th>level</th><th>seed</th><th class=\"l\">outcome</th><th>seconds</th><th>money "
       "at end</th><th>chibis</th><th>hits</th><th>landed alive</th><th>traps bought</th></tr>\n";
  for (const GameRecord& g : output.games) {
    int bought = 0;
    // Adds up the kinds into one total; the split per kind is found in the CSV.
    for (const auto& [kind, n] : g.bought) bought += n;
    h += "<tr><td>" + std::to_string(g.level) + "</td><td>" + std::to_string(g.seed) + "</td><td class=\"l\">" +
         ToString(g.outcome) + "</td><td>" + F(g.seconds, 1) + "</td><td>" + std::to_string(g.moneyEnd) + "</td><td>" +
         std::to_string(g.chibis) + "</td><td>" + std::to_string(g.TotalHits()) + "</td><td>" +
         std::to_string(g.landedAlive) + "</td><td>" + std::to_string(bought) + "</td></tr>\n";
  }
  h += "</table></details>\n</body></html>\n";
  return h;
}

}  // namespace app::simulate
