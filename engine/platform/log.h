#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// The engine's debug log. Lines are kept in memory (so tests can assert on them) and optionally
// echoed to stderr. The World owns its sink and makes it current; LogInfo/LogWarning/LogError write
// to whichever sink is current.
class LogSink {
public:
    using Line = std::pair<LogLevel, std::string>;

    explicit LogSink(bool echoToStderr = false);

    void Write(LogLevel level, std::string_view message);

    void SetEcho(bool echoToStderr) { echo_ = echoToStderr; }
    bool Echo() const { return echo_; }

    // capture
    const std::vector<Line>& Captured() const { return captured_; }
    void ClearCaptured();
    // The oldest lines are dropped beyond this many, so a long run does not grow without end.
    void SetCaptureLimit(std::size_t maxLines);
    // True when some captured line holds `fragment` (at the given level, when one is given).
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;

    // the current sink
    // nullptr restores the process default sink (echo on).
    static void SetCurrent(LogSink* sink);
    static LogSink& Current();

private:
    std::mutex mutex_;
    bool echo_ = false;
    std::size_t captureLimit_ = 4096;
    std::vector<Line> captured_;
};

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

}  // namespace engine
