// trapfall-backend: the loopback stand-in for the publisher's servers.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/backend/backend_server.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: trapfall-backend [--port N] [--content DIR]\n"
      "  --port N       port on 127.0.0.1 (default 0: a free port)\n"
      "  --content DIR  folder served (default: the shipped resources/backend/)\n"
      "Serves /probe with a date header and every file below the content folder, read at each\n"
      "request. The first line printed is \"listening on http://127.0.0.1:PORT\".\n",
      out);
}

// Leaves port untouched on failure. An empty text fails the first test and "80x" the second, as
// end stops at the x. A number too large for long comes back clamped to the limit of long, so the
// range test rejects it as well.
bool ParsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::filesystem::path content = services::BackendServer::DefaultContentDir();
  // An option that needs a value but stands last, such as a lone --port, fails the i + 1 test and
  // ends in the unknown-argument branch. Bad arguments exit with 2, a failed start with 1.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--port" && i + 1 < argc) {
      if (!ParsePort(argv[++i], port)) {
        std::fprintf(stderr, "trapfall-backend: --port needs a number from 0 to 65535, not \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (arg == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else {
      std::fprintf(stderr, "trapfall-backend: unknown argument \"%s\"\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }

  // Stop on SIGINT or SIGTERM: block them here, wait for one below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This comes before Start because a new thread inherits the mask of its creator: a thread that
  // left these signals open could take one, and the process would die instead of reaching sigwait.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  services::BackendServer server;
  if (!server.Start(content, port)) {
    std::fprintf(stderr, "trapfall-backend: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  std::printf("serving %s\n", content.string().c_str());
  // Into a pipe stdout is fully buffered, so without the flush a parent process waiting for the
  // address would see nothing while sigwait blocks.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
