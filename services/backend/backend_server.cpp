/*
 * Serves the files of one folder over HTTP on the loopback address. Bind checks the folder, sets
 * up a fresh server with its handlers and takes the port; Start then runs the accept loop on its
 * own thread and returns once that loop is up or has failed. Requests are handled on a small
 * worker pool, where Resolve turns a path into a file inside the folder before anything is read.
 * Stop ends the loop, joins the thread and frees the server, and both Bind and the destructor go
 * through it.
 */
#include "services/backend/backend_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace services {

namespace {

// Bounds on what a client may send: the server only answers small GETs.
constexpr size_t kMaxPayloadBytes = 16 * 1024;
constexpr int kReadTimeoutSeconds = 5;
constexpr int kWriteTimeoutSeconds = 10;
constexpr int kWorkerThreads = 4;

// Uses gmtime_r with a local buffer because several workers may build the header at once.
std::string HttpDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[64];
  std::strftime(buffer, sizeof(buffer), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return buffer;
}

// Extensions are compared exactly, so a name in capitals gets the general binary type.
std::string ContentType(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".webm") return "video/webm";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// Compares whole path components rather than text, so /data/backend2 does not count as inside
// /data/backend. The root itself does count; the file handler answers it with 404 because it is no
// regular file.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& candidate) {
  auto r = root.begin(), c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

}  // namespace

// Held behind a pointer so that the HTTP library stays out of the header. The listening thread
// uses this object through a raw pointer, so it has to be joined before the object goes.
struct BackendServer::Impl {
  httplib::Server server;
  std::thread thread;
  std::filesystem::path contentDir;
  // Set by the listening thread when its loop returns, and read by Start to tell a failed loop
  // from one that is still coming up.
  std::atomic<bool> ended{false};
};

BackendServer::BackendServer() = default;

BackendServer::~BackendServer() { Stop(); }

std::filesystem::path BackendServer::DefaultContentDir() {
  // An empty variable counts as unset and falls through to the built-in folder.
  if (const char* env = std::getenv("TRAPFALL_RESOURCES"); env && *env) return std::filesystem::path(env) / "backend";
  return std::filesystem::path(TRAPFALL_RESOURCES_DIR) / "backend";
}

std::optional<std::filesystem::path> BackendServer::Resolve(const std::filesystem::path& contentDir,
                                                            const std::string& requestPath) {
  if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) return std::nullopt;
  // Leading slashes must go: joining the root with an absolute path would drop the root and yield
  // that path alone.
  std::string_view rel = requestPath;
  while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(contentDir, ec);
  if (ec) return std::nullopt;
  // Resolves ".." and symbolic links before the check, so a link pointing out of the folder is
  // refused too. With the root /srv/c, "/a/../b.json" gives /srv/c/b.json, while "/../b.json"
  // gives /srv/b.json and is refused. A missing file still resolves, which lets the handler answer
  // 404 instead of 403.
  std::filesystem::path candidate = std::filesystem::weakly_canonical(root / std::filesystem::path(rel), ec);
  if (ec || !IsInside(root, candidate)) return std::nullopt;
  return candidate;
}

bool BackendServer::Bind(std::filesystem::path contentDir, int port) {
  // A server that is already running ends here, even if the new bind then fails.
  Stop();
  error_.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    error_ = "the content folder " + contentDir.string() + " does not exist";
    return false;
  }
  impl_ = std::make_unique<Impl>();
  impl_->contentDir = contentDir;
  httplib::Server& s = impl_->server;
  // The server takes ownership of the pool it is handed.
  s.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  s.set_payload_max_length(kMaxPayloadBytes);
  s.set_read_timeout(kReadTimeoutSeconds, 0);
  s.set_write_timeout(kWriteTimeoutSeconds, 0);
  s.set_keep_alive_max_count(100);
  // Replies are small and a frame may wait on them: without this every reply sits out the
  // client's delayed acknowledgement (about 40 ms on loopback).
  s.set_tcp_nodelay(true);
  // Address reuse only: a port shared with another listener would split the game's requests.
  s.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // Runs before routing, so the two headers are on refused requests as well.
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Date", HttpDate());
    res.set_header("Cache-Control", "no-store");
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_content("only GET and HEAD are answered\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Registered before the catch-all below, since handlers are tried in order and ".*" would match
  // the probe path too.
  s.Get(PROBE_PATH, [](const httplib::Request&, httplib::Response& res) {
    res.set_content("online\n", "text/plain");
  });
  std::filesystem::path root = contentDir;
  s.Get(".*", [root](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::filesystem::path> file = Resolve(root, req.path);
    if (!file) {
      res.status = 403;
      res.set_content("outside the content folder\n", "text/plain");
      return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened leaves `in` failed without end of file, and gives 500. An
    // empty file passes, because only `bytes` records that nothing was copied.
    if (!in.good() && !in.eof()) {
      res.status = 500;
      res.set_content("cannot be read\n", "text/plain");
      return;
    }
    res.set_content(bytes.str(), ContentType(*file));
  });
  // Fills in a body only where there is none, so the texts of the 403, 404 and 405 answers stay.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain");
  });
  if (port == 0) {
    // The system picks the port, and BaseUrl needs the number it returned.
    port_ = s.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
      error_ = "no free loopback port";
      impl_.reset();
      return false;
    }
  } else {
    if (!s.bind_to_port("127.0.0.1", port)) {
      error_ = "port " + std::to_string(port) + " on 127.0.0.1 cannot be bound";
      impl_.reset();
      return false;
    }
    port_ = port;
  }
  return true;
}

bool BackendServer::Start(std::filesystem::path contentDir, int port) {
  if (!Bind(std::move(contentDir), port)) return false;
  Impl* impl = impl_.get();
  // The raw pointer stays valid for the thread's whole life because Stop joins before it resets
  // impl_.
  impl->thread = std::thread([impl] {
    impl->server.listen_after_bind();
    impl->ended = true;
  });
  // A stop before the loop runs would be missed (and the join would hang): wait for the loop.
  while (!impl->server.is_running() && !impl->ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (impl->ended) {
    error_ = "the server stopped at once";
    Stop();
    return false;
  }
  return true;
}

void BackendServer::Stop() {
  if (!impl_) return;
  // The order matters: stop makes the loop return, the join waits for the thread's last use of the
  // object, and only then is it freed. After a Bind without a thread there is nothing to join.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
}

bool BackendServer::running() const { return impl_ && impl_->server.is_running(); }

}  // namespace services
