#pragma once
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace app {

// What start-up costs the player's device: the CPU of the whole process (every thread, user and
// system time) from exec to the moment the first frame of Main is done, read once, for
// `--startup-cpu`.
class StartupCpu {
 public:
  static constexpr const char* kMainScene = "Main";

  // Around each frame: a frame that begins in Main is Main's first frame once.
  void BeforeFrame(const engine::World& world);
  void AfterFrame();
  // Empty until Main's first frame is done.
  std::optional<double> milliseconds() const { return milliseconds_; }
  // The console line for the run summary.
  std::string Line() const;

  static double ProcessCpuMilliseconds();

 private:
  bool inMainFrame_ = false;
  std::optional<double> milliseconds_;
};

}  // namespace app
