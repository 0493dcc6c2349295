/*
 * Appends JSON lines to one service's file through a descriptor that the first event opens and
 * that stays open until destruction or a failure. Append, which takes a JSON object, and Begin
 * with Commit, which fill the reusable line, both go through Open and then Write. size_ ties the
 * steps together: the tail repair sets it, a completed write advances it, and Fail cuts the file
 * back to it. Once failed_ is set, Open refuses for the rest of the object's life.
 */
#include "services/analytics/analytics_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"

namespace services {

AnalyticsFile::~AnalyticsFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool AnalyticsFile::Open() {
  if (fd_ >= 0) return true;
  // Having no current world is not a failure: failed_ stays unset, so a later event tries again.
  if (failed_ || !engine::World::HasCurrent()) return false;
  std::string relName = "analytics/" + service_ + ".jsonl";
  auto path = engine::World::Current().dataFolder().PathOf(relName);
  std::error_code ec;
  if (path) std::filesystem::create_directories(path->parent_path(), ec);
  // Reading is needed too, because the tail repair looks at the file's end through the same
  // descriptor.
  if (path) fd_ = ::open(path->c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    failed_ = true;
    engine::LogError("The " + service_ + " analytics file " + relName + " cannot be written (" +
                     std::strerror(errno) + "); its events are dropped");
    return false;
  }
  if (!RepairTornTail(relName)) {
    ::close(fd_);
    fd_ = -1;
    failed_ = true;
    return false;
  }
  return true;
}

bool AnalyticsFile::RepairTornTail(const std::string& relName) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    engine::LogError("The " + service_ + " analytics file " + relName + " cannot be read (" + std::strerror(errno) +
                     "); its events are dropped");
    return false;
  }
  size_ = info.st_size;
  // Back from the end to the last line break: what follows it is a torn line.
  long long keep = size_;
  char chunk[4096];
  // With 5000 bytes and the last line break at offset 899, the first pass reads 904 to 4999 and
  // finds none, the second reads 0 to 903 and sets keep to 900. A file without any line break ends
  // at 0 and is emptied.
  while (keep > 0) {
    const long long from = keep > static_cast<long long>(sizeof chunk) ? keep - static_cast<long long>(sizeof chunk) : 0;
    const ssize_t got = ::pread(fd_, chunk, static_cast<size_t>(keep - from), from);
    if (got != keep - from) {
      engine::LogError("The " + service_ + " analytics file " + relName + " cannot be read; its events are dropped");
      return false;
    }
    const char* end = chunk + got;
    const char* at = end;
    while (at > chunk && at[-1] != '\n') --at;
    if (at > chunk) {
      keep = from + (at - chunk);
      break;
    }
    keep = from;
  }
  if (keep == size_) return true;
  if (::ftruncate(fd_, keep) != 0) {
    engine::LogError("The " + service_ + " analytics file " + relName + " ends in a torn line that cannot be cut off (" +
                     std::strerror(errno) + "); its events are dropped");
    return false;
  }
  engine::LogWarning("The " + service_ + " analytics file " + relName + " ended in a torn line of " +
                     std::to_string(size_ - keep) + " bytes; it is cut off");
  size_ = keep;
  return true;
}

void AnalyticsFile::Append(std::string_view name, nlohmann::ordered_json fields) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics", {{"service", service_}, {"name", name}});
  if (!Open()) return;
  nlohmann::ordered_json line;
  line["frame"] = engine::World::Current().time().frameCount;
  line["name"] = name;
  // A field called "frame" or "name" replaces the stamped value, since both are keys of the same
  // object.
  for (auto& item : fields.items()) line[item.key()] = item.value();
  std::string text = line.dump();
  text.push_back('\n');
  Write(text);
}

// There is one line per file object, so a second Begin before Commit discards what the first one
// collected.
JsonLine& AnalyticsFile::Begin(std::string_view name) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics", {{"service", service_}, {"name", name}});
  line_.Clear();
  line_.BeginObject().Key("frame").Int(engine::World::HasCurrent() ? engine::World::Current().time().frameCount : 0);
  line_.Key("name").Text(name);
  return line_;
}

void AnalyticsFile::Commit() {
  // Closes only the object Begin opened; the caller has already closed any array or object of its
  // own.
  line_.EndObject();
  line_.buffer().push_back('\n');
  if (Open()) Write(line_.text());
  line_.Clear();
}

void AnalyticsFile::Write(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t wrote = ::write(fd_, rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      Fail(wrote < 0 ? std::strerror(errno) : "nothing was written");
      return;
    }
    // A write may take only part of the text; the loop goes on with the remainder.
    rest.remove_prefix(static_cast<size_t>(wrote));
  }
  // Advanced only after the whole line is written, so Fail can still cut back to the line before.
  size_ += static_cast<long long>(text.size());
}

void AnalyticsFile::Fail(const std::string& why) {
  // Part of the line may be on disk: cut it off, so that the file ends with a whole line.
  std::string cut = ::ftruncate(fd_, size_) == 0 ? std::string()
                                                 : std::string("; its torn last line is cut off at the next start");
  engine::LogError("The " + service_ + " analytics file cannot be written (" + why + "); its events are dropped" + cut);
  ::close(fd_);
  fd_ = -1;
  failed_ = true;
}

}  // namespace services
