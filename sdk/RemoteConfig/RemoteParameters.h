#pragma once
#include <string>
#include <vector>

namespace Tandrel {

// One fetched value in its text form.
struct RemoteKey {
  std::string key;
  std::string value;
};

// A fetched configuration; also the snapshot file that carries it to the next launch.
struct RemoteParameters {
  std::string tag = "NO_TAG";
  std::vector<RemoteKey> remoteParams;

  // Indented JSON: "tag", then "remoteParams" as [{"key", "value"}].
  std::string ToJson() const;
  // Throws on text that is not such an object (callers log and keep what they had).
  static RemoteParameters FromJson(const std::string& text);
};

}  // namespace Tandrel
