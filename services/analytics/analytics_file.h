#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace services {

// One service's event file under the data folder's "analytics/": one JSON object per line, each
// stamped with the frame. A file that cannot be opened or written is logged once and then skipped,
// so the game never stops for it.
class AnalyticsFile {
 public:
  explicit AnalyticsFile(std::string service) : service_(std::move(service)) {}
  ~AnalyticsFile();
  AnalyticsFile(const AnalyticsFile&) = delete;
  AnalyticsFile& operator=(const AnalyticsFile&) = delete;

  const std::string& service() const { return service_; }
  // Appends the event (with "service" prepended) and traces it as "analytics".
  void Append(std::string_view name, nlohmann::ordered_json fields);
  bool failed() const { return failed_; }

 private:
  bool Open();

  std::string service_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace services
