#pragma once

#include <cstddef>
#include <memory>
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
// to whichever sink is current. Capturing takes no heap block once the sink has written its first
// line: the text goes back to back into one buffer, so logging in play costs no allocation.
class LogSink {
public:
    // The text stays valid until the line is dropped or the capture cleared.
    using Line = std::pair<LogLevel, std::string_view>;
    // Room for captured text (about a thousand lines); the oldest lines make way when it is full.
    static constexpr std::size_t kCaptureBytes = 64 * 1024;
    // A full buffer frees this much at once, so the kept text moves once per many lines, not at each.
    static constexpr std::size_t kFreedWhenFull = kCaptureBytes / 4;
    // A longer line is kept cut to this length (the echo shows it whole).
    static constexpr std::size_t kMaxCapturedLineBytes = 4 * 1024;

    explicit LogSink(bool echoToStderr = false);

    void Write(LogLevel level, std::string_view message);

    // Echo of every line, or of none.
    void SetEcho(bool echoToStderr) { echoFrom_ = echoToStderr ? LogLevel::Info : kEchoNothing; }
    // Echo of the lines at `minimum` and above: a player's console shows warnings and errors.
    void SetEchoFrom(LogLevel minimum) { echoFrom_ = minimum; }
    bool Echo() const { return echoFrom_ == LogLevel::Info; }
    bool Echoes(LogLevel level) const { return static_cast<int>(level) >= static_cast<int>(echoFrom_); }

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
    static constexpr LogLevel kEchoNothing = static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1);

    void EchoLine(LogLevel level, std::string_view message);
    void Capture(LogLevel level, std::string_view message);
    void DropOldest(std::size_t count);
    // Moves the kept text to the front of the buffer, dropping old lines until `bytes` more fit
    // with kFreedWhenFull to spare.
    void MakeRoom(std::size_t bytes);

    std::mutex mutex_;
    LogLevel echoFrom_ = kEchoNothing;
    std::size_t captureLimit_ = 4096;
    std::vector<Line> captured_;
    std::unique_ptr<char[]> text_;
    std::size_t textEnd_ = 0;
};

// Many lines of one kind (one per damaged record of a file): the first few are written, the rest
// counted and summed up in one line by Finish().
class CappedLog {
public:
    explicit CappedLog(LogLevel level, std::size_t limit = 10) : level_(level), limit_(limit) {}
    void Write(std::string_view message);
    // "<n> more <what>" when lines were held back since the last Finish.
    void Finish(std::string_view what);
    std::size_t Written() const { return written_; }
    std::size_t HeldBack() const { return heldBack_; }

private:
    LogLevel level_;
    std::size_t limit_;
    std::size_t written_ = 0;
    std::size_t heldBack_ = 0;
};

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

}  // namespace engine
