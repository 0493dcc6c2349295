// trapfall-backend: the loopback stand-in for the publisher's servers.
#include <csignal>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/lib/command_line.h"
#include "services/backend/backend_server.h"

namespace {

constexpr const char* kDescription =
    "trapfall-backend: the loopback stand-in for the publisher's servers.\n"
    "Serves /probe with a date header and every file below the content folder, read at each request.\n"
    "The first line printed is \"listening on http://127.0.0.1:PORT\".";

// Takes the whole text or nothing, and leaves port as it was on failure. "8080" passes; "80a"
// stops at the a, so ptr is not end; an empty text sets ec; "-1" parses and fails the range test,
// as does "70000".
bool ParsePort(const std::string& text, int& port) {
  const char* end = text.data() + text.size();
  int value = -1;
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::filesystem::path content = services::BackendServer::DefaultContentDir();
  app::CommandLine cli("trapfall-backend", kDescription, "Exit status: 0 when stopped, 1 when the port cannot be bound, 2 for a usage error.");
  cli.Value(cli.Main(), "--port", "N", "port on 127.0.0.1 (default 0: a free port)",
            "--port needs a number from 0 to 65535", [&port](const std::string& v) { return ParsePort(v, port); });
  cli.Value(cli.Main(), "--content", "DIR", "folder served (default: the shipped backend documents)",
            "--content needs a folder", [&content](const std::string& v) {
              if (v.empty()) return false;
              content = v;
              return true;
            });
  if (std::optional<int> status = app::Finish(cli.Parse({argv + 1, argv + argc}))) return *status;
  std::error_code ec;
  // The error_code form keeps a failing query from throwing; such a path then counts as no folder.
  if (!std::filesystem::is_directory(content, ec)) {
    const bool exists = std::filesystem::exists(content, ec);
    return app::ReportUsageError("trapfall-backend", "the content folder \"" + content.string() + "\" " +
                                                         (exists ? "is not a folder" : "does not exist"));
  }

  // Stop on SIGINT or SIGTERM: block them here, wait for one below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Has to come before the server starts: a new thread inherits the mask of its creator, so a
  // thread started later cannot take the signal and end the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a client that has hung up would otherwise end the process; ignored, the write
  // returns an error.
  std::signal(SIGPIPE, SIG_IGN);

  services::BackendServer server;
  if (!server.Start(content, port)) {
    std::fprintf(stderr, "trapfall-backend: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  std::printf("serving %s\n", content.string().c_str());
  // Into a pipe, stdout is buffered in blocks, so a reader waiting for the address would not get
  // it while main sleeps in sigwait.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
