/*
 * Checks how remote config text turns into typed values and how RemoteManager builds game settings
 * from them. QuarnRemoteConfig holds key and value texts; a valid snapshot replaces the whole set,
 * while a malformed one leaves it alone and logs a warning. The typed getters parse the text and
 * fall back to the caller's default when they cannot use it. RemoteManager reads its values once
 * per scene, with defaults of its own, so a changed store shows only after a reload.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/world.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "sdk/RemoteConfig/RemoteManager.h"

using namespace Tandrel;

namespace {

// The store is process-wide: each test starts it empty and leaves it empty.
class RemoteConfigTest : public ::testing::Test {
 protected:
  RemoteConfigTest() { QuarnRemoteConfig::Instance().Initialize(RemoteParameters{}); }
  ~RemoteConfigTest() override { QuarnRemoteConfig::Instance().Initialize(RemoteParameters{}); }

  // Leaves the store holding just this pair, since Initialize replaces what was there; calling it
  // twice does not build up two keys.
  static void Store(std::string key, std::string value) {
    RemoteParameters p;
    p.remoteParams.push_back({std::move(key), std::move(value)});
    QuarnRemoteConfig::Instance().Initialize(p);
  }
  QuarnRemoteConfig& config = QuarnRemoteConfig::Instance();
};

TEST_F(RemoteConfigTest, BoolTexts) {
  struct Case {
    const char* text;
    bool def;
    bool expected;
  };
  // Letter case and surrounding blanks do not matter. Recognized texts are paired with the
  // opposite default, so a fallback would be noticed; "1", "yes", "tru", "true false" and the
  // empty text are not recognized and return the default.
  for (Case c : {Case{"true", false, true}, {"TRUE", false, true}, {"  false \t", true, false}, {"False", true, false},
                 {"1", false, false}, {"yes", true, true}, {"", true, true}, {"tru", false, false},
                 {"true false", false, false}}) {
    Store("k", c.text);
    EXPECT_EQ(config.GetBool("k", c.def), c.expected) << '"' << c.text << '"';
  }
  EXPECT_TRUE(config.GetBool("absent", true));
}

TEST_F(RemoteConfigTest, IntegerTexts) {
  struct Case {
    const char* text;
    int expected;  // default 7
  };
  // A result of 7 means the text was refused. Outer blanks and a leading sign are accepted; a
  // decimal point, exponent, comma, hex prefix, trailing sign or blank after the sign is not.
  // 2147483648 is one above the largest int and gives the default instead of wrapping or clamping.
  for (Case c : {Case{"75", 75}, {" -12 ", -12}, {"+3", 3}, {"75.0", 7}, {"1e2", 7}, {"", 7}, {"-", 7},
                 {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int>::min()},
                 {"2147483648", 7}, {"1,000", 7}, {"0x10", 7}, {"- 5", 7}, {"5-", 7}}) {
    Store("k", c.text);
    EXPECT_EQ(config.GetInt("k", 7), c.expected) << '"' << c.text << '"';
  }
  // The text that was too large for an int above fits in 64 bits.
  Store("k", "2147483648");
  EXPECT_EQ(config.GetLong("k", 7), 2147483648LL);
  Store("k", "-9223372036854775808");
  EXPECT_EQ(config.GetLong("k", 7), std::numeric_limits<int64_t>::min());
  // One above the largest 64-bit value, so the default comes back here too.
  Store("k", "9223372036854775808");
  EXPECT_EQ(config.GetLong("k", 7), 7);
}

TEST_F(RemoteConfigTest, RealTextsReadTheSameInEveryLanguage) {
  struct Case {
    const char* text;
    double expected;  // default -1
  };
  // The point is always the decimal mark and a comma in the whole part is dropped, so "3,5" reads
  // as 35 and "1,234.5" as 1234.5. A comma at the start or after the point is refused. Parentheses
  // and a trailing minus both make the number negative, and 1e999 exceeds a double, giving the
  // default. One literal is split before "12" because a hex escape would otherwise take in those
  // digits as well.
  for (Case c : {Case{"3.5", 3.5}, {"3,5", 35.0}, {"1,234.5", 1234.5}, {" 2 ", 2.0}, {"-2.5", -2.5},
                 {"2.5-", -2.5}, {"(4)", -4.0}, {"1e3", 1000.0}, {"1.5E-1", 0.15}, {".5", 0.5}, {"5.", 5.0},
                 {"\xC2\xA4" "12", 12.0}, {"12\xC2\xA4", 12.0}, {"", -1}, {"abc", -1}, {",5", -1},
                 {"1.2,5", -1}, {"1.2.3", -1}, {"(4", -1}, {"--4", -1}, {"1e", -1}, {"NaN", -1},
                 {"1e999", -1}}) {
    Store("k", c.text);
    EXPECT_DOUBLE_EQ(config.GetDouble("k", -1), c.expected) << '"' << c.text << '"';
  }
  Store("k", "3.5");
  EXPECT_FLOAT_EQ(config.GetFloat("k", 0), 3.5f);
  Store("k", "1e300");  // a double, too large for a float
  // The default is returned instead of an infinity.
  EXPECT_FLOAT_EQ(config.GetFloat("k", 9), 9.0f);
}

TEST_F(RemoteConfigTest, InitializeReplacesTheStoreAndLaterDuplicatesWin) {
  Store("old", "1");
  RemoteParameters p;
  p.remoteParams = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  config.Initialize(p);
  // The key a comes twice in the list, and its last value, 3, is the one kept.
  EXPECT_EQ(config.Get("a", ""), "3");
  EXPECT_EQ(config.Get("b", ""), "2");
  EXPECT_EQ(config.Get("old", "gone"), "gone");
}

TEST_F(RemoteConfigTest, BadSnapshotTextChangesNothingAndIsLogged) {
  // The config works without a world; this one is here to capture the log.
  engine::World world;
  Store("kept", "yes");
  // Covers empty and cut-off text, text that is not JSON, a wrong top-level type, a wrong list
  // type and a number where a string belongs. The last one breaks off inside a value, so a parser
  // message that quotes its input would put "tok" into the log.
  for (const char* text : {"", "{", "not json", "[1,2]", "{\"remoteParams\": 5}",
                           "{\"remoteParams\": [{\"key\": \"a\", \"value\": 5}]}",
                           "{\"tag\": \"NO_TAG\", \"remoteParams\": [{\"key\": \"secret\", \"value\": \"tok"}) {
    // Cleared on each pass, so that a warning from an earlier text cannot satisfy the check for
    // this one.
    world.log().ClearCaptured();
    config.Initialize(std::string(text));
    EXPECT_EQ(config.Get("kept", ""), "yes") << text;
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "snapshot not used")) << text;
    EXPECT_FALSE(world.log().Contains("tok")) << "the log must not quote the snapshot's values";
  }
  // An empty optional stands for having no snapshot at all, and it also leaves the store as it
  // was.
  config.Initialize(std::optional<std::string>{});
  EXPECT_EQ(config.Get("kept", ""), "yes");
}

TEST_F(RemoteConfigTest, SnapshotRoundTripsThroughItsJson) {
  RemoteParameters p;
  // The quote inside the second value checks that escaping survives the trip there and back.
  p.remoteParams = {{"interstitial_time", "30"}, {"unknown_key", "x\"y"}};
  std::string json = p.ToJson();
  // The first quote in the text opens the first key, so equal positions mean that tag is written
  // ahead of everything else.
  EXPECT_EQ(json.find("\"tag\""), json.find_first_of('"'));  // tag first
  EXPECT_LT(json.find("\"key\""), json.find("\"value\""));
  config.Initialize(json);
  EXPECT_EQ(config.Get("unknown_key", ""), "x\"y");
  EXPECT_EQ(config.GetInt("interstitial_time", 0), 30);
}

TEST(RemoteManagerStaticMethodsTest, FunnelTexts) {
  engine::World world;
  struct Case {
    const char* text;
    std::vector<int> expected;
    bool logged;
  };
  // Order is kept and blanks around numbers are ignored, but one bad item rejects the whole list
  // and gives {0, 1} with a log entry. The text "0,1" yields the same list, so only the logged
  // flag tells it from the fallback.
  for (const Case& c : {Case{"0,1", {0, 1}, false}, {"2,0,1", {2, 0, 1}, false}, {" 3 , 4", {3, 4}, false},
                        {"5", {5}, false}, {"", {0, 1}, true}, {"1,,2", {0, 1}, true}, {"1,x", {0, 1}, true},
                        {"1.5", {0, 1}, true}}) {
    world.log().ClearCaptured();
    EXPECT_EQ(RemoteManagerStaticMethods::ConvertCPFunnel(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(world.log().Contains("cross_promo_game_funnel"), c.logged) << '"' << c.text << '"';
  }
}

TEST_F(RemoteConfigTest, WithoutAFetchEveryPropertyHasItsDefault) {
  engine::World world;
  // The fixture has emptied the store, so the values below are RemoteManager's own defaults.
  RemoteManager& m = RemoteManager::Instance();
  EXPECT_TRUE(m.InterstitialActive());
  EXPECT_FALSE(m.RewardedActive());
  EXPECT_EQ(m.InterstitialTime(), 75);
  EXPECT_FLOAT_EQ(m.InterstitialFillTime(), 3.0f);
  EXPECT_EQ(m.RateUsRequestDelay(), 45);
  EXPECT_EQ(m.CoffeeBreakGiftAmount(), 100);
  EXPECT_TRUE(m.CoffeeBreakGiftStatus());
  EXPECT_FALSE(m.CoffeeBreakLoadingBarStatus());
  EXPECT_TRUE(m.CoffeeBreakPanelStatus());
  EXPECT_FALSE(m.CoffeeBreakRWButtonStatus());
  EXPECT_EQ(m.CoffeeBreakRWButtonMultiplier(), 2);
  EXPECT_EQ(m.AppOpenToken(), "k3w9rp");
  EXPECT_EQ(m.RateUsLink(), "test");
  EXPECT_TRUE(m.CrossPromoIsActive());
  EXPECT_TRUE(m.CrossPromoJsonURL().starts_with("https://"));
  EXPECT_TRUE(m.CrossPromoJsonURL().ends_with("/CrossPromo/CrossPromos.json"));
  EXPECT_EQ(m.CrossPromoGameFunnel(), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.CrossPromoActivationLevel(), 30);
  EXPECT_EQ(m.CrossPromoDisplayTime(), 10);
  EXPECT_EQ(m.CrossPromoCooldown(), 50);
  EXPECT_EQ(m.CrossPromoLongCooldown(), 100);
  EXPECT_EQ(m.CrossPromoLongCooldownCancelCount(), 10);
  EXPECT_EQ(m.CrossPromoChangeShowCount(), 2);
  EXPECT_EQ(m.CrossPromoCampaignName(), "?campaign=#vorrel_game#");
  // The manager lives on a hidden object of its own, and asking for the instance again returns the
  // same one.
  EXPECT_EQ(m.gameObject().name(), "RemoteManager");
  EXPECT_TRUE(m.gameObject().hidden());
  EXPECT_EQ(&RemoteManager::Instance(), &m);
}

TEST_F(RemoteConfigTest, ValuesAreReadOncePerSceneAndAgainAfterAReload) {
  engine::World world;
  world.scenes().Register("Main", 1, [](engine::World&) {});
  world.LoadSceneNow("Main");
  RemoteParameters p;
  // "x" is no boolean, so rewarded_active keeps its default of false, and the key that
  // RemoteManager does not know has no effect.
  p.remoteParams = {{"interstitial_time", "30"}, {"cross_promo_game_funnel", "2,0,1"}, {"rewarded_active", "x"},
                    {"cross_promo_cooldown", "12"}, {"not_a_key", "1"}};
  config.Initialize(p);
  RemoteManager& first = RemoteManager::Instance();
  EXPECT_EQ(first.InterstitialTime(), 30);
  EXPECT_EQ(first.CrossPromoGameFunnel(), (std::vector<int>{2, 0, 1}));
  EXPECT_FALSE(first.RewardedActive());
  EXPECT_EQ(first.CrossPromoCooldown(), 12);

  // This also drops the other keys from the store, including the cooldown of 12, yet the running
  // manager keeps what it has already read.
  Store("interstitial_time", "40");
  EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 30);  // unchanged while the scene runs
  // The load takes effect during the next step. Afterwards the instance is fetched anew, because
  // first refers to the manager of the scene that was replaced.
  world.LoadScene("Main");
  world.Step();
  EXPECT_EQ(RemoteManager::Instance().InterstitialTime(), 40);
  // Back to the default of 50, since the store now holds only interstitial_time.
  EXPECT_EQ(RemoteManager::Instance().CrossPromoCooldown(), 50);
}

}  // namespace
