/*
 * Reads the arguments after "simulate" into one SimOptions, or into a CliResult that says why
 * there is none. ParseSimOptions registers handlers that write through references into a single
 * local SimOptions, using the strict text readers above it; a handler returns false to refuse its
 * value. What depends on several options at once, such as the mode and the default seeds, is
 * settled after parsing. UnwritableOutFolder stands apart: it touches the disk, and a run calls it
 * before the games start.
 */
#include "app/simulate/sim_options.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace app::simulate {
namespace {

// The whole text must be one number. from_chars skips no blanks and takes no plus sign, and ptr ==
// end refuses leftovers, so "8" passes while " 8", "+8", "8x" and "" fail, as does a value too
// large for T. After "8x" the 8 is already in out, so out counts only when the result is true.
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
  // "3-" and "-3" leave an empty half that Number has refused by now; "0" and "7-3" parse but fail
  // here. An accepted last is at least 1, so lastLevel 0 keeps its meaning of no range given.
  return first >= 1 && last >= first;
}

// Equal seeds are kept once, so "5,7,5" gives 5 and 7: a repeat would play the same game again in
// the same work folder.
bool SeedList(const std::string& text, std::vector<uint32_t>& seeds) {
  seeds.clear();
  size_t from = 0;
  // The test is <= so that an empty last piece is still read: for "5," the second round has from =
  // 2, the text's size, and the empty seed refuses the list.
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
  // Both numbers are parsed before they are compared, so "0/5" and "6/5" get as far as the range
  // tests and fail there. ShardSeeds relies on those tests: it starts at index - 1 and steps by
  // count.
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
    // The sweep builds file and folder names from these names, so spaces and slashes are refused.
    // An empty piece, as in "novice,,expert", refuses the whole list.
    if (name.empty() || name.find_first_of(" /\\") != std::string::npos) return false;
    // "mix" is expanded in place and then passes the same duplicate test, so "expert,mix" gives
    // expert, novice, casual.
    std::vector<std::string> names = name == "mix" ? std::vector<std::string>{"novice", "casual", "expert"}
                                                   : std::vector<std::string>{name};
    for (const std::string& n : names)
      if (std::find(skills.begin(), skills.end(), n) == skills.end()) skills.push_back(n);
    from = comma + 1;
  }
  return !skills.empty();
}

}  // namespace

namespace {

constexpr const char* kDescription =
    "trapfall simulate: the built-in player plays levels x seeds, each game in a\n"
    "worker process of its own.\n"
    "  trapfall simulate [options]                 play, and write summary.json, games.csv and report.html\n"
    "  trapfall simulate merge DIR... [--out DIR]  join shard outputs into one report\n"
    "  trapfall simulate --compare OLD NEW         two outputs' figures side by side";

constexpr const char* kFooter =
    "Exit status: 0 when every game was won or given up by its player, 1 when some failed, 2 for a usage\n"
    "error, 130 when stopped.";

}  // namespace

// The handlers hold references to locals of this function (o, seedsGiven, shards), so they must
// not outlive the call; the options leave as a copy.
SimParse ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions o;
  bool seedsGiven = false;
  CommandLine cli("trapfall simulate", kDescription, kFooter);
  CommandLine::Command run = cli.Main();
  // Shared by the run and merge commands. o.out stays empty when the option is absent, because
  // each mode has its own default folder in Main.
  auto out = [&o](const std::string& v) {
    if (v.empty()) return false;
    o.out = v;
    return true;
  };

  cli.Value(run, "--levels", "A-B", "levels to play (default: every level of the resources)",
            "--levels needs A-B with 1 <= A <= B",
            [&o](const std::string& v) { return LevelRange(v, o.firstLevel, o.lastLevel); });
  cli.Flag(run, "--fresh", "each level from a fresh player's data, not from what\nwinning the ones before leaves",
           o.fresh);
  cli.Value(run, "--skill", "S",
            "who plays: novice, casual, expert (default), mix (all\nthree), or names of the players file, separated by\ncommas",
            "--skill needs novice, casual, expert, mix or player names separated by commas",
            [&o](const std::string& v) { return Skills(v, o.skills); });
  cli.Value(run, "--players", "FILE",
            "player models (reaction, buying, placement,\npatience...) over the built-in ones",
            "--players needs a file", [&o](const std::string& v) {
              if (v.empty()) return false;
              o.players = v;
              return true;
            });
  cli.Value(run, "--remote-config", "FILE",
            "play under these remote values (an object of key to\ntext value) in place of the shipped document's; every\ngame fetches them at start-up",
            "--remote-config needs a file", [&o](const std::string& v) {
              if (v.empty()) return false;
              o.remoteConfig = v;
              return true;
            });
  cli.Value(run, "--seeds", "K", "seeds 1 to K (default 8)", "--seeds needs a count of at least 1",
            [&o, &seedsGiven](const std::string& v) {
              int k = 0;
              if (!Number(v, k) || k < 1) return false;
              // Both seed options replace the list rather than add to it, so after --seeds 3 it
              // holds 1, 2, 3 whatever it held before.
              o.seeds.clear();
              for (int s = 1; s <= k; ++s) o.seeds.push_back(static_cast<uint32_t>(s));
              seedsGiven = true;
              return true;
            });
  cli.Value(run, "--seed-list", "A,B,..", "these seeds", "--seed-list needs whole numbers separated by commas",
            [&o, &seedsGiven](const std::string& v) {
              seedsGiven = true;
              return SeedList(v, o.seeds);
            });
  cli.Value(run, "--jobs", "N", "games at once (default: every core)", "--jobs needs a count of at least 1",
            [&o](const std::string& v) { return Number(v, o.jobs) && o.jobs >= 1; });
  cli.Value(run, "--resources", "DIR", "play an edited copy of the resources folder", "--resources needs a folder",
            [&o](const std::string& v) {
              if (v.empty()) return false;
              o.resources = v;
              return true;
            });
  cli.Value(run, "--out", "DIR", "where summary.json, games.csv and report.html go\n(default simulation)",
            "--out needs a folder", out);
  cli.Value(run, "--shard", "I/N", "play the I-th of N slices of the seeds; merge the N\noutputs afterwards",
            "--shard needs I/N with 1 <= I <= N",
            [&o](const std::string& v) { return Shard(v, o.shardIndex, o.shardCount); });
  // The upper bound also turns away "inf", which from_chars accepts for a double, and "nan" fails
  // each comparison. --timeout is guarded the same way.
  cli.Value(run, "--game-limit", "S", "seconds of play a level may take before it counts\nas not won (default 1800)",
            "--game-limit needs a number of seconds",
            [&o](const std::string& v) { return Number(v, o.gameLimit) && o.gameLimit > 0 && o.gameLimit <= 1e6; });
  cli.Value(run, "--timeout", "S", "wall-clock seconds before a game's worker counts as\nhung (default 300)",
            "--timeout needs a number of seconds",
            [&o](const std::string& v) { return Number(v, o.timeout) && o.timeout > 0 && o.timeout <= 1e6; });
  cli.Flag(run, "--keep-traces", "keep every game's trace under OUT/work (failed\ngames' are always kept)",
           o.keepTraces);
  cli.Value(run, "--worker", "PROGRAM", "run each game with PROGRAM instead of this executable",
            "--worker needs a program", [&o](const std::string& v) {
              o.worker = v;
              return !v.empty();
            });
  // The mode is set while parsing, which lets the merge check further down see it. OLD lands at
  // index 0 and NEW at 1, the order Main reads them in.
  cli.Values(run, "--compare", 2, "OLD NEW", "print two outputs' figures side by side",
             "--compare needs two outputs, OLD and NEW", [&o](const std::vector<std::string>& v) {
               o.mode = SimOptions::Mode::Compare;
               o.inputs = {v.begin(), v.end()};
               return true;
             });

  CommandLine::Command merge = cli.Subcommand("merge", "join shard outputs into the output a single run gives", kFooter);
  std::vector<std::string> shards;
  cli.Operands(merge, "DIR", "the shard outputs", shards);
  cli.Value(merge, "--out", "DIR", "where the joined output goes (default simulation-merged)", "--out needs a folder",
            out);

  CliResult result = cli.Parse(args);
  if (result.kind != CliResult::Kind::Run) return {std::nullopt, result};
  auto refuse = [](const std::string& why) {
    return SimParse{std::nullopt, {CliResult::Kind::UsageError, why, "trapfall simulate"}};
  };
  // The clash with --compare has to be tested before the mode is overwritten with Merge.
  if (cli.Chosen(merge)) {
    if (o.mode == SimOptions::Mode::Compare) return refuse("merge and --compare do not go together");
    if (shards.empty()) {
      return {std::nullopt, {CliResult::Kind::UsageError, "merge needs the shard output folders", "trapfall simulate merge"}};
    }
    o.mode = SimOptions::Mode::Merge;
    o.inputs = {shards.begin(), shards.end()};
  }
  // Filled in after parsing, once it is known that neither seed option was used.
  if (!seedsGiven)
    for (uint32_t s = 1; s <= 8; ++s) o.seeds.push_back(s);
  return {o, result};
}

// Makes the folder, checks that it is one, then writes in it; the first step that fails supplies
// the text. create_directories reports no error for a folder that already exists, so sweeping into
// the same place again passes.
std::string UnwritableOutFolder(const std::filesystem::path& out) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) return "cannot make the output folder \"" + out.string() + "\": " + ec.message();
  if (!std::filesystem::is_directory(out, ec)) return "the output \"" + out.string() + "\" is not a folder";
  // A file made and removed again: a folder that exists may still refuse writes.
  const std::filesystem::path probe = out / ".trapfall-write-check";
  {
    // The flush pushes the bytes out of the stream's buffer, so a write the system refuses shows
    // up here.
    std::ofstream file(probe);
    if (!file || !(file << "ok") || !file.flush()) return "cannot write in the output folder \"" + out.string() + "\"";
  }
  std::filesystem::remove(probe, ec);
  return "";
}

}  // namespace app::simulate
