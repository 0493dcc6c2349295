#include "app/simulate/sim_options.h"

#include <algorithm>
#include <charconv>

namespace app::simulate {
namespace {

template <class T>
bool Number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "3-7", or "4" for one level.
bool LevelRange(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!Number(text, first)) return false;
    last = first;
  } else if (!Number(text.substr(0, dash), first) || !Number(text.substr(dash + 1), last)) {
    return false;
  }
  return first >= 1 && last >= first;
}

bool SeedList(const std::string& text, std::vector<uint32_t>& seeds) {
  seeds.clear();
  size_t from = 0;
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    uint32_t seed = 0;
    if (!Number(text.substr(from, comma - from), seed)) return false;
    if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(seed);
    from = comma + 1;
  }
  return !seeds.empty();
}

// "2/5": the second of five slices.
bool Shard(const std::string& text, int& index, int& count) {
  const size_t slash = text.find('/');
  return slash != std::string::npos && Number(text.substr(0, slash), index) && Number(text.substr(slash + 1), count) &&
         count >= 1 && index >= 1 && index <= count;
}

// "mix", or names separated by commas, each once.
bool Skills(const std::string& text, std::vector<std::string>& skills) {
  skills.clear();
  size_t from = 0;
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = text.substr(from, comma - from);
    if (name.empty() || name.find_first_of(" /\\") != std::string::npos) return false;
    std::vector<std::string> names = name == "mix" ? std::vector<std::string>{"novice", "casual", "expert"}
                                                   : std::vector<std::string>{name};
    for (const std::string& n : names)
      if (std::find(skills.begin(), skills.end(), n) == skills.end()) skills.push_back(n);
    from = comma + 1;
  }
  return !skills.empty();
}

}  // namespace

const char* SimUsage() {
  return "usage: trapfall simulate [options]            play levels x seeds with the built-in player\n"
         "       trapfall simulate merge DIR... [--out DIR]   join shard outputs into one report\n"
         "       trapfall simulate --compare OLD NEW        two outputs' figures side by side\n"
         "\n"
         "options:\n"
         "  --levels A-B        levels to play (default: every level of the resources)\n"
         "  --fresh             each level from a fresh player's data, not from what winning the ones before leaves\n"
         "  --skill S           who plays: novice, casual, expert (default), mix (all three), or names\n"
         "                      of the players file, separated by commas\n"
         "  --players FILE      player models (reaction, buying, placement, patience...) over the built-in ones\n"
         "  --remote-config FILE  play under these remote values (an object of key to text value) in place of\n"
         "                      the shipped document's; every game fetches them at start-up\n"
         "  --seeds K           seeds 1 to K (default 8)\n"
         "  --seed-list A,B,..  these seeds\n"
         "  --jobs N            games at once (default: every core)\n"
         "  --resources DIR     play an edited copy of the resources folder\n"
         "  --out DIR           where summary.json, games.csv and report.html go (default simulation)\n"
         "  --shard I/N         play the I-th of N slices of the seeds; merge the N outputs afterwards\n"
         "  --game-limit S      seconds of play a level may take before it counts as not won (default 1800)\n"
         "  --timeout S         wall-clock seconds before a game's worker counts as hung (default 300)\n"
         "  --keep-traces       keep every game's trace under OUT/work (failed games' are always kept)\n"
         "  --worker PROGRAM    run each game with PROGRAM instead of this executable\n"
         "  --help              this text\n"
         "\n"
         "Exit status: 0 when every game was won or given up by its player, 1 when some failed, 2 for a usage error, 130 when stopped.\n";
}

SimParse ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions o;
  auto fail = [](const std::string& why) { return SimParse{std::nullopt, why}; };
  size_t i = 0;
  if (!args.empty() && args[0] == "merge") {
    o.mode = SimOptions::Mode::Merge;
    i = 1;
  }
  bool seedsGiven = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const std::string v = hasValue ? args[i + 1] : std::string();
    if (a == "--help" || a == "-h") {
      o.mode = SimOptions::Mode::Help;
      return {o, ""};
    }
    if (a == "--out") {
      if (!hasValue || v.empty()) return fail("--out needs a folder");
      o.out = v;
      ++i;
    } else if (a == "--compare") {
      if (o.mode == SimOptions::Mode::Merge) return fail("merge and --compare do not go together");
      if (i + 2 >= args.size()) return fail("--compare needs two outputs, OLD and NEW");
      o.mode = SimOptions::Mode::Compare;
      o.inputs = {args[i + 1], args[i + 2]};
      i += 2;
    } else if (a.rfind("--", 0) != 0) {
      if (o.mode != SimOptions::Mode::Merge) return fail("unexpected argument: " + a);
      o.inputs.push_back(a);
    } else if (a == "--fresh") {
      o.fresh = true;
    } else if (a == "--keep-traces") {
      o.keepTraces = true;
    } else if (!hasValue) {
      return fail(a == "--levels" || a == "--seeds" || a == "--seed-list" || a == "--jobs" || a == "--resources" ||
                          a == "--shard" || a == "--game-limit" || a == "--timeout" || a == "--worker" ||
                          a == "--skill" || a == "--players" || a == "--remote-config"
                      ? a + " needs a value"
                      : "unknown option: " + a);
    } else {
      ++i;
      if (a == "--levels") {
        if (!LevelRange(v, o.firstLevel, o.lastLevel)) return fail("--levels needs A-B with 1 <= A <= B");
      } else if (a == "--seeds") {
        int k = 0;
        if (!Number(v, k) || k < 1) return fail("--seeds needs a count of at least 1");
        o.seeds.clear();
        for (int s = 1; s <= k; ++s) o.seeds.push_back(static_cast<uint32_t>(s));
        seedsGiven = true;
      } else if (a == "--seed-list") {
        if (!SeedList(v, o.seeds)) return fail("--seed-list needs whole numbers separated by commas");
        seedsGiven = true;
      } else if (a == "--jobs") {
        if (!Number(v, o.jobs) || o.jobs < 1) return fail("--jobs needs a count of at least 1");
      } else if (a == "--resources") {
        if (v.empty()) return fail("--resources needs a folder");
        o.resources = v;
      } else if (a == "--shard") {
        if (!Shard(v, o.shardIndex, o.shardCount)) return fail("--shard needs I/N with 1 <= I <= N");
      } else if (a == "--game-limit") {
        if (!Number(v, o.gameLimit) || !(o.gameLimit > 0) || o.gameLimit > 1e6)
          return fail("--game-limit needs a number of seconds");
      } else if (a == "--timeout") {
        if (!Number(v, o.timeout) || !(o.timeout > 0) || o.timeout > 1e6) return fail("--timeout needs a number of seconds");
      } else if (a == "--skill") {
        if (!Skills(v, o.skills)) return fail("--skill needs novice, casual, expert, mix or player names separated by commas");
      } else if (a == "--players") {
        if (v.empty()) return fail("--players needs a file");
        o.players = v;
      } else if (a == "--remote-config") {
        if (v.empty()) return fail("--remote-config needs a file");
        o.remoteConfig = v;
      } else if (a == "--worker") {
        if (v.empty()) return fail("--worker needs a program");
        o.worker = v;
      } else {
        return fail("unknown option: " + a);
      }
    }
  }
  if (!seedsGiven)
    for (uint32_t s = 1; s <= 8; ++s) o.seeds.push_back(s);
  if (o.mode == SimOptions::Mode::Merge && o.inputs.empty()) return fail("merge needs the shard output folders");
  return {o, ""};
}

}  // namespace app::simulate
