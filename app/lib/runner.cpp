#include "app/lib/runner.h"

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/lib/bot.h"
#include "app/lib/frame_time.h"
#include "app/lib/startup_cpu.h"
#include "content/content.h"
#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/screen.h"
#include "engine/render/graphics.h"
#include "framework/Scripts/PrefManager.h"
#include "services/http/http_client.h"

namespace app {
namespace {

// A run without a window and without an end would never stop: give it one.
constexpr double kDefaultHeadlessSeconds = 10.0;
// A headless bot run without an end plays this many levels.
constexpr int kDefaultBotLevels = 3;
// Half an hour of game frames per level.
constexpr int64_t kMaxFramesPerLevel = 60 * 60 * 30;

constexpr const char* kStartupScene = "Startup";

// Where the publisher's addresses go: a loopback backend inside this process (the default), one
// started separately, or the production addresses.
void ConnectBackend(engine::World& world, const Options& options) {
  services::HttpClient& http = services::HttpClient::Of(world);
  http.SetTimeoutSeconds(static_cast<float>(options.httpTimeout));
  if (options.backend == "none") {
    http.UseProductionAddresses();
  } else if (options.backend == "embedded") {
    http.UseEmbeddedBackend();
  } else {
    http.UseBackendUrl(options.backend);
  }
}

std::optional<std::filesystem::path> CliDataDir(const Options& options) {
  if (!options.dataDir) return std::nullopt;
  return std::filesystem::path(*options.dataDir);
}

}  // namespace

int RunGame(const Options& options) {
  engine::WorldConfig config;
  config.seed = options.seed;
  config.dataDir = engine::DataFolder::Resolve(CliDataDir(options), false);
  std::error_code ec;
  std::filesystem::create_directories(config.dataDir, ec);
  if (options.dataDir) {
    // A folder the player named must take the saves: better no game than progress that vanishes.
    if (std::optional<std::string> why = engine::DataFolder::Unusable(config.dataDir)) {
      std::fprintf(stderr, "trapfall: the data folder \"%s\" %s\n", config.dataDir.c_str(), why->c_str());
      return 2;
    }
  }
  // Without its levels and templates the game would run on an empty scene that never ends.
  const std::filesystem::path resources = engine::DefaultResourcesDir();
  if (!std::filesystem::is_directory(resources / "Levels", ec)) {
    std::fprintf(stderr, "trapfall: the resources folder \"%s\" has no levels\n", resources.c_str());
    return 2;
  }
  if (options.maxSaveMegabytes) config.saveSizeLimit = static_cast<std::uintmax_t>(*options.maxSaveMegabytes) << 20;
  if (options.device) {
    auto profile = engine::ScreenProfile::Parse(*options.device);
    if (!profile) {
      std::fprintf(stderr, "trapfall: unknown device \"%s\" (phone, tall, tablet or WxH@DPI)\n", options.device->c_str());
      return 2;
    }
    config.screen = *profile;
  }
  config.language = options.lang;
  config.echoLog = options.verbose;
  config.echoWarnings = true;
  // A window is tried wherever one may open; the window says in one line why not.
  bool headless = options.headless;
  // A window plays in real time; a headless run steps its exact 1/60 s frames as fast as it can.
  // A window opened late draws a run that stepped exact frames until then.
  const bool drawLater = !headless && options.drawFrom > 0;
  config.manualClock = headless || options.manualClock || drawLater;

  engine::World world(config);
  if (options.trace && !world.trace().Open(*options.trace)) {
    std::fprintf(stderr, "trapfall: cannot write the trace file %s\n", options.trace->c_str());
    return 1;
  }
  engine::GraphicsOptions graphics;
  if (options.screenshotDir) graphics.screenshotDir = *options.screenshotDir;
  graphics.screenshotEvery = options.screenshotEvery;
  graphics.window.gl = options.gl;
  auto openWindow = [&] {
    if (engine::EnableGraphics(world, graphics)) return;
    headless = true;
    world.time().manualClock = true;
  };
  if (!headless) {
    if (!drawLater) openWindow();
  } else if (options.screenshotDir) {
    std::fprintf(stderr, "trapfall: screenshots need a window; none are written in a headless run\n");
  }
  // The console gets a line per level won and a summary; every event only with --verbose.
  world.trace().SetConsoleEcho(options.verbose);

  content::Register(world);
  ConnectBackend(world, options);
  // Every plain run boots through the start-up scene; --scene Main skips it.
  std::string scene = options.scene.value_or(kStartupScene);
  if (!world.scenes().Find(scene)) {
    std::fprintf(stderr, "trapfall: no scene named \"%s\"\n", scene.c_str());
    return 2;
  }
  world.LoadSceneNow(scene);
  std::optional<FrameTimeMeter> frameTime;
  if (options.fps) frameTime.emplace(world);

  int64_t frameLimit = -1;
  if (options.frames) frameLimit = *options.frames;
  else if (options.seconds) frameLimit = static_cast<int64_t>(*options.seconds * world.time().targetFrameRate + 0.5);
  else if (headless && !options.bot && !options.levels)
    frameLimit = static_cast<int64_t>(kDefaultHeadlessSeconds * world.time().targetFrameRate);

  // The built-in player acts before each frame; the watch reports each won level.
  std::optional<Bot> bot;
  if (options.bot) {
    PlayerModel model = PlayerModel::Expert();
    if (options.player) {
      std::string error;
      std::optional<PlayerModel> chosen = PlayerFromArgument(*options.player, error);
      if (!chosen) {
        std::fprintf(stderr, "trapfall: %s\n", error.c_str());
        return 2;
      }
      model = *chosen;
    }
    bot.emplace(options.seed, model);
  }
  LevelWatch watch;
  int levelLimit = options.levels.value_or(0);
  if (headless && options.bot && levelLimit == 0 && frameLimit < 0) levelLimit = kDefaultBotLevels;
  // A headless run that never wins must still end.
  const int64_t stuckLimit = headless && levelLimit > 0 && frameLimit < 0 ? levelLimit * kMaxFramesPerLevel : -1;
  int status = 0;
  StartupCpu startupCpu;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto lastFrameStart = last;
  while (!world.quitRequested() && (frameLimit < 0 || world.time().frameCount < frameLimit)) {
    if (!headless && !world.time().manualClock) {
      // Pace to the target rate; the frame advances by the real time that passed.
      int rate = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
      auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
      std::this_thread::sleep_until(due);
      auto now = Clock::now();
      world.SetNextFrameRealDelta(static_cast<float>(std::chrono::duration<double>(now - last).count()));
      last = now;
    }
    if (drawLater && world.time().frameCount == options.drawFrom) openWindow();
    const auto frameStart = Clock::now();
    if (bot) bot->Tick(world);
    startupCpu.BeforeFrame(world);
    world.Step();
    startupCpu.AfterFrame();
    if (frameTime) {
      const auto frameEnd = Clock::now();
      frameTime->Record(std::chrono::duration<double>(frameStart - lastFrameStart).count(),
                        std::chrono::duration<double>(frameEnd - frameStart).count());
    }
    lastFrameStart = frameStart;
    if (watch.Observe(world)) {
      std::printf("%s\n", LevelWatch::Line(watch.records().back()).c_str());
      std::fflush(stdout);
      if (levelLimit > 0 && watch.wins() >= levelLimit) break;
    }
    if (stuckLimit >= 0 && world.time().frameCount >= stuckLimit) {
      std::fprintf(stderr, "trapfall: %d of %d levels won before the frame limit\n", watch.wins(), levelLimit);
      status = 1;
      break;
    }
  }

  if (frameTime) frameTime->Finish();
  if (bot && bot->gaveUp())
    std::printf("trapfall: the %s player gave up on level %d\n", bot->model().name.c_str(), Tandrel::PrefManager::GetLevel());
  if (watch.wins() > 0) {
    double seconds = 0;
    for (const LevelRecord& r : watch.records()) seconds += r.seconds;
    std::printf("trapfall: %d level%s won in %.1f s of play\n", watch.wins(), watch.wins() == 1 ? "" : "s", seconds);
  }
  std::printf("trapfall: %lld frames, %.2f s of game time, scene %s\n",
              static_cast<long long>(world.time().frameCount), world.time().time, world.activeSceneName().c_str());
  if (options.startupCpu) std::printf("%s\n", startupCpu.Line().c_str());
  return status;
}

int PrintPrefs(const Options& options) {
  // Only looks: nothing is created or written, not even a missing folder.
  std::filesystem::path dir = engine::DataFolder::Resolve(CliDataDir(options), false);
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "trapfall: the data folder \"%s\" is not a folder\n", dir.c_str());
    return 2;
  }
  engine::PrefsStore store;
  store.OpenReadOnly(dir / "prefs.sqlite");
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& entry : store.Entries()) {
    std::visit([&](const auto& v) { out[entry.key] = v; }, entry.value);
  }
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

}  // namespace app
