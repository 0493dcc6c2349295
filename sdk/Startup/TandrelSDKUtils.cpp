/*
 * Small file helpers over the current world's data folder, which is looked up anew at each call.
 */
#include "sdk/Startup/TandrelSDKUtils.h"

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace Tandrel {

bool TandrelSDKUtils::IsFileExists(std::string_view filename) {
  return engine::World::Current().dataFolder().Exists(filename);
}

// An unreadable file gives no value, which differs from an empty text;
// QuarnRemoteConfig::Initialize accepts that optional directly.
std::optional<std::string> TandrelSDKUtils::ReadFile(std::string_view filename) {
  std::optional<std::string> text = engine::World::Current().dataFolder().ReadFile(filename);
  if (!text) engine::LogWarning("The file " + std::string(filename) + " cannot be read");
  return text;
}

// Returns nothing, so a caller cannot tell whether the write succeeded.
void TandrelSDKUtils::SaveFile(std::string_view filename, std::string_view text) {
  // The data folder writes atomically and logs its own failure.
  engine::World::Current().dataFolder().WriteFileAtomic(filename, text);
}

}  // namespace Tandrel
