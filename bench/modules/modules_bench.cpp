// A frame of the Main screen while the cross-promotion card plays its video, against one without
// the card in view; and opening and closing the settings panel and the shop.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "modules/CrossPromo/CrossPromoController.h"

namespace {

// Reads the whole clip from the source tree, so the working directory does not matter. A file that
// cannot be opened gives an empty string.
std::string ShippedClip() {
  std::ifstream in(std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources/backend/CrossPromo/videos/rocket_rally.json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Argument 0 measures the plain screen and 1 the screen with the card playing; the setup up to the
// first frame is the same.
void BM_MainFrame(benchmark::State& state) {
  const bool cardPlaying = state.range(0) != 0;
  engine::World world;
  content::Register(world);
  world.LoadSceneNow("Main");
  world.Step();
  if (cardPlaying) {
    CrossPromoController* card = CrossPromoController::instance();
    services::VideoPlayer* video = card->videoPlayer.Get();
    const std::string clip = ShippedClip();
    // Answers at once from memory and ignores the URL, so no request is made. The clip is captured
    // by value because the local one ends with this block, before the timed frames run. This must
    // be in place before SetUrl.
    video->fetch = [clip](const std::string&, services::VideoPlayer::Done done) { done(true, clip); };
    card->cardGO->gameObject().SetActive(true);
    video->SetUrl("http://127.0.0.1/videos/rocket_rally.json");
  }
  for (auto _ : state) world.Step();
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MainFrame)->Arg(0)->Arg(1)->ArgNames({"card_playing"})->Unit(benchmark::kMicrosecond);

void BM_SettingsOpenAndClose(benchmark::State& state) {
  engine::World world;
  content::Register(world);
  world.LoadSceneNow("Main");
  world.Step();
  auto* panel = world.FindObjectOfType<Tandrel::TandrelSettingsPanel>();
  // An iteration spans two frames, one after opening and one after closing, so the reported time
  // covers the pair and the panel ends each round closed.
  for (auto _ : state) {
    panel->ActivatePanel(true);
    world.Step();
    panel->ActivatePanel(false);
    world.Step();
  }
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_SettingsOpenAndClose)->Unit(benchmark::kMicrosecond);

void BM_ShopOpenAndClose(benchmark::State& state) {
  engine::World world;
  content::Register(world);
  world.LoadSceneNow("Main");
  world.Step();
  for (auto _ : state) {
    // The shop is driven through the ActionManager's status call, not through a panel object:
    // Start opens it, Complete closes it, with a frame after each.
    Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Start);
    world.Step();
    Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
    world.Step();
  }
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_ShopOpenAndClose)->Unit(benchmark::kMicrosecond);

}  // namespace
