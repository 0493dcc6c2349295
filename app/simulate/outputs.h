#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate/game_record.h"
#include "app/simulate/level_figures.h"
#include "app/simulate/sweep.h"

namespace app::simulate {

// A sweep's games with the settings they were played under: what an output folder holds.
struct SweepOutput {
  RunInfo run;
  std::vector<GameRecord> games;
};

constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kGamesFile = "games.csv";
constexpr const char* kReportFile = "report.html";

// summary.json: the settings, the figures per level, the failures with their reproducing
// commands, and every game's record (from which merge and compare rebuild the figures).
nlohmann::ordered_json SummaryJson(const SweepOutput& output, const std::vector<LevelFigures>& levels);
// games.csv: a line per game.
std::string GamesCsv(const std::vector<GameRecord>& games);

// Writes the three files into `dir`; false (with a message on stderr) when one could not be written.
bool WriteOutputs(const std::filesystem::path& dir, const SweepOutput& output);

// An output folder (or its summary.json) read back; none with `error` set when it is not one.
std::optional<SweepOutput> ReadOutput(const std::filesystem::path& where, std::string& error);

// Shard outputs joined: the same games and settings a single sweep over every seed gives. None with
// `error` set when they were played under different settings or share a game.
std::optional<SweepOutput> Merge(const std::vector<SweepOutput>& shards, std::string& error);

}  // namespace app::simulate
