#pragma once
#include <functional>

namespace Tandrel {

// Where the registry's level events go. The analytics sender plugs itself in at start-up;
// until then the events are only logged.
struct LevelAnalytics {
  static inline std::function<void(int level)> onLevelStart;
  static inline std::function<void(int level)> onLevelComplete;
  static inline std::function<void(int level)> onLevelFail;
};

}  // namespace Tandrel
