/*
 * Reads the process's CPU time once, when the first frame that began in Main has finished;
 * BeforeFrame and AfterFrame must bracket each world step in that order.
 */
#include "app/lib/startup_cpu.h"

#include <sys/resource.h>

#include <cstdio>

#include "engine/core/world.h"

namespace app {

void StartupCpu::BeforeFrame(const engine::World& world) {
  // Once milliseconds_ is set this stays false, so a later return to Main cannot replace the
  // reading.
  inMainFrame_ = !milliseconds_ && world.activeSceneName() == kMainScene;
}

void StartupCpu::AfterFrame() {
  if (!inMainFrame_) return;
  inMainFrame_ = false;
  milliseconds_ = ProcessCpuMilliseconds();
}

std::string StartupCpu::Line() const {
  if (!milliseconds_) return "trapfall: the run ended before the first frame of Main";
  char line[128];
  std::snprintf(line, sizeof line, "trapfall: start-up took %.1f ms of process CPU to the first frame of Main",
                *milliseconds_);
  return line;
}

double StartupCpu::ProcessCpuMilliseconds() {
  rusage use{};
  if (::getrusage(RUSAGE_SELF, &use) != 0) return 0;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

}  // namespace app
