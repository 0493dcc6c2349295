#include "services/http/http_client.h"

#include <algorithm>
#include <cctype>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "services/backend/backend_server.h"
#include "services/http/curl_library.h"

namespace services {

namespace {

// Ended transfers kept for reuse, at most.
constexpr size_t kSpareTransfers = 8;

// Only reached through a handle, so the library is open by then.
const CurlLibrary& Curl() { return *CurlLibrary::Open(); }

// Writes into an existing string so that its storage is reused. The unsigned cast is needed
// because tolower is undefined for negative values.
void AssignLower(std::string& out, std::string_view s) {
  out.assign(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string Lower(std::string_view s) {
  std::string out;
  AssignLower(out, s);
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
  // OnHeader stores names in lower case, so the wanted name is lowered to match. The first of
  // several equal names wins, and a missing header looks the same as an empty one.
  std::string wanted = Lower(name);
  for (const auto& [key, value] : headers)
    if (key == wanted) return value;
  return {};
}

std::string DescribeFailure(const HttpResponse& r) {
  const std::string detail = r.error.empty() ? std::string() : " (" + r.error + ")";
  switch (r.failure) {
    case HttpFailure::Unreached: return "the server was not reached" + detail;
    case HttpFailure::TooLarge: return r.error;
    case HttpFailure::TimedOut: return "the body did not arrive in whole within the time limit" + detail;
    case HttpFailure::Broken: return "the connection broke before the whole body arrived" + detail;
    case HttpFailure::RedirectRefused: {
      // The scheme only: the rest of the address may carry a token.
      std::string to = r.Header("location");
      size_t colon = to.find(':');
      std::string where = colon == std::string::npos || colon > 16 ? std::string("an address")
                                                                  : "a \"" + Lower(to.substr(0, colon + 1)) + "\" address";
      return "HTTP " + std::to_string(r.status) + ": the redirect to " + where + " was not followed" + detail;
    }
    case HttpFailure::None: break;
  }
  return "HTTP " + std::to_string(r.status);
}

struct HttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  // libcurl does not copy this list, so it has to outlive the transfer that uses it.
  curl_slist* headerList = nullptr;
  HttpCallback callback;
  HttpResponse response;
  int64_t dueFrame = 0;
  size_t maxBody = 0;
  bool done = false;
  bool cancelled = false;
  bool overflow = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Headers of the current block; response.headers may hold more entries from an earlier use,
  // overwritten in place and cut to this count when the transfer ends.
  size_t headerCount = 0;

  ~Transfer() {
    if (headerList) Curl().slist_free_all(headerList);
    if (easy) Curl().easy_cleanup(easy);
  }

  // Ready for the next request, its buffers and handle kept.
  void Reset() {
    if (headerList) Curl().slist_free_all(headerList);
    headerList = nullptr;
    if (easy) Curl().easy_reset(easy);
    id = 0;
    callback = nullptr;
    response.reached = false;
    response.status = 0;
    response.body.clear();
    response.error.clear();
    response.failure = HttpFailure::None;
    headerCount = 0;
    dueFrame = 0;
    maxBody = 0;
    done = cancelled = overflow = false;
    errorBuffer[0] = 0;
  }

  void EndHeaders() { response.headers.resize(headerCount); }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t bytes = size * count;
    // With a limit of 1000 and 900 bytes held, a chunk of 200 is refused whole; a body of exactly
    // 1000 is accepted. The flag lets Finish name the real cause instead of a write error.
    if (t->response.body.size() + bytes > t->maxBody) {
      t->overflow = true;
      return 0;  // ends the transfer with a write error
    }
    t->response.body.append(data, bytes);
    return bytes;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t bytes = size * count;
    std::string_view line(data, bytes);
    // A new status line (after a redirect or an interim reply) starts a fresh header block.
    if (line.starts_with("HTTP/")) {
      // If a redirect brought 12 headers and the final reply brings 5, the first five entries are
      // overwritten and EndHeaders drops the other seven.
      t->headerCount = 0;
      return bytes;
    }
    size_t colon = line.find(':');
    // The blank line that ends a block lands here. Returning fewer bytes than were given would
    // abort the transfer.
    if (colon == std::string_view::npos) return bytes;
    auto& headers = t->response.headers;
    if (t->headerCount == headers.size()) headers.emplace_back();
    auto& [name, value] = headers[t->headerCount++];
    AssignLower(name, Trim(line.substr(0, colon)));
    value.assign(Trim(line.substr(colon + 1)));
    return bytes;
  }
};

HttpClient::HttpClient() = default;

// Opens the library and the multi handle on first need. A failure is remembered in
// networkMissing_, so it is logged once and later requests fail with the same text without another
// attempt.
bool HttpClient::OpenNetwork() {
  if (multi_) return true;
  if (!networkMissing_.empty()) return false;
  std::string why;
  curl_ = CurlLibrary::Open(&why);
  if (curl_) multi_ = curl_->multi_init();
  if (!multi_) {
    networkMissing_ = curl_ ? std::string("the network library could not start")
                            : "the network library could not be loaded (" + why + ")";
    engine::LogError("HTTP: " + networkMissing_ + "; requests are not sent");
    return false;
  }
  return true;
}

// Replaces the whole route table, including entries added through AddRoute. Trailing slashes are
// cut because the rest of a routed address brings its own.
void HttpClient::RouteToBackend(const std::string& baseUrl) {
  routes_.clear();
  backendUrl_ = baseUrl;
  while (!backendUrl_.empty() && backendUrl_.back() == '/') backendUrl_.pop_back();
  AddRoute(MAKER_ORIGIN, backendUrl_);
  AddRoute(PROBE_URL, backendUrl_ + BackendServer::PROBE_PATH);
}

void HttpClient::UseEmbeddedBackend() {
  backendMode_ = BackendMode::Embedded;
  routes_.clear();
  backendUrl_.clear();
  embeddedFailed_ = false;
}

void HttpClient::UseBackendUrl(std::string baseUrl) {
  embedded_.reset();
  backendMode_ = BackendMode::Url;
  RouteToBackend(baseUrl);
}

void HttpClient::UseProductionAddresses() {
  embedded_.reset();
  backendMode_ = BackendMode::None;
  routes_.clear();
  backendUrl_.clear();
}

bool HttpClient::StartEmbeddedBackend() {
  // One failed start is final until the mode is chosen again, so later requests do not each retry
  // it.
  if (embedded_ || embeddedFailed_) return static_cast<bool>(embedded_);
  auto server = std::make_unique<BackendServer>();
  if (!server->Start(BackendServer::DefaultContentDir())) {
    // Without it the production addresses are tried, as with --backend none.
    engine::LogError("The embedded backend could not start: " + server->error());
    embeddedFailed_ = true;
    return false;
  }
  // The port is chosen during Start, so the routes can only be made afterwards.
  RouteToBackend(server->BaseUrl());
  embedded_ = std::move(server);
  return true;
}

HttpClient::~HttpClient() {
  // Handles leave the multi handle before they are cleaned up, and the multi handle goes last, as
  // libcurl requires. Callbacks of pending requests are not run.
  if (multi_)
    for (auto& t : transfers_)
      if (t->easy) curl_->multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  spare_.clear();
  if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Of(engine::World& world) {
  if (auto* client = world.GetSystem<HttpClient>()) return *client;
  return world.AddSystem<HttpClient>();
}

HttpClient& HttpClient::Current() { return Of(engine::World::Current()); }

void HttpClient::SetTimeoutSeconds(float seconds) { timeoutSeconds_ = seconds > 0 ? seconds : 10.0f; }

// At least one frame, so that under the manual clock a reply is never due in the frame that asked
// for it.
void HttpClient::SetReplyFrames(int frames) { replyFrames_ = std::max(1, frames); }

void HttpClient::AddRoute(std::string fromOrigin, std::string toOrigin) {
  routes_.emplace_back(std::move(fromOrigin), std::move(toOrigin));
}

std::string HttpClient::Route(std::string_view url) {
  std::string out;
  RouteInto(url, out);
  return out;
}

// The first route that matches wins, and an address without a match is copied as it is. A route
// from A to B turns A/x?v=1 into B/x?v=1. `out` is overwritten, so `url` must not be a view of it.
void HttpClient::RouteInto(std::string_view url, std::string& out) {
  // The embedded server starts only when an address that needs it is first asked for, so a run
  // that never asks starts no server threads.
  if (backendMode_ == BackendMode::Embedded && !embedded_ && !embeddedFailed_ &&
      (url.starts_with(MAKER_ORIGIN) || url.starts_with(PROBE_URL)))
    StartEmbeddedBackend();
  for (const auto& [from, to] : routes_) {
    if (!url.starts_with(from)) continue;
    std::string_view rest = url.substr(from.size());
    // Only a whole origin matches: "https://a.b" must not catch "https://a.bc".
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?') continue;
    out.assign(to).append(rest);
    return;
  }
  out.assign(url);
}

HttpRequestId HttpClient::Get(std::string_view url, HttpCallback callback) {
  return Start(url, nullptr, std::move(callback));
}

HttpRequestId HttpClient::Get(const HttpRequest& request, HttpCallback callback) {
  return Start(request.url, &request, std::move(callback));
}

HttpRequestId HttpClient::Start(std::string_view requestUrl, const HttpRequest* request, HttpCallback callback) {
  std::unique_ptr<Transfer> t;
  if (!spare_.empty()) {
    t = std::move(spare_.back());
    spare_.pop_back();
  } else {
    t = std::make_unique<Transfer>();
  }
  t->id = nextId_++;
  t->callback = std::move(callback);
  t->maxBody = request && request->maxBodyBytes > 0 ? request->maxBodyBytes : maxBodyBytes_;
  const bool hasWorld = engine::World::HasCurrent();
  t->dueFrame = (hasWorld ? engine::World::Current().time().frameCount : 0) + replyFrames_;

  RouteInto(requestUrl, routed_);
  const float requested = request ? request->timeoutSeconds : 0;
  float timeout = requested > 0 ? requested : timeoutSeconds_;
  HttpRequestId id = t->id;
  if (!OpenNetwork()) {
    // Delivered like any reply that reached no server.
    t->response.error = networkMissing_;
    t->response.failure = HttpFailure::Unreached;
    t->done = true;
    transfers_.push_back(std::move(t));
    return id;
  }
  if (!t->easy) t->easy = curl_->easy_init();
  CURL* easy = t->easy;
  if (!easy) {
    t->response.error = "no transfer could be set up";
    t->response.failure = HttpFailure::Unreached;
    t->done = true;
    transfers_.push_back(std::move(t));
    return id;
  }
  curl_->easy_setopt(easy, CURLOPT_URL, routed_.c_str());
  curl_->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0f));
  curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000.0f));
  curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_->easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_->easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_->easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  if (request)
    for (const auto& [name, value] : request->headers)
      t->headerList = curl_->slist_append(t->headerList, (name + ": " + value).c_str());
  if (t->headerList) curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

  CURLMcode added = curl_->multi_add_handle(static_cast<CURLM*>(multi_), easy);
  if (added != CURLM_OK) {
    t->response.error = curl_->multi_strerror(added);
    t->response.failure = HttpFailure::Unreached;
    t->done = true;
  }
  transfers_.push_back(std::move(t));
  // Start connecting now rather than at the next frame.
  Poll(0);
  return id;
}

// Only marks the request; DeliverDue later takes it out without running its callback. An unknown
// or already delivered id changes nothing.
void HttpClient::Cancel(HttpRequestId id) {
  for (auto& t : transfers_)
    if (t->id == id) t->cancelled = true;
}

void HttpClient::Finish(Transfer& t, int result) {
  long status = 0;
  curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.response.status = status;
  // A server that sent a status line was reached, whatever went wrong after it.
  t.response.reached = result == CURLE_OK || status > 0;
  if (result != CURLE_OK) {
    t.response.error = t.overflow ? "the body is larger than " + std::to_string(t.maxBody) + " bytes"
                                  : (t.errorBuffer[0] ? t.errorBuffer : curl_->easy_strerror(static_cast<CURLcode>(result)));
    if (!t.response.reached) t.response.failure = HttpFailure::Unreached;
    else if (t.overflow) t.response.failure = HttpFailure::TooLarge;
    else if (result == CURLE_OPERATION_TIMEDOUT) t.response.failure = HttpFailure::TimedOut;
    else if (status >= 300 && status < 400 && (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_TOO_MANY_REDIRECTS))
      t.response.failure = HttpFailure::RedirectRefused;
    else t.response.failure = HttpFailure::Broken;
  }
  t.done = true;
  curl_->multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
}

// Never runs callbacks or changes the transfer list, so callers may poll while walking it. A wait
// of 0 does only the work that is ready; otherwise it sleeps until there is activity or the time
// is up.
void HttpClient::Poll(int waitMs) {
  if (!multi_) return;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  if (waitMs > 0) curl_->multi_poll(multi, nullptr, 0, waitMs, nullptr);
  curl_->multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_->multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
    // The result is read out before the call, because Finish removes the handle and that
    // invalidates the message.
    if (t) Finish(*t, message->data.result);
  }
}

// With the manual clock a reply is due by its frame, which makes runs repeatable; otherwise it is
// due as soon as it is done, in any order. If the reply delay is lowered between two requests, due
// at frames 110 and 103, the second still waits for the first.
void HttpClient::DeliverDue(bool manualClock, int64_t frame) {
  // Deliveries may start new requests: deliver from a snapshot of what is due.
  size_t i = 0;
  while (i < transfers_.size()) {
    Transfer& t = *transfers_[i];
    bool due = t.cancelled || (manualClock ? t.dueFrame <= frame : t.done);
    if (!due) {
      // Under the manual clock replies leave in request order, so a later one waits for this one.
      if (manualClock) break;
      ++i;
      continue;
    }
    if (!t.done && !t.cancelled) {
      // Late under the manual clock: wait for it; its own timeout bounds the wait.
      while (!t.done) Poll(50);
    }
    // Ownership leaves the list before the callback runs, since a callback that starts a request
    // may make the list reallocate. The erase moves the next entry to index i, so i is not
    // advanced.
    std::unique_ptr<Transfer> owned = std::move(transfers_[i]);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    // Only a cancelled transfer can still be unfinished here, and it has to leave the multi handle
    // before its handle is reset.
    if (!owned->done) curl_->multi_remove_handle(static_cast<CURLM*>(multi_), owned->easy);
    owned->EndHeaders();
    if (!owned->cancelled && owned->callback) {
      try {
        owned->callback(owned->response);
      } catch (const std::exception& e) {
        engine::LogError(std::string("An HTTP completion failed: ") + e.what());
      }
    }
    // Clears the response, so a callback must copy what it wants to keep.
    owned->Reset();
    if (spare_.size() < kSpareTransfers) spare_.push_back(std::move(owned));
  }
}

void HttpClient::BeginFrame() {
  if (transfers_.empty()) return;
  // Comes before delivery so that replies which have just arrived can go out in this frame.
  Poll(0);
  const bool hasWorld = engine::World::HasCurrent();
  bool manual = hasWorld ? engine::World::Current().time().manualClock : true;
  int64_t frame = hasWorld ? engine::World::Current().time().frameCount : 0;
  DeliverDue(manual, frame);
}

// Waits for each pending transfer and delivers by completion, ignoring due frames. The outer loop
// repeats because callbacks may start further requests, so a callback that always starts another
// would keep it running.
void HttpClient::Drain() {
  while (!transfers_.empty()) {
    for (auto& t : transfers_)
      while (!t->done && !t->cancelled) Poll(50);
    DeliverDue(false, 0);
  }
}

}  // namespace services
