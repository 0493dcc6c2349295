#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "services/http/http_client.h"

namespace Tandrel {

// The connectivity probe: one HTTP request to a public page; the device is online when a server
// answers (any status), and the answer's "date" header gives the network time.
struct TandrelNetworkConnection {
  using DateTime = std::chrono::system_clock::time_point;

  // The production probe: the platform's store site (the backend option may route it).
  static constexpr const char* PROBE_URL = services::HttpClient::PROBE_URL;

  // Network time (UTC) of the last successful probe; the largest time means none yet.
  static inline DateTime Today = DateTime::max();
  static inline bool HasInternet = false;

  static void GetConnection(const std::string& website, const std::string& requestedHeader,
                            std::function<void(bool reached, const std::string& header)> callback);
  // The callback is kept by value until the answer: a small one (a weak reference and a number)
  // takes no heap block, so the watch that probes every few seconds costs none.
  template <class F>
    requires std::is_invocable_v<F&, bool>
  static void CheckInternetConnection(F callback) {
    services::HttpClient::Current().Get(PROBE_URL, [callback = std::move(callback)](const services::HttpResponse& r) mutable {
      const bool online = TakeProbeAnswer(r);
      if constexpr (std::is_constructible_v<bool, F&>) {
        if (!static_cast<bool>(callback)) return;
      }
      callback(online);
    });
  }
  static void GetInternetTime(std::function<void(bool online, DateTime time)> callback);

  // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", also the RFC 850 and asctime forms); none
  // when unreadable.
  static std::optional<DateTime> ParseHttpDate(const std::string& text);

 private:
  // Online or not, and the network time, from the probe's answer.
  static bool TakeProbeAnswer(const services::HttpResponse& answer);
};

}  // namespace Tandrel
