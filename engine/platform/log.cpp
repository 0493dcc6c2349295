/*
 * Formats log lines for stderr and keeps the recent ones in a bounded buffer. The free functions
 * and CappedLog go through LogSink::Current() to Write, which echoes and captures under the sink's
 * mutex. Captured lines are views into one fixed block, so code that moves the text must also move
 * the views. The private helpers take no lock themselves and rely on their callers holding it.
 */
#include "engine/platform/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Not owned: a sink must outlive its time as the current one. Null stands for the default sink.
std::atomic<LogSink*> currentSink{nullptr};

LogSink& DefaultSink() {
    static LogSink sink(true);
    return sink;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "unknown";
}

LogSink::LogSink(bool echoToStderr) { SetEcho(echoToStderr); }

void LogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (Echoes(level)) EchoLine(level, message);
    if (captureLimit_ > 0) Capture(level, message);
}

void LogSink::EchoLine(LogLevel level, std::string_view message) {
    // One write per line so lines from several sinks do not interleave mid-line.
    char shortLine[512];
    const std::string_view name = LogLevelName(level);
    // The 4 covers '[', ']', the space and the newline: "ready" at Info gives 4 + 5 + 4 = 13
    // bytes.
    const std::size_t size = name.size() + message.size() + 4;
    std::string longLine;
    char* line = shortLine;
    if (size > sizeof(shortLine)) {
        longLine.resize(size);
        line = longLine.data();
    }
    char* at = line;
    *at++ = '[';
    at = std::copy(name.begin(), name.end(), at);
    *at++ = ']';
    *at++ = ' ';
    at = std::copy(message.begin(), message.end(), at);
    *at = '\n';
    std::fwrite(line, 1, size, stderr);
}

void LogSink::Capture(LogLevel level, std::string_view message) {
    if (!text_) {
        text_ = std::make_unique_for_overwrite<char[]>(kCaptureBytes);
        captured_.reserve(std::min<std::size_t>(captureLimit_, 4096));
    }
    message = message.substr(0, kMaxCapturedLineBytes);
    // One extra line goes to make place for the new one: at a limit of 3 with 3 held, 1 is
    // dropped.
    if (captured_.size() >= captureLimit_) DropOldest(captured_.size() - captureLimit_ + 1);
    if (textEnd_ + message.size() > kCaptureBytes) MakeRoom(message.size());
    char* at = text_.get() + textEnd_;
    std::memcpy(at, message.data(), message.size());
    captured_.emplace_back(level, std::string_view(at, message.size()));
    textEnd_ += message.size();
}

void LogSink::DropOldest(std::size_t count) {
    captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(std::min(count, captured_.size())));
    // Erasing drops only the views and leaves their text in the block; an empty capture can start
    // again at its front.
    if (captured_.empty()) textEnd_ = 0;
}

void LogSink::MakeRoom(std::size_t bytes) {
    // For a 100-byte line, old lines are dropped until at most 65536 - 16384 - 100 = 49052 bytes
    // remain.
    std::size_t drop = 0;
    const auto keptFrom = [&] {
        return drop < captured_.size() ? static_cast<std::size_t>(captured_[drop].second.data() - text_.get()) : textEnd_;
    };
    while (drop < captured_.size() && textEnd_ - keptFrom() + bytes + kFreedWhenFull > kCaptureBytes) ++drop;
    // Taken before DropOldest, since erasing shifts the indices and `drop` would then point at
    // another line.
    const std::size_t from = keptFrom();
    DropOldest(drop);
    if (captured_.empty()) return;
    std::memmove(text_.get(), text_.get() + from, textEnd_ - from);
    // The text has moved down by `from` bytes, so each view moves by the same distance.
    for (Line& line : captured_) line.second = std::string_view(line.second.data() - from, line.second.size());
    textEnd_ -= from;
}

void LogSink::ClearCaptured() {
    std::lock_guard lock(mutex_);
    captured_.clear();
    textEnd_ = 0;
}

void LogSink::SetCaptureLimit(std::size_t maxLines) {
    std::lock_guard lock(mutex_);
    captureLimit_ = maxLines;
    // A limit of 0 empties the capture, and Write then captures nothing more.
    if (captured_.size() > captureLimit_) DropOldest(captured_.size() - captureLimit_);
}

bool LogSink::Contains(std::string_view fragment) const {
    for (const auto& [lineLevel, text] : captured_) {
        if (text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

bool LogSink::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& [lineLevel, text] : captured_) {
        if (lineLevel == level && text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogSink::SetCurrent(LogSink* sink) { currentSink.store(sink); }

LogSink& LogSink::Current() {
    LogSink* sink = currentSink.load();
    return sink ? *sink : DefaultSink();
}

void CappedLog::Write(std::string_view message) {
    // With a limit of 10, 13 calls write ten lines and Finish reports "3 more ...".
    if (written_ >= limit_) {
        ++heldBack_;
        return;
    }
    ++written_;
    LogSink::Current().Write(level_, message);
}

void CappedLog::Finish(std::string_view what) {
    if (heldBack_ > 0) LogSink::Current().Write(level_, std::to_string(heldBack_) + " more " + std::string(what));
    written_ = heldBack_ = 0;
}

void LogInfo(std::string_view message) { LogSink::Current().Write(LogLevel::Info, message); }
void LogWarning(std::string_view message) { LogSink::Current().Write(LogLevel::Warning, message); }
void LogError(std::string_view message) { LogSink::Current().Write(LogLevel::Error, message); }

}  // namespace engine
