/*
 * Runs a world's HTTP client against servers on the loopback address and checks the replies it
 * hands to callbacks. The fixture starts a backend over a temporary folder, and Fetch sends a
 * request and then steps the world until the callback has run, so a test reads like a plain call.
 * Smaller helpers play servers that stay silent, refuse the connection or send fixed bytes.
 * Timeouts, routes and limits are set on the client before the request they are to govern.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "services/backend/backend_server.h"
#include "services/http/http_client.h"
#include "services/service_test_util.h"

using services::HttpClient;
using services::HttpResponse;

namespace {

// A loopback socket bound to a port of its own; listening, it accepts connections and never answers.
struct SilentServer {
  int fd = -1;
  int port = 0;
  explicit SilentServer(bool listening = true) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // The address is zeroed, so its port is 0 and bind lets the system pick a free one;
    // getsockname then reads back which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // The system completes handshakes for a listening socket even if accept is not called, so a
    // client connects and then waits. Without listen the port is taken, but connections to it are
    // refused.
    if (listening) listen(fd, 4);
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentServer() { close(fd); }
};

// A port that refuses connections. It stays bound while the address is in use, so no other test's
// server can take it in between.
struct RefusingPort {
  SilentServer bound{false};
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(bound.port) + path; }
};

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() {
    content.Write("RemoteConfig.json", R"({"interstitial_time": "30"})");
    EXPECT_TRUE(backend.Start(content.path));
    http.SetTimeoutSeconds(2);
  }

  // Requests and steps frames until the reply arrives; the frame count it took goes to `frames`.
  HttpResponse Fetch(const std::string& url, int* frames = nullptr) {
    std::optional<HttpResponse> reply;
    http.Get(url, [&](const HttpResponse& r) { reply = r; });
    int n = 0;
    // Capped at 1000 frames so that a missing reply ends the loop instead of hanging it. The count
    // goes up after the step, so a reply delivered within the first step gives 1.
    while (!reply && n < 1000) {
      world.Step();
      ++n;
    }
    if (frames) *frames = n;
    return reply.value_or(HttpResponse{});
  }

  // The order of these members matters: http is looked up from world and so comes after it, and on
  // the way out the world goes first, then the backend, then the folder it serves.
  service_test::TempDir content;
  services::BackendServer backend;
  engine::World world;
  HttpClient& http = HttpClient::Of(world);
};

TEST_F(HttpClientTest, RepliesFromTheBackend) {
  struct Case {
    std::string path;
    bool reached;
    long status;
    std::string body;
  };
  for (const Case& c : {Case{"/probe", true, 200, "online\n"},
                        Case{"/RemoteConfig.json", true, 200, R"({"interstitial_time": "30"})"},
                        Case{"/missing.json", true, 404, ""}}) {
    HttpResponse r = Fetch(backend.BaseUrl() + c.path);
    EXPECT_EQ(r.reached, c.reached) << c.path;
    EXPECT_EQ(r.status, c.status) << c.path;
    if (!c.body.empty()) {
      EXPECT_EQ(r.body, c.body) << c.path;
    }
    EXPECT_FALSE(r.Header("DATE").empty()) << c.path;
    EXPECT_EQ(r.Header("date"), r.Header("Date"));
  }
  // The temporary lives until the end of this statement, so the port stays bound, and refusing,
  // while Fetch runs.
  HttpResponse refused = Fetch(RefusingPort{}.Url("/probe"));
  EXPECT_FALSE(refused.reached);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_TRUE(refused.Header("date").empty());
}

// Answers each connection with the next of the given raw replies, then closes it.
struct CannedServer {
  SilentServer socket;
  std::thread thread;
  explicit CannedServer(std::vector<std::string> replies) {
    thread = std::thread([this, replies = std::move(replies)] {
      for (const std::string& reply : replies) {
        // One connection is served for each reply, so a test has to make as many requests as it
        // gives replies; otherwise the join in the destructor waits for this accept.
        int client = accept(socket.fd, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char chunk[512];
        while (request.find("\r\n\r\n") == std::string::npos) {
          ssize_t n = read(client, chunk, sizeof chunk);
          if (n <= 0) break;
          request.append(chunk, static_cast<size_t>(n));
        }
        (void)!write(client, reply.data(), reply.size());
        close(client);
      }
    });
  }
  ~CannedServer() { thread.join(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(socket.port) + "/"; }
};

// Ended transfers are reused: an answer never carries what an earlier one had.
TEST_F(HttpClientTest, AnAnswerHoldsOnlyItsOwnHeadersAndBody) {
  // The second answer has fewer headers and a shorter body, so anything left over from the first
  // would show. "Connection: close" makes the client connect anew for the second request, as the
  // server answers just once per connection.
  CannedServer server({"HTTP/1.1 200 OK\r\nX-A: 1\r\nX-B: a longer value than fits in place\r\nX-C: 3\r\n"
                       "Content-Length: 11\r\nConnection: close\r\n\r\nfirst reply",
                       "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno"});
  const HttpResponse first = Fetch(server.Url());
  const HttpResponse second = Fetch(server.Url());
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "first reply");
  EXPECT_EQ(first.Header("x-b"), "a longer value than fits in place");
  EXPECT_EQ(first.headers.size(), 5u);
  EXPECT_EQ(second.status, 404);
  EXPECT_EQ(second.body, "no");
  EXPECT_EQ(second.headers,
            (std::vector<std::pair<std::string, std::string>>{{"content-length", "2"}, {"connection", "close"}}));
  EXPECT_TRUE(second.error.empty());
}

TEST_F(HttpClientTest, UnderTheManualClockAReplyComesAFixedNumberOfFramesLater) {
  for (int replyFrames : {1, 2, 5}) {
    http.SetReplyFrames(replyFrames);
    int frames = 0;
    Fetch(backend.BaseUrl() + "/probe", &frames);
    EXPECT_EQ(frames, replyFrames);
    frames = 0;
    RefusingPort refusing;
    Fetch(refusing.Url("/"), &frames);
    EXPECT_EQ(frames, replyFrames) << "a failure keeps the same rhythm";
  }
}

TEST_F(HttpClientTest, AServerThatNeverAnswersEndsInTheTimeout) {
  SilentServer silent;
  http.SetTimeoutSeconds(0.3f);
  HttpResponse r = Fetch("http://127.0.0.1:" + std::to_string(silent.port) + "/probe");
  EXPECT_FALSE(r.reached);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, RoutesCancelAndRefusedSchemes) {
  http.AddRoute("https://cdn.example.test", backend.BaseUrl());
  EXPECT_EQ(http.Route("https://cdn.example.test/a?b"), backend.BaseUrl() + "/a?b");
  // The route's text is a prefix of this address too, but the host name goes on after it, so the
  // address must come back unchanged.
  EXPECT_EQ(http.Route("https://cdn.example.testing/a"), "https://cdn.example.testing/a");
  EXPECT_EQ(Fetch("https://cdn.example.test/probe").status, 200);

  bool called = false;
  auto id = http.Get(backend.BaseUrl() + "/probe", [&](const HttpResponse&) { called = true; });
  http.Cancel(id);
  world.StepFrames(5);
  EXPECT_FALSE(called);
  EXPECT_EQ(http.InFlight(), 0u);

  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    HttpResponse r = Fetch(url);
    EXPECT_FALSE(r.reached) << url;
    EXPECT_TRUE(r.body.empty()) << url;
  }
}

TEST_F(HttpClientTest, AnOversizedBodyEndsAsAFailedButReachedReply) {
  content.Write("big.bin", std::string(4096, 'x'));
  // The body is four times this limit. The reply still counts as reached because the server did
  // answer; failure tells why it is unusable, and no more than the limit is kept.
  http.SetMaxBodyBytes(1024);
  HttpResponse r = Fetch(backend.BaseUrl() + "/big.bin");
  EXPECT_TRUE(r.reached);
  EXPECT_EQ(r.failure, services::HttpFailure::TooLarge);
  EXPECT_EQ(services::DescribeFailure(r), "the body is larger than 1024 bytes");
  EXPECT_LE(r.body.size(), 1024u);
}

TEST_F(HttpClientTest, RequestsCarryTheirHeadersAndCompletionsMayRequestAgain) {
  std::vector<long> statuses;
  services::HttpRequest request{backend.BaseUrl() + "/probe", {{"X-Trapfall", "1"}}, 0};
  // The second request is made from inside the first one's callback, so the client has to take new
  // work while it is delivering a reply. The statuses are listed in the order of delivery.
  http.Get(request, [&](const HttpResponse& first) {
    statuses.push_back(first.status);
    http.Get(backend.BaseUrl() + "/nothing", [&](const HttpResponse& second) { statuses.push_back(second.status); });
  });
  world.StepFrames(10);
  EXPECT_EQ(statuses, (std::vector<long>{200, 404}));
}

}  // namespace
