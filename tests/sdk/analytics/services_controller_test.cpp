/*
 * Follows ad impressions and push callbacks through ServicesController, with the analytics files
 * and the captured log as evidence. One impression becomes one attribution revenue record and two
 * event records that share a parameter list. A second test sends the same impression straight to
 * the services and requires identical bytes, which ties the controller's output to the general
 * records. The push test looks only at the log.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "sdk/Analytics/ServicesController.h"
#include "services/analytics/analytics_services.h"

using namespace Tandrel;
using json = nlohmann::ordered_json;

namespace {

// Takes the world as an argument because these tests have no fixture and each builds its own. A
// service that has written nothing yields an empty vector.
std::vector<json> Lines(engine::World& world, const std::string& service) {
  std::vector<json> out;
  std::ifstream in(world.dataFolder().Root() / "analytics" / (service + ".jsonl"));
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

TEST(ServicesControllerTest, ABannerImpressionReachesAttributionOnceAndEventAnalyticsTwice) {
  // Must exist before the static call below, which is given no world yet writes into this one's
  // data folder.
  engine::World world;
  ServicesController::OnImpressionTrackedEvent("banner-unit", {"NetA", "bottom", 0.0021}, "Banner");
  auto attribution = Lines(world, "attribution");
  ASSERT_EQ(attribution.size(), 1u);
  EXPECT_EQ(attribution[0]["name"], "ad_revenue");
  EXPECT_EQ(attribution[0]["revenue"], 0.0021);
  EXPECT_EQ(attribution[0]["currency"], "USD");
  EXPECT_EQ(attribution[0]["network"], "NetA");
  EXPECT_EQ(attribution[0]["adUnit"], "banner-unit");
  // The format, passed as the last argument, travels as a callback parameter.
  EXPECT_EQ(attribution[0]["callbackParameters"], json::parse(R"([["ad_format","Banner"]])"));
  auto events = Lines(world, "event");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "ad_impression");
  EXPECT_EQ(events[1]["name"], "custom_ad_impression");
  // Both records must list the same six parameters in this order, which is why indexes 4 and 5
  // below are the value and the currency. The revenue stays a number, and the placement "bottom"
  // is not among the names.
  for (const json& e : events) {
    std::vector<std::string> names;
    for (const json& p : e["parameters"]) names.push_back(p["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                               "currency"}));
    EXPECT_EQ(e["parameters"][4]["value"], 0.0021);
    EXPECT_EQ(e["parameters"][5]["value"], "USD");
  }
}

std::vector<std::string> RawLines(engine::World& world, const std::string& service) {
  std::vector<std::string> out;
  std::ifstream in(world.dataFolder().Root() / "analytics" / (service + ".jsonl"));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(ServicesControllerTest, ImpressionLinesHoldTheBytesOfTheGeneralRecords) {
  engine::World world;
  // Chosen to expose differences between two ways of writing: quotes that need escaping, an empty
  // placement and a revenue with nine significant digits.
  ServicesController::OnImpressionTrackedEvent("inter-main-c3d4-long-unit", {"Net \"A\"", "", 0.0123456789}, "Interstitial");
  // The same impression through the services' general records.
  services::AnalyticsServices& s = services::AnalyticsServices::Of(world);
  // The currency is left unset here, so the lines can match only if the record's default equals
  // what the controller sends, which is USD in the test above.
  services::AttributionAdRevenue record;
  record.source = ServicesController::AD_REVENUE_SOURCE;
  record.revenue = 0.0123456789;
  record.network = "Net \"A\"";
  record.adUnit = "inter-main-c3d4-long-unit";
  record.callbackParameters = {{"ad_format", "Interstitial"}};
  s.attribution.TrackAdRevenue(record);
  // Since bytes are compared, the order of these entries counts as much as their values.
  const std::vector<services::EventParameter> params{{"ad_platform", std::string(ServicesController::AD_PLATFORM)},
                                                     {"ad_source", std::string("Net \"A\"")},
                                                     {"ad_unit_name", std::string("inter-main-c3d4-long-unit")},
                                                     {"ad_format", std::string("Interstitial")},
                                                     {"value", 0.0123456789},
                                                     {"currency", std::string("USD")}};
  // The controller has already written ad_impression at index 0 and custom_ad_impression at index
  // 1, so this record lands at index 2 and is compared with index 0.
  s.event.LogEvent("ad_impression", params);
  const std::vector<std::string> attribution = RawLines(world, "attribution"), events = RawLines(world, "event");
  ASSERT_EQ(attribution.size(), 2u);
  EXPECT_EQ(attribution[0], attribution[1]);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], events[2]);
}

TEST(ServicesControllerTest, PushTokensAreNeverLogged) {
  engine::World world;
  world.CreateGameObject("ServicesController").AddComponent<ServicesController>();
  // Gives the new component a frame to start up before the token and the message are delivered.
  world.Step();
  auto& push = services::AnalyticsServices::Of(world).push;
  push.DeliverToken("device-token-123");
  push.DeliverMessage("studio");
  // Shows that the token callback really ran; without this, the absence of the token in the next
  // check would prove nothing.
  EXPECT_TRUE(world.log().Contains("Received Registration Token: "));
  EXPECT_FALSE(world.log().Contains("device-token-123"));
  EXPECT_TRUE(world.log().Contains("Received a new message from: studio"));
}

}  // namespace
