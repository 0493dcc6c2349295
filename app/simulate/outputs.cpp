/*
 * Turns a sweep's games into files on disk and reads them back. WriteOutputs aggregates the
 * records once and hands the same figures to the JSON summary and the HTML page, while the CSV is
 * built from the records alone. ReadOutput takes only the settings and game records from the
 * summary, so the figures and failures stored there are derived data. Merge joins outputs in
 * memory, and its result can go through WriteOutputs like a single sweep's. RunJson and RunFrom
 * share one set of keys and have to change together.
 */
#include "app/simulate/outputs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "app/simulate/report_html.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

nlohmann::ordered_json RunJson(const RunInfo& run) {
  nlohmann::ordered_json j;
  // Two integers in braces become a JSON array, the two-element shape RunFrom insists on.
  j["levels"] = {run.firstLevel, run.lastLevel};
  j["fresh"] = run.fresh;
  j["seeds"] = run.seeds;
  j["resources"] = run.resources;
  j["gameLimit"] = run.gameLimit;
  // Left out for an unsharded run; RunFrom reads the missing key as an empty string.
  if (!run.shard.empty()) j["shard"] = run.shard;
  j["planned"] = run.planned;
  j["complete"] = run.complete;
  return j;
}

// Only the level pair is required. Other missing keys take the defaults given here, so a summary
// without "complete" counts as a finished run.
bool RunFrom(const nlohmann::json& j, RunInfo& run) {
  if (!j.is_object()) return false;
  // value() returns a temporary, which the const reference keeps alive to the end of the function.
  const auto& levels = j.value("levels", nlohmann::json::array());
  if (!levels.is_array() || levels.size() != 2 || !levels[0].is_number_integer() || !levels[1].is_number_integer())
    return false;
  run.firstLevel = levels[0].get<int>();
  run.lastLevel = levels[1].get<int>();
  run.fresh = j.value("fresh", false);
  run.seeds.clear();
  // Entries that are not non-negative integers are skipped and do not fail the read.
  for (const auto& s : j.value("seeds", nlohmann::json::array()))
    if (s.is_number_unsigned()) run.seeds.push_back(s.get<uint32_t>());
  run.resources = j.value("resources", std::string());
  run.gameLimit = j.value("gameLimit", 0.0);
  run.shard = j.value("shard", std::string());
  run.planned = j.value("planned", 0);
  run.complete = j.value("complete", true);
  return true;
}

// Quotes a field only when it holds a comma, a quote or a newline, and doubles inner quotes: a "b"
// becomes "a ""b""".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Up to ten significant digits without trailing zeros: 142.50 prints as 142.5 and a count of 3 as
// 3.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Looks a kind up without inserting it. A kind missing from a game gives 0, which keeps every CSV
// row at the header's width.
template <class M>
double At(const M& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? 0.0 : static_cast<double>(it->second);
}

// Writes a .part file beside the target and renames it into place, so a failed write leaves an
// earlier file as it was.
bool WriteFile(const fs::path& file, const std::string& text) {
  const fs::path temp = file.string() + ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing makes a full disk show up in the check below; the destructor would not report it.
    out.flush();
    if (!out) {
      std::fprintf(stderr, "trapfall simulate: cannot write %s\n", file.c_str());
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) std::fprintf(stderr, "trapfall simulate: cannot write %s: %s\n", file.c_str(), ec.message().c_str());
  return !ec;
}

}  // namespace

nlohmann::ordered_json SummaryJson(const SweepOutput& output, const std::vector<LevelFigures>& levels) {
  nlohmann::ordered_json j;
  j["run"] = RunJson(output.run);
  nlohmann::ordered_json figures = nlohmann::ordered_json::array();
  for (const LevelFigures& f : levels) figures.push_back(ToJson(f));
  j["levels"] = figures;
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  // The command needs the run's settings as well as the game, so it is built here and not in the
  // record's own JSON.
  for (const GameRecord& g : output.games)
    if (IsFailure(g.outcome))
      failures.push_back({{"level", g.level},
                          {"seed", g.seed},
                          {"outcome", ToString(g.outcome)},
                          {"detail", g.detail},
                          {"reproduce", ReproduceCommand(output.run, g)}});
  j["failures"] = failures;
  nlohmann::ordered_json games = nlohmann::ordered_json::array();
  for (const GameRecord& g : output.games) games.push_back(ToJson(g));
  j["games"] = games;
  return j;
}

// Columns depend on the kinds found: with A and B the header runs bought_A, bought_B, sold_A and
// so on. The row loops must keep the header's group order.
std::string GamesCsv(const std::vector<GameRecord>& games) {
  const std::vector<std::string> kinds = KindOrder(games);
  std::ostringstream out;
  out << "level,seed,outcome,seconds,money_start,money_end,chibis,hits,landed_alive,waves,ads,coffee_breaks";
  for (const char* what : {"bought", "sold", "damage", "kills"})
    for (const std::string& kind : kinds) out << ',' << what << '_' << CsvField(kind);
  out << ",detail\n";
  for (const GameRecord& g : games) {
    out << g.level << ',' << g.seed << ',' << ToString(g.outcome) << ',' << Num(g.seconds) << ',' << g.moneyStart << ','
        << g.moneyEnd << ',' << g.chibis << ',' << g.TotalHits() << ',' << g.landedAlive << ',' << g.waves.size()
        << ',' << g.ads << ',' << g.coffeeBreaks;
    for (const std::string& kind : kinds) out << ',' << Num(At(g.bought, kind));
    for (const std::string& kind : kinds) out << ',' << Num(At(g.sold, kind));
    for (const std::string& kind : kinds) out << ',' << Num(At(g.damage, kind));
    for (const std::string& kind : kinds) out << ',' << Num(At(g.kills, kind));
    out << ',' << CsvField(g.detail) << '\n';
  }
  return out.str();
}

bool WriteOutputs(const fs::path& dir, const SweepOutput& output) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "trapfall simulate: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  const std::vector<LevelFigures> levels = Aggregate(output.games);
  bool ok = WriteFile(dir / kSummaryFile, SummaryJson(output, levels).dump(2) + "\n");
  // The write stands left of && so that it runs even after an earlier one failed; swapping the
  // operands would skip the remaining files.
  ok = WriteFile(dir / kGamesFile, GamesCsv(output.games)) && ok;
  ok = WriteFile(dir / kReportFile, ReportHtml(output, levels)) && ok;
  return ok;
}

std::optional<SweepOutput> ReadOutput(const fs::path& where, std::string& error) {
  const fs::path file = fs::is_directory(where) ? where / kSummaryFile : where;
  std::ifstream in(file);
  if (!in) {
    error = "no " + std::string(kSummaryFile) + " in " + where.string();
    return std::nullopt;
  }
  // With exceptions off, a syntax error yields a discarded value, which is no object and fails the
  // next check.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  SweepOutput output;
  if (!j.is_object() || !RunFrom(j.value("run", nlohmann::json()), output.run) || !j.contains("games") ||
      !j["games"].is_array()) {
    error = file.string() + " is not a simulation summary";
    return std::nullopt;
  }
  for (const auto& g : j["games"]) {
    GameRecord record;
    // One unreadable record rejects the whole output, so figures are not built from part of a
    // sweep.
    if (!FromJson(g, record)) {
      error = file.string() + " holds a game record that cannot be read";
      return std::nullopt;
    }
    output.games.push_back(std::move(record));
  }
  return output;
}

std::optional<SweepOutput> Merge(const std::vector<SweepOutput>& shards, std::string& error) {
  if (shards.empty()) {
    error = "nothing to merge";
    return std::nullopt;
  }
  SweepOutput merged;
  merged.run = shards.front().run;
  merged.run.shard.clear();
  // Reset because the loop adds the first shard's plan along with the others.
  merged.run.planned = 0;
  merged.run.complete = true;
  // Finds repeated seeds and also puts the merged list in order: {3, 1} and {2} give {1, 2, 3}.
  std::set<uint32_t> seeds;
  for (const SweepOutput& s : shards) {
    const RunInfo& r = s.run;
    if (r.firstLevel != merged.run.firstLevel || r.lastLevel != merged.run.lastLevel || r.fresh != merged.run.fresh ||
        r.resources != merged.run.resources || r.gameLimit != merged.run.gameLimit) {
      error = "the outputs were played with different levels, starts, resources or limits";
      return std::nullopt;
    }
    for (uint32_t seed : r.seeds)
      if (!seeds.insert(seed).second) {
        error = "seed " + std::to_string(seed) + " was played by two of the outputs";
        return std::nullopt;
      }
    merged.run.planned += r.planned;
    merged.run.complete = merged.run.complete && r.complete;
    for (const GameRecord& g : s.games) {
      merged.games.push_back(g);
    }
  }
  merged.run.seeds.assign(seeds.begin(), seeds.end());
  // Makes the order of games independent of the order in which the shards were passed.
  std::stable_sort(merged.games.begin(), merged.games.end(), [](const GameRecord& a, const GameRecord& b) {
    return a.level != b.level ? a.level < b.level : a.seed < b.seed;
  });
  return merged;
}

}  // namespace app::simulate
