#include "services/backend/backend_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/shipped_files.h"

namespace services {

namespace {

// Bounds on what a client may send: the server only answers small GETs.
constexpr size_t kMaxPayloadBytes = 16 * 1024;
// A reply must be taken by the client within these: per write, and as a whole.
constexpr std::chrono::seconds kWriteTimeout{10};
constexpr std::chrono::seconds kReplyDeadline{30};
// How often a waiting connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

using Clock = std::chrono::steady_clock;

// Set on the listening thread while it turns away a connection no worker is left for.
thread_local bool refusingOnThisThread = false;

// One thread per connection: the pool grows as clients come, up to its bound, and keeps its
// threads. A connection that finds every thread busy is handed back at once on the listening
// thread, marked to be refused, instead of waiting behind slow clients.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(int maxThreads) : maxThreads_(static_cast<size_t>(std::max(1, maxThreads))) {}
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override {
    {
      std::unique_lock lock(mutex_);
      if (!stopping_ && (idle_ > jobs_.size() || threads_.size() < maxThreads_)) {
        jobs_.push_back(std::move(job));
        if (idle_ >= jobs_.size()) {
          wake_.notify_one();
        } else {
          threads_.emplace_back([this] { Work(); });
        }
        return;
      }
    }
    refusingOnThisThread = true;
    job();
    refusingOnThisThread = false;
  }

  void shutdown() override {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      // Jobs own their connection's socket: every queued one runs, also while stopping.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

// A connection's socket as the server library reads and writes it, with the deadlines: reads
// fail once the request's deadline has passed, writes once the reply's has, and both once the
// server is stopping.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, const std::atomic<socket_t>& listener) : sock_(sock), listener_(listener) {}

  void BeginRequest(Clock::duration requestDeadline) {
    readUntil_ = Clock::now() + requestDeadline;
    replyUntil_.reset();
  }
  // A wait ran past its deadline (the client was too slow, the server is stopping): what is left
  // of the connection cannot be trusted to start at a request.
  bool timedOut() const { return timedOut_; }
  // Whether the next request has begun to arrive in time.
  bool NextRequestArrives() const { return pos_ < len_ || Wait(POLLIN, readUntil_); }

  bool is_readable() const override { return NextRequestArrives(); }
  bool is_writable() const override { return Wait(POLLOUT, WriteUntil()); }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_) {
      if (!Wait(POLLIN, readUntil_)) return -1;
      ssize_t n = 0;
      do n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    const size_t taken = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_ + pos_, taken);
    pos_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!replyUntil_) replyUntil_ = Clock::now() + kReplyDeadline;
    if (!Wait(POLLOUT, WriteUntil())) return -1;
    ssize_t n = 0;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  Clock::time_point WriteUntil() const {
    const Clock::time_point perWrite = Clock::now() + kWriteTimeout;
    return replyUntil_ ? std::min(perWrite, *replyUntil_) : perWrite;
  }

  bool Wait(short events, Clock::time_point until) const {
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (listener_.load() == INVALID_SOCKET || now >= until) {
        timedOut_ = true;
        return false;
      }
      const auto slice = std::min<Clock::duration>(until - now, kStopCheck);
      pollfd p{sock_, events, 0};
      const int ready =
          ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  template <typename Query>
  void Address(Query query, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = -1;
    if (query(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) ip = text;
    port = ntohs(in->sin_port);
  }

  const int sock_;
  const std::atomic<socket_t>& listener_;
  Clock::time_point readUntil_{};
  mutable bool timedOut_ = false;
  std::optional<Clock::time_point> replyUntil_;
  char buffer_[4096];
  size_t pos_ = 0, len_ = 0;
};

// The library's server with each connection served through a DeadlineStream, the bound on
// connections kept, and a request for several ranges answered with the whole file once (a
// client could otherwise ask for the same bytes thousands of times in one small request).
class GuardedServer final : public httplib::Server {
 public:
  explicit GuardedServer(BackendServer::Limits limits) : limits_(limits) {}
  int open() const { return open_.load(); }
  // The library listens with a short queue; a burst of clients beyond it would wait for their
  // connection to be retried (a second and more). Listening again only lengthens the queue.
  void LengthenListenQueue() {
    if (const socket_t sock = svr_sock_.load(); sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (refusingOnThisThread || open_.fetch_add(1) >= limits_.maxConnections) {
      if (!refusingOnThisThread) open_.fetch_sub(1);
      Refuse(sock);
      return false;
    }
    DeadlineStream stream(sock, svr_sock_);
    bool kept = true;
    for (size_t left = keep_alive_max_count_; left > 0 && kept; --left) {
      stream.BeginRequest(limits_.requestDeadline);
      if (!stream.NextRequestArrives()) break;
      bool closed = false;
      kept = process_request(stream, left == 1, closed, [](httplib::Request& req) {
        if (req.ranges.size() > 1) req.ranges.clear();
      });
      if (closed || stream.timedOut()) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    open_.fetch_sub(1);
    return kept;
  }

  static void Refuse(socket_t sock) {
    static constexpr char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t sent = ::send(sock, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }

  const BackendServer::Limits limits_;
  std::atomic<int> open_{0};
};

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

struct BackendServer::Impl {
  explicit Impl(Limits limits) : server(limits) {}
  GuardedServer server;
  std::thread thread;
  std::filesystem::path contentDir;
  std::atomic<bool> ended{false};
};

BackendServer::BackendServer() = default;

BackendServer::~BackendServer() { Stop(); }

std::filesystem::path BackendServer::DefaultContentDir() {
  return engine::ResourcesFolder() / "backend";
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
  Stop();
  error_.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    error_ = "the content folder " + contentDir.string() + " does not exist";
    return false;
  }
  impl_ = std::make_unique<Impl>(limits_);
  impl_->contentDir = contentDir;
  httplib::Server& s = impl_->server;
  const int threads = limits_.maxConnections;
  s.new_task_queue = [threads] { return new ConnectionPool(threads); };
  s.set_payload_max_length(kMaxPayloadBytes);
  s.set_keep_alive_max_count(100);
  // Replies are small and a frame may wait on them: without this every reply sits out the
  // client's delayed acknowledgement (about 40 ms on loopback).
  s.set_tcp_nodelay(true);
  // Address reuse only: a port shared with another listener would split the game's requests.
  s.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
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
    if (!in.good() && !in.eof()) {
      res.status = 500;
      res.set_content("cannot be read\n", "text/plain");
      return;
    }
    res.set_content(bytes.str(), ContentType(*file));
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain");
  });
  if (port == 0) {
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
  impl_->server.LengthenListenQueue();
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

int BackendServer::openConnections() const { return impl_ ? impl_->server.open() : 0; }

}  // namespace services
