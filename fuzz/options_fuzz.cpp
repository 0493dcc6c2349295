// The command line: arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/lib/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back().push_back(static_cast<char>(data[i]));
  }
  app::ParseResult result = app::ParseOptions(args);
  // Options exactly when the game runs, and a refusal always says why.
  if (result.options.has_value() != (result.stop.kind == app::CliResult::Kind::Run)) __builtin_trap();
  if (result.stop.kind == app::CliResult::Kind::UsageError && result.stop.text.empty()) __builtin_trap();
  if (result.options) {
    const app::Options& o = *result.options;
    if (o.frames && *o.frames < 0) __builtin_trap();
    if (o.levels && *o.levels < 1) __builtin_trap();
    if (o.screenshotEvery < 1) __builtin_trap();
    if (o.seconds && !(*o.seconds >= 0)) __builtin_trap();
  }
  return 0;
}
