#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/system.h"

namespace engine {
class World;
}

namespace services {

class BackendServer;
struct CurlLibrary;

// Why a reply that came is not the whole answer, or that none came.
enum class HttpFailure {
  None,
  Unreached,        // no server answered (name, connection, or no status line in time)
  TooLarge,         // the body went past the request's limit
  TimedOut,         // the server answered, but not in whole within the time limit
  Broken,           // the connection broke or the reply was malformed after the status line
  RedirectRefused,  // a redirect was not followed (not http or https, or too many)
};

struct HttpResponse {
  // False when no server answered: the name did not resolve, the connection failed or timed out
  // before a status line came. An HTTP error status still counts as reached.
  bool reached = false;
  long status = 0;
  std::string body;
  // Names in lower case, in the order the server sent them.
  std::vector<std::pair<std::string, std::string>> headers;
  // The transfer's own error text; empty when it ended cleanly.
  std::string error;
  HttpFailure failure = HttpFailure::None;

  // The named header (any letter case), or the empty text.
  std::string Header(std::string_view name) const;
};

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // 0 takes the client's setting.
  float timeoutSeconds = 0;
  // Largest body kept; 0 takes the client's setting.
  size_t maxBodyBytes = 0;
};

// The cause of a failed reply in words for a log line, or "HTTP <status>" for an answer that is
// not 200: "the server was not reached (...)", "the body is larger than 1048576 bytes", "the body
// did not arrive in whole within the time limit (...)", "the connection broke before the whole body
// arrived (...)", "HTTP 302: the redirect to a \"ftp:\" address was not followed (...)".
std::string DescribeFailure(const HttpResponse& response);

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = uint64_t;

// GET requests on libcurl's multi interface. Transfers move on when the frame polls; every
// completion runs on the main thread at the start of a frame.
//
// With the manual clock (headless runs, tests) a reply is delivered a fixed number of frames after
// its request, waiting for a late one up to its timeout, so a run with a server behind it is as
// reproducible as one without. With the wall clock replies are delivered as they arrive.
class HttpClient : public engine::System {
 public:
  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client of a world, added on first use.
  static HttpClient& Of(engine::World& world);
  static HttpClient& Current();

  HttpRequestId Get(const HttpRequest& request, HttpCallback callback);
  HttpRequestId Get(std::string_view url, HttpCallback callback);
  // The callback never runs; a no-op for a finished or unknown request.
  void Cancel(HttpRequestId id);

  // Upper bound of every request, connection to last byte.
  void SetTimeoutSeconds(float seconds);
  float TimeoutSeconds() const { return timeoutSeconds_; }
  // Frames between a request and its reply under the manual clock (at least 1).
  void SetReplyFrames(int frames);
  int ReplyFrames() const { return replyFrames_; }
  // Largest body kept; a longer one ends the transfer as a failed (but reached) reply.
  void SetMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
  // Requests to `fromOrigin` ("https://host[:port]") go to `toOrigin` instead, path kept.
  void AddRoute(std::string fromOrigin, std::string toOrigin);
  void ClearRoutes() { routes_.clear(); }
  std::string Route(std::string_view url);
  // Route into `out`, which keeps its room.
  void RouteInto(std::string_view url, std::string& out);

  // The publisher's production addresses: the maker's web server (remote configuration document,
  // cross-promotion document and videos) and the connectivity probe's page.
  static constexpr const char* MAKER_ORIGIN = "https://cdn.tandrel.games";
  static constexpr const char* PROBE_URL = "https://play.google.com/";
  // Where requests to those addresses go. Embedded (the default): a loopback backend started in
  // this process at the first such request; Url: a backend started separately; None: the
  // production addresses themselves.
  enum class BackendMode { Embedded, Url, None };
  void UseEmbeddedBackend();
  void UseBackendUrl(std::string baseUrl);
  void UseProductionAddresses();
  BackendMode backendMode() const { return backendMode_; }
  // The embedded or given backend's base address; empty for None or before the embedded one runs.
  const std::string& backendUrl() const { return backendUrl_; }

  size_t InFlight() const { return transfers_.size(); }
  // Blocks until every transfer has ended and its reply is delivered (tests, shutdown).
  void Drain();

  int Priority() const override { return -100; }
  void BeginFrame() override;

 private:
  struct Transfer;

  HttpRequestId Start(std::string_view url, const HttpRequest* request, HttpCallback callback);
  void Poll(int waitMs);
  void DeliverDue(bool manualClock, int64_t frame);
  void Finish(Transfer& t, int result);

  // Opens the network library and the transfer set on the first request; false (logged once) when
  // the library is missing, and every request then ends as a reply that reached no server.
  bool OpenNetwork();
  void RouteToBackend(const std::string& baseUrl);
  bool StartEmbeddedBackend();

  const CurlLibrary* curl_ = nullptr;
  void* multi_ = nullptr;
  std::string networkMissing_;
  BackendMode backendMode_ = BackendMode::Embedded;
  std::string backendUrl_;
  bool embeddedFailed_ = false;
  std::unique_ptr<BackendServer> embedded_;
  float timeoutSeconds_ = 10.0f;
  int replyFrames_ = 2;
  size_t maxBodyBytes_ = 64u << 20;
  HttpRequestId nextId_ = 1;
  std::vector<std::unique_ptr<Transfer>> transfers_;  // request order
  // Ended transfers kept with their buffers and handles, so that a request made again and again
  // (the connectivity probe) takes no heap block.
  std::vector<std::unique_ptr<Transfer>> spare_;
  std::string routed_;
  std::vector<std::pair<std::string, std::string>> routes_;
};

}  // namespace services
