/*
 * Turns HTTP answers into an online flag and a network time shared by the whole process.
 * CheckInternetConnection passes each answer to TakeProbeAnswer, which updates HasInternet and
 * Today before the caller's callback runs. GetInternetTime uses the stored time if there is one
 * and probes otherwise, while GetConnection is a plain request that leaves both values alone.
 */
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <istream>
#include <streambuf>
#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "services/http/http_client.h"

namespace Tandrel {

void TandrelNetworkConnection::GetConnection(const std::string& website, const std::string& requestedHeader,
                                             std::function<void(bool, const std::string&)> callback) {
  services::HttpClient::Current().Get(website, [requestedHeader, callback = std::move(callback)](
                                                   const services::HttpResponse& r) {
    // The header is empty when the server was not reached or no header was asked for.
    std::string header = r.reached && !requestedHeader.empty() ? r.Header(requestedHeader) : std::string();
    if (callback) callback(r.reached, header);
  });
}

namespace {

// Reads a text in place: parsing the probe's date copies nothing.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    // The cast only satisfies setg, as the buffer is just read. The text must outlive the buffer.
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

std::optional<TandrelNetworkConnection::DateTime> TandrelNetworkConnection::ParseHttpDate(const std::string& text) {
  for (const char* format : {"%a, %d %b %Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S", "%a %b %d %H:%M:%S %Y"}) {
    // Each format starts with fresh fields and a fresh stream, so a failed attempt leaves nothing
    // behind for the next.
    std::tm tm{};
    TextBuffer buffer(text);
    std::istream in(&buffer);
    // The classic locale makes day and month names English whatever the program's locale is.
    in.imbue(std::locale::classic());
    in >> std::get_time(&tm, format);
    if (in.fail()) continue;
    std::string zone;
    in >> zone;
    // The asctime form has no zone, so a missing one passes; one such as "+0200" rejects the
    // format.
    if (!zone.empty() && zone != "GMT" && zone != "UTC" && zone != "Z") continue;
    // The system clock counts nanoseconds and ends in 2262: later dates are no server's clock.
    if (tm.tm_year < 0 || tm.tm_year > 2200 - 1900) continue;
    // Reads the fields as UTC, so the device's time zone does not shift the result. The value -1
    // marks failure, which also excludes the last second before 1970.
    std::time_t t = timegm(&tm);
    if (t == static_cast<std::time_t>(-1)) continue;
    return std::chrono::system_clock::from_time_t(t);
  }
  return std::nullopt;
}

bool TandrelNetworkConnection::TakeProbeAnswer(const services::HttpResponse& answer) {
  HasInternet = answer.reached;
  if (answer.reached) {
    static const std::string kNone;
    const std::string* date = &kNone;
    for (const auto& [name, value] : answer.headers)
      if (name == "date") {
        date = &value;
        break;
      }
    // A reply without a readable date still means online; the last known time stays.
    if (auto when = ParseHttpDate(*date)) Today = *when;
    else engine::LogWarning("The connectivity probe's answer has no readable date header");
  }
  if (engine::Trace::Enabled()) engine::Trace::Emit("network", {{"online", HasInternet}});
  return HasInternet;
}

void TandrelNetworkConnection::GetInternetTime(std::function<void(bool, DateTime)> callback) {
  // A known time is answered at once, before this call returns. It is the last probe's time, not
  // advanced since.
  if (Today != DateTime::max()) {
    if (callback) callback(true, Today);
    return;
  }
  CheckInternetConnection([callback = std::move(callback)](bool) {
    // If the probe failed, the callback gets false and the largest time, so it must check the flag
    // first.
    if (callback) callback(HasInternet, Today);
  });
}

}  // namespace Tandrel
