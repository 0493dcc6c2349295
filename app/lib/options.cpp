/*
 * Defines the game's command line and turns it into one Options value. Each option is registered
 * with a small function that checks the text and stores it in a local Options, with Count and Text
 * building the common ones. Nothing is stored until Parse runs; after it, the chosen subcommand
 * sets the command field. Options are returned only when the program should go on; otherwise the
 * result carries the text or refusal to print.
 */
#include "app/lib/options.h"

#include <charconv>
#include <limits>

namespace app {
namespace {

// The whole text has to be the number: "12x", " 12", "+12" and an empty text all fail, as does a
// value too large for T. `out` may be written even then ("12x" stores 12), so use it only after
// true.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// For counts with no limit of their own beyond what an int holds.
constexpr int kMost = std::numeric_limits<int>::max();

// A whole number from `least` to `most` into `target`.
template <class T, class Target>
auto Count(Target& target, T least, T most) {
  // The target is held by reference and has to outlive Parse. T comes from the limits and sets how
  // the text is read, while Target may be any type that takes a T.
  return [&target, least, most](const std::string& text) {
    T n{};
    // Parsed into a local first, so a refused count leaves the target as it was. Overflow already
    // fails in ParseNumber, before the limits are compared.
    if (!ParseNumber(text, n) || n < least || n > most) return false;
    target = n;
    return true;
  };
}

// Refusing empty text means that a target set here holds at least one character.
auto Text(std::optional<std::string>& target) {
  return [&target](const std::string& text) {
    if (text.empty()) return false;
    target = text;
    return true;
  };
}

constexpr const char* kDescription =
    "Trapfall: buy traps, place them and watch the chibis tumble through them.\n"
    "With a display the game opens its window; without one (or with --headless) it runs without drawing.";

// The 2 has to match what ReportUsageError returns.
constexpr const char* kFooter =
    "The data folder is --data-dir, else $TRAPFALL_DATA_DIR, else $XDG_DATA_HOME/trapfall.\n"
    "Exit status: 0 when the run ended normally, 2 for a usage error or a data folder the game cannot use.";

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  // The functions below keep references to this object, so it has to stay in place until Parse is
  // done.
  Options o;
  CommandLine cli("trapfall", kDescription, kFooter);
  CommandLine::Command game = cli.Main();

  cli.Flag(game, "--headless", "run without a window (the default without a display)", o.headless);
  cli.Flag(game, "--bot", "let the built-in player play", o.bot);
  cli.Value(game, "--player", "P", "how it plays: novice, casual, expert (default) or a\nplayer file (implies --bot)",
            "--player needs novice, casual, expert or a player file", [&o](const std::string& v) {
              // Only emptiness is checked here; whether the text is a skill or a readable file is
              // left to whoever uses o.player.
              if (v.empty()) return false;
              o.player = v;
              o.bot = true;
              return true;
            });
  // Starts at 1, while --frames below also takes 0.
  cli.Value(game, "--levels", "N", "stop after N won levels", "--levels needs a count of at least 1",
            Count(o.levels, 1, kMost));
  cli.Value(game, "--frames", "N", "run N frames, then quit", "--frames needs a count of at least 0",
            Count(o.frames, 0, kMost));
  cli.Value(game, "--seconds", "S", "run S seconds of game frames, then quit", "--seconds needs a number of seconds",
            [&o](const std::string& v) {
              double s = 0;
              // from_chars also reads "nan" and "inf". !(s >= 0) refuses negative numbers and NaN,
              // where s < 0 would let NaN through; the upper limit stops infinity.
              if (!ParseNumber(v, s) || !(s >= 0) || s > 1e7) return false;
              o.seconds = s;
              return true;
            });
  cli.Value(game, "--seed", "S", "seed of the run's random numbers (default 1)", "--seed needs a whole number",
            [&o](const std::string& v) {
              // Written straight into the seed, so the type of that field decides which numbers
              // fit.
              if (!ParseNumber(v, o.seed)) return false;
              // Tells a typed "--seed 1" from the default of 1.
              o.seedGiven = true;
              return true;
            });
  cli.Value(game, "--device", "D", "phone | tall | tablet | WxH@DPI (default phone)",
            "--device needs phone, tall, tablet or WxH@DPI", [&o](const std::string& v) {
              // Kept as typed, without looking at its form.
              o.device = v;
              return true;
            });
  cli.Value(game, "--data-dir", "DIR", "where preferences and saves live", "--data-dir needs a folder", Text(o.dataDir));
  // 1 << 20 is the 1048576 of the refusal; the two have to change together.
  cli.Value(game, "--max-save-mb", "N", "a save or preferences file beyond N megabytes is\ndamaged (default 4)",
            "--max-save-mb needs a whole number of megabytes from 1 to 1048576", Count(o.maxSaveMegabytes, 1, 1 << 20));
  cli.Value(game, "--lang", "L", "language code, overrides the system language", "--lang needs a language code",
            Text(o.lang));
  cli.Value(game, "--trace", "FILE", "write one JSON line per game event", "--trace needs a file", Text(o.trace));
  cli.Value(game, "--screenshot", "DIR", "write PNG screenshots (windowed only)", "--screenshot needs a folder",
            Text(o.screenshotDir));
  cli.Value(game, "--screenshot-every", "N", "frames between screenshots (default 30)",
            "--screenshot-every needs a count of at least 1", Count(o.screenshotEvery, 1, kMost));
  cli.Value(game, "--gl", "G",
            "desktop | es | auto: the window's OpenGL, desktop 3.3 or\nES 3.0 (default auto: desktop where it can be made,\nelse ES)",
            "--gl needs desktop, es or auto", [&o](const std::string& v) {
              const auto gl = engine::ParseGlProfile(v);
              // An unknown word leaves the profile at its default and is refused by the next line.
              if (gl) o.gl = *gl;
              return gl.has_value();
            });
  cli.Value(game, "--draw-from", "N",
            "open the window only at frame N; the frames before\nrun headless on the manual clock (pictures late in a\nrun, cheaply)",
            "--draw-from needs a frame of at least 0", Count(o.drawFrom, 0, kMost));
  cli.Value(game, "--scene", "NAME", "start in another scene (Main skips the start-up; ragdoll-demo)",
            "--scene needs a scene name", Text(o.scene));
  cli.Value(game, "--backend", "B",
            "embedded (default: a loopback backend inside the\ngame), a URL of a running trapfall-backend, or none\n(the production addresses)",
            "--backend needs embedded, none or an http:// address", [&o](const std::string& v) {
              if (v != "embedded" && v != "none" && !v.starts_with("http://") && !v.starts_with("https://"))
                return false;
              o.backend = v;
              return true;
            });
  cli.Value(game, "--http-timeout", "S", "upper bound of every HTTP request in seconds (default 10)",
            "--http-timeout needs a number of seconds above 0 (at most 600)", [&o](const std::string& v) {
              double s = 0;
              // Zero is refused here, unlike for --seconds; exactly 600 is still accepted.
              if (!ParseNumber(v, s) || !(s > 0) || s > 600) return false;
              o.httpTimeout = s;
              return true;
            });
  cli.Flag(game, "--verbose", "echo the engine log to the console", o.verbose);
  cli.Flag(game, "--fps", "show the frame time on screen; the trace reports it", o.fps);
  cli.Flag(game, "--startup-cpu", "print the process CPU start-up took to the first\nframe of Main", o.startupCpu);
  cli.Flag(game, "--manual-clock", "exactly 1/60 s per frame even in a window\n(reproducible screenshots)",
           o.manualClock);

  CommandLine::Command prefs = cli.Subcommand("prefs", "print every stored preference as JSON");
  // Registered again because options after "prefs" are read by that command, not by the game. Both
  // write the same field, and checks run in typed order, so in "--data-dir a prefs --data-dir b"
  // the folder is b.
  cli.Value(prefs, "--data-dir", "DIR", "where preferences and saves live", "--data-dir needs a folder",
            Text(o.dataDir));
  // No options are added to this command: its arguments are for the simulator's own parser.
  CommandLine::Command simulate =
      cli.PassThrough("simulate", "the balance simulator (trapfall simulate --help)");

  CliResult result = cli.Parse(args);
  // Values stored before a refusal are dropped with the local object, so the caller cannot see a
  // half-filled one.
  if (result.kind != CliResult::Kind::Run) return {std::nullopt, result};
  if (cli.Chosen(prefs)) o.command = Options::Command::Prefs;
  if (cli.Chosen(simulate)) {
    o.command = Options::Command::Simulate;
    // Copied out because the CommandLine is gone once this function returns.
    o.simulateArgs = cli.Passed(simulate);
  }
  // Without a subcommand, the command field keeps its default.
  return {o, result};
}

}  // namespace app
