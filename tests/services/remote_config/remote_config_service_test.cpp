/*
 * Checks how a remote configuration document is parsed and how a fetch of one ends. The first
 * tests call ParseDocument on texts that reach the limits on depth, size and member count. The
 * others start a RawServer with a good or a broken answer, and FetchFrom points the service at it,
 * steps the world until the outcome comes and then activates. They read back the service's values,
 * its last status and the captured log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "services/http/http_client.h"
#include "services/raw_server.h"
#include "services/remote_config/remote_config_service.h"

using services::RemoteConfigService;
using service_test::HttpReply;
using service_test::RawConnection;
using service_test::RawServer;

namespace {

// Wraps inner in depth pairs: depth 2 with "[", "1" and "]" gives [[1]]. The full length is
// reserved up front, since callers go up to a million levels.
std::string Nested(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

std::string ManyKeys(int count) {
  std::string s = "{";
  for (int i = 0; i < count; ++i) s += "\"key" + std::to_string(i) + "\": \"" + std::to_string(i) + "\",";
  // Turns the comma after the last pair into the closing brace: two keys give {"key0": "0","key1":
  // "1"}. The count must be at least 1, or the opening brace would be the one replaced.
  s.back() = '}';
  return s;
}

TEST(RemoteConfigDocument, KeysInOrderWithTextValuesAndOthersInTheirJsonForm) {
  RemoteConfigService::Values values;
  std::string why;
  ASSERT_TRUE(RemoteConfigService::ParseDocument(
      R"({"b": "1", "a": 2, "c": [1, {"x": null}], "b": "again", "d": true, "e": "\u00e9"})", values, why))
      << why;
  EXPECT_EQ(values, (RemoteConfigService::Values{
                        {"b", "again"}, {"a", "2"}, {"c", R"([1,{"x":null}])"}, {"d", "true"}, {"e", "\xC3\xA9"}}));
}

// A document past a bound is refused whole, while it is parsed: nothing of it is walked again.
TEST(RemoteConfigDocument, DocumentsPastTheBoundsAreRefusedWithTheirCause) {
  struct Case {
    const char* what;
    std::string document;
    const char* why;
  };
  // Length decides which bound is hit: 100000 nested objects take 600001 bytes and fail on depth,
  // while 1000000 take 6000001 and fail on size. The 30000 keys come to about 578000 bytes, so the
  // member limit is what stops them.
  const Case cases[] = {
      {"a value nested 100000 lists deep", "{\"interstitial_time\": " + Nested(100000, "[", "1", "]") + "}",
       "nested deeper than 32 levels"},
      {"100000 nested objects", Nested(100000, "{\"a\":", "1", "}"), "nested deeper than 32 levels"},
      {"1000000 nested objects", Nested(1000000, "{\"a\":", "1", "}"), "larger than 1048576 bytes"},
      {"30000 keys", ManyKeys(30000), "an object or list of more than 1024 members"},
      {"a value of 2000 elements", "{\"k\": [0" + [] {
         std::string s;
         for (int i = 1; i < 2000; ++i) s += ",0";
         return s;
       }() + "]}",
       "an object or list of more than 1024 members"},
      {"a list", "[1, 2]", "not a JSON object"},
      {"a text", "\"interstitial_time\"", "not a JSON object"},
      {"cut off", R"({"interstitial_time": "2)", "not valid JSON (at byte "},
      {"trailing bytes", R"({"a": "1"} {"b": "2"})", "not valid JSON (at byte 12)"},
      {"empty", "", "not valid JSON (at byte "},
  };
  for (const Case& c : cases) {
    // Starts with an entry so that the test sees a refused parse clear it.
    RemoteConfigService::Values values{{"left", "over"}};
    std::string why;
    EXPECT_FALSE(RemoteConfigService::ParseDocument(c.document, values, why)) << c.what;
    // Compares the start of the message, as some cases leave the byte position open. Positions
    // count from 1: in the trailing bytes case the second object follows ten bytes and a space, so
    // it begins at byte 12.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.what << ": " << why;
    EXPECT_TRUE(values.empty()) << c.what;
  }
  RemoteConfigService::Values values;
  std::string why;
  // The limits themselves are still allowed: 1024 keys, and 31 lists within the object, which make
  // 32 levels.
  EXPECT_TRUE(RemoteConfigService::ParseDocument(ManyKeys(1024), values, why)) << why;
  EXPECT_EQ(values.size(), 1024u);
  EXPECT_TRUE(RemoteConfigService::ParseDocument("{\"k\": " + Nested(31, "[", "1", "]") + "}", values, why)) << why;
}

class RemoteConfigFetchTest : public ::testing::Test {
 protected:
  RemoteConfigFetchTest() {
    engine::LogSink::Current().ClearCaptured();
    services::HttpClient::Of(world).SetTimeoutSeconds(0.5f);
  }

  // Fetches from the server's /doc and activates; the fetch's outcome.
  services::TaskStatus FetchFrom(const RawServer& server) {
    service.SetDocumentUrl(server.Url("/doc"));
    std::optional<services::TaskStatus> status;
    service.Fetch(0, [&](services::TaskStatus s) { status = s; });
    for (int i = 0; i < 200 && !status; ++i) world.Step();
    bool activated = false;
    // Done after a failed fetch as well, so that callers can see the old values outlast it.
    service.Activate([&](bool) { activated = true; });
    world.StepFrames(2);
    EXPECT_TRUE(activated);
    return status.value_or(services::TaskStatus::Running);
  }

  engine::World world;
  RemoteConfigService& service = RemoteConfigService::Of(world);
};

TEST_F(RemoteConfigFetchTest, ManyKeysAreFoundByName) {
  RawServer server([](const std::string&, RawConnection& c) { c.Send(HttpReply(ManyKeys(1024))); });
  ASSERT_EQ(FetchFrom(server), services::TaskStatus::RanToCompletion);
  const std::vector<std::string> keys = service.Keys();
  ASSERT_EQ(keys.size(), 1024u);
  for (int i = 0; i < 1024; i += 97) {
    EXPECT_EQ(keys[static_cast<size_t>(i)], "key" + std::to_string(i));
    EXPECT_EQ(service.StringValue("key" + std::to_string(i)), std::to_string(i));
  }
  EXPECT_EQ(service.StringValue("absent"), "");
}

// Each failed fetch says what went wrong, and the values of the last good fetch stay active.
TEST_F(RemoteConfigFetchTest, AFailedFetchNamesItsCause) {
  struct Case {
    const char* what;
    std::function<void(RawConnection&)> answer;
    const char* warning;
  };
  // Spaces are valid between JSON tokens, so length is the only thing wrong with the document
  // padded by this.
  const std::string big(RemoteConfigService::kMaxDocumentBytes + 4096, ' ');
  const Case cases[] = {
      {"a body over the limit", [&](RawConnection& c) { c.Send(HttpReply("{\"a\": \"1\"" + big + "}")); },
       "Remote configuration fetch failed: the body is larger than 1048576 bytes"},
      {"a reset after the headers",
       [](RawConnection& c) {
         // Promises 100 bytes and sends 5. The wait gives the client time to read them, and Reset
         // only prepares the reset: it goes out when the server closes the connection after this
         // function returns.
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
         c.Wait(std::chrono::milliseconds(50));
         c.Reset();
       },
       "Remote configuration fetch failed: the connection broke before the whole body arrived"},
      {"a body dripped past the timeout",
       [](RawConnection& c) {
         // At one byte every 100 ms the body would need ten seconds, far past the fixture's half
         // second.
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
         c.Drip(std::string(100, ' '), 1, std::chrono::milliseconds(100));
       },
       "Remote configuration fetch failed: the body did not arrive in whole within the time limit"},
      {"a refused redirect",
       [](RawConnection& c) { c.Send(HttpReply("", "302 Found", "Location: ftp://127.0.0.1/secret?token=1\r\n")); },
       "Remote configuration fetch failed: HTTP 302: the redirect to a \"ftp:\" address was not followed"},
      {"a server error", [](RawConnection& c) { c.Send(HttpReply("oops", "500 Internal Server Error")); },
       "Remote configuration fetch failed: HTTP 500"},
      {"a list", [](RawConnection& c) { c.Send(HttpReply("[1]")); },
       "Remote configuration fetch failed: the document is not a JSON object"},
      {"a deep value", [](RawConnection& c) { c.Send(HttpReply("{\"a\": " + Nested(40, "[", "", "]") + "}")); },
       "Remote configuration fetch failed: the document is nested deeper than 32 levels"},
  };
  RawServer good([](const std::string&, RawConnection& c) { c.Send(HttpReply(R"({"interstitial_time": "30"})")); });
  ASSERT_EQ(FetchFrom(good), services::TaskStatus::RanToCompletion);
  for (const Case& c : cases) {
    // Cleared so that a warning from an earlier case cannot satisfy this one.
    engine::LogSink::Current().ClearCaptured();
    RawServer server([&](const std::string&, RawConnection& connection) { c.answer(connection); });
    EXPECT_EQ(FetchFrom(server), services::TaskStatus::Faulted) << c.what;
    EXPECT_TRUE(engine::LogSink::Current().Contains(engine::LogLevel::Warning, c.warning)) << c.what;
    EXPECT_FALSE(engine::LogSink::Current().Contains("token=1")) << "an address's query is never logged";
    EXPECT_EQ(service.Info().lastFetchStatus, services::LastFetchStatus::Failure) << c.what;
    EXPECT_EQ(service.StringValue("interstitial_time"), "30") << c.what;
  }
}

}  // namespace
