#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/lib/bot_player.h"
#include "engine/math/vec.h"

namespace engine {
class World;
}

class CellController;
class ChibiStateMachine;
class Health;
class ObstacleBase;
class ObstacleButton;
class TutorialManager;
class Waypoint;
namespace Tandrel {
class GameEndPanel;
class InterstitialCoffeeBreak;
class GameManager;
class NetworkErrorPanel;
class PlayButton;
class SDKNetworkFailedPanel;
}  // namespace Tandrel

namespace app {

// Tells when kept lookups must be made again: a scene loaded, or components of the kinds kept
// came or went.
class SceneChanges {
 public:
  // True the first time and whenever components of these kinds changed since the last call.
  template <class... Kinds>
  bool Changed(const engine::World& world);

 private:
  int64_t sceneLoads_ = -1;
  uint64_t structure_ = 0;
};

// Scene components of one kind that a watcher keeps instead of searching the scene every frame.
// Refreshed when a scene loads or components of the kind come or go; inactive ones are kept and
// skipped on use, so what it hands out matches a search of the scene at that moment.
template <class T>
class Watched {
 public:
  // Looks again when components of this kind came or went (or a scene loaded); true if it did.
  bool Refresh(engine::World& world);
  // The first on an active object (or the first at all), none when there is none.
  T* First(bool includeInactive = false) const;
  // Those on active objects, in scene order.
  template <class F>
  void ForEachActive(F&& f) const;
  // Every one kept, active or not, in scene order.
  const std::vector<T*>& all() const { return all_; }

 private:
  std::vector<T*> all_;
  SceneChanges changes_;
};

// One won level as the run saw it.
struct LevelRecord {
  int level = 0;
  // game seconds from the start of play to the win
  double seconds = 0;
  int money = 0;
  int traps = 0;
};

// Counts the levels won in a run, whoever plays: one record per win, read off the scene.
class LevelWatch {
 public:
  // After every frame. True on the frame a win is seen.
  bool Observe(engine::World& world);
  const std::vector<LevelRecord>& records() const { return records_; }
  int wins() const { return static_cast<int>(records_.size()); }
  // "level 1 won in 93.4 s: money 512, 6 traps"
  static std::string Line(const LevelRecord& record);

 private:
  int64_t sceneLoads_ = -1;
  bool started_ = false;
  bool finished_ = false;
  double startTime_ = 0;
  std::vector<LevelRecord> records_;
  Watched<Tandrel::GameManager> managers_;
};

// The built-in player. It looks at the scene to see where things are on the screen and what they
// say, and acts only through scripted touches at screen points, as a person's finger would. How
// quick, careful and patient it is comes from its model; the expert is the default.
class Bot {
 public:
  explicit Bot(uint32_t seed, PlayerModel model = PlayerModel::Expert());

  // Before every frame: reads the scene and schedules the next gesture when the last one is done.
  void Tick(engine::World& world);

  const PlayerModel& model() const { return model_; }
  // Its patience ran out on a level it had not won: it stopped playing and asked the game to quit.
  bool gaveUp() const { return gaveUp_; }
  // Seconds of play this player gives a level; 0 for no limit.
  double patienceSeconds() const { return patienceFrames_ / 60.0; }

  // What it has done, for the run's trace and tests.
  int taps() const { return taps_; }
  int drags() const { return drags_; }
  const std::string& lastAction() const { return lastAction_; }

 private:
  bool Busy(engine::World& world) const;
  bool RetryConnection(engine::World& world);
  void Tap(engine::World& world, engine::Vec2 point, const char* what, int holdFrames = 2);
  void Drag(engine::World& world, engine::Vec2 from, engine::Vec2 to, const char* what);
  void Wait(engine::World& world, int frames);

  // A full-screen ad or a coffee break is up: waits it out, closes it once it may, takes its offers.
  bool LiveWithAds(engine::World& world);
  // The rating dialog: read for a moment, then "not now".
  bool AnswerReview(engine::World& world);
  // No trap is affordable: now and then pays one with a rewarded ad.
  bool BuyWithAd(engine::World& world);
  bool PressEndPanel(engine::World& world);
  bool PressPlay(engine::World& world);
  bool FollowTutorial(engine::World& world);
  bool Buy(engine::World& world, bool spikeOnly);
  // The field is full: drags its weakest trap into the trash can when a stronger kind is then affordable.
  bool Sell(engine::World& world);
  bool Reposition(engine::World& world);
  // True while it looks away, or from the frame its patience ran out.
  bool Distracted(engine::World& world);
  // A falling chibi has come to rest on a trap and would never reach the floor: as a person would, it
  // turns that trap, and moves it away if turning did not shake the chibi off.
  bool FreeRestingChibi(engine::World& world);
  bool TurnOne(engine::World& world);
  bool TapField(engine::World& world);
  // Now and then (every third level), as a person would: a look at the settings (a switch flipped
  // and back) and at the shop (the free money through a rewarded ad).
  bool VisitModules(engine::World& world);
  bool VisitSettings(engine::World& world);
  bool VisitShop(engine::World& world);

  // Refreshes what it keeps when the scene changed.
  void Look(engine::World& world);
  void Watch();
  // Cells ranked by how often falling chibis passed them, the fall line breaking ties.
  const std::vector<CellController*>& RankedCells();
  bool OnScreen(engine::World& world, engine::Vec2 p) const;
  bool ButtonVisible(ObstacleButton& button, engine::Vec2& point) const;
  bool ScrollTowards(engine::World& world, ObstacleButton& button);
  engine::Vec2 ScreenOf(engine::World& world, engine::Vec3 worldPoint) const;

  static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
  bool Chance(double p);

  PlayerModel model_;
  std::mt19937 rng_;
  // The model's own draws (lapses, kind and cell choices, patience), apart from the gestures'.
  std::mt19937 habits_;
  int gapFrames_, settleFrames_, buyFrames_, turnFrames_, moveFrames_, sellFrames_, tapFrames_, lapseFrames_;
  int adTrapFrames_;
  int64_t patienceFrames_ = 0;
  int64_t lastBuyFrame_ = 0;
  int64_t lastSellFrame_ = 0;
  int64_t playFrame_ = -1;
  bool gaveUp_ = false;
  int64_t readyFrame_ = 0;
  // When a connection panel's retry is pressed next; -1 while no panel shows.
  int64_t retryFrame_ = -1;
  static constexpr int kRetryEveryFrames = 180;
  // When the rating dialog was first seen up; -1 while none is.
  int64_t reviewSeen_ = -1;
  static constexpr int kReviewReadFrames = 40;
  int64_t sceneLoads_ = -1;
  int64_t lastTurnFrame_ = 0;
  int64_t lastRepositionFrame_ = 0;
  int fieldTaps_ = 0;
  int64_t lastAdTrapFrame_ = 0;
  int64_t playStartFrame_ = -1;
  int settingsStep_ = 0;
  int shopStep_ = 0;
  int64_t shopWatchFrame_ = 0;
  // levels of Main seen so far; the modules are visited on the 1st, 4th, 7th, ...
  int levelsSeen_ = 0;
  int taps_ = 0;
  int drags_ = 0;
  std::string lastAction_;
  // grid id -> frames a falling chibi spent near the cell
  std::map<int, int> heat_;

  // What it looks at, kept between frames; the vectors below are reused, so steady play allocates nothing.
  SceneChanges healthChanges_;
  Watched<CellController> cells_;
  Watched<ChibiStateMachine> chibis_;
  Watched<Waypoint> waypoints_;
  Watched<ObstacleButton> buttons_;
  Watched<Tandrel::GameEndPanel> endPanels_;
  Watched<Tandrel::PlayButton> playButtons_;
  Watched<Tandrel::GameManager> managers_;
  Watched<TutorialManager> tutorials_;
  Watched<Tandrel::InterstitialCoffeeBreak> coffeeBreaks_;
  // The health of each chibi kept, in the order of chibis_.all().
  std::vector<Health*> chibiHealth_;
  // Frames each chibi has rested in the air while falling, and the turns it took to shake it off.
  std::vector<int> restingFrames_;
  std::vector<int> restingTries_;
  // The connection panels of both scenes, looked at before anything else.
  Watched<Tandrel::SDKNetworkFailedPanel> startupPanels_;
  Watched<Tandrel::NetworkErrorPanel> errorPanels_;
  std::vector<CellController*> ranked_;
  std::vector<float> scores_;
  std::vector<CellController*> occupied_;
  std::vector<engine::Vec2> cellPoints_;
};

}  // namespace app
