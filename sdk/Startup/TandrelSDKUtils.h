#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Tandrel {

// Whole-file operations on the persistent data folder, for the remote configuration snapshot.
// Failures are logged and never thrown.
struct TandrelSDKUtils {
  static bool IsFileExists(std::string_view filename);
  // None when the file cannot be read.
  static std::optional<std::string> ReadFile(std::string_view filename);
  static void SaveFile(std::string_view filename, std::string_view text);
};

}  // namespace Tandrel
