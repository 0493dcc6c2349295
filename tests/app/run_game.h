#pragma once
// Starting the game as a separate process and reading back the pictures it writes.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app_test {

// Runs the program (stdout to `out`, stderr to `err` when given); its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& out = std::nullopt,
               const std::optional<std::filesystem::path>& err = std::nullopt);
// xvfb-run when installed, else none.
const char* XvfbRun();
// The game built beside the tests.
std::string GamePath();

// The stand-in backend (trapfall-backend) as its own process, serving `content` on a free loopback
// port; stopped when this goes. url() is empty when it did not come up.
class Backend {
 public:
  Backend(const std::filesystem::path& content, const std::filesystem::path& out);
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  const std::string& url() const { return url_; }

 private:
  int pid_ = 0;
  std::string url_;
};

// A copy of the shipped backend content with some remote values replaced.
void CopyBackend(const std::filesystem::path& to, const std::vector<std::pair<std::string, std::string>>& remoteValues);
std::string ReadFile(const std::filesystem::path& file);

// An RGB picture; positions are fractions of the width and of the height from the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::filesystem::path& png);
  const unsigned char* At(double fx, double fy) const;
  // Share of the pixels in the box (fractions of the width, and of the height from the top) that pass,
  // sampling every third pixel.
  double Share(double x0, double y0, double x1, double y1, const std::function<bool(const unsigned char*)>& test) const;
};

}  // namespace app_test
