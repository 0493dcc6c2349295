#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

// PNG captures of drawn frames: one on request, or one every N frames into a folder.
class Screenshot {
 public:
  // The next drawn frame is written to `path`.
  void Request(std::filesystem::path path);
  // Every `frames` frames (by the world's frame count) a file "frame_000120.png" goes into `folder`;
  // 0 or less stops the series.
  void Every(int frames, std::filesystem::path folder);

  bool HasPending() const { return !requests_.empty(); }
  bool Due(int64_t frame) const;
  // Writes the frame to every file due; failures are logged.
  void Deliver(int64_t frame, const uint8_t* rgba, int width, int height);
  // Forgets requests that no frame will answer (headless).
  void DropPending() { requests_.clear(); }

  int written() const { return written_; }
  const std::filesystem::path& lastWritten() const { return last_; }

  // RGBA rows, top row first. Written beside the target and renamed over it: never half a file.
  static bool WritePng(const std::filesystem::path& path, const uint8_t* rgba, int width, int height);

 private:
  std::vector<std::filesystem::path> requests_;
  int every_ = 0;
  std::filesystem::path folder_;
  int written_ = 0;
  std::filesystem::path last_;
};

}  // namespace engine
