#include "engine/platform/log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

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
    if (Echoes(level)) {
        // One write per line so lines from several sinks do not interleave mid-line.
        std::string line;
        line.reserve(message.size() + 12);
        line += '[';
        line += LogLevelName(level);
        line += "] ";
        line += message;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (captureLimit_ == 0) return;
    if (captured_.size() >= captureLimit_) {
        captured_.erase(captured_.begin(), captured_.begin() + (captured_.size() - captureLimit_ + 1));
    }
    captured_.emplace_back(level, std::string(message));
}

void LogSink::ClearCaptured() {
    std::lock_guard lock(mutex_);
    captured_.clear();
}

void LogSink::SetCaptureLimit(std::size_t maxLines) {
    std::lock_guard lock(mutex_);
    captureLimit_ = maxLines;
    if (captured_.size() > captureLimit_) {
        captured_.erase(captured_.begin(), captured_.begin() + (captured_.size() - captureLimit_));
    }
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
