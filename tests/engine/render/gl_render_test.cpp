// Draws with the real GL backend when a display is there (a desktop, or Xvfb with mesa's software
// rasteriser); without one, a wrapper test runs this same binary under xvfb-run when it can.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
  return config;
}

}  // namespace

TEST(GlRender, BoxShowsItsColourAtItsProjectedCentre) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  GraphicsOptions options;
  options.audio = false;
  options.window.vsync = false;
  if (!EnableGraphics(world, options)) GTEST_SKIP() << "no OpenGL 3.3 on this display";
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

  const auto dir = TempDir("box");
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

TEST(GlRender, TheWorldsCameraAndInterfaceAreDrawn) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  GraphicsOptions options;
  options.audio = false;
  options.window.vsync = false;
  if (!EnableGraphics(world, options)) GTEST_SKIP() << "no OpenGL 3.3 on this display";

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

  const auto dir = TempDir("world");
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

TEST(GlRender, ScreenshotSeriesWritesEveryNthFrame) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display";
  DriverAllocations driver;
  World world(SmallScreen());
  const auto dir = TempDir("series");
  GraphicsOptions options;
  options.audio = false;
  options.window.vsync = false;
  options.screenshotDir = dir;
  options.screenshotEvery = 3;
  if (!EnableGraphics(world, options)) GTEST_SKIP() << "no OpenGL 3.3 on this display";
  world.StepFrames(7);
  EXPECT_TRUE(std::filesystem::exists(dir / "frame_000003.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frame_000006.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 2);
  std::filesystem::remove_all(dir);
}

// Without a display, the GL tests above run again in this binary under a virtual one.
TEST(GlRenderUnderXvfb, DrawsOnTheSoftwareRasteriser) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is there: the GL tests ran directly";
  const char* candidates[] = {"/usr/bin/xvfb-run", "/bin/xvfb-run", "/usr/local/bin/xvfb-run"};
  const char* xvfb = nullptr;
  for (const char* c : candidates)
    if (access(c, X_OK) == 0) xvfb = c;
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";

  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const auto dir = TempDir("xvfb");
  const std::string log = (dir / "run.log").string();
  // Start the search for a free display number somewhere of our own, so that parallel test runs
  // rarely race for the same one.
  const std::string firstDisplay = std::to_string(100 + getpid() % 400);
  std::vector<std::string> args = {xvfb, "-a", "-n", firstDisplay, "-s", "-screen 0 1280x1024x24", self,
                                   "--gtest_filter=GlRender.*", "--gtest_color=no"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, xvfb, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0) << "cannot start xvfb-run";
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::stringstream out;
  out << std::ifstream(log).rdbuf();
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.str();
  EXPECT_NE(out.str().find("[  PASSED  ] 3 tests"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("SKIPPED"), std::string::npos) << "the GL tests must draw under Xvfb:\n" << out.str();
}
