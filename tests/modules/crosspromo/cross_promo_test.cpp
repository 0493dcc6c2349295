/*
 * Drives the cross-promotion card's controller in a world stepped frame by frame, without a real
 * network or scene file. Each test sets the remote values and the table of web documents, then
 * builds a card by hand and watches when it becomes active and which game its header names. The
 * values must be set before the card is built. A launch replaces the world but keeps the data
 * folder, so stored preferences carry over as in a restart. A last test checks by itself how video
 * addresses are resolved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "modules/CrossPromo/CrossPromoController.h"
#include "services/video/VideoPlayer.h"

using Tandrel::PrefManager;

namespace {

constexpr const char* kDocument = "https://cdn.example.com/CrossPromo/CrossPromos.json";

// Two frames of two pixels with the colours swapped. At 4 frames a second each lasts 0.25 s, the
// step after which the video test expects another frame.
std::string Clip() {
  return R"({"format":"trapfall-video","version":1,"width":2,"height":1,"fps":4,"palette":["#000000","#FFFFFF"],)"
         R"("frames":["01","10"]})";
}

// Games are named g0, g1 and so on by their place in the list, so a header text tells which index
// was shown. The key "extra" checks that an additional member does no harm.
std::string Document(int games) {
  std::string out = R"({"games":[)";
  for (int i = 0; i < games; ++i)
    out += std::string(i ? "," : "") + R"({"gameName":"g)" + std::to_string(i) + R"(","videoURL":"videos/g)" +
           std::to_string(i) + R"(.json","playStoreLink":"https://play.example.com/g)" + std::to_string(i) +
           R"(","appStoreLink":"x","extra":1})";
  return out + "]}";
}

// A card as the scene builds it, against a fake network that answers from a table.
struct Card {
  // The world owns these objects. The pointers dangle once it is reset, which is why the fixture
  // clears its cards first.
  engine::GameObject* root = nullptr;
  CrossPromoController* controller = nullptr;
  engine::RectTransform* card = nullptr;
  engine::Text* header = nullptr;
  engine::Button* body = nullptr;
  engine::Button* close = nullptr;
  services::VideoPlayer* video = nullptr;
};

class CrossPromoTest : public ::testing::Test {
 protected:
  // Also called in the middle of a test to restore the document, the clips and the times. The
  // funnel and the change-show count are not touched, so a test that loops over cases sets them
  // itself.
  void SetUp() override {
    values.jsonURL = kDocument;
    values.activationLevel = 0;
    values.cooldown = 2;
    values.longCooldown = 20;
    values.displayTime = 3;
    site[kDocument] = Document(3);
    for (int i = 0; i < 3; ++i) site["https://cdn.example.com/CrossPromo/videos/g" + std::to_string(i) + ".json"] = Clip();
  }
  void TearDown() override {
    cards.clear();
    world.reset();
    // This is a static call: what the manager holds does not go with the world and would reach the
    // next test.
    Tandrel::ActionManager::ClearActionManagerData();
  }

  // Starts the game anew: the old world is gone before the new one is made, and both use the same
  // data folder.
  void Launch() {
    cards.clear();
    world.reset();
    engine::WorldConfig config;
    config.dataDir = dataDir;
    world = std::make_unique<engine::World>(config);
  }

  services::VideoPlayer::Fetch Network() {
    return [this](const std::string& url, services::VideoPlayer::Done done) {
      // Noted before the lookup, so failed requests are listed too.
      requests.push_back(url);
      // An address missing from the table fails, with 404 as its text; tests erase an entry to
      // break a download.
      auto it = site.find(url);
      // Answers come a frame later, as the real client's do.
      world->Post([done, found = it != site.end(), body = it != site.end() ? it->second : std::string("404")] {
        done(found, body);
      });
    };
  }

  // Builds the card's objects while waking is suspended, so that the controller wakes with its
  // references, its fetch and its remote values in place. Resuming earlier would wake it half
  // wired.
  Card& Build() {
    if (!world) Launch();
    Card c;
    world->SuspendAwake();
    engine::RectTransform& root = engine::CreateUiObject("CrossPromo", nullptr);
    c.root = &root.gameObject();
    c.card = &engine::CreateUiObject("Card", &root.transform());
    c.card->SetAnchoredPosition({CrossPromoController::kHiddenX, 0});
    c.card->gameObject().AddComponent<engine::Image>();
    c.body = &c.card->gameObject().AddComponent<engine::Button>();
    c.header = &engine::CreateUiObject("Header", &c.card->transform()).gameObject().AddComponent<engine::Text>();
    engine::RectTransform& close = engine::CreateUiObject("Close", &c.card->transform());
    close.gameObject().AddComponent<engine::Image>();
    c.close = &close.gameObject().AddComponent<engine::Button>();
    c.video = &engine::CreateUiObject("Video", &c.card->transform()).gameObject().AddComponent<services::VideoPlayer>();
    c.video->fetch = Network();
    c.controller = &root.gameObject().AddComponent<CrossPromoController>();
    c.controller->videoPlayer = c.video;
    c.controller->gameNameHeader = c.header;
    c.controller->crossPromoButton = c.body;
    c.controller->closeButton = c.close;
    c.controller->cardGO = c.card;
    c.controller->fetch = Network();
    // Reads `values` when the controller asks, not when the card is built up here.
    c.controller->remoteManager = [this] { return values; };
    world->ResumeAwake();
    cards.push_back(c);
    return cards.back();
  }

  bool Shown(const Card& c) const { return c.card->gameObject().activeSelf(); }

  // The games the card brings in, in order, over `seconds` of play; `onShow` runs at each showing.
  std::vector<std::string> Showings(Card& c, float seconds, const std::function<void(int)>& onShow = {}) {
    std::vector<std::string> shown;
    // A card already in at the start is not counted; it has to leave and come back.
    bool was = Shown(c);
    // Sixty frames make a second, so 19 seconds are 1140 steps.
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      world->Step();
      const bool now = Shown(c);
      if (now && !was) {
        shown.push_back(c.header->text());
        // The callback may step the world itself, as the closing test does; those frames come on
        // top of `seconds`.
        if (onShow) onShow(static_cast<int>(shown.size()) - 1);
      }
      was = now;
    }
    return shown;
  }

  // Process id and test name keep parallel runs from sharing preferences.
  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("cross_promo_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<engine::World> world;
  CrossPromoRemoteValues values;
  std::map<std::string, std::string> site;
  std::vector<std::string> requests;
  std::deque<Card> cards;  // references to built cards stay valid

 public:
  // Runs after TearDown has reset the world, so nothing uses the folder any more.
  ~CrossPromoTest() override { std::filesystem::remove_all(dataDir); }
};

TEST_F(CrossPromoTest, FunnelOrderFollowsTheChangeShowCount) {
  // The funnel holds indexes into the games list, and showing starts at its second entry if there
  // is one. With {0, 1} and a count of 2, g1 comes twice, then g0 twice, then g1 again. A count of
  // 0 stays with the first game, and -1 moves on after each showing, as 1 does.
  struct Case {
    std::vector<int> funnel;
    int changeShowCount;
    std::vector<std::string> order;
  } cases[] = {
      {{0, 1}, 2, {"g1", "g1", "g0", "g0", "g1"}},
      {{2}, 2, {"g2", "g2", "g2"}},
      {{0, 1, 2}, -1, {"g1", "g2", "g0", "g1"}},
      {{0, 1}, 0, {"g1", "g1", "g1"}},
      {{1, 1, 0}, 1, {"g1", "g0", "g1", "g1"}},
  };
  for (const Case& c : cases) {
    values.funnel = c.funnel;
    values.changeShowCount = c.changeShowCount;
    Launch();
    Card& card = Build();
    // 2 s of pause, 3 s of showing and half a second for the movement make 5.5 s. Five showings
    // get 5 * 5.5 - 1 = 26.5 s, which ends before a sixth is due.
    const float cycle = values.cooldown + values.displayTime + 0.5f;
    EXPECT_EQ(Showings(card, cycle * static_cast<float>(c.order.size()) - 1), c.order)
        << "funnel size " << c.funnel.size() << ", change-show count " << c.changeShowCount;
  }
}

TEST_F(CrossPromoTest, ClosingSkipsTheRemainingShowingOfAGame) {
  values.funnel = {0, 1};
  Card& card = Build();
  const std::vector<std::string> order = Showings(card, 5 * 5.5f, [&](int showing) {
    if (showing != 0) return;
    world->StepSeconds(0.5f);  // the close button wakes once the card is in
    card.close->onClick().Invoke();
  });
  // Must stop the test when too few came in, as the next line reads four entries.
  ASSERT_GE(order.size(), 4u);
  // Left alone, g1 would come twice; closed at its first showing, it gives way to g0 at once.
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), (std::vector<std::string>{"g1", "g0", "g0", "g1"}));
  EXPECT_EQ(PrefManager::GetCPCancelCount(), 1);
}

TEST_F(CrossPromoTest, TheTenthCloseMakesEveryLaterPauseLongAlsoInLaterLaunches) {
  Card& card = Build();
  // The pause is checked before each close, so it is still the short one after nine and changes
  // with the tenth.
  for (int closes = 0; closes < 10; ++closes) {
    EXPECT_EQ(card.controller->cooldown, values.cooldown) << closes;
    // Waits at most 600 frames, or 10 s, far more than the short pause of 2 s.
    for (int frame = 0; frame < 600 && !Shown(card); ++frame) world->Step();
    ASSERT_TRUE(Shown(card)) << closes;
    world->StepSeconds(0.5f);
    card.close->onClick().Invoke();
    world->StepSeconds(3);  // out, and the showing's time is up
  }
  EXPECT_EQ(card.controller->cooldown, values.longCooldown);
  // The long pause is 20 s: 19 s bring nothing, and the 2 s after that go past its end.
  EXPECT_EQ(Showings(card, 19).size(), 0u) << "the long pause holds the card back";
  EXPECT_EQ(Showings(card, 2).size(), 1u);
  Launch();
  Card& next = Build();
  EXPECT_EQ(PrefManager::GetCPCancelCount(), 10);
  EXPECT_EQ(next.controller->cooldown, values.longCooldown);
}

TEST_F(CrossPromoTest, ActivationWaitsForTheCounter) {
  const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {30, false}};
  for (auto [level, active] : cases) {
    values.activationLevel = level;
    // Emptied before the launch, so the list shows just what this card asked for.
    requests.clear();
    Launch();
    Card& card = Build();
    world->StepSeconds(1);
    EXPECT_EQ(card.controller->isActivated, active) << level;
    // A card that is not active must not even fetch its document.
    EXPECT_EQ(!requests.empty(), active) << level;
  }
}

TEST_F(CrossPromoTest, ABadDocumentHidesTheCardForTheLaunch) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"missing", [this] { site.erase(kDocument); }},
      {"not JSON", [this] { site[kDocument] = "<html>"; }},
      {"no games", [this] { site[kDocument] = R"({"gamez": []})"; }},
      {"nested a hundred thousand deep",
       [this] { site[kDocument] = R"({"games": )" + std::string(100000, '[') + std::string(100000, ']') + "}"; }},
      {"funnel out of range", [this] { values.funnel = {0, 3}; }},
      {"negative funnel index", [this] { values.funnel = {-1}; }},
      {"empty funnel", [this] { values.funnel = {}; }},
  };
  for (const auto& [what, breakIt] : cases) {
    // Repairs what the case before broke, such as the erased document.
    SetUp();
    values.funnel = {0, 1};
    breakIt();
    Launch();
    Card& card = Build();
    // Thirty seconds would hold five full cycles of a working card.
    EXPECT_EQ(Showings(card, 30).size(), 0u) << what;
    EXPECT_FALSE(card.controller->looping()) << what;
    int lines = 0;
    for (const auto& [level, text] : world->log().Captured())
      if (text.find("hidden for this launch") != std::string::npos) ++lines;
    // Exactly one line: the controller reports the fault and gives up, rather than trying and
    // logging again in each cycle.
    EXPECT_EQ(lines, 1) << what;
  }
}

TEST_F(CrossPromoTest, AVideoThatFailsHidesItsGame) {
  values.funnel = {0, 1};
  site.erase("https://cdn.example.com/CrossPromo/videos/g1.json");
  Card& card = Build();
  // g1 would open the round, but without its clip it is passed over and g0 takes each showing.
  EXPECT_EQ(Showings(card, 4 * 5.5f), (std::vector<std::string>{"g0", "g0", "g0", "g0"}));
  site.erase("https://cdn.example.com/CrossPromo/videos/g0.json");
  Launch();
  Card& none = Build();
  EXPECT_EQ(Showings(none, 12).size(), 0u) << "no playable game, no card";
}

TEST_F(CrossPromoTest, TheCardPlaysItsVideoAndOpensTheStoreWithTheCampaign) {
  values.funnel = {0};
  Card& card = Build();
  // The first pause lasts 2 s, so 2.1 s are just enough to bring the card in.
  ASSERT_EQ(Showings(card, 2.1f).size(), 1u);
  world->StepFrames(3);  // still sliding in
  card.body->onClick().Invoke();
  ASSERT_FALSE(world->application().OpenedURLs().empty());
  EXPECT_EQ(world->application().OpenedURLs().back().url, "https://play.example.com/g0?campaign=#vorrel_game#");
  EXPECT_TRUE(world->application().OpenedURLs().back().accepted);
  EXPECT_TRUE(card.video->isPlaying());
  const int first = card.video->frame();
  world->StepSeconds(0.25f);
  EXPECT_NE(card.video->frame(), first) << "the video moves";

  // The raw string needs its own delimiter x, because the text contains )" after alert(1, which
  // would end a plain one. The tap still reaches the application, which records the address as not
  // accepted and logs a warning.
  site[kDocument] = R"x({"games":[{"gameName":"bad","videoURL":"videos/g0.json","playStoreLink":"javascript:alert(1)"}]})x";
  Launch();
  Card& bad = Build();
  ASSERT_EQ(Showings(bad, 2.1f).size(), 1u);
  bad.body->onClick().Invoke();
  EXPECT_FALSE(world->application().OpenedURLs().back().accepted);
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Warning, "was refused"));
}

TEST_F(CrossPromoTest, OneCardSurvivesSceneLoadsAndACopyGoes) {
  Card& first = Build();
  // The id is kept instead of a pointer, since the second card's object is expected to be
  // destroyed; resolving the id then gives null.
  const engine::ObjectId secondId = Build().root->Id();
  world->Step();
  EXPECT_EQ(CrossPromoController::instance(), first.controller);
  EXPECT_EQ(engine::Object::Resolve(secondId), nullptr);
  values.isActive = false;
  Launch();
  const engine::ObjectId offId = Build().root->Id();
  world->Step();
  EXPECT_EQ(engine::Object::Resolve(offId), nullptr) << "switched off remotely";
}

TEST(CrossPromoAddresses, VideoAddressesResolveAgainstTheDocument) {
  // A relative address replaces what follows the last slash of the document's path, query
  // included. One with a leading slash starts at the host, a full address stands as it is, and an
  // empty one stays empty.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"http://127.0.0.1:8080/CrossPromo/CrossPromos.json", "videos/a.json", "http://127.0.0.1:8080/CrossPromo/videos/a.json"},
      {"http://h/CrossPromo/CrossPromos.json?v=2", "a.json", "http://h/CrossPromo/a.json"},
      {"http://h/CrossPromo/CrossPromos.json", "/media/a.json", "http://h/media/a.json"},
      {"http://h/CrossPromo/CrossPromos.json", "https://cdn/a.json", "https://cdn/a.json"},
      {"http://h/x.json", "", ""},
  };
  for (auto [doc, address, expected] : cases) EXPECT_EQ(CrossPromoController::Resolve(doc, address), expected) << address;
}

}  // namespace
