/*
 * Collects screenshot requests and writes them as PNG files once pixels are available. The caller
 * asks Due with the frame number and, if it is true, passes the pixels to Deliver, which writes
 * one file per waiting path plus one for the periodic capture.
 */
#include "engine/render/screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "engine/platform/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

// Appends, so the encoder may hand over its output in any number of pieces.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

void Screenshot::Request(std::filesystem::path path) { requests_.push_back(std::move(path)); }

void Screenshot::Every(int frames, std::filesystem::path folder) {
  // Zero or a negative count turns periodic capture off, which also keeps the modulo in Due and
  // Deliver from dividing by zero.
  every_ = frames > 0 ? frames : 0;
  folder_ = std::move(folder);
}

bool Screenshot::Due(int64_t frame) const { return !requests_.empty() || (every_ > 0 && frame % every_ == 0); }

void Screenshot::Deliver(int64_t frame, const uint8_t* rgba, int width, int height) {
  std::vector<std::filesystem::path> targets;
  // Takes the requests out before writing, so a path that fails is logged once and not tried
  // again.
  targets.swap(requests_);
  if (every_ > 0 && frame % every_ == 0) {
    char name[40];
    // Frame 42 becomes frame_000042.png; the padding makes names sort in frame order up to six
    // digits.
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frame));
    targets.push_back(folder_ / name);
  }
  for (const auto& path : targets) {
    if (WritePng(path, rgba, width, height)) {
      ++written_;
      last_ = path;
    }
  }
}

bool Screenshot::WritePng(const std::filesystem::path& path, const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) {
    LogError("Screenshot " + path.string() + ": no pixels to write");
    return false;
  }
  std::string png;
  if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba, width * 4)) {
    LogError("Screenshot " + path.string() + ": PNG encoding failed");
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temporary = path;
  // Written under a temporary name and renamed only when complete, so a half-written image never
  // appears under the final path.
  temporary += ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing flushes buffered bytes, so a full disk may show up only here.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) {
    ec.clear();
    std::filesystem::rename(temporary, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    LogError("Screenshot " + path.string() + ": cannot write the file");
    return false;
  }
  return true;
}

}  // namespace engine
