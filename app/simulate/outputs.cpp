/*
 * Stores a sweep's results as a folder of three files, reads them back and joins the results of
 * several shards. WriteOutputs computes the level figures once and hands them to both the JSON
 * summary and the HTML report, while the CSV comes from the game records alone. ReadOutput
 * restores just the settings and the game records from the summary; the figures in it are left
 * aside because they can be computed again from the games. Merge works on such restored outputs in
 * memory and writes nothing. RunJson and RunFrom are a pair, so a setting added to one needs its
 * counterpart in the other.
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
  j["levels"] = {run.firstLevel, run.lastLevel};
  j["fresh"] = run.fresh;
  j["seeds"] = run.seeds;
  j["resources"] = run.resources;
  j["gameLimit"] = run.gameLimit;
  // Left out for an unsharded run; RunFrom reads the missing name back as an empty string.
  if (!run.shard.empty()) j["shard"] = run.shard;
  j["planned"] = run.planned;
  j["complete"] = run.complete;
  // Starts as an explicit object so that a run without players writes empty braces and not null,
  // which RunFrom would refuse.
  nlohmann::ordered_json players = nlohmann::ordered_json::object();
  for (const PlayerModel& p : run.players) players[p.name] = ToJson(p);
  j["players"] = players;
  j["playersFile"] = run.playersFile;
  j["remoteFile"] = run.remoteFile;
  j["remote"] = run.remote;
  j["build"] = run.build;
  nlohmann::ordered_json knobs = nlohmann::ordered_json::array();
  for (const LevelKnobs& k : run.knobs) knobs.push_back(ToJson(k));
  j["knobs"] = knobs;
  j["files"] = run.files;
  return j;
}

// Needs an object with exactly two whole level numbers; most other settings fall back to a default
// when missing. On false, run may already be partly filled and should be dropped, as ReadOutput
// does.
bool RunFrom(const nlohmann::json& j, RunInfo& run) {
  if (!j.is_object()) return false;
  const auto& levels = j.value("levels", nlohmann::json::array());
  if (!levels.is_array() || levels.size() != 2 || !levels[0].is_number_integer() || !levels[1].is_number_integer())
    return false;
  run.firstLevel = levels[0].get<int>();
  run.lastLevel = levels[1].get<int>();
  run.fresh = j.value("fresh", false);
  run.seeds.clear();
  for (const auto& s : j.value("seeds", nlohmann::json::array()))
    if (s.is_number_unsigned()) run.seeds.push_back(s.get<uint32_t>());
  run.resources = j.value("resources", std::string());
  run.gameLimit = j.value("gameLimit", 0.0);
  run.shard = j.value("shard", std::string());
  run.planned = j.value("planned", 0);
  // A summary that does not say whether it was finished counts as finished.
  run.complete = j.value("complete", true);
  run.players.clear();
  // Outputs from before there were players were played by the expert.
  const nlohmann::json players = j.value("players", nlohmann::json::object());
  if (!players.is_object()) return false;
  // This JSON type keeps its keys sorted, so the players come back in name order, whatever order
  // RunJson wrote them in.
  for (auto it = players.begin(); it != players.end(); ++it) {
    PlayerModel model;
    std::string error;
    // The player known by this name, or else the expert, is handed to FromJson as the base for the
    // stored values.
    if (!FromJson(*it, PlayerModel::Named(it.key()).value_or(PlayerModel::Expert()), model, error)) return false;
    model.name = it.key();
    run.players.push_back(model);
  }
  if (run.players.empty()) run.players.push_back(PlayerModel::Expert());
  run.playersFile = j.value("playersFile", std::string());
  run.remoteFile = j.value("remoteFile", std::string());
  run.remote.clear();
  const nlohmann::json remote = j.value("remote", nlohmann::json::object());
  for (auto it = remote.begin(); it != remote.end(); ++it)
    if (it->is_string()) run.remote[it.key()] = it->get<std::string>();
  run.build = j.value("build", std::string());
  run.knobs.clear();
  const nlohmann::json knobs = j.value("knobs", nlohmann::json::array());
  for (const auto& k : knobs) run.knobs.push_back(KnobsFromJson(k));
  run.files.clear();
  const nlohmann::json files = j.value("files", nlohmann::json::object());
  for (auto it = files.begin(); it != files.end(); ++it)
    if (it->is_string()) run.files[it.key()] = it->get<std::string>();
  return true;
}

// Quotes a field that holds a comma, a quote or a line break, and doubles the quotes inside: a "b"
// becomes "a ""b""". Other text passes unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// A kind missing from the map counts as 0 and is not inserted. The template serves maps with
// different number types.
template <class M>
double At(const M& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? 0.0 : static_cast<double>(it->second);
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier file of
// that name as it was.
bool WriteFile(const fs::path& file, const std::string& text) {
  const fs::path temp = file.string() + ".part";
  {
    // The inner block closes the stream before the rename. The flush pushes buffered text out
    // first, so that a full disk shows up in the check below it.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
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

// The figures come in ready-made, so the summary shows the same ones as the report; the sessions
// are worked out here from the games.
nlohmann::ordered_json SummaryJson(const SweepOutput& output, const std::vector<LevelFigures>& levels) {
  nlohmann::ordered_json j;
  j["run"] = RunJson(output.run);
  nlohmann::ordered_json figures = nlohmann::ordered_json::array();
  for (const LevelFigures& f : levels) figures.push_back(ToJson(f));
  j["levels"] = figures;
  nlohmann::ordered_json sessions = nlohmann::ordered_json::array();
  for (const SessionFigures& session : Sessions(output.games)) sessions.push_back(ToJson(session));
  j["sessions"] = sessions;
  nlohmann::ordered_json interrupted = nlohmann::ordered_json::array();
  for (const GameRecord& g : output.games)
    if (g.outcome == Outcome::Interrupted) interrupted.push_back({{"skill", g.skill}, {"level", g.level}, {"seed", g.seed}});
  j["interrupted"] = interrupted;
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const GameRecord& g : output.games)
    if (IsFailure(g.outcome))
      failures.push_back({{"level", g.level},
                          {"seed", g.seed},
                          {"skill", g.skill},
                          {"outcome", ToString(g.outcome)},
                          {"detail", g.detail},
                          {"reproduce", ReproduceCommand(output.run, g)}});
  j["failures"] = failures;
  // Holds the interrupted and failed games too, since ReadOutput takes its records from this list
  // and not from the shorter ones above.
  nlohmann::ordered_json games = nlohmann::ordered_json::array();
  for (const GameRecord& g : output.games) games.push_back(ToJson(g));
  j["games"] = games;
  return j;
}

// The kinds found in these games decide the columns: 17 fixed ones, four per kind and the detail,
// so two kinds give 26.
std::string GamesCsv(const std::vector<GameRecord>& games) {
  const std::vector<std::string> kinds = KindOrder(games);
  std::ostringstream out;
  out << "skill,level,seed,outcome,seconds,real_seconds,money_start,money_end,chibis,hits,landed_alive,waves,ads,"
         "interstitials,rewarded,coffee_breaks,revenue";
  // The groups must stand in the same order as the four loops in the row below, or values land
  // under the wrong heading.
  for (const char* what : {"bought", "sold", "damage", "kills"})
    for (const std::string& kind : kinds) out << ',' << what << '_' << CsvField(kind);
  out << ",detail\n";
  for (const GameRecord& g : games) {
    out << CsvField(g.skill) << ',' << g.level << ',' << g.seed << ',' << ToString(g.outcome) << ',' << Num(g.seconds)
        << ',' << Num(g.realSeconds) << ',' << g.moneyStart << ',' << g.moneyEnd << ',' << g.chibis << ','
        << g.TotalHits() << ',' << g.landedAlive << ',' << g.waves.size() << ',' << g.ads << ',' << g.interstitials
        << ',' << g.rewarded << ',' << g.coffeeBreaks << ',' << Num(g.revenue);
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
  const std::vector<LevelFigures> levels = Aggregate(output.games, output.run.knobs);
  bool ok = WriteFile(dir / kSummaryFile, SummaryJson(output, levels).dump(2) + "\n");
  // The call stands before "&& ok" so that this file is still written after an earlier one failed.
  ok = WriteFile(dir / kGamesFile, GamesCsv(output.games)) && ok;
  ok = WriteFile(dir / kReportFile, ReportHtml(output, levels)) && ok;
  return ok;
}

std::optional<SweepOutput> ReadOutput(const fs::path& where, std::string& error) {
  // Takes either the folder or the path of the summary itself.
  const fs::path file = fs::is_directory(where) ? where / kSummaryFile : where;
  std::ifstream in(file);
  if (!in) {
    error = "no " + std::string(kSummaryFile) + " in " + where.string();
    return std::nullopt;
  }
  // Parses without exceptions; malformed text gives a discarded value, which the is_object() test
  // below turns away.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  SweepOutput output;
  if (!j.is_object() || !RunFrom(j.value("run", nlohmann::json()), output.run) || !j.contains("games") ||
      !j["games"].is_array()) {
    error = file.string() + " is not a simulation summary";
    return std::nullopt;
  }
  for (const auto& g : j["games"]) {
    GameRecord record;
    // A single unreadable record rejects the whole output, so figures are not built on part of the
    // games.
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
  // Settings that are not compared below, such as the knobs, come from the first output. The
  // shard, planned and complete fields are reset because they describe one shard and are set anew
  // for the whole.
  merged.run = shards.front().run;
  merged.run.shard.clear();
  merged.run.planned = 0;
  merged.run.complete = true;
  std::set<uint32_t> seeds;
  for (const SweepOutput& s : shards) {
    const RunInfo& r = s.run;
    if (r.firstLevel != merged.run.firstLevel || r.lastLevel != merged.run.lastLevel || r.fresh != merged.run.fresh ||
        r.resources != merged.run.resources || r.gameLimit != merged.run.gameLimit) {
      error = "the outputs were played with different levels, starts, resources or limits";
      return std::nullopt;
    }
    if (r.skills() != merged.run.skills() || r.remote != merged.run.remote || r.build != merged.run.build ||
        r.files != merged.run.files) {
      error = "the outputs were played by different players, remote values, game builds or resource files";
      return std::nullopt;
    }
    // The index into the first output's players relies on the skills() comparison above having
    // found the same list.
    for (size_t i = 0; i < r.players.size(); ++i)
      if (ToJson(r.players[i]) != ToJson(merged.run.players[i])) {
        error = "the outputs' " + r.players[i].name + " players differ";
        return std::nullopt;
      }
    for (uint32_t seed : r.seeds)
      if (!seeds.insert(seed).second) {
        error = "seed " + std::to_string(seed) + " was played by two of the outputs";
        return std::nullopt;
      }
    // Planned games add up, 80 and 80 to 160, and one unfinished shard makes the whole unfinished.
    merged.run.planned += r.planned;
    merged.run.complete = merged.run.complete && r.complete;
    for (const GameRecord& g : s.games) {
      merged.games.push_back(g);
    }
  }
  // The set hands the seeds over in ascending order, whatever order the shards came in.
  merged.run.seeds.assign(seeds.begin(), seeds.end());
  // Up to here the games stand shard after shard, so they need sorting as one list.
  SortGames(merged.games, merged.run.skills());
  return merged;
}

}  // namespace app::simulate
