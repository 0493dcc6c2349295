#pragma once
#include "app/lib/options.h"

namespace app {

// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);
// Prints every stored preference as one JSON object.
int PrintPrefs(const Options& options);

}  // namespace app
