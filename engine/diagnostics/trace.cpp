/*
 * Turns events into JSON lines in a file and, when echo is on, into console text. Each call on the
 * static shorthands looks up the current world and forwards to its log, or does nothing when there
 * is no world or no sink. Both sinks are served by the one Emit that takes fields.
 */
#include "engine/diagnostics/trace.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {

TraceLog::~TraceLog() { Close(); }

bool TraceLog::Open(const std::filesystem::path& file) {
  Close();
  std::error_code ec;
  // A failure to create the directories is not reported here; the open that follows fails and logs
  // it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  file_ = std::fopen(file.c_str(), "w");
  if (!file_) {
    LogError("Cannot write the trace file " + file.string());
    return false;
  }
  return true;
}

void TraceLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void TraceLog::Emit(std::string_view event) { Emit(event, nlohmann::json::object()); }

void TraceLog::Emit(std::string_view event, const nlohmann::json& fields) {
  if (!Enabled()) return;
  ++emitted_;
  nlohmann::ordered_json line;
  line["frame"] = time_.frameCount;
  // Rounds to milliseconds: 1.23456 becomes 1235 / 1000 = 1.235.
  line["t"] = std::round(time_.time * 1000.0) / 1000.0;
  line["event"] = event;
  // A field named "frame", "t" or "event" replaces the stamp above.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (file_) {
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    // Flushed per line, so a crash of the process keeps the lines already emitted.
    std::fflush(file_);
  }
  if (echo_) {
    std::string text = "[" + std::to_string(time_.frameCount) + "] " + std::string(event);
    if (fields.is_object())
      for (auto it = fields.begin(); it != fields.end(); ++it) text += " " + it.key() + "=" + it.value().dump();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
}

bool Trace::Enabled() { return World::HasCurrent() && World::Current().trace().Enabled(); }
void Trace::Emit(std::string_view event) {
  if (Enabled()) World::Current().trace().Emit(event);
}

void Trace::Emit(std::string_view event, const nlohmann::json& fields) {
  if (Enabled()) World::Current().trace().Emit(event, fields);
}

}  // namespace engine
