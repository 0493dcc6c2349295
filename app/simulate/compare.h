#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate/outputs.h"

namespace app::simulate {

// One figure of one player on one level (level 0: the player's whole run), OLD against NEW. Times of a
// level are in seconds of game time; the whole run's in seconds of real play, ads and panels included.
struct FigureChange {
  std::string skill;
  int level = 0;
  std::string figure;
  std::string unit;
  double older = 0, newer = 0;
  // NEW - OLD: the median of the per-seed differences when both ran the same seeds (paired),
  // otherwise the difference of the medians; with the middle half of the seeds' differences
  double change = 0, low = 0, high = 0;
  bool paired = false;
  int seeds = 0;
  // the change is no bigger than the seeds' own scatter
  bool withinNoise = true;
};

// Two outputs held against each other: whether they can be, what was changed between them, and
// every figure's change with its spread over the seeds.
struct Comparison {
  bool comparable = true;
  // why not, or what to keep in mind
  std::vector<std::string> reasons;
  // the changes under test: remote values ("interstitial_time: 75 -> 45"), resource files and the build
  std::vector<std::string> remoteChanges;
  std::vector<std::string> fileChanges;
  bool buildChanged = false;
  std::vector<FigureChange> figures;
};

Comparison Compare(const SweepOutput& older, const SweepOutput& newer);

// The comparison as the terminal shows it, as compare.json keeps it and as compare.html shows it,
// each with both runs' settings.
std::string CompareText(const SweepOutput& older, const SweepOutput& newer, const Comparison& comparison);
nlohmann::ordered_json CompareJson(const SweepOutput& older, const SweepOutput& newer, const Comparison& comparison);
std::string CompareHtml(const SweepOutput& older, const SweepOutput& newer, const Comparison& comparison);

// The settings line of a run: "levels 1-30, 8 seeds (1-8), players novice casual expert, ...".
std::string RunSettings(const RunInfo& run);

}  // namespace app::simulate
