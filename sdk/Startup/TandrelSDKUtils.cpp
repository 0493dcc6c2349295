/*
 * Reads and writes whole files in the data folder of the current world, which is looked up anew on
 * each call. Reading and saving apply the same SizeLimit, so a text too long to be loaded again is
 * already refused when it is saved.
 */
#include "sdk/Startup/TandrelSDKUtils.h"

#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/log.h"

namespace Tandrel {

bool TandrelSDKUtils::IsFileExists(std::string_view filename) {
  return engine::World::Current().dataFolder().Exists(filename);
}

std::optional<std::string> TandrelSDKUtils::ReadFile(std::string_view filename) {
  engine::DataFolder& folder = engine::World::Current().dataFolder();
  // The size is checked first so that an oversized file is not loaded at all; one of exactly the
  // limit still is. When SizeOf gives no size the check is skipped and the read below decides.
  if (std::optional<std::uintmax_t> bytes = folder.SizeOf(filename); bytes && *bytes > folder.SizeLimit()) {
    engine::LogWarning("The file " + std::string(filename) + " is " + std::to_string(*bytes) +
                       " bytes, beyond the limit of " + std::to_string(folder.SizeLimit()) + "; it is not read");
    return std::nullopt;
  }
  std::optional<std::string> text = folder.ReadFile(filename);
  if (!text) engine::LogWarning("The file " + std::string(filename) + " cannot be read");
  return text;
}

void TandrelSDKUtils::SaveFile(std::string_view filename, std::string_view text) {
  engine::DataFolder& folder = engine::World::Current().dataFolder();
  // What could not be read back is not written: the file of the last run stays.
  if (text.size() > folder.SizeLimit()) {
    engine::LogWarning("The file " + std::string(filename) + " would be " + std::to_string(text.size()) +
                       " bytes, beyond the limit of " + std::to_string(folder.SizeLimit()) +
                       " it is read back with; the one of the last run is kept");
    return;
  }
  // The data folder writes atomically and logs its own failure.
  folder.WriteFileAtomic(filename, text);
}

}  // namespace Tandrel
