#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Tandrel {

// Parameters of a custom event, name to value, in the order they were added.
using AnalyticsParameters = nlohmann::ordered_json;

// The one analytics sender: every event goes to the level analytics, event analytics, attribution
// and game analytics services at once. Events raised before the level analytics service is
// initialised are dropped for all four.
class AnalyticsInit {
 public:
  // The first use creates the sender and starts the services.
  static AnalyticsInit& Instance();

  // Starts the level analytics service, then the game analytics service (of the current world).
  void Initialize();

  void StartLevelEvent(int level);
  void CompletedLevelEvent(int level);
  void FailedLevelEvent(int level);
  // `parameters`: an object of name → value, or none.
  void CustomEvent(const std::string& customEventType, int level,
                   std::optional<AnalyticsParameters> parameters = std::nullopt);
  void AppOpenEvent();

 private:
  AnalyticsInit() = default;
  bool Ready() const;
  void LevelEvent(const std::string& name, int level);
  void LevelOnlyEvent(std::string_view name, int level);
};

}  // namespace Tandrel
