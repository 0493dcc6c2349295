#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/analytics/json_line.h"

namespace services {

// One service's event file under the data folder's "analytics/": one JSON object per line, each
// stamped with the frame. A file that cannot be opened or written is logged once and then skipped,
// so the game never stops for it.
//
// Every line is whole or absent: a write that fails part-way (a full disk) is cut back off, and a
// torn last line that an earlier run left (killed, or a cut that failed too) is cut off when the
// file is opened, so no event is ever glued onto part of another.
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
  // Cuts a last line without its line break; false when the file could not be repaired.
  bool RepairTornTail(const std::string& relName);
  void Write(const std::string& text);
  void Fail(const std::string& why);

  std::string service_;
  int fd_ = -1;
  // Bytes in the file, all of them whole lines.
  long long size_ = 0;
  bool failed_ = false;
  JsonLine line_;
};

}  // namespace services
