#pragma once
// Starting the game as a separate process and reading back the pictures it writes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app_test {

// Runs the program (stdout to `out` when given); its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& out = std::nullopt);
// xvfb-run when installed, else none.
const char* XvfbRun();
// The game built beside the tests.
std::string GamePath();

// An RGB picture; positions are fractions of the width and of the height from the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::filesystem::path& png);
  const unsigned char* At(double fx, double fy) const;
};

}  // namespace app_test
