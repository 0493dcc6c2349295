/*
 * Writes a service's events as JSON lines, either from a finished JSON object through Append or
 * from a line built in place between Begin and Commit. Both routes open the file on demand and
 * flush after each line. A failure to open or write sets failed_, after which later events are
 * dropped.
 */
#include "services/analytics/analytics_file.h"

#include <filesystem>
#include <system_error>

#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"

namespace services {

AnalyticsFile::~AnalyticsFile() {
  if (file_) std::fclose(file_);
}

bool AnalyticsFile::Open() {
  if (file_) return true;
  // Having no current world is not a failure: failed_ stays clear, so a later event tries again.
  if (failed_ || !engine::World::HasCurrent()) return false;
  std::string relName = "analytics/" + service_ + ".jsonl";
  auto path = engine::World::Current().dataFolder().PathOf(relName);
  std::error_code ec;
  if (path) std::filesystem::create_directories(path->parent_path(), ec);
  if (path) file_ = std::fopen(path->c_str(), "ab");
  if (!file_) {
    failed_ = true;
    engine::LogError("The " + service_ + " analytics file " + relName + " cannot be written; its events are dropped");
    return false;
  }
  return true;
}

void AnalyticsFile::Append(std::string_view name, nlohmann::ordered_json fields) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics", {{"service", service_}, {"name", name}});
  if (!Open()) return;
  nlohmann::ordered_json line;
  line["frame"] = engine::World::Current().time().frameCount;
  line["name"] = name;
  // A field named "frame" or "name" replaces the value set above.
  for (auto& item : fields.items()) line[item.key()] = item.value();
  std::string text = line.dump();
  text.push_back('\n');
  Write(text);
}

JsonLine& AnalyticsFile::Begin(std::string_view name) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics", {{"service", service_}, {"name", name}});
  // The one line buffer is shared, so a second Begin before Commit discards the unfinished event.
  line_.Clear();
  line_.BeginObject().Key("frame").Int(engine::World::HasCurrent() ? engine::World::Current().time().frameCount : 0);
  line_.Key("name").Text(name);
  return line_;
}

void AnalyticsFile::Commit() {
  line_.EndObject();
  line_.buffer().push_back('\n');
  if (Open()) Write(line_.text());
  line_.Clear();
}

void AnalyticsFile::Write(const std::string& text) {
  // Flushing per line keeps finished events out of the process's buffer if the game crashes.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    engine::LogError("The " + service_ + " analytics file cannot be written; its events are dropped");
    std::fclose(file_);
    file_ = nullptr;
    failed_ = true;
  }
}

}  // namespace services
