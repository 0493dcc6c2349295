#pragma once
#include <string_view>
#include <utility>
#include <string>
#include <vector>

namespace engine {
// Placeholder until the platform layer lands.
enum class LogLevel { Info, Warning, Error };
void LogInfo(std::string_view);
void LogWarning(std::string_view);
void LogError(std::string_view);
}
