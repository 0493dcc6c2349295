// How long a client waits for the backend's answer while other clients hold connections open and
// send nothing, or start a request and never finish it.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/backend_server.h"

namespace {

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// One whole request on a fresh connection; true when an answer came before the connection closed.
bool Probe(int port) {
  const int fd = Connect(port);
  if (fd < 0) return false;
  static constexpr char kRequest[] = "GET /probe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  std::string reply;
  if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == sizeof kRequest - 1) {
    char buffer[1024];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply.rfind("HTTP/1.1 200", 0) == 0;
}

void BM_BackendAnswerWhileConnectionsAreHeld(benchmark::State& state) {
  services::BackendServer server;
  server.Start(services::BackendServer::DefaultContentDir());
  const int held = static_cast<int>(state.range(0));
  double worstMs = 0;
  int unanswered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> fds;
    for (int i = 0; i < held; ++i) {
      const int fd = Connect(server.port());
      if (fd < 0) continue;
      if (i % 2 == 0) ::send(fd, "GET /probe HTTP/1.1\r\nHost: x\r\n", 30, MSG_NOSIGNAL);
      fds.push_back(fd);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    unanswered += !Probe(server.port());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (ms > worstMs) worstMs = ms;
    for (int fd : fds) ::close(fd);
    // The next round starts with the server's side of these closed too, so that it holds 200.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.openConnections() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["unanswered"] = unanswered;
}
// Half of the held connections are idle, half are stuck in their request's headers.
BENCHMARK(BM_BackendAnswerWhileConnectionsAreHeld)->Arg(0)->Arg(200)->ArgName("held")->Unit(benchmark::kMillisecond);

}  // namespace
