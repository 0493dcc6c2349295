// The command line of every executable: GNU forms, help per command, the version, and a usage error
// as one line with where help is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/lib/options.h"
#include "app/run_game.h"
#include "app/simulate/sim_options.h"

namespace {

namespace fs = std::filesystem;
using app::CliResult;

// Checks the command line at two levels. The parser tests call ParseOptions and ParseSimOptions
// directly and read the result: either options is set, or stop holds the text to print, its kind
// and the command it belongs to. The ExecutablesTest fixture starts the built programs, catches
// their output and errors in files of a temporary folder, and compares text and exit status.
// Refused is the table row shared by the refusal tests of the game and the simulator.
struct Refused {
  std::vector<std::string> args;
  // Compared whole with stop.text, so it carries neither the command prefix nor a newline; those
  // appear only in what the executables print.
  std::string reason;
  std::string command;
};

TEST(CommandLine, GameOptionsInEveryForm) {
  // A refused line is recorded as a failure with its reason, and default options are returned, so
  // the comparisons that follow still run instead of reading an empty optional.
  auto parse = [](const std::vector<std::string>& args) {
    app::ParseResult r = app::ParseOptions(args);
    EXPECT_TRUE(r.options) << r.stop.text;
    return r.options.value_or(app::Options{});
  };
  EXPECT_EQ(parse({"--levels", "3"}).levels, 3);
  EXPECT_EQ(parse({"--levels=3"}).levels, 3);
  // Given twice, the last counts.
  EXPECT_EQ(parse({"--levels=2", "--levels", "5"}).levels, 5);
  // Mixes both ways of giving a value with plain switches. The closing "--" has nothing after it
  // and must still be accepted.
  app::Options o = parse({"--bot", "--seed=7", "--backend=http://127.0.0.1:9", "--headless", "--"});
  EXPECT_TRUE(o.bot);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.seed, 7u);
  // Tells a seed that was typed from a default one, which the number alone could not show.
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.backend, "http://127.0.0.1:9");
  EXPECT_EQ(o.command, app::Options::Command::Play);
  // A value may start with a dash once it is joined to its option.
  EXPECT_EQ(parse({"--trace=-log"}).trace, "-log");

  o = parse({"prefs", "--data-dir=/somewhere"});
  EXPECT_EQ(o.command, app::Options::Command::Prefs);
  EXPECT_EQ(o.dataDir, "/somewhere");
  // The simulator reads its own arguments, help included.
  o = parse({"simulate", "--levels", "1-2", "--help"});
  EXPECT_EQ(o.command, app::Options::Command::Simulate);
  // The word simulate is dropped and the rest is handed over in order. "--help" must survive here,
  // or the simulator could not answer with its own help.
  EXPECT_EQ(o.simulateArgs, (std::vector<std::string>{"--levels", "1-2", "--help"}));
}

TEST(CommandLine, RefusalsAreOneLineNamingTheCommand) {
  // Rows cover a value out of range, a missing value, a malformed one, an unknown option and a
  // stray argument. An unknown option is named without its value, so "--colour=red" reports
  // "--colour"; after "--" the whole word is an argument, so "--levels=3" is reported entire.
  // "--bot" is fine for the game but unknown to prefs.
  for (const Refused& c : std::vector<Refused>{
           {{"--levels=0"}, "--levels needs a count of at least 1", "trapfall"},
           {{"--levels"}, "--levels needs a count of at least 1", "trapfall"},
           {{"--frames", "-1"}, "--frames needs a count of at least 0", "trapfall"},
           {{"--seed", "x"}, "--seed needs a whole number", "trapfall"},
           {{"--backend", "ftp://x"}, "--backend needs embedded, none or an http:// address", "trapfall"},
           {{"--gl=metal"}, "--gl needs desktop, es or auto", "trapfall"},
           {{"--max-save-mb=0"}, "--max-save-mb needs a whole number of megabytes from 1 to 1048576", "trapfall"},
           {{"--colour=red"}, "unknown option: --colour", "trapfall"},
           {{"--bot", "stray"}, "unexpected argument: stray", "trapfall"},
           {{"--bot", "--", "--levels=3"}, "unexpected argument: --levels=3", "trapfall"},
           {{"prefs", "--bot"}, "unknown option: --bot", "trapfall prefs"},
           {{"prefs", "--data-dir"}, "--data-dir needs a folder", "trapfall prefs"},
       }) {
    app::ParseResult r = app::ParseOptions(c.args);
    // The message reads the first argument, so a row needs at least one.
    EXPECT_FALSE(r.options) << c.args.front();
    EXPECT_EQ(r.stop.kind, CliResult::Kind::UsageError) << c.args.front();
    EXPECT_EQ(r.stop.text, c.reason);
    EXPECT_EQ(r.stop.command, c.command) << c.reason;
  }
}

TEST(CommandLine, HelpAndVersionForEachCommand) {
  struct Asked {
    std::vector<std::string> args;
    std::string starts;
  };
  // Used with regex_match, which must cover the whole text: three dotted numbers, one newline and
  // nothing after it.
  const std::regex version(R"(trapfall [0-9]+\.[0-9]+\.[0-9]+\n)");
  for (const Asked& c : std::vector<Asked>{{{"--help"}, "usage: trapfall [options]"},
                                           {{"-h"}, "usage: trapfall [options]"},
                                           // Help wins over a value that would be refused.
                                           {{"--levels", "0", "--help"}, "usage: trapfall [options]"},
                                           {{"prefs", "--help"}, "usage: trapfall prefs [options]"}}) {
    app::ParseResult r = app::ParseOptions(c.args);
    ASSERT_EQ(r.stop.kind, CliResult::Kind::Text) << c.args.front();
    // The usage line may stand anywhere in the text, not just at its beginning.
    EXPECT_NE(r.stop.text.find(c.starts), std::string::npos) << r.stop.text;
  }
  app::ParseResult r = app::ParseOptions({"--version"});
  ASSERT_EQ(r.stop.kind, CliResult::Kind::Text);
  EXPECT_TRUE(std::regex_match(r.stop.text, version)) << r.stop.text;
  EXPECT_EQ(r.stop.text, app::VersionLine("trapfall") + "\n");
  // Every option the game has is in its help.
  const std::string help = app::ParseOptions({"--help"}).stop.text;
  // This list is kept by hand: a new option is checked only once it is added here, with the
  // placeholder for its value spelt as in the help.
  for (const char* option : {"--headless", "--bot", "--player P", "--levels N", "--frames N", "--seconds S", "--seed S", "--device D",
                             "--data-dir DIR", "--max-save-mb N", "--lang L", "--trace FILE", "--screenshot DIR",
                             "--screenshot-every N", "--gl G", "--draw-from N", "--scene NAME", "--backend B", "--http-timeout S",
                             "--verbose", "--fps", "--startup-cpu", "--manual-clock", "--version", "prefs", "simulate"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CommandLine, SimulatorForms) {
  using app::simulate::ParseSimOptions;
  using app::simulate::SimOptions;
  app::simulate::SimParse p = ParseSimOptions({"--levels=2-3", "--out=far", "--seeds", "2"});
  ASSERT_TRUE(p.options) << p.stop.text;
  EXPECT_EQ(p.options->lastLevel, 3);
  EXPECT_EQ(p.options->out, fs::path("far"));
  // "--seeds 2" is a count, so it yields two seeds.
  EXPECT_EQ(p.options->seeds.size(), 2u);
  // After "--" a shard folder may look like an option.
  p = ParseSimOptions({"merge", "a", "--out", "c", "--", "--b"});
  ASSERT_TRUE(p.options) << p.stop.text;
  EXPECT_EQ(p.options->mode, SimOptions::Mode::Merge);
  // Folders before the options and after "--" end up in one list, in the order typed.
  EXPECT_EQ(p.options->inputs, (std::vector<fs::path>{"a", "--b"}));
  p = ParseSimOptions({"--compare", "old", "new"});
  ASSERT_TRUE(p.options) << p.stop.text;
  EXPECT_EQ(p.options->mode, SimOptions::Mode::Compare);

  // "--jobs" belongs to a sweep, as the executable test below shows, so merge refuses it under its
  // own name. A clash between merge and --compare is reported by the parent command instead. In
  // "4-2" both numbers are valid but A is greater than B.
  for (const Refused& c : std::vector<Refused>{
           {{"merge", "a", "--jobs", "3"}, "unknown option: --jobs", "trapfall simulate merge"},
           {{"--compare", "old"}, "--compare needs two outputs, OLD and NEW", "trapfall simulate"},
           {{"--compare", "old", "new", "merge", "a"}, "merge and --compare do not go together", "trapfall simulate"},
           {{"--levels=4-2"}, "--levels needs A-B with 1 <= A <= B", "trapfall simulate"},
           {{"stray"}, "unexpected argument: stray", "trapfall simulate"},
       }) {
    p = ParseSimOptions(c.args);
    EXPECT_FALSE(p.options) << c.reason;
    EXPECT_EQ(p.stop.text, c.reason);
    EXPECT_EQ(p.stop.command, c.command) << c.reason;
  }
  // Help is answered although merge has been given neither folders nor an output.
  p = ParseSimOptions({"merge", "--help"});
  ASSERT_EQ(p.stop.kind, CliResult::Kind::Text);
  EXPECT_NE(p.stop.text.find("usage: trapfall simulate merge"), std::string::npos) << p.stop.text;
  EXPECT_EQ(ParseSimOptions({"--version"}).stop.text, app::VersionLine("trapfall simulate") + "\n");
}

// The executables themselves: what reaches the terminal and the exit status.
class ExecutablesTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder.
  ExecutablesTest() : dir(fs::temp_directory_path() / ("trapfall-cli-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~ExecutablesTest() override { fs::remove_all(dir); }

  // The first argument is the program itself. Returns its exit status; Out and Err then read what
  // that run left, so call them before the next Run.
  int Run(std::vector<std::string> args) {
    return app_test::RunProgram(args, dir / "out", dir / "err");
  }
  std::string Out() const { return app_test::ReadFile(dir / "out"); }
  std::string Err() const { return app_test::ReadFile(dir / "err"); }

  const fs::path dir;
  const std::string game = app_test::GamePath();
  const std::string backend = std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall-backend";
};

TEST_F(ExecutablesTest, EveryExecutableAnswersVersionAndHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{{{game, "--version"}, app::VersionLine("trapfall") + "\n"},
                                         {{game, "simulate", "--version"}, app::VersionLine("trapfall simulate") + "\n"},
                                         {{backend, "--version"}, app::VersionLine("trapfall-backend") + "\n"}}) {
    EXPECT_EQ(Run(c.args), 0) << c.out;
    // Equality, not a search, so an extra line on the output would fail too.
    EXPECT_EQ(Out(), c.out);
    EXPECT_EQ(Err(), "");
  }
  for (const auto& args : std::vector<std::vector<std::string>>{{game, "--help"}, {game, "simulate", "--help"},
                                                                {game, "prefs", "--help"}, {backend, "--help"}}) {
    EXPECT_EQ(Run(args), 0) << args.back();
    EXPECT_NE(Out().find("usage: "), std::string::npos) << Out();
  }
}

TEST_F(ExecutablesTest, UsageErrorsAreOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Lies in the fixture's own folder and is never created, so the backend has to refuse it. Kept
  // as a string because the expected message quotes it.
  const std::string missing = (dir / "nonexistent").string();
  for (const Case& c : std::vector<Case>{
           {{game, "--levels=x"}, "trapfall: --levels needs a count of at least 1\ntry 'trapfall --help'\n"},
           {{game, "prefs", "--bot"}, "trapfall prefs: unknown option: --bot\ntry 'trapfall prefs --help'\n"},
           {{game, "simulate", "--jobs", "0"},
            "trapfall simulate: --jobs needs a count of at least 1\ntry 'trapfall simulate --help'\n"},
           {{backend, "--port", "70000"},
            "trapfall-backend: --port needs a number from 0 to 65535\ntry 'trapfall-backend --help'\n"},
           {{backend, "--content", missing},
            "trapfall-backend: the content folder \"" + missing + "\" does not exist\ntry 'trapfall-backend --help'\n"},
       }) {
    // Status 2 marks a usage error, with the reason and the hint on the error stream and nothing
    // on the output.
    EXPECT_EQ(Run(c.args), 2) << c.err;
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(Out(), "");
  }
}

TEST_F(ExecutablesTest, SimulatorRefusesAnOutputFolderBeforePlaying) {
  // A worker that would fail every game: none may start.
  // A folder the system refuses, and a file where the folder should be.
  for (const std::string& out : {std::string("/proc/x"), (dir / "out").string()}) {
    // In the second pass dir / "out" is the file that Run itself catches the output in, so it
    // already exists as a file from the first pass.
    EXPECT_EQ(Run({game, "simulate", "--levels", "1-1", "--seeds", "1", "--worker", "/bin/false", "--out", out}), 2);
    // Kept in a variable because Err returns a new string at each call, and the count below needs
    // begin and end of the same one.
    const std::string err = Err();
    EXPECT_NE(err.find("trapfall simulate: "), std::string::npos) << err;
    EXPECT_NE(err.find(out), std::string::npos) << err;
    // One line, and no progress of a sweep.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
