/*
 * Shows how far a sweep has got, as one line redrawn in place or as separate lines for a log.
 * Start sets the total and the clock that Update measures from, so it comes first.
 */
#include "app/simulate/progress.h"

namespace app::simulate {
namespace {

constexpr int kBarWidth = 24;

std::string Clock(double seconds) {
  // Rounds before splitting, so 59.6 gives 1:00.
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string Progress::Line(int done, int total, int running, double elapsed) {
  // Rounds down: 37 of 160 fills 5 of 24 cells. `done` must not exceed `total`, or the dotted part
  // gets a negative length.
  const int filled = total > 0 ? done * kBarWidth / total : kBarWidth;
  std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  bar += std::to_string(done) + "/" + std::to_string(total) + " games";
  if (running > 0) bar += ", " + std::to_string(running) + " playing";
  bar += ", " + Clock(elapsed) + " elapsed";
  // Assumes the average pace holds: 40 of 160 games in 60 s leaves 180 s.
  if (done > 0 && done < total) bar += ", about " + Clock(elapsed / done * (total - done)) + " left";
  return bar;
}

void Progress::Start(int total) {
  total_ = total;
  start_ = lastDraw_ = std::chrono::steady_clock::now();
  Update(0, 0);
}

void Progress::Update(int done, int running) {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (terminal_) {
    // The first and last states skip the 200 ms limit.
    if (done != total_ && done != 0 && now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    std::fprintf(out_, "\r\033[K%s", Line(done, total_, running, elapsed).c_str());
  } else {
    const int tenth = total_ > 0 ? done * 10 / total_ : 10;
    // lastTenth_ starts at -1, so 0 is printed too.
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "%s\n", Line(done, total_, running, elapsed).c_str());
  }
  std::fflush(out_);
}

void Progress::Finish() {
  if (terminal_) std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
}

}  // namespace app::simulate
