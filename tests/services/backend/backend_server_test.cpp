/*
 * Starts the file server on temporary folders and talks to it with a real HTTP client over
 * loopback. The tests check that requests can't leave the served folder, that edits show at once,
 * that unwanted requests are turned down without stopping the server, and that a failed start
 * gives its reason.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "services/backend/backend_server.h"
#include "services/service_test_util.h"

using services::BackendServer;

namespace {

class BackendServerTest : public ::testing::Test {
 protected:
  BackendServerTest() {
    // Lies outside the served folder; finding its text in a reply would prove that a path had
    // escaped.
    outside.Write("secret.txt", "not for you");
    content.Write("RemoteConfig.json", R"({"a": "1"})");
    content.Write("CrossPromo/CrossPromos.json", R"({"games": []})");
    EXPECT_TRUE(server.Start(content.path));
  }
  service_test::TempDir outside;
  service_test::TempDir content;
  // Declared after the folders, so it is destroyed before the directory it serves is removed.
  BackendServer server;
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(2, 0);
    return c;
  }
};

TEST_F(BackendServerTest, ServesFilesBelowItsFolderOnly) {
  httplib::Client c = Client();
  // A relative path beginning with "../". The later substr(3) drops those three characters so that
  // encoded forms can take their place.
  std::string escape = std::filesystem::relative(outside.path / "secret.txt", content.path).string();
  struct Case {
    std::string path;
    int status;
  };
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
  // Paths are judged by where they end: "/a/../b" stays inside and resolves although no such file
  // exists.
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
  // The server may answer or cut the connection during a large upload, so both outcomes pass.
  EXPECT_TRUE(!big || big->status == 413 || big->status == 405);
  auto hugeHeader = c.Get("/probe", {{"X-Filler", std::string(64 * 1024, 'y')}});
  EXPECT_TRUE(!hugeHeader || hugeHeader->status >= 400);
  EXPECT_EQ(c.Get("/probe")->status, 200) << "still serving";
}

TEST(BackendServerStartTest, BindsLoopbackAndReportsWhatFails) {
  service_test::TempDir content;
  BackendServer a;
  ASSERT_TRUE(a.Start(content.path));
  EXPECT_EQ(a.BaseUrl().rfind("http://127.0.0.1:", 0), 0u);
  BackendServer b;
  // The port is still held by the first server, so the bind has to fail.
  EXPECT_FALSE(b.Start(content.path, a.port()));
  EXPECT_NE(b.error().find("cannot be bound"), std::string::npos);
  EXPECT_FALSE(b.Start(content.path / "missing"));
  EXPECT_NE(b.error().find("does not exist"), std::string::npos);
  a.Stop();
  EXPECT_FALSE(a.running());
}

}  // namespace
