/*
 * Parses the command line once, then hands over to one command, whose return value becomes the
 * exit status.
 */
#include <string>
#include <vector>

#include "app/lib/options.h"
#include "app/lib/runner.h"
#include "app/simulate/simulate.h"

int main(int argc, char** argv) {
  app::ParseResult parsed = app::ParseOptions({argv + 1, argv + argc});
  // Without options nothing runs; the exit status is 2 if Finish gives none.
  if (!parsed.options) return app::Finish(parsed.stop).value_or(2);
  const app::Options& options = *parsed.options;
  switch (options.command) {
    case app::Options::Command::Simulate:
      return app::simulate::Main(options.simulateArgs);
    case app::Options::Command::Prefs:
      return app::PrintPrefs(options);
    case app::Options::Command::Play:
      // Leaves the switch for the game run below.
      break;
  }
  return app::RunGame(options);
}
