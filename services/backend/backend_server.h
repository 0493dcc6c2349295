#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace services {

// The loopback stand-in for the publisher's servers: the connectivity probe ("/probe", answered
// with a "date" header like every reply), and every file below the content folder (the remote
// configuration document "/RemoteConfig.json", the cross-promotion document and its videos).
// Files are read at each request, so edits show without a restart. It listens on 127.0.0.1 only,
// answers GET and HEAD only, refuses paths that leave the content folder and bounds request sizes.
// Every connection has a thread of its own, so a slow client holds only its own; each request must
// arrive whole by a deadline, and connections beyond a bound are refused at once.
class BackendServer {
 public:
  struct Limits {
    // From the moment a connection opens, or its last reply was written, to its next request read
    // whole; an idle or dripping client is cut there.
    std::chrono::milliseconds requestDeadline{5000};
    // Connections served at once; one more is answered 503 and closed.
    int maxConnections = 256;
  };

  static constexpr const char* PROBE_PATH = "/probe";
  static constexpr const char* REMOTE_CONFIG_PATH = "/RemoteConfig.json";

  BackendServer();
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds 127.0.0.1:port (0 = a free port) and serves on its own threads. False, with a reason in
  // error(), when the folder is missing or the port cannot be bound.
  bool Start(std::filesystem::path contentDir, int port = 0);
  void Stop();
  bool running() const;
  // Takes effect at the next Start.
  void SetLimits(Limits limits) { limits_ = limits; }
  // Connections being served now.
  int openConnections() const;
  int port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& error() const { return error_; }

  // The shipped content folder.
  static std::filesystem::path DefaultContentDir();
  // The file a request path names below the content folder, none when it leaves the folder.
  static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& contentDir,
                                                      const std::string& requestPath);

 private:
  struct Impl;
  bool Bind(std::filesystem::path contentDir, int port);

  std::unique_ptr<Impl> impl_;
  Limits limits_;
  int port_ = 0;
  std::string error_;
};

}  // namespace services
