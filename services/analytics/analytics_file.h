#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/analytics/json_line.h"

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
  // The same line without a heap block: Begin writes the frame and the name, the caller adds the
  // event's members to the line it returns, and Commit closes the line and appends it.
  JsonLine& Begin(std::string_view name);
  void Commit();
  bool failed() const { return failed_; }

 private:
  bool Open();
  void Write(const std::string& text);

  std::string service_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  JsonLine line_;
};

}  // namespace services
