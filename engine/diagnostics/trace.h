#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct TimeState;

// The run's trace: one JSON object per line for each event that matters, stamped with the frame
// and the game time. Optionally echoed to the console as a readable progress line.
class TraceLog {
 public:
  explicit TraceLog(const TimeState& time) : time_(time) {}
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  bool Open(const std::filesystem::path& file);
  void Close();
  void SetConsoleEcho(bool echo) { echo_ = echo; }
  bool Enabled() const { return file_ != nullptr || echo_; }
  void Emit(std::string_view event);
  void Emit(std::string_view event, const nlohmann::json& fields);
  size_t EmittedCount() const { return emitted_; }

 private:
  const TimeState& time_;
  std::FILE* file_ = nullptr;
  bool echo_ = false;
  size_t emitted_ = 0;
};

// Shorthands on the current world's trace; cheap when tracing is off.
struct Trace {
  static bool Enabled();
  static void Emit(std::string_view event);
  static void Emit(std::string_view event, const nlohmann::json& fields);
};

}  // namespace engine
