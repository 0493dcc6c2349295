#include "engine/platform/resource_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/sdl_library.h"

namespace engine {
namespace {

// Through the window library's file stream; none when it cannot be opened or read whole.
std::optional<std::string> ReadStream(const SdlLibrary& sdl, const std::filesystem::path& file) {
  SDL_RWops* stream = sdl.RWFromFile(file.c_str(), "rb");
  if (!stream) return std::nullopt;
  struct Closer {
    SDL_RWops* stream;
    ~Closer() { stream->close(stream); }
  } closer{stream};
  const Sint64 size = stream->size(stream);
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  size_t filled = 0;
  for (;;) {
    // A stream without a size (or one that grew) is read to its end.
    if (filled == bytes.size()) bytes.resize(bytes.size() + 4096);
    const size_t got = stream->read(stream, bytes.data() + filled, 1, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadDiskFile(const std::filesystem::path& file) {
  // One open, one size query and as few reads as the size allows: start-up reads every asset once.
  // Non-blocking, so a pipe or device under an asset's name is refused rather than waited on.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  for (;;) {
    // A file that grew since the size was taken is read to its end.
    if (filled == text.size()) text.resize(text.size() + 4096);
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return text;
}

std::optional<std::string> ReadResourceFile(const std::filesystem::path& file) {
  const SdlLibrary* sdl = SdlLibrary::IfOpen();
  if (!sdl) return ReadDiskFile(file);
  // The library's streams open anything by name: what is on disk must be a plain file (a pipe
  // under an asset's name is refused, not waited on). A name not on disk may be the package's.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return std::nullopt;
  return ReadStream(*sdl, file);
}

}  // namespace engine
