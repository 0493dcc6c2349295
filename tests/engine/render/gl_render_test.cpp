// Draws with the real GL backend when a display is there (a desktop, or Xvfb with mesa's software
// rasteriser); without one, a wrapper test runs this same binary under xvfb-run when it can.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/window/window_system.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

extern char** environ;

#include "tests/address_sanitizer.h"
#if TRAPFALL_ASAN
#include <sanitizer/lsan_interface.h>
// The GL driver keeps allocations for the process's life and unloads its code before the leak
// check can name it: what it allocates while a GL test runs is not counted as leaked.
struct DriverAllocations {
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
};
#else
struct DriverAllocations {
  DriverAllocations() {}  // user-provided: a scope object, not an unused variable
};
#endif

// The GL driver and the X libraries keep allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX\nleak:libGL.so\nleak:libLLVM\nleak:swrast\nleak:libgallium\nleak:libX11\nleak:libxcb\n"
         "leak:libSDL2\nleak:libdbus\nleak:dri\nleak:libglapi\nleak:libEGL\n";
}

using namespace engine;

namespace {

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  std::array<int, 3> At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

bool ReadPng(const std::filesystem::path& path, Picture& out) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
  if (!data) return false;
  out.rgba.assign(data, data + static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  stbi_image_free(data);
  return true;
}

std::filesystem::path TempDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string("trapfall-gl-") + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

WorldConfig SmallScreen() {
  WorldConfig config;
  config.screen = *ScreenProfile::Parse("270x480@160");
  config.echoWarnings = true;  // why a window or a context could not be made
  return config;
}

const char* ProfileName(GlProfile profile) { return profile == GlProfile::Es ? "es" : "desktop"; }

GraphicsOptions WindowOnly(GlProfile profile) {
  GraphicsOptions options;
  options.audio = false;
  options.window.vsync = false;
  options.window.gl = profile;
  return options;
}

}  // namespace

namespace engine {
void PrintTo(GlProfile profile, std::ostream* os) { *os << ProfileName(profile); }
}  // namespace engine

// Each test draws once with a desktop OpenGL 3.3 core context and once with an OpenGL ES 3.0 one.
class GlRender : public ::testing::TestWithParam<GlProfile> {
 protected:
  GraphicsOptions Options() const { return WindowOnly(GetParam()); }
};

#define OPEN_OR_SKIP(world, options)    \
  if (!EnableGraphics(world, options)) \
  GTEST_SKIP() << "no " << ProfileName(GetParam()) << " OpenGL context on this display"

TEST_P(GlRender, BoxShowsItsColourAtItsProjectedCentre) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  OPEN_OR_SKIP(world, Options());
  EXPECT_EQ(WindowSystem::Of(world)->window().glProfile(), GetParam());
  RenderSystem& render = *RenderSystem::Of(world);
  ASSERT_FALSE(render.headless());

  const Color sky{0.1f, 0.2f, 0.9f, 1};
  const Vec3 eye{0, 0, -6};
  const float aspect = 270.0f / 480.0f;
  const Mat4 view = Mat4::View(eye, Quat{});
  const Mat4 projection = Mat4::Perspective(50, aspect, 0.1f, 100);
  render.SetCameraSource([&](std::vector<CameraView>& cameras) {
    CameraView c;
    c.view = view;
    c.projection = projection;
    c.background = sky;
    cameras.push_back(c);
  });
  GameObject& box = world.CreateGameObject("box");
  box.transform().SetPosition({0.6f, 0.8f, 0});
  box.transform().SetEulerAngles({0, 20, 0});
  box.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial("red", Color{0.9f, 0.1f, 0.1f}));

  const auto dir = TempDir((std::string("box-") + ProfileName(GetParam())).c_str());
  const auto file = dir / "box.png";
  render.RequestScreenshot(file);
  world.Step();
  ASSERT_TRUE(std::filesystem::exists(file));
  Picture picture;
  ASSERT_TRUE(ReadPng(file, picture));
  ASSERT_GT(picture.width, 0);
  // Portrait, in the device's proportions.
  EXPECT_NEAR(static_cast<float>(picture.width) / static_cast<float>(picture.height), aspect, 0.01f);

  Vec3 ndc = (projection * view).MultiplyPoint(box.transform().position());
  int px = static_cast<int>((ndc.x + 1) * 0.5f * static_cast<float>(picture.width));
  int py = static_cast<int>((1 - ndc.y) * 0.5f * static_cast<float>(picture.height));
  auto centre = picture.At(px, py);
  EXPECT_GT(centre[0], 120) << "red at the box's centre";
  EXPECT_LT(centre[1], 60);
  EXPECT_LT(centre[2], 60);
  // The box sits right of and above the middle: the opposite corner shows the sky.
  auto corner = picture.At(2, picture.height - 3);
  EXPECT_NEAR(corner[0], 0.1 * 255, 3);
  EXPECT_NEAR(corner[1], 0.2 * 255, 3);
  EXPECT_NEAR(corner[2], 0.9 * 255, 3);
  std::filesystem::remove_all(dir);
}

TEST_P(GlRender, TheWorldsCameraAndInterfaceAreDrawn) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  OPEN_OR_SKIP(world, Options());

  GameObject& eye = world.CreateGameObject("camera");
  eye.transform().SetPosition({0, 0, -10});
  Camera& camera = eye.AddComponent<Camera>();
  camera.SetOrthographic(true);
  camera.SetBackgroundColor({0.1f, 0.6f, 0.2f, 1});
  GameObject& box = world.CreateGameObject("box");
  box.transform().SetPosition({0, -2, 0});
  box.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial("blue", Color{0.1f, 0.2f, 0.95f}));
  GameObject& hidden = world.CreateGameObject("hidden");
  hidden.SetLayer(3);
  hidden.transform().SetPosition({0, -2, -1});
  hidden.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial("white", Color::White()));
  camera.SetCullingMask(~(1u << 3));

  GameObject& canvas = world.CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>();
  RectTransform& panel = CreateUiObject("panel", &canvas.transform());
  panel.SetSize({800, 300});
  panel.SetAnchoredPosition({0, 400});
  panel.gameObject().AddComponent<Image>().SetColor(Color::FromHex("#FFC83D"));
  RectTransform& label = CreateUiObject("label", &panel.transform());
  label.SetAnchors({0, 0}, {1, 1});
  label.SetSizeDelta({0, 0});
  Text& text = label.gameObject().AddComponent<Text>();
  text.SetText("8888");
  text.SetFontSize(200);
  text.SetColor(Color::Black());

  const auto dir = TempDir((std::string("world-") + ProfileName(GetParam())).c_str());
  const auto file = dir / "world.png";
  world.Step();
  RenderSystem::Of(world)->RequestScreenshot(file);
  world.Step();
  Picture picture;
  ASSERT_TRUE(ReadPng(file, picture));
  const float sx = static_cast<float>(picture.width) / 270.0f, sy = static_cast<float>(picture.height) / 480.0f;
  auto at = [&](Vec3 screen) {
    return picture.At(static_cast<int>(screen.x * sx), static_cast<int>((480.0f - screen.y) * sy));
  };
  auto boxPixel = at(camera.WorldToScreenPoint(box.transform().position()));
  EXPECT_GT(boxPixel[2], 150) << "the blue box, not the culled white one in front of it";
  EXPECT_LT(boxPixel[0], 80);
  auto sky = picture.At(2, 2);
  EXPECT_NEAR(sky[1], 0.6 * 255, 3) << "the camera's background";
  // The panel (200 x 75 pixels on this screen) is gold at its edge and holds dark glyphs in its middle.
  Vec2 centre = ScreenCenter(panel);
  auto edge = at(Vec3{centre.x - 92, centre.y + 33, 0});
  EXPECT_NEAR(edge[0], 0xFF, 3);
  EXPECT_NEAR(edge[1], 0xC8, 3);
  EXPECT_NEAR(edge[2], 0x3D, 3);
  int ink = 0;
  for (int x = -150; x <= 150; ++x)
    if (at(Vec3{centre.x + static_cast<float>(x) * 0.5f, centre.y, 0})[0] < 60) ++ink;
  EXPECT_GT(ink, 20) << "text drawn from the font atlas";
  std::filesystem::remove_all(dir);
}

TEST_P(GlRender, ScreenshotSeriesWritesEveryNthFrame) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  const auto dir = TempDir((std::string("series-") + ProfileName(GetParam())).c_str());
  GraphicsOptions options = Options();
  options.screenshotDir = dir;
  options.screenshotEvery = 3;
  if (!EnableGraphics(world, options)) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "no " << ProfileName(GetParam()) << " OpenGL context on this display";
  }
  world.StepFrames(7);
  EXPECT_TRUE(std::filesystem::exists(dir / "frame_000003.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frame_000006.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 2);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GlRender, ::testing::Values(GlProfile::Desktop, GlProfile::Es),
                         [](const auto& info) { return std::string(ProfileName(info.param)); });

// The phone's OpenGL draws what the desktop's does: one scene with lit and patterned solids, a
// see-through one, a line and the interface with text, once in each profile.
// Both run on one rasteriser here, so only the shading language differs; a channel may still
// differ by rounding, and 2 % of the range (5 of 255) is the most a person would not see.
TEST(GlRenderProfiles, DesktopAndEsDrawTheSamePicture) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  auto draw = [](GlProfile profile, Picture& picture) {
    World world(SmallScreen());
    if (!EnableGraphics(world, WindowOnly(profile))) return false;
    GameObject& eye = world.CreateGameObject("camera");
    eye.transform().SetPosition({0, 1, -10});
    eye.transform().SetEulerAngles({8, 0, 0});
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetBackgroundColor({0.5f, 0.7f, 0.9f, 1});
    const PrimitiveType kinds[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder};
    for (int i = 0; i < 4; ++i) {
      GameObject& solid = world.CreateGameObject("solid");
      solid.transform().SetPosition({-2.4f + 1.6f * static_cast<float>(i), 0.5f * static_cast<float>(i % 2), 0});
      solid.transform().SetEulerAngles({15.0f * static_cast<float>(i), 30, 0});
      const float f = static_cast<float>(i);
      MaterialPtr material = MakeMaterial("solid", Color{0.2f + 0.2f * f, 0.5f, 0.8f - 0.15f * f});
      // Every pattern of the lit shader, and a glow.
      material->pattern = static_cast<SurfacePattern>(i + 1);
      if (i == 3) material->emissionColor = Color{0.3f, 0.1f, 0};
      solid.transform().SetLocalScale({1.2f, 1.2f, 1.2f});
      solid.AddComponent<MeshRenderer>(kinds[i], material);
    }
    GameObject& glass = world.CreateGameObject("glass");
    glass.transform().SetPosition({0, -1.5f, -1});
    glass.transform().SetLocalScale({3, 1, 1});
    glass.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial("glass", Color{1, 1, 1, 0.4f}));
    GameObject& line = world.CreateGameObject("line");
    LineRenderer& strip = line.AddComponent<LineRenderer>();
    const Vec3 points[] = {{-3, -2.5f, 0}, {0, -2, 0}, {3, -2.5f, 0}};
    strip.SetPositions(points);
    strip.SetWidth(0.15f);
    strip.SetColor(Color{0.9f, 0.2f, 0.6f});
    GameObject& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform& panel = CreateUiObject("panel", &canvas.transform());
    panel.SetSize({800, 300});
    panel.SetAnchoredPosition({0, 500});
    panel.gameObject().AddComponent<Image>().SetColor(Color::FromHex("#FFC83D"));
    RectTransform& label = CreateUiObject("label", &panel.transform());
    label.SetAnchors({0, 0}, {1, 1});
    label.SetSizeDelta({0, 0});
    Text& text = label.gameObject().AddComponent<Text>();
    text.SetText("Lv.1 8888");
    text.SetFontSize(150);
    text.SetColor(Color::Black());
    const auto dir = TempDir((std::string("compare-") + ProfileName(profile)).c_str());
    world.Step();
    RenderSystem::Of(world)->RequestScreenshot(dir / "shot.png");
    world.Step();
    const bool read = ReadPng(dir / "shot.png", picture);
    std::filesystem::remove_all(dir);
    return read;
  };
  Picture desktop, es;
  if (!draw(GlProfile::Desktop, desktop)) GTEST_SKIP() << "no desktop OpenGL context on this display";
  if (!draw(GlProfile::Es, es)) GTEST_SKIP() << "no OpenGL ES context on this display";
  ASSERT_EQ(desktop.width, es.width);
  ASSERT_EQ(desktop.height, es.height);
  // Not two empty pictures: most of the scene's pixels are not the sky.
  size_t scene = 0;
  for (size_t i = 0; i < es.rgba.size(); i += 4) scene += std::abs(es.rgba[i] - 0.5 * 255) > 30;
  EXPECT_GT(scene, es.rgba.size() / 4 / 5) << "the shapes and the panel cover a fifth of the picture";
  int worst = 0;
  size_t off = 0;
  for (size_t i = 0; i < desktop.rgba.size(); ++i) {
    const int d = std::abs(desktop.rgba[i] - es.rgba[i]);
    worst = std::max(worst, d);
    off += d > 5;
  }
  EXPECT_EQ(off, 0u) << "channels further apart than 2 %; the worst by " << worst;
}

// Auto takes the desktop's OpenGL where the driver makes it, else the phone's.
TEST(GlRenderAuto, TakesDesktopOpenGlWhereItCanBeMadeElseEs) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  bool desktop = false;
  {
    World probe(SmallScreen());
    desktop = EnableGraphics(probe, WindowOnly(GlProfile::Desktop));
  }
  World world(SmallScreen());
  if (!EnableGraphics(world, WindowOnly(GlProfile::Auto))) GTEST_SKIP() << "no OpenGL context of either kind";
  const GlProfile made = WindowSystem::Of(world)->window().glProfile();
  EXPECT_EQ(made, desktop ? GlProfile::Desktop : GlProfile::Es);
  std::printf("auto made %s\n", ProfileName(made));
  // And the context draws.
  const auto dir = TempDir("auto");
  RenderSystem::Of(world)->RequestScreenshot(dir / "auto.png");
  world.Step();
  Picture picture;
  EXPECT_TRUE(ReadPng(dir / "auto.png", picture));
  std::filesystem::remove_all(dir);
}

namespace {

struct XvfbRun {
  int status = -1;
  // The run's output, its skip markers renamed: a failure that shows them would read as a skip.
  std::string output;
  bool passed(int tests) const {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           output.find("[  PASSED  ] " + std::to_string(tests) + " test") != std::string::npos &&
           output.find("[  skipped ]") == std::string::npos;
  }
};

// This binary's tests named by `filter`, under xvfb-run with `env` added to the environment.
// `run` numbers the runs of one test: each gets displays of its own.
XvfbRun RunUnderXvfb(const char* xvfb, int run, const std::string& filter, const std::vector<std::string>& env = {}) {
  XvfbRun result;
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return result;
  const auto dir = TempDir("xvfb");
  const std::string log = (dir / "run.log").string();
  // Search for a free display number from one of our own, far above the numbers other runs of
  // xvfb-run start from, and away from the previous run's (xvfb-run stops its server without
  // waiting for it). -n before -a: the search starts from the number set when -a is read.
  const std::string firstDisplay = std::to_string(1000 + (getpid() % 5000) * 4 + run);
  // -noreset: each test closes its window, and a server that resets when its last client leaves
  // refuses the next test's window while it does, which on a busy machine takes a while.
  std::vector<std::string> args = {xvfb, "-n", firstDisplay, "-a", "-s", "-screen 0 1280x1024x24 -noreset", self,
                                   "--gtest_filter=" + filter, "--gtest_color=no"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = env;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, xvfb, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0 && waitpid(pid, &result.status, 0) != pid) result.status = -1;
  std::stringstream out;
  out << std::ifstream(log).rdbuf();
  result.output = out.str();
  std::filesystem::remove_all(dir);
  for (size_t at = 0; (at = result.output.find("[  SKIPPED ]", at)) != std::string::npos;)
    result.output.replace(at, 12, "[  skipped ]");
  return result;
}

const char* XvfbRunPath() {
  for (const char* c : {"/usr/bin/xvfb-run", "/bin/xvfb-run", "/usr/local/bin/xvfb-run"})
    if (access(c, X_OK) == 0) return c;
  return nullptr;
}

}  // namespace

// Without a display, the GL tests above run again in this binary under a virtual one: every test
// must draw there, since mesa makes both kinds of context.
TEST(GlRenderUnderXvfb, DrawsOnTheSoftwareRasteriser) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is there: the GL tests ran directly";
  const char* xvfb = XvfbRunPath();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const XvfbRun run = RunUnderXvfb(xvfb, 0, "*GlRender.*:GlRenderProfiles.*:GlRenderAuto.*");
  EXPECT_TRUE(run.passed(8)) << "the GL tests must draw under Xvfb:\n" << run.output;
  EXPECT_NE(run.output.find("auto made desktop"), std::string::npos) << run.output;
}

// A phone reaches OpenGL ES through EGL; the desktop's window library reaches it through GLX
// unless told otherwise.
TEST(GlRenderUnderXvfb, OpenGlEsDrawsThroughEgl) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is there";
  const char* xvfb = XvfbRunPath();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const XvfbRun run = RunUnderXvfb(xvfb, 1, "*GlRender.*/es:GlRenderProfiles.*", {"SDL_VIDEO_X11_FORCE_EGL=1"});
  EXPECT_TRUE(run.passed(4)) << run.output;
}

// A driver that cannot make desktop OpenGL 3.3 (here mesa told to offer only 3.1): auto opens ES.
TEST(GlRenderUnderXvfb, AutoFallsBackOnEsWhereDesktopOpenGlCannotBeMade) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is there";
  const char* xvfb = XvfbRunPath();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const XvfbRun run = RunUnderXvfb(xvfb, 2, "GlRenderAuto.*", {"MESA_GL_VERSION_OVERRIDE=3.1"});
  EXPECT_TRUE(run.passed(1)) << run.output;
  EXPECT_NE(run.output.find("auto made es"), std::string::npos) << run.output;
}
