#include "content/scenes/main_scene.h"

#include "content/ads/ads_screen.h"
#include "content/ads/review_dialog.h"
#include "content/chibi/chibi_template.h"
#include "content/chibi/gold_template.h"
#include "content/field/field.h"
#include "content/publishing/publishing_overlay.h"
#include "content/ui/main_screen.h"
#include "engine/core/world.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"

namespace content {
namespace {

// Pools of the scene: enough chibis for the largest wave, coins and floating texts. The built-in
// player's busiest levels hold up to 24 coins and 28 floating texts at once (levels 1-10, seeds 1-4),
// so play never has to grow a pool.
constexpr int kChibiPoolSize = 16;
constexpr int kGoldPoolSize = 32;
constexpr int kGhostTextPoolSize = 32;
constexpr const char* kGhostTextTemplate = "GhostText";

// After the registry, which creates the level: the chibis ask the route for their spawn point.
void AddPools(engine::World& w) {
  w.SuspendAwake();
  engine::GameObject& holder = w.CreateGameObject("PoolManager");
  auto& pools = holder.AddComponent<Tandrel::PoolManager>();
  pools.pools = {{Tandrel::PoolType::Chibi, {kChibiTemplate}, kChibiPoolSize},
                 {Tandrel::PoolType::Gold, {kGoldTemplate}, kGoldPoolSize}};
  pools.pools.push_back(BallPool());
  // The floating text comes with the presentation layer; its pool joins once its template exists.
  if (w.templates().Contains(kGhostTextTemplate))
    pools.pools.push_back({Tandrel::PoolType::GhostText, {kGhostTextTemplate}, kGhostTextPoolSize});
  w.ResumeAwake();
}

}  // namespace

void RegisterMainScene(engine::World& world) {
  world.scenes().Register("Main", 1, [](engine::World& w) {
    w.CreateGameObject("Main Camera").SetTag("MainCamera");
    // The ad survivors first: the screen's coffee break and trap buttons find them in place.
    BuildAdSurvivors(w);
    // The screen's play button brings the registry, and with it the level, up.
    BuildMainScreen(w);
    AddPools(w);
    BuildPublishingOverlay(w);
    BuildReviewDialog(w);
  });
}

}  // namespace content
