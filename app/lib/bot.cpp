/*
 * Plays the game as a person would: once per Tick it looks at the scene, picks at most one gesture
 * and feeds it in as scripted touch input. Tick tries the actions in order of priority and stops
 * at the first that claims the frame; readyFrame_ then holds the next one back until the gesture
 * and a pause are over. Look has to run before Watch and the play actions, because they read the
 * object lists it refreshes. Random choices come from two generators seeded from one number, rng_
 * and habits_. LevelWatch works apart from the bot and records each finished level.
 */
#include "app/lib/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/CoffeeBreak/CoffeeBreakPanelTutorial.h"
#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"
#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "content/ads/ad_overlay.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "sdk/NetworkConnection/NetworkErrorPanel.h"
#include "sdk/NetworkConnection/SDKNetworkFailedPanel.h"
#include "modules/Shop/ShopManager.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/MoneyManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "engine/diagnostics/trace.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/Waypoint.h"
#include "game/TutorialSystem/TutorialHand.h"
#include "game/TutorialSystem/TutorialManager.h"
#include "services/ads/ad_network.h"
#include "services/review/review_service.h"

namespace app {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kDragFrames = 20;
// How near a falling chibi must pass a cell to warm it.
constexpr float kHeatRadius = 1.3f;
// A falling chibi slower than this, above the floor, for this long, lies on a trap.
constexpr float kRestingSpeed = 0.6f;
// A body counts as resting only above kFloorY + 1.5 = -5.13, so one that lies on the floor is left
// alone.
constexpr float kFloorY = -6.63f;
// 360 frames, which is six seconds at 60 frames a second.
constexpr int kRestingFrames = 60 * 6;

engine::RectTransform* RectOf(const engine::Component& c) {
  return c.gameObject().GetComponent<engine::RectTransform>();
}

// False for null as well, so callers can hand in a reference that may not resolve.
bool Active(const engine::GameObject* go) { return go && go->activeInHierarchy(); }

engine::ScriptedInput& Script(engine::World& w) { return engine::InputSystem::Of(w)->scripted(); }

}  // namespace

// ---- kept lookups ----

template <class T>
bool Watched<T>::Refresh(engine::World& world) {
  // True when the list was rebuilt. Inactive objects are listed too, and First and ForEachActive
  // test activity at each call, so an object switched on later is found without a new search. The
  // list holds raw pointers, which is why it has to be refreshed before use in each frame.
  if (!changes_.Changed<T>(world)) return false;
  world.FindObjectsOfType(all_, true);
  return true;
}

template <class T>
T* Watched<T>::First(bool includeInactive) const {
  for (T* t : all_)
    if (includeInactive || t->gameObject().activeInHierarchy()) return t;
  return nullptr;
}

template <class T>
template <class F>
void Watched<T>::ForEachActive(F&& f) const {
  for (T* t : all_)
    if (t->gameObject().activeInHierarchy()) f(t);
}

// Cheap on a quiet frame: when neither the scene count nor the structure version moved, no kind is
// asked about. Both marks move on even when the answer is false, so a change is reported once per
// SceneChanges object, and each user needs an object of its own.
template <class... Kinds>
bool SceneChanges::Changed(const engine::World& world) {
  if (world.sceneLoadCount() == sceneLoads_ && world.structureVersion() == structure_) return false;
  // Worked out before the marks move, because the question is what changed since the old
  // structure_.
  const bool changed =
      world.sceneLoadCount() != sceneLoads_ || (world.KindChangedSince<Kinds>(structure_) || ...);
  sceneLoads_ = world.sceneLoadCount();
  structure_ = world.structureVersion();
  return changed;
}

// ---- level watch ----

bool LevelWatch::Observe(engine::World& world) {
  // A scene load begins a new level. Without this reset finished_ would stay set and no later
  // level would be recorded.
  if (world.sceneLoadCount() != sceneLoads_) {
    sceneLoads_ = world.sceneLoadCount();
    started_ = finished_ = false;
  }
  managers_.Refresh(world);
  auto* gm = managers_.First(true);
  if (!gm) return false;
  // The start is the time of the first call that sees the game started, so the length is only as
  // exact as the calls are frequent.
  if (!started_ && gm->IsGameStarted()) {
    started_ = true;
    startTime_ = world.time().time;
  }
  // The finished state can last many frames; finished_ lets one record through per scene load, and
  // only that call returns true.
  if (finished_ || !gm->IsGameFinish()) return false;
  finished_ = true;
  LevelRecord r;
  r.level = Tandrel::PrefManager::GetLevel();
  // Stays 0 when the finish was seen without a start.
  r.seconds = started_ ? world.time().time - startTime_ : 0;
  r.money = Tandrel::PrefManager::GetMoney();
  r.traps = static_cast<int>(world.FindObjectsOfType<ObstacleBase>().size());
  records_.push_back(r);
  if (engine::Trace::Enabled())
    engine::Trace::Emit("level_summary",
                        {{"level", r.level}, {"seconds", r.seconds}, {"money", r.money}, {"traps", r.traps}});
  return true;
}

// Level 3 after 42.5 seconds with 120 money and one trap reads "level 3 won in 42.5 s: money 120,
// 1 trap". Longer text than the buffer holds is cut by snprintf, not written past its end.
std::string LevelWatch::Line(const LevelRecord& r) {
  char line[160];
  std::snprintf(line, sizeof line, "level %d won in %.1f s: money %d, %d trap%s", r.level, r.seconds, r.money, r.traps,
                r.traps == 1 ? "" : "s");
  return line;
}

// ---- the player ----

Bot::Bot(uint32_t seed, PlayerModel model)
    : model_(std::move(model)),
      rng_(seed),
      habits_(seed ^ 0x9e3779b9u),
      gapFrames_(std::max(1, Frames(model_.reactionSeconds))),
      settleFrames_(Frames(model_.lookSeconds)),
      buyFrames_(Frames(model_.buyEverySeconds)),
      turnFrames_(Frames(model_.turnEverySeconds)),
      moveFrames_(Frames(model_.moveEverySeconds)),
      sellFrames_(Frames(model_.sellEverySeconds)),
      tapFrames_(model_.tapsPerSecond > 0 ? std::max(1, Frames(1.0 / model_.tapsPerSecond)) : 0),
      lapseFrames_(Frames(model_.lapseSeconds)),
      adTrapFrames_(Frames(model_.adTrapEverySeconds)) {
  // Drawn once, so one bot keeps the same patience for its whole run: 100 seconds with a spread of
  // 0.2 gives a value between 80 and 120. In Distracted, a patienceFrames_ of 0 turns giving up
  // off.
  double patience = model_.patienceSeconds;
  if (patience > 0 && model_.patienceSpread > 0)
    patience *= 1 + std::uniform_real_distribution<double>(-model_.patienceSpread, model_.patienceSpread)(habits_);
  patienceFrames_ = Frames(patience);
}

// The sure cases return without a draw, so a probability of 0 or 1 leaves the habits_ sequence
// where it was and does not shift the choices that follow.
bool Bot::Chance(double p) {
  if (p >= 1) return true;
  if (p <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(habits_) < p;
}

// True when the player does nothing more this frame, either because it gave up or because it
// begins to look away. Both apply only during play, so menus and end panels use up no patience.
bool Bot::Distracted(engine::World& w) {
  if (gaveUp_) return true;
  auto* gm = managers_.First(true);
  const bool playing = gm && gm->ExecuteGame() && !gm->IsGameFinish();
  if (!playing) return false;
  const int64_t frame = w.time().frameCount;
  // Patience runs from the first frame of play; Tick sets playFrame_ back to -1 at each scene
  // load, so every level starts with the full amount.
  if (playFrame_ < 0) playFrame_ = frame;
  if (patienceFrames_ > 0 && frame - playFrame_ >= patienceFrames_) {
    // Like a person who has had enough: the level is left unwon and the game closed.
    gaveUp_ = true;
    lastAction_ = "give up";
    if (engine::Trace::Enabled())
      engine::Trace::Emit("gave_up", {{"level", Tandrel::PrefManager::GetLevel()},
                                      {"player", model_.name},
                                      {"seconds", static_cast<double>(frame - playFrame_) / 60.0}});
    w.Quit();
    return true;
  }
  // One draw per idle frame. At 3600 frames a minute, 2 lapses a minute make a chance of 2 / 3600,
  // about 0.00056 a frame. Busy frames draw nothing, so the real rate is a little lower.
  if (model_.lapsesPerMinute > 0 && lapseFrames_ > 0 && !Busy(w) && Chance(model_.lapsesPerMinute / 3600.0)) {
    Wait(w, lapseFrames_);
    lastAction_ = "look away";
    return true;
  }
  return false;
}

// ---- gestures ----

bool Bot::Busy(engine::World& w) const { return Script(w).busy() || w.time().frameCount < readyFrame_; }

// Keeps one pixel away from each edge. The {-1, -1} that ScreenOf returns without a camera fails
// here too, so Tap and Drag drop such a gesture with no check of their own.
bool Bot::OnScreen(engine::World& w, Vec2 p) const {
  return p.x >= 1 && p.y >= 1 && p.x <= static_cast<float>(w.screen().width) - 1 &&
         p.y <= static_cast<float>(w.screen().height) - 1;
}

Vec2 Bot::ScreenOf(engine::World& w, Vec3 worldPoint) const {
  engine::Camera* cam = engine::Camera::main(w);
  if (!cam) return {-1, -1};
  const Vec3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

// A point off the screen is dropped without touching readyFrame_ or the count, which leaves the
// bot free to act again on the next frame.
void Bot::Tap(engine::World& w, Vec2 point, const char* what, int holdFrames) {
  if (!OnScreen(w, point)) return;
  engine::ScriptedInput& script = Script(w);
  script.TapNow(point, holdFrames);
  // With the next input frame at 100, a hold of 2 and a gap of 15, the bot is ready again at frame
  // 117.
  readyFrame_ = script.nextFrame() + holdFrames + gapFrames_;
  ++taps_;
  lastAction_.assign("tap ").append(what);
}

void Bot::Drag(engine::World& w, Vec2 from, Vec2 to, const char* what) {
  if (!OnScreen(w, from) || !OnScreen(w, to)) return;
  engine::ScriptedInput& script = Script(w);
  const int64_t start = script.nextFrame();
  script.Drag(start, from, to, kDragFrames);
  // From start frame 100 with a gap of 15 this gives 100 + 20 + 1 + 15 = 136.
  readyFrame_ = start + kDragFrames + 1 + gapFrames_;
  ++drags_;
  lastAction_.assign("drag ").append(what);
}

// Sets the ready frame outright and adds nothing to an earlier one, so a shorter wait can replace
// a longer one.
void Bot::Wait(engine::World& w, int frames) { readyFrame_ = w.time().frameCount + frames; }

// ---- what it looks at ----

void Bot::Look(engine::World& w) {
  // Each list is looked up again only when its own kind came or went: chibis come and die all
  // through a level, the cells and buttons stay.
  const bool cellsChanged = cells_.Refresh(w);
  // The results are kept in variables so that both checks run each frame. Written straight into
  // the condition below, a true first result would skip the second check and leave its marks
  // behind.
  const bool chibisChanged = chibis_.Refresh(w);
  const bool healthChanged = healthChanges_.Changed<Health>(w);
  waypoints_.Refresh(w);
  buttons_.Refresh(w);
  endPanels_.Refresh(w);
  playButtons_.Refresh(w);
  managers_.Refresh(w);
  tutorials_.Refresh(w);
  coffeeBreaks_.Refresh(w);
  // The health list and both resting counters are read with the same index as chibis_.all(), so
  // they have to match its length whenever that list changes.
  if (chibisChanged || healthChanged) {
    chibiHealth_.clear();
    for (ChibiStateMachine* chibi : chibis_.all()) chibiHealth_.push_back(chibi->GetComponentInChildren<Health>(true));
    restingFrames_.resize(chibiHealth_.size(), 0);
    restingTries_.resize(chibiHealth_.size(), 0);
  }
  if (!cellsChanged) return;
  // Room for every cell in the lists it ranks and picks from, so acting takes no heap block.
  size_t cells = 0;
  cells_.ForEachActive([&](CellController*) { ++cells; });
  ranked_.reserve(cells);
  scores_.reserve(cells);
  occupied_.reserve(cells);
  // Every cell has its entry from the start, so warming one later adds nothing to the map.
  cells_.ForEachActive([&](CellController* cell) { heat_.try_emplace(cell->GridId(), 0); });
}

// Gathers what placement relies on: heat_, one point for each frame a damageable chibi spends near
// a cell, read by RankedCells, and restingFrames_, read by FreeRestingChibi. Distance is measured
// in x and y alone; depth does not count.
void Bot::Watch() {
  if (!cells_.First()) return;
  const std::vector<ChibiStateMachine*>& chibis = chibis_.all();
  for (size_t i = 0; i < chibis.size(); ++i) {
    ChibiStateMachine* chibi = chibis[i];
    if (!chibi->gameObject().activeInHierarchy()) continue;
    Health* health = chibiHealth_[i];
    engine::Rigidbody* body = chibi->chibibody.Get();
    if (!health || !health->IsDamagable || !body) {
      // A chibi that cannot be hurt or has no body starts over, so stillness from before does not
      // count towards a later fall.
      restingFrames_[i] = restingTries_[i] = 0;
      continue;
    }
    const Vec3 p = body->transform().position();
    const Vec3 v = body->velocity();
    // Still, well above the floor, while falling: lying on a trap.
    const bool resting = v.x * v.x + v.y * v.y + v.z * v.z < kRestingSpeed * kRestingSpeed && p.y > kFloorY + 1.5f;
    // One moving frame drops the count to 0: it takes kRestingFrames still frames in a row to call
    // for help.
    restingFrames_[i] = resting ? restingFrames_[i] + 1 : 0;
    cells_.ForEachActive([&](CellController* cell) {
      const Vec3 c = cell->transform().position();
      const float dx = p.x - c.x, dy = p.y - c.y;
      if (dx * dx + dy * dy < kHeatRadius * kHeatRadius) ++heat_[cell->GridId()];
    });
  }
}

// Returns the member list itself, best cell first. The next call refills it, so a caller must not
// hold the reference across another call.
const std::vector<CellController*>& Bot::RankedCells() {
  std::vector<CellController*>& cells = ranked_;
  cells.clear();
  cells_.ForEachActive([&](CellController* cell) { cells.push_back(cell); });
  // Before anything has fallen, a guess: a little past the drop point, drifting along +X.
  Vec3 drop{0, 0, 0};
  waypoints_.ForEachActive([&](Waypoint* p) {
    if (p->isFallPoint) drop = p->transform().position();
  });
  auto score = [&](CellController* cell) {
    const Vec3 c = cell->transform().position();
    // With the drop point at x 0, y 10, a cell at y 0 is expected at 0 + 1.5 + 10 * 0.12 = 2.7. A
    // cell above the drop point gets no drift, because the height difference is cut off at 0.
    const float expected = drop.x + 1.5f + std::max(0.0f, drop.y - c.y) * 0.12f;
    auto it = heat_.find(cell->GridId());
    const float heat = it == heat_.end() ? 0.0f : static_cast<float>(it->second);
    // Twenty frames of heat weigh as much as one unit of distance: a cell 2 units off the guess
    // with a heat of 60 scores 3 - 2 = 1. The guess decides at first, and what was seen outweighs
    // it as heat builds up.
    return heat / 20.0f - std::abs(c.x - expected);
  };
  // Best first, ties in scene order: an insertion sort over scores worked out once, which keeps
  // the order a stable sort would give without the buffer it takes.
  scores_.clear();
  for (CellController* cell : cells) scores_.push_back(score(cell));
  for (size_t i = 1; i < cells.size(); ++i) {
    CellController* cell = cells[i];
    const float s = scores_[i];
    size_t j = i;
    // The comparison has to stay strict: with >= equal scores would swap places. Cells and scores
    // shift together, or the scores would no longer belong to their cells.
    for (; j > 0 && s > scores_[j - 1]; --j) {
      cells[j] = cells[j - 1];
      scores_[j] = scores_[j - 1];
    }
    cells[j] = cell;
    scores_[j] = s;
  }
  return cells;
}

// Counts a button as visible when at least 60 percent of its width lies in the view, and aims at
// the middle of the part that shows. A button from x 900 to 1100 in a view that ends at 1060 shows
// 160 of 200 pixels and is tapped at x 980. Height is not tested.
bool Bot::ButtonVisible(ObstacleButton& button, Vec2& point) const {
  engine::RectTransform* rect = RectOf(button);
  engine::ScrollRect* scroll = button.GetComponentInParent<engine::ScrollRect>();
  if (!rect) return false;
  const engine::Rect r = rect->ScreenRect();
  // Used when there is no scroll view or viewport: wide enough that nothing is cut off to the
  // right.
  engine::Rect view{0, 0, 1e9f, 1e9f};
  if (scroll)
    if (engine::RectTransform* v = scroll->viewport()) view = v->ScreenRect();
  const float left = std::max(r.x, view.x), right = std::min(r.x + r.w, view.x + view.w);
  if (right - left < r.w * 0.6f) return false;
  point = {(left + right) * 0.5f, r.y + r.h * 0.5f};
  return true;
}

bool Bot::ScrollTowards(engine::World& w, ObstacleButton& button) {
  engine::RectTransform* rect = RectOf(button);
  engine::ScrollRect* scroll = button.GetComponentInParent<engine::ScrollRect>();
  engine::RectTransform* view = scroll ? scroll->viewport() : nullptr;
  if (!rect || !view) return false;
  const engine::Rect r = rect->ScreenRect(), v = view->ScreenRect();
  const float centre = v.x + v.w * 0.5f;
  float shift = centre - (r.x + r.w * 0.5f);
  // Keeps both ends of the drag inside the view, half the shift on either side of its centre. In a
  // view from 0 to 1000 with the button centred at 1500, the shift of -1000 becomes -700 and the
  // finger goes from 850 to 150. A button farther away takes several calls.
  shift = std::clamp(shift, -v.w * 0.7f, v.w * 0.7f);
  const Vec2 from{centre - shift * 0.5f, v.y + v.h * 0.5f};
  Drag(w, from, {from.x + shift, from.y}, "scroll");
  return true;
}

// ---- what it does ----

bool Bot::LiveWithAds(engine::World& w) {
  if (content::AdOverlay* overlay = content::AdOverlay::Instance(); overlay && overlay->IsShowing()) {
    auto* network = services::AdNetwork::Find(w);
    const services::ShownAd* ad = network ? network->shown() : nullptr;
    engine::Button* close = overlay->closeButton.Get();
    // A rewarded ad is watched to its reward; an interstitial to its end. Then the cross, where
    // the ad does not close by itself.
    const bool done = ad && (ad->format == services::AdFormat::Rewarded ? ad->rewardGranted : ad->elapsed >= ad->length);
    // network needs no test here: done requires an ad, and an ad comes only from a network that
    // was found.
    if (done && close && !network->settings().autoClose)
      if (engine::RectTransform* rect = RectOf(*close)) Tap(w, engine::ScreenCenter(*rect), "close ad");
    // The frame is claimed even with nothing to press, so the bot does not play on behind the ad.
    return true;
  }
  auto* coffee = coffeeBreaks_.First();
  if (!coffee || !coffee->IsBreakRunning()) return false;
  if (auto* tutorial = coffee->GetComponent<Tandrel::CoffeeBreakPanelTutorial>()) {
    // A negative index means that no tutorial panel is up, and the break is then handled as an
    // ordinary one.
    const int shown = tutorial->ShownPanel();
    if (shown >= 0) {
      // The first panel's button, then on the second one of the two choices.
      engine::GameObject* panel = tutorial->tutoPanels[static_cast<size_t>(shown)].Get();
      std::vector<engine::Button*> buttons = panel->GetComponentsInChildren<engine::Button>();
      if (!buttons.empty()) {
        engine::Button* pick = buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(rng_)];
        if (engine::RectTransform* rect = RectOf(*pick)) Tap(w, engine::ScreenCenter(*rect), "coffee tutorial");
      }
      return true;
    }
  }
  // The break's offer: a rewarded ad for a bigger gift, taken now and then.
  if (Tandrel::CoffeeBreakRWButton* offer = coffee->coffeeBreakRWButton.Get(); offer && Active(&offer->gameObject())) {
    // The draw is repeated on each free frame while the button can be pressed, so
    // coffeeOfferChance applies per frame and not per break: 0.01 over 60 such frames comes to
    // about 45 percent.
    engine::Button* button = offer->rwButton.Get();
    if (button && button->interactable() &&
        std::uniform_real_distribution<float>(0, 1)(rng_) < static_cast<float>(model_.coffeeOfferChance))
      if (engine::RectTransform* rect = RectOf(*button)) Tap(w, engine::ScreenCenter(*rect), "coffee offer");
  }
  return true;
}

bool Bot::AnswerReview(engine::World& w) {
  auto* review = w.GetSystem<services::ReviewService>();
  if (!review || !review->dialogOpen()) {
    // Marks that no dialog is open, so the next one gets its full reading time before it is
    // declined.
    reviewSeen_ = -1;
    return false;
  }
  const int64_t now = w.time().frameCount;
  if (reviewSeen_ < 0) reviewSeen_ = now;
  // Still reading. True keeps the bot off the game behind the dialog.
  if (now - reviewSeen_ < kReviewReadFrames) return true;
  if (engine::GameObject* later = w.Find("Not Now Button"); later && later->activeInHierarchy())
    if (engine::RectTransform* rect = later->GetComponent<engine::RectTransform>())
      Tap(w, engine::ScreenCenter(*rect), "not now");
  return true;
}

bool Bot::BuyWithAd(engine::World& w) {
  const int64_t frame = w.time().frameCount;
  if (model_.adTrapChance <= 0 || frame - lastAdTrapFrame_ < adTrapFrames_) return false;
  int free = 0;
  cells_.ForEachActive([&](CellController* cell) { free += !cell->HasObstacle(); });
  if (free == 0) return false;
  const int money = Tandrel::PrefManager::GetMoney();
  ObstacleButton* choice = nullptr;
  buttons_.ForEachActive([&](ObstacleButton* b) {
    // Looks only at kinds that cost more than the player has, while Buy looks only at those it can
    // pay for, so the two do not compete for a button.
    if (!b->obstacleData || !b->isButtonClickable || !b->isRWActive || b->Price() <= money) return;
    engine::Transform* badge = b->adButtonGraphic.Get();
    if (!badge || !badge->gameObject().activeInHierarchy()) return;
    if (b->button && !b->button->interactable()) return;
    if (!choice || b->Price() < choice->Price()) choice = b;
  });
  if (!choice) return false;
  // The wait starts over before the dice are rolled, so a refusal also lasts adTrapFrames_. Set
  // after the roll, the chance would be tried every frame and soon come true.
  lastAdTrapFrame_ = frame;
  if (std::uniform_real_distribution<float>(0, 1)(rng_) >= static_cast<float>(model_.adTrapChance)) return false;
  Vec2 point;
  if (!ButtonVisible(*choice, point)) return ScrollTowards(w, *choice);
  Tap(w, point, "trap ad");
  return true;
}

bool Bot::PressEndPanel(engine::World& w) {
  auto* end = endPanels_.First();
  if (!end) return false;
  for (size_t i = 0; i < end->panels.size(); ++i) {
    engine::GameObject* panel = end->panels[i].Get();
    if (!Active(panel)) continue;
    // The index in panels is the PanelType: the win panel is left by its next button, any other by
    // retry.
    const auto want = i == static_cast<size_t>(Tandrel::PanelType::GameWin) ? Tandrel::ButtonType::NextButton
                                                                            : Tandrel::ButtonType::RetryButton;
    for (auto* b : panel->GetComponentsInChildren<Tandrel::GameEndButtonController>())
      if (b->type == want)
        if (engine::RectTransform* rect = RectOf(*b)) {
          Tap(w, engine::ScreenCenter(*rect), want == Tandrel::ButtonType::NextButton ? "next" : "retry");
          return true;
        }
  }
  return false;
}

bool Bot::PressPlay(engine::World& w) {
  auto* play = playButtons_.First();
  if (!play) return false;
  // The frame is claimed even without a rectangle to tap, since a visible play button means that
  // there is nothing else to do yet.
  if (engine::RectTransform* rect = RectOf(*play)) Tap(w, engine::ScreenCenter(*rect), "play");
  return true;
}

// In the buy, rotate and drag phases it claims the frame even when there is nothing to tap yet, so
// that no other action disturbs the step. In other phases it returns false and the bot plays on.
bool Bot::FollowTutorial(engine::World& w) {
  auto* tutorial = tutorials_.First();
  if (!tutorial) return false;
  TutorialHand* hand = tutorial->tutoHand.Get();
  const bool handShown = hand && Active(&hand->gameObject());
  switch (tutorial->phase()) {
    case TutorialManager::Phase::Buy:
    case TutorialManager::Phase::Rotate:
      if (handShown) Tap(w, engine::ScreenCenter(*RectOf(*hand)), "tutorial hand");
      return true;
    case TutorialManager::Phase::Drag: {
      ObstacleBase* trap = tutorial->locatedObstacle.Get();
      if (!handShown || !trap) return true;  // the step shows itself a second later
      // The cells come best first, so the tutorial trap goes to the best free one.
      for (CellController* cell : RankedCells())
        if (!cell->HasObstacle()) {
          Drag(w, ScreenOf(w, trap->transform().position()), ScreenOf(w, cell->transform().position()), "tutorial trap");
          return true;
        }
      return true;
    }
    default: return false;
  }
}

bool Bot::Buy(engine::World& w, bool spikeWanted) {
  // A spike the tutorial waits for is bought without regard to the usual interval.
  if (!spikeWanted && w.time().frameCount - lastBuyFrame_ < buyFrames_) return false;
  int free = 0, placed = 0;
  cells_.ForEachActive([&](CellController* cell) { (cell->HasObstacle() ? placed : free)++; });
  if (free == 0) return false;
  const int money = Tandrel::PrefManager::GetMoney();
  // A careless player takes whatever it can pay; a careful one the hardest-hitting kind.
  const bool judged = spikeWanted || Chance(model_.kindJudgement);
  int affordable = 0;
  ObstacleButton* choice = nullptr;
  buttons_.ForEachActive([&](ObstacleButton* b) {
    if (!b->obstacleData || !b->isButtonClickable || b->Price() > money) return;
    if (b->button && !b->button->interactable()) return;
    // While a spike is wanted, other kinds are bought only until three traps stand; from then on
    // the money is kept for the spike.
    if (spikeWanted && b->Type() != ::ObstacleType::Spike && placed >= 3) return;
    ++affordable;
    if (!choice) {
      choice = b;
      return;
    }
    // The first kind is always taken, the second replaces it with chance 1/2 and the third with
    // 1/3. Of three, the second is thus kept with 1/2 * 2/3 = 1/3, the same as the others.
    if (!judged) {
      // One of the affordable kinds, each as likely (reservoir pick).
      if (std::uniform_int_distribution<int>(1, affordable)(habits_) == 1) choice = b;
      return;
    }
    // More damage wins; at equal damage the cheaper kind does.
    const float d = b->obstacleData->damageAmount, best = choice->obstacleData->damageAmount;
    if (d > best || (d == best && b->Price() < choice->Price())) choice = b;
  });
  if (!choice) return false;
  Vec2 point;
  // Scrolling leaves lastBuyFrame_ alone, so the purchase is tried again as soon as the drag is
  // over.
  if (!ButtonVisible(*choice, point)) return ScrollTowards(w, *choice);
  Tap(w, point, "trap button");
  lastBuyFrame_ = w.time().frameCount;
  return true;
}

bool Bot::Sell(engine::World& w) {
  const int64_t frame = w.time().frameCount;
  if (sellFrames_ <= 0 || frame - lastSellFrame_ < sellFrames_) return false;
  // Set before the checks, so an attempt that finds nothing to sell also waits the full interval
  // and the search does not run every frame.
  lastSellFrame_ = frame;
  CellController* weakest = nullptr;
  float weakDamage = 0;
  bool full = true;
  cells_.ForEachActive([&](CellController* cell) {
    ObstacleBase* trap = cell->GetLocatedObstacle();
    if (!cell->HasObstacle() || !trap) {
      full = false;
      return;
    }
    // A trap without data counts as 0 damage and is therefore among the first to go.
    const float d = trap->obstacleData ? trap->obstacleData->damageAmount : 0;
    if (!weakest || d < weakDamage) {
      weakest = cell;
      weakDamage = d;
    }
  });
  if (!full || !weakest) return false;
  auto* trash = w.FindObjectOfType<TrashCan>();
  Tandrel::TandrelManagers* registry = Tandrel::TandrelManagers::Instance();
  MoneyManager* prices = registry ? registry->MoneyManager() : nullptr;
  if (!trash || !prices) return false;
  int unlock = 0;
  const int refund = prices->GetCost(weakest->GetLocatedObstacle()->ObstacleType(), unlock);
  // The refund counts as money in hand: with 50 and a refund of 100, kinds up to a price of 150
  // are considered. Only one with more damage than the trap on sale justifies the trade, or the
  // bot would swap like for like.
  const int money = Tandrel::PrefManager::GetMoney() + refund;
  bool better = false;
  buttons_.ForEachActive([&](ObstacleButton* b) {
    if (b->obstacleData && b->isButtonClickable && b->Price() <= money && b->obstacleData->damageAmount > weakDamage)
      better = true;
  });
  if (!better) return false;
  Drag(w, ScreenOf(w, weakest->transform().position()), ScreenOf(w, trash->transform().position()), "trap to trash");
  // The freed cell is bought into at once.
  lastBuyFrame_ = -buyFrames_;
  return true;
}

bool Bot::FreeRestingChibi(engine::World& w) {
  const std::vector<ChibiStateMachine*>& chibis = chibis_.all();
  for (size_t i = 0; i < chibis.size() && i < restingFrames_.size(); ++i) {
    if (restingFrames_[i] < kRestingFrames || !chibis[i]->gameObject().activeInHierarchy()) continue;
    engine::Rigidbody* body = chibis[i]->chibibody.Get();
    if (!body) continue;
    const Vec3 p = body->transform().position();
    // The trap it lies on: the occupied cell nearest below it.
    CellController* under = nullptr;
    float best = 1e9f;
    cells_.ForEachActive([&](CellController* cell) {
      if (!cell->HasObstacle()) return;
      const Vec3 c = cell->transform().position();
      const float d = (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
      if (d < best) {
        best = d;
        under = cell;
      }
    });
    // Cleared before acting, so the chibi has to lie still for another kRestingFrames before the
    // next try. That leaves this one time to work.
    restingFrames_[i] = 0;
    if (!under) continue;
    // Tries alternate: the even ones, starting with 0, tap the trap, and the odd ones drag it to a
    // free cell. With no cell free, an odd try taps as well.
    const int tries = restingTries_[i]++;
    CellController* free = nullptr;
    if (tries % 2 == 1)
      cells_.ForEachActive([&](CellController* cell) {
        if (!free && !cell->HasObstacle()) free = cell;
      });
    if (free) {
      Drag(w, ScreenOf(w, under->transform().position()), ScreenOf(w, free->transform().position()), "trap from under a chibi");
    } else {
      Tap(w, ScreenOf(w, under->transform().position()), "turn under a chibi", 2);
    }
    return true;
  }
  return false;
}

// Moves one trap per interval. With the chance model_.placement it improves the layout by rank;
// otherwise it picks both trap and destination at random, as a careless player would.
bool Bot::Reposition(engine::World& w) {
  const int64_t frame = w.time().frameCount;
  if (moveFrames_ <= 0 || frame - lastRepositionFrame_ < moveFrames_) return false;
  lastRepositionFrame_ = frame;
  const std::vector<CellController*>& ranked = RankedCells();
  int traps = 0;
  for (CellController* c : ranked) traps += c->HasObstacle();
  if (traps == 0) return false;
  if (!Chance(model_.placement)) {
    // Without a thought for where chibis fall: a trap, any free cell.
    occupied_.clear();
    for (CellController* c : ranked)
      if (c->HasObstacle()) occupied_.push_back(c);
    int free = static_cast<int>(ranked.size()) - traps;
    if (free == 0) return false;
    CellController* from = occupied_[std::uniform_int_distribution<size_t>(0, occupied_.size() - 1)(habits_)];
    // pick counts down over the free cells alone: a value of 2 passes two of them and takes the
    // third.
    int pick = std::uniform_int_distribution<int>(0, free - 1)(habits_);
    for (CellController* c : ranked)
      if (!c->HasObstacle() && pick-- == 0) {
        Drag(w, ScreenOf(w, from->transform().position()), ScreenOf(w, c->transform().position()), "trap");
        return true;
      }
    return false;
  }
  // The best cells, as many as there are traps: a trap outside them moves to a free one inside.
  CellController* target = nullptr;
  // With 3 traps on ranks 0, 1 and 3, the free cell at rank 2 is the target. When the traps
  // already hold the top ranks there is none, and nothing moves.
  for (int i = 0; i < traps && i < static_cast<int>(ranked.size()); ++i)
    if (!ranked[static_cast<size_t>(i)]->HasObstacle()) {
      target = ranked[static_cast<size_t>(i)];
      break;
    }
  if (!target) return false;
  // Goes from the worst cell upwards, so the worst placed trap moves first. The test compares
  // before it decrements: with 8 cells and 3 traps, i runs from 7 down to 3 and stays clear of the
  // top ranks.
  for (size_t i = ranked.size(); i-- > static_cast<size_t>(traps);)
    if (ranked[i]->HasObstacle()) {
      Drag(w, ScreenOf(w, ranked[i]->transform().position()), ScreenOf(w, target->transform().position()), "trap");
      return true;
    }
  return false;
}

bool Bot::TurnOne(engine::World& w) {
  const int64_t frame = w.time().frameCount;
  if (turnFrames_ <= 0 || frame - lastTurnFrame_ < turnFrames_) return false;
  lastTurnFrame_ = frame;
  std::vector<CellController*>& occupied = occupied_;
  occupied.clear();
  cells_.ForEachActive([&](CellController* c) {
    if (c->HasObstacle()) occupied.push_back(c);
  });
  if (occupied.empty()) return false;
  // The list is known to hold a cell here; with an empty one, size() - 1 would wrap round to a
  // huge index.
  CellController* cell = occupied[std::uniform_int_distribution<size_t>(0, occupied.size() - 1)(rng_)];
  Tap(w, ScreenOf(w, cell->transform().position()), "turn", 2);
  return true;
}

// Comes last in Tick, so the field is tapped when no other action claimed the frame. After twelve
// points that all hit something it gives up until the next frame.
bool Bot::TapField(engine::World& w) {
  if (tapFrames_ <= 0) return false;
  engine::EventSystem* events = engine::EventSystem::Of(w);
  const float width = static_cast<float>(w.screen().width), height = static_cast<float>(w.screen().height);
  // A point of the field clear of the interface and of every cell.
  for (int attempt = 0; attempt < 12; ++attempt) {
    const Vec2 p{width * std::uniform_real_distribution<float>(0.1f, 0.9f)(rng_),
                 height * std::uniform_real_distribution<float>(0.35f, 0.8f)(rng_)};
    if (events && events->Raycast(p)) continue;
    bool nearCell = false;
    cells_.ForEachActive([&](CellController* c) {
      const Vec2 s = ScreenOf(w, c->transform().position());
      // The margin is 9 percent of the screen width in both directions, about 97 pixels on a
      // screen 1080 wide, so a field tap does not turn a trap by accident.
      if (std::abs(s.x - p.x) < width * 0.09f && std::abs(s.y - p.y) < width * 0.09f) nearCell = true;
    });
    if (nearCell) continue;
    Tap(w, p, "field", 1);
    // Replaces the pause Tap has just set, so field taps follow the model's tap rate and not its
    // reaction time.
    readyFrame_ = Script(w).nextFrame() + tapFrames_;
    ++fieldTaps_;
    return true;
  }
  return false;
}

// A connection panel (start-up or game) waits for a retry: press it every few seconds, as a
// person would while the network comes back.
bool Bot::RetryConnection(engine::World& w) {
  // Tick calls this before Look, and in scenes where Look does not run, so these two lists are
  // refreshed here.
  startupPanels_.Refresh(w);
  errorPanels_.Refresh(w);
  engine::Button* retry = nullptr;
  if (auto* startup = startupPanels_.First(); startup && startup->panelGO && startup->panelGO->activeInHierarchy())
    retry = startup->retryConnectionButton.Get();
  if (auto* game = errorPanels_.First(); !retry && game && game->panelGO &&
      game->panelGO->activeInHierarchy())
    retry = game->retryConnectionButton.Get();
  if (!retry) {
    // Forgets the schedule, so the next panel gets its own first pause.
    retryFrame_ = -1;
    return false;
  }
  // The first press comes a moment after the panel shows, then every few seconds.
  if (retryFrame_ < 0) retryFrame_ = w.time().frameCount + kRetryEveryFrames / 4;
  // While the panel is up the frame is claimed even if it is too early to press, so nothing
  // beneath the panel is touched.
  if (w.time().frameCount < retryFrame_ || !retry->interactable() || Busy(w)) return true;
  if (engine::RectTransform* rect = RectOf(*retry)) Tap(w, engine::ScreenCenter(*rect), "retry connection");
  retryFrame_ = w.time().frameCount + kRetryEveryFrames;
  return true;
}

void Bot::Tick(engine::World& w) {
  // Stands before the scene test, so a connection panel outside the main scene is answered too.
  if (RetryConnection(w)) return;
  if (w.activeSceneName() != "Main") return;
  if (w.sceneLoadCount() != sceneLoads_) {
    sceneLoads_ = w.sceneLoadCount();
    // Heat belongs to the cells of the old scene. Look notices the load on the next Tick and
    // enters the new cells at 0.
    heat_.clear();
    // The first turn and the first move come a full interval after the load.
    lastTurnFrame_ = lastRepositionFrame_ = w.time().frameCount;
    playStartFrame_ = -1;
    // Every level would make the shop's free money the bot's income and its rewarded ad would
    // hold the coffee-break clock back all run; a person looks in now and then.
    const int every = model_.modulesEveryLevels;
    // Step 0 means a visit is due, -1 that there is none. With a visit every 3 levels, both are
    // due when levelsSeen_ is 0, 3 and 6.
    settingsStep_ = shopStep_ = (every > 0 && levelsSeen_ % every == 0) ? 0 : -1;
    ++levelsSeen_;
    playFrame_ = -1;
    Wait(w, settleFrames_);
    return;
  }
  // Look and Watch run on busy frames too. After the busy test, chibis that fall during a gesture
  // would leave no heat and the resting counts would miss frames.
  Look(w);
  Watch();
  if (Distracted(w)) return;
  if (Busy(w)) return;
  // What can cover the game is handled first: ads and breaks, the review dialog, the end panel,
  // then the play button. A tap meant for the field would land on them.
  if (LiveWithAds(w)) return;
  if (AnswerReview(w)) return;
  if (PressEndPanel(w)) return;
  if (PressPlay(w)) return;
  auto* gm = managers_.First(true);
  if (!gm || !gm->ExecuteGame()) return;
  if (FollowTutorial(w)) return;
  if (VisitModules(w)) return;
  auto* tutorial = tutorials_.First();
  // While the tutorial waits for a spike, freeing chibis, selling and ad purchases are left out;
  // moving and turning traps go on.
  const bool spikeWanted = tutorial && tutorial->phase() == TutorialManager::Phase::WaitingForSpike;
  if (!spikeWanted && FreeRestingChibi(w)) return;
  if (Buy(w, spikeWanted)) return;
  if (!spikeWanted && Sell(w)) return;
  if (!spikeWanted && BuyWithAd(w)) return;
  if (Reposition(w)) return;
  if (TurnOne(w)) return;
  TapField(w);
}

// ---- module visits ----

namespace {

// Seconds of play in each level before the bot looks at the settings, and at the shop.
constexpr int kSettingsVisitFrames = 60 * 6;
// Four seconds after the settings visit falls due; if both are open, VisitModules finishes the
// settings first.
constexpr int kShopVisitFrames = 60 * 10;
// Frames the bot gives a rewarded ad before it leaves the shop.
constexpr int kAdFrames = 60 * 8;
// Half a second on top of the usual pause, to let a panel open or close before the next step looks
// for it.
constexpr int kPanelFrames = 30;

// Searches depth first and skips inactive branches whole, so a button of the same name in a hidden
// panel is not found. The search ends at the first match, even if that object has no rectangle and
// the result is null.
engine::RectTransform* Named(engine::Transform& root, std::string_view name) {
  for (engine::Transform* child : root.children()) {
    if (!child->gameObject().activeInHierarchy()) continue;
    if (child->gameObject().name() == name) return child->gameObject().GetComponent<engine::RectTransform>();
    if (engine::RectTransform* found = Named(*child, name)) return found;
  }
  return nullptr;
}

engine::RectTransform* NamedInScene(engine::World& w, std::string_view name) {
  engine::GameObject* canvas = w.Find("Canvas");
  return canvas ? Named(canvas->transform(), name) : nullptr;
}

}  // namespace

// Begins a visit once enough of the level has been played and then carries it on, one press per
// call. A step above 0 is a visit under way and no longer depends on the time.
bool Bot::VisitModules(engine::World& w) {
  auto* tutorial = tutorials_.First();
  if (tutorial && tutorial->phase() != TutorialManager::Phase::Done && tutorial->phase() != TutorialManager::Phase::Waiting)
    return false;
  // Time counts from the first call that gets past the tutorial test, so a tutorial does not use
  // it up.
  if (playStartFrame_ < 0) playStartFrame_ = w.time().frameCount;
  const int64_t played = w.time().frameCount - playStartFrame_;
  if (settingsStep_ >= 0 && (settingsStep_ > 0 || played >= kSettingsVisitFrames)) return VisitSettings(w);
  if (shopStep_ >= 0 && (shopStep_ > 0 || played >= kShopVisitFrames)) return VisitShop(w);
  return false;
}

// Step 0 opens the panel, steps 1 and 2 press the sound switch twice, which brings it back to
// where it was, and steps from 3 on press the close button. The step limit of 8 keeps a panel that
// will not close from holding the bot for ever.
bool Bot::VisitSettings(engine::World& w) {
  auto* panel = w.FindObjectOfType<Tandrel::TandrelSettingsPanel>();
  engine::RectTransform* target = nullptr;
  const char* what = "";
  switch (settingsStep_) {
    case 0:
      target = NamedInScene(w, "Settings Button");
      what = "settings";
      break;
    case 1:
    case 2:
      target = panel && panel->IsOpen() && panel->panelTR ? Named(panel->panelTR->transform(), "Row sound") : nullptr;
      if (target) target = Named(target->transform(), "Switch");
      what = "sound switch";
      break;
    default:
      // Until the panel is closed.
      if (settingsStep_ > 8) break;
      target = panel && panel->IsOpen() && panel->panelTR ? Named(panel->panelTR->transform(), "Close Button") : nullptr;
      what = "settings close";
      break;
  }
  // Also the normal end: once the close button has worked, the panel is no longer open and no
  // target is found.
  if (!target) {
    // Not there (no panel, or it is closed): the visit is over for this level.
    settingsStep_ = -1;
    return false;
  }
  Tap(w, engine::ScreenCenter(*target), what);
  // Added to the pause Tap has set, so it must come after the tap.
  readyFrame_ += kPanelFrames;
  ++settingsStep_;
  return true;
}

// Step 0 opens the shop, step 1 presses the button for free money, step 2 waits for its ad, and
// later steps press the exit until the shop is closed or the step limit is reached.
bool Bot::VisitShop(engine::World& w) {
  ShopManager* shop = ShopManager::Instance();
  engine::GameObject* layout = shop ? shop->activePanel.Get() : nullptr;
  engine::RectTransform* target = nullptr;
  const char* what = "";
  switch (shopStep_) {
    case 0:
      target = NamedInScene(w, "Shop Button");
      what = "shop";
      break;
    case 1:
      if (!shop || !shop->IsOpen() || !layout) break;
      if (engine::RectTransform* money = Named(layout->transform(), "Money Content")) target = Named(money->transform(), "Watch Button");
      what = "free money";
      shopWatchFrame_ = w.time().frameCount;
      break;
    case 2:
      // The rewarded ad plays over the shop; the exit waits for it.
      if (w.time().frameCount - shopWatchFrame_ < kAdFrames) {
        // The step stays at 2 during the wait, so the time is tested again every 30 frames until
        // kAdFrames have passed since the press.
        Wait(w, 30);
        return true;
      }
      // The wait is over, so this same call already presses the exit.
      [[fallthrough]];
    default:
      // Until the shop is closed: an exit pressed while something covered it is pressed again.
      if (shopStep_ > 12) break;
      target = shop && shop->IsOpen() && layout ? Named(layout->transform(), "Exit Button") : nullptr;
      what = "shop exit";
      break;
  }
  if (!target) {
    shopStep_ = -1;
    return false;
  }
  Tap(w, engine::ScreenCenter(*target), what);
  readyFrame_ += kPanelFrames;
  ++shopStep_;
  return true;
}

}  // namespace app
