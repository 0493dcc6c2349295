/*
 * Tests the backend server over real loopback connections: which files it serves, which requests
 * it refuses, and how it treats clients that are slow, silent or too many. Ordinary requests go
 * through an HTTP client library, while a small raw socket class sends unfinished requests and
 * watches for the server closing the connection. Tests that need tighter limits build their own
 * server and set the limits before starting it. Waits for something that must happen have long
 * upper bounds and end as soon as it does.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/backend_server.h"
#include "services/service_test_util.h"

using services::BackendServer;

namespace {

class BackendServerTest : public ::testing::Test {
 protected:
  BackendServerTest() {
    // This text lies next to the served folder and must not turn up in any reply.
    outside.Write("secret.txt", "not for you");
    content.Write("RemoteConfig.json", R"({"a": "1"})");
    content.Write("CrossPromo/CrossPromos.json", R"({"games": []})");
    // A constructor cannot use the ASSERT macros, because they return a value on failure.
    EXPECT_TRUE(server.Start(content.path));
  }
  // Members are destroyed in reverse order, so the server goes before the folders it serves from.
  service_test::TempDir outside;
  service_test::TempDir content;
  BackendServer server;
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server.port());
    // A server that never answers fails the request after two seconds instead of hanging the test.
    c.set_read_timeout(2, 0);
    return c;
  }
};

TEST_F(BackendServerTest, ServesFilesBelowItsFolderOnly) {
  httplib::Client c = Client();
  // A path that climbs out of the served folder, such as ../other/secret.txt. The encoded cases
  // drop its first three characters with substr(3) and put an escaped ../ in their place.
  std::string escape = std::filesystem::relative(outside.path / "secret.txt", content.path).string();
  struct Case {
    std::string path;
    int status;
  };
  // Dots that stay inside the folder are fine, leaving it gives 403, and a folder or a missing
  // file gives 404.
  for (const Case& k : {Case{"/RemoteConfig.json", 200}, Case{"/CrossPromo/CrossPromos.json", 200},
                        Case{"/CrossPromo/../RemoteConfig.json", 200}, Case{"/probe", 200},
                        Case{"/nothing.json", 404}, Case{"/CrossPromo", 404}, Case{"/" + escape, 403},
                        Case{"/%2e%2e/" + escape.substr(3), 403}, Case{"/..%2f" + escape.substr(3), 403}}) {
    auto res = c.Get(k.path);
    ASSERT_TRUE(res) << k.path;
    EXPECT_EQ(res->status, k.status) << k.path;
    EXPECT_TRUE(res->has_header("Date")) << k.path;
    EXPECT_EQ(res->body.find("not for you"), std::string::npos) << k.path;
  }
  // Resolve judges the path alone: /a/../b is accepted although neither a nor b exists.
  EXPECT_FALSE(BackendServer::Resolve(content.path, "/../x"));
  EXPECT_TRUE(BackendServer::Resolve(content.path, "/a/../b"));
}

TEST_F(BackendServerTest, EditsShowWithoutARestart) {
  httplib::Client c = Client();
  EXPECT_EQ(c.Get("/RemoteConfig.json")->body, R"({"a": "1"})");
  content.Write("RemoteConfig.json", R"({"a": "2"})");
  EXPECT_EQ(c.Get("/RemoteConfig.json")->body, R"({"a": "2"})");
}

TEST_F(BackendServerTest, OnlySmallGetsAreAnswered) {
  httplib::Client c = Client();
  auto post = c.Post("/RemoteConfig.json", std::string(100, 'x'), "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  auto big = c.Post("/RemoteConfig.json", std::string(1 << 20, 'x'), "text/plain");
  // The server may close the connection while the megabyte is still being sent, so no reply at all
  // counts as a refusal too.
  EXPECT_TRUE(!big || big->status == 413 || big->status == 405);
  auto hugeHeader = c.Get("/probe", {{"X-Filler", std::string(64 * 1024, 'y')}});
  EXPECT_TRUE(!hugeHeader || hugeHeader->status >= 400);
  EXPECT_EQ(c.Get("/probe")->status, 200) << "still serving";
}

// A raw client connection, for clients that send less than a request or nothing at all.
class RawConnection {
 public:
  // If no socket could be made, fd_ is negative and the connect is skipped, so connected() reports
  // false.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a send to a closed connection into an error result; otherwise SIGPIPE would
  // end the test process. A partial send also counts as failed.
  bool Send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
  // True once the server has closed the connection (whatever it sent before), waiting up to `wait`.
  bool ClosedWithin(std::chrono::milliseconds wait, std::string* received = nullptr) {
    const auto until = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      // Waits in slices of 50 ms so the deadline is checked again even when nothing arrives; the
      // call can overrun it by about one slice.
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both count as
      // closed.
      if (n <= 0) return true;
      if (received) received->append(buffer, static_cast<size_t>(n));
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Generous bounds: they only say "at all", so that a busy machine does not fail the test.
constexpr std::chrono::seconds kAtAll{30};

TEST_F(BackendServerTest, AClientIsAnsweredWhileTwoHundredSlowOrIdleClientsHoldConnections) {
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 200; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(held.back()->connected());
    // Every other one starts a request and never finishes its headers; the rest send nothing.
    if (i % 2 == 0) held.back()->Send("GET /probe HTTP/1.1\r\nHost: x\r\n");
  }
  // Not the fixture's Client(), whose two-second read timeout could fail on a busy machine with
  // 200 connections open.
  httplib::Client c("127.0.0.1", server.port());
  c.set_connection_timeout(kAtAll);
  c.set_read_timeout(kAtAll);
  auto res = c.Get("/probe");
  ASSERT_TRUE(res) << "no answer while the slow clients hold their connections";
  EXPECT_EQ(res->status, 200);
}

TEST(BackendServerLimitsTest, AClientThatDripsItsRequestOrSendsNothingIsCutAtTheDeadline) {
  service_test::TempDir content;
  BackendServer server;
  // The limits are set before Start. The deadline of 300 ms spans about six of the lines dripped
  // below.
  server.SetLimits({.requestDeadline = std::chrono::milliseconds(300), .maxConnections = 8});
  ASSERT_TRUE(server.Start(content.path));
  RawConnection dripping(server.port()), idle(server.port());
  ASSERT_TRUE(dripping.connected() && idle.connected());
  dripping.Send("GET /probe HTTP/1.1\r\n");
  bool cut = false;
  // A header line every 50 ms: each read is quick, but the request as a whole never completes.
  for (int line = 0; line < int(kAtAll / std::chrono::milliseconds(50)) && !cut; ++line) {
    // Either sign is enough: a send that fails, or a close seen while waiting. The first send
    // after a close can still succeed, so the send result alone would notice it late. The loop
    // gives up after 600 lines, which is 30 s.
    cut = !dripping.Send("X-Drip: " + std::to_string(line) + "\r\n") ||
          dripping.ClosedWithin(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(cut) << "a dripped request holds its connection for good";
  EXPECT_TRUE(idle.ClosedWithin(kAtAll)) << "an idle connection is held for good";

  // A client that answers quickly is served over one connection, request after request.
  RawConnection quick(server.port());
  // Both requests go out in one send. The second asks for the connection to be closed, so the wait
  // below ends once both replies are in.
  ASSERT_TRUE(quick.Send("GET /probe HTTP/1.1\r\nHost: x\r\n\r\nGET /probe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string replies;
  EXPECT_TRUE(quick.ClosedWithin(kAtAll, &replies));
  int answered = 0;
  for (size_t at = replies.find("online\n"); at != std::string::npos; at = replies.find("online\n", at + 1)) ++answered;
  EXPECT_EQ(answered, 2) << replies;
}

TEST(BackendServerLimitsTest, ConnectionsBeyondTheBoundAreRefusedAtOnce) {
  service_test::TempDir content;
  BackendServer server;
  // The deadline of 60 s is longer than the 30 s the test waits, so a close seen in that time
  // comes from the bound and not from the deadline.
  server.SetLimits({.requestDeadline = std::chrono::seconds(60), .maxConnections = 3});
  ASSERT_TRUE(server.Start(content.path));
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(server.port()));
  const auto until = std::chrono::steady_clock::now() + kAtAll;
  // A connect can succeed before the server has accepted the connection, so the test waits until
  // all three are counted; otherwise the fourth might not be the one beyond the bound.
  while (server.openConnections() < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.openConnections(), 3);
  RawConnection beyond(server.port());
  std::string reply;
  EXPECT_TRUE(beyond.ClosedWithin(kAtAll, &reply)) << "the connection beyond the bound waits";
  EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
  // Destroying the connections closes their sockets; the server notices a little later, hence the
  // second wait.
  held.clear();
  const auto freed = std::chrono::steady_clock::now() + kAtAll;
  while (server.openConnections() > 0 && std::chrono::steady_clock::now() < freed)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  httplib::Client c("127.0.0.1", server.port());
  c.set_read_timeout(kAtAll);
  auto res = c.Get("/probe");
  ASSERT_TRUE(res) << "served again once the held connections closed";
  EXPECT_EQ(res->status, 200);
}

TEST_F(BackendServerTest, ARangeRequestGetsOneRangeOrTheWholeFileNeverMore) {
  std::string file;
  // The text runs 0,1,2,3 and so on, so different offsets give different bytes: range 10-19 is
  // "5,6,7,8,9,".
  for (int i = 0; file.size() < 10 * 1024; ++i) file += std::to_string(i) + ",";
  content.Write("CrossPromo/videos/clip.bin", file);
  // Each "0-" asks for the whole file again: 2,500 of them fit in a header of 8 KB.
  std::string manyRanges = "bytes=0-";
  // The header value is 8 + 2,499 × 3 = 7,505 bytes. Honoured range by range, it would ask for
  // about 25 MB from a file of 10 KB.
  for (int i = 1; i < 2500; ++i) manyRanges += ",0-";
  httplib::Client c = Client();
  struct Case {
    const char* name;
    std::string range;
    int status;
    std::string body;
  } cases[] = {
      {"one range", "bytes=10-19", 206, file.substr(10, 10)},
      {"one open range", "bytes=-5", 206, file.substr(file.size() - 5)},
      {"two ranges: the whole file", "bytes=0-9,20-29", 200, file},
      {"thousands of ranges: the whole file once", manyRanges, 200, file},
  };
  for (const Case& k : cases) {
    auto res = c.Get("/CrossPromo/videos/clip.bin", {{"Range", k.range}});
    ASSERT_TRUE(res) << k.name;
    EXPECT_EQ(res->status, k.status) << k.name;
    EXPECT_EQ(res->body.size(), k.body.size()) << k.name;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 10 KB.
    EXPECT_TRUE(res->body == k.body) << k.name;
  }
}

TEST(BackendServerStartTest, BindsLoopbackAndReportsWhatFails) {
  service_test::TempDir content;
  BackendServer a;
  ASSERT_TRUE(a.Start(content.path));
  EXPECT_EQ(a.BaseUrl().rfind("http://127.0.0.1:", 0), 0u);
  BackendServer b;
  // The port is still held by the first server, so binding it again must fail and leave a message.
  EXPECT_FALSE(b.Start(content.path, a.port()));
  EXPECT_NE(b.error().find("cannot be bound"), std::string::npos);
  // The same object is started again after a failure, and its error text now names the new cause.
  EXPECT_FALSE(b.Start(content.path / "missing"));
  EXPECT_NE(b.error().find("does not exist"), std::string::npos);
  a.Stop();
  EXPECT_FALSE(a.running());
}

}  // namespace
