#include "app/lib/options.h"

#include <charconv>
#include <limits>

namespace app {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

const char* Usage() {
  return "usage: trapfall [options]\n"
         "       trapfall prefs [--data-dir DIR]   print every stored preference as JSON\n"
         "       trapfall simulate [options]       the balance simulator (trapfall simulate --help)\n"
         "\n"
         "options:\n"
         "  --headless          run without a window (also the default without a display)\n"
         "  --bot               let the built-in player play\n"
         "  --player P          how it plays: novice, casual, expert (default) or a player file\n"
         "  --levels N          stop after N won levels\n"
         "  --frames N          run N frames, then quit\n"
         "  --seconds S         run S seconds of game frames, then quit\n"
         "  --seed S            seed of the run's random numbers (default 1)\n"
         "  --device D          phone | tall | tablet | WxH@DPI (default phone)\n"
         "  --data-dir DIR      where preferences and saves live\n"
         "  --max-save-mb N     a save or preferences file beyond N megabytes is damaged (default 4)\n"
         "  --lang L            language code, overrides the system language\n"
         "  --trace FILE        write one JSON line per game event\n"
         "  --screenshot DIR    write PNG screenshots (windowed only)\n"
         "  --screenshot-every N  frames between screenshots (default 30)\n"
         "  --gl G              desktop | es | auto: the window's OpenGL, desktop 3.3 or ES 3.0\n"
         "                      (default auto: desktop where it can be made, else ES)\n"
         "  --draw-from N       open the window only at frame N; the frames before run headless\n"
         "                      on the manual clock (pictures late in a run, cheaply)\n"
         "  --scene NAME        start in another scene (Main skips the start-up; ragdoll-demo)\n"
         "  --backend B         embedded (default: a loopback backend inside the game), a URL of a\n"
         "                      running trapfall-backend, or none (the production addresses)\n"
         "  --http-timeout S    upper bound of every HTTP request in seconds (default 10)\n"
         "  --verbose           echo the engine log to the console\n"
         "  --fps               show the frame time on screen; the trace reports it\n"
         "  --startup-cpu       print the process CPU start-up took to the first frame of Main\n"
         "  --manual-clock      exactly 1/60 s per frame even in a window (reproducible screenshots)\n"
         "  --help              this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  Options o;
  size_t i = 0;
  if (!args.empty() && args[0] == "prefs") {
    o.command = Options::Command::Prefs;
    i = 1;
  }
  auto value = [&](const std::string& flag, std::string& out) -> bool {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    (void)flag;
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    auto fail = [&](const std::string& why) { return ParseResult{std::nullopt, why}; };
    bool prefsOnly = o.command == Options::Command::Prefs;
    if (a == "--help" || a == "-h") {
      o.command = Options::Command::Help;
    } else if (a == "--data-dir") {
      if (!value(a, v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (prefsOnly) {
      return fail("unknown option for prefs: " + a);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--player") {
      if (!value(a, v) || v.empty()) return fail("--player needs novice, casual, expert or a player file");
      o.player = v;
      o.bot = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--fps") {
      o.fps = true;
    } else if (a == "--startup-cpu") {
      o.startupCpu = true;
    } else if (a == "--manual-clock") {
      o.manualClock = true;
    } else if (a == "--frames") {
      int n = 0;
      if (!value(a, v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a count of at least 0");
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(a, v) || !ParseNumber(v, s) || !(s >= 0) || s > 1e7) return fail("--seconds needs a number of seconds");
      o.seconds = s;
    } else if (a == "--levels") {
      int n = 0;
      if (!value(a, v) || !ParseNumber(v, n) || n < 1) return fail("--levels needs a count of at least 1");
      o.levels = n;
    } else if (a == "--seed") {
      uint32_t s = 0;
      if (!value(a, v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
      o.seed = s;
      o.seedGiven = true;
    } else if (a == "--device") {
      if (!value(a, v)) return fail("--device needs phone, tall, tablet or WxH@DPI");
      o.device = v;
    } else if (a == "--lang") {
      if (!value(a, v) || v.empty()) return fail("--lang needs a language code");
      o.lang = v;
    } else if (a == "--trace") {
      if (!value(a, v) || v.empty()) return fail("--trace needs a file");
      o.trace = v;
    } else if (a == "--screenshot") {
      if (!value(a, v) || v.empty()) return fail("--screenshot needs a folder");
      o.screenshotDir = v;
    } else if (a == "--gl") {
      const auto gl = value(a, v) ? engine::ParseGlProfile(v) : std::nullopt;
      if (!gl) return fail("--gl needs desktop, es or auto");
      o.gl = *gl;
    } else if (a == "--draw-from") {
      int n = 0;
      if (!value(a, v) || !ParseNumber(v, n) || n < 0) return fail("--draw-from needs a frame of at least 0");
      o.drawFrom = n;
    } else if (a == "--screenshot-every") {
      int n = 0;
      if (!value(a, v) || !ParseNumber(v, n) || n < 1) return fail("--screenshot-every needs a count of at least 1");
      o.screenshotEvery = n;
    } else if (a == "--max-save-mb") {
      int n = 0;
      if (!value(a, v) || !ParseNumber(v, n) || n < 1 || n > 1 << 20)
        return fail("--max-save-mb needs a whole number of megabytes from 1 to 1048576");
      o.maxSaveMegabytes = n;
    } else if (a == "--scene") {
      if (!value(a, v) || v.empty()) return fail("--scene needs a scene name");
      o.scene = v;
    } else if (a == "--backend") {
      if (!value(a, v) || v.empty()) return fail("--backend needs embedded, none or an http:// address");
      if (v != "embedded" && v != "none" && !v.starts_with("http://") && !v.starts_with("https://"))
        return fail("--backend needs embedded, none or an http:// address, not \"" + v + "\"");
      o.backend = v;
    } else if (a == "--http-timeout") {
      double s = 0;
      if (!value(a, v) || !ParseNumber(v, s) || !(s > 0) || s > 600)
        return fail("--http-timeout needs a number of seconds above 0 (at most 600)");
      o.httpTimeout = s;
    } else {
      return fail("unknown option: " + a);
    }
  }
  return {o, ""};
}

}  // namespace app
