#include "engine/platform/log.h"
#include <cstdio>
namespace engine {
void LogInfo(std::string_view m) { std::fprintf(stderr, "%.*s\n", (int)m.size(), m.data()); }
void LogWarning(std::string_view m) { std::fprintf(stderr, "%.*s\n", (int)m.size(), m.data()); }
void LogError(std::string_view m) { std::fprintf(stderr, "%.*s\n", (int)m.size(), m.data()); }
}
