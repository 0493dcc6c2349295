#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace app::simulate {

// The sweep's progress on the terminal: games done of the total, time elapsed and an estimate of the
// rest. Redrawn in place on a terminal; a line every tenth of the way otherwise.
class Progress {
 public:
  Progress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

  void Start(int total);
  void Update(int done, int running);
  // Clears the bar so the next lines start clean.
  void Finish();

  // "[#######.....] 37/160 games, 4 playing, 0:42 elapsed, about 1:10 left"
  static std::string Line(int done, int total, int running, double elapsed);

 private:
  std::FILE* out_;
  bool terminal_;
  int total_ = 0;
  int lastTenth_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace app::simulate
