/*
 * Starts the program: a leading `simulate` passes the remaining arguments to the sweep simulator,
 * and otherwise the parsed options choose between printing help, printing prefs and running the
 * game.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/lib/options.h"
#include "app/lib/runner.h"
#include "app/simulate/simulate.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "simulate") return app::simulate::Main({args.begin() + 1, args.end()});
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "trapfall: %s\n\n%s", parsed.error.c_str(), app::Usage());
    // Status 2 with the usage text on stderr; asked-for help goes to stdout with 0.
    return 2;
  }
  const app::Options& options = *parsed.options;
  switch (options.command) {
    case app::Options::Command::Help:
      std::printf("%s", app::Usage());
      return 0;
    case app::Options::Command::Prefs:
      return app::PrintPrefs(options);
    case app::Options::Command::Play:
      break;
  }
  return app::RunGame(options);
}
