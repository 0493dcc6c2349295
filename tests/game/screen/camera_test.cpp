/*
 * Tests the cameras: panning with a finger, shaking, following a target, and sizes chosen by
 * device class. The panning cases feed scripted touches to a world with a main and an interface
 * camera, step frames and compare positions. They cover the limits and the places where a drag
 * must not pan. The device cases build a fresh world for each screen profile and check both
 * cameras and the banner strip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/rect_transform.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/MoneyDisplay/CanvasManager.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/Camera/CameraMovement.h"
#include "game/Scripts/Camera/CameraSizeController.h"
#include "game/Scripts/Camera/DynamicCameraMovement.h"
#include "game/Scripts/GameAssets.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/Obstacle.h"
#include "game/screen/screen_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// A main camera that pans, and the interface camera that turns screen points into world points.
class CameraTest : public screentest::ScreenFixture {
 protected:
  CameraTest() {
    // Nothing wakes until the scene is complete. Otherwise components would wake as they are
    // added, before the interface camera and the pan limits are set.
    world->SuspendAwake();
    engine::GameObject& uiCam = world->CreateGameObject("UI Camera");
    auto& ui = uiCam.AddComponent<engine::Camera>();
    ui.SetOrthographic(true);
    ui.SetOrthographicSize(10);
    uiCam.transform().SetPosition({0, 0, -20});
    world->CreateGameObject("ObjectManager").AddComponent<Tandrel::ObjectManager>().OrthoCamera = &ui;
    engine::GameObject& cam = world->CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>().SetOrthographic(true);
    cam.transform().SetPosition({0, 2, -20});
    pan = &cam.AddComponent<DynamicCameraMovement>();
    // The camera starts at x 0 and z -20, in the middle of both ranges, so it has room to pan
    // either way.
    pan->minMaxPositionX = {-3, 3};
    pan->minMaxPositionZ = {-24, -16};
    world->ResumeAwake();
    world->StepFrames(1);
  }
  Vec3 Position() const { return pan->transform().position(); }
  DynamicCameraMovement* pan = nullptr;
};

TEST_F(CameraTest, DragPansAgainstTheFingerAndStopsAtOnceWhenLifted) {
  const Vec2 from = At(0.5f, 0.5f);
  script().PressNow(from);
  // Schedules one move per frame for the next ten frames, from (20, 15) to (200, 150) pixels off
  // the start. The frame number does not advance while they are queued, hence the i - 1.
  for (int i = 1; i <= 10; ++i) script().MoveTo(script().nextFrame() + i - 1, from + Vec2{20.0f * i, 15.0f * i});
  world->StepFrames(10);
  const Vec3 moved = Position();
  EXPECT_LT(moved.x, 0) << "finger right, camera left";
  EXPECT_LT(moved.z, -20) << "finger up, camera back along Z";
  EXPECT_FLOAT_EQ(moved.y, 2) << "the height never changes";
  // Lifted where the last move left the finger, so the release adds no movement of its own.
  script().ReleaseNow(from + Vec2{200, 150});
  world->StepFrames(2);
  EXPECT_EQ(pan->diff.x, 0);
  const Vec3 lifted = Position();
  // Half a second in which any leftover glide would show.
  world->StepFrames(30);
  EXPECT_NEAR(Position().x, lifted.x, 1e-4);
  EXPECT_NEAR(Position().z, lifted.z, 1e-4);
}

TEST_F(CameraTest, ADragReleasedOverTheInterfaceStopsAtOnce) {
  engine::Canvas& canvas = MakeCanvas();
  MakeImage(canvas, "Trap row", {0, 0}, {1, 0.3f});
  world->StepFrames(1);
  // The row covers the lowest 0.3 of the screen, so the drag starts above it and ends over it.
  const Vec2 from = At(0.5f, 0.8f), over = At(0.5f, 0.1f);
  script().PressNow(from);
  // After move i the finger is at 0.8 - 0.07 i of the height: 0.31 at i = 7, still above the row,
  // and 0.24 at i = 8, over it.
  for (int i = 1; i <= 10; ++i) script().MoveTo(script().nextFrame() + i - 1, from + (over - from) * (i / 10.0f));
  world->StepFrames(8);
  ASSERT_NE(pan->diff.y, 0) << "panning while above the row";
  world->StepFrames(2);
  script().ReleaseNow(over);
  world->StepFrames(2);
  EXPECT_EQ(pan->diff.x, 0);
  EXPECT_EQ(pan->diff.y, 0);
  // The interface under the finger must not swallow the release; otherwise the last pan offset
  // would stay and keep moving the camera.
  const Vec3 lifted = Position();
  world->StepFrames(60);
  EXPECT_NEAR(Position().z, lifted.z, 1e-4) << "the camera slid on after the finger was lifted";
}

TEST_F(CameraTest, FingerHeldStillGlidesOnBrieflyThenHalts) {
  const Vec2 from = At(0.5f, 0.5f);
  script().PressNow(from);
  // A single jump of 150 pixels to the left, after which the finger stays down and still.
  script().MoveTo(script().nextFrame() + 1, from + Vec2{-150, 0});
  world->StepFrames(3);
  const float early = std::abs(pan->diff.x);
  ASSERT_GT(early, 0);
  world->StepFrames(60);
  // While the finger rests, the offset shrinks towards zero, so the camera slows down by itself
  // without a release.
  EXPECT_LT(std::abs(pan->diff.x), early * 0.01f) << "the reference point caught up with the finger";
  const Vec3 settled = Position();
  world->StepFrames(20);
  EXPECT_NEAR(Position().x, settled.x, 1e-3);
  // The finger went left, so the camera must have come to rest to the right of its start.
  EXPECT_GT(settled.x, 0);
}

// Two fingers down, the first lifted: the second becomes the first touch where it stands, so the
// camera does not jump by the distance between them.
TEST_F(CameraTest, LiftingTheFirstOfTwoFingersLeavesTheCameraWhereItIs) {
  script().PressNow(At(0.3f, 0.5f), /*finger*/ 0);
  // Lets everything settle with one finger down, so that a later change can only come from the
  // other finger.
  world->StepFrames(60);
  script().PressNow(At(0.7f, 0.5f), /*finger*/ 1);
  world->StepFrames(60);
  const Vec3 before = Position();
  script().ReleaseNow(At(0.3f, 0.5f), /*finger*/ 0);
  // The fingers are 0.4 of the screen width apart. Had the old reference point been kept, that
  // distance would count as a drag and the camera would glide during this second.
  world->StepFrames(60);
  EXPECT_NEAR(Position().x, before.x, 1e-3);
  EXPECT_NEAR(Position().z, before.z, 1e-3);
  // The second finger pans from there on.
  script().MoveToNow(At(0.8f, 0.5f), /*finger*/ 1);
  world->StepFrames(5);
  // Finger right again means camera left, now measured from where the second finger stood.
  EXPECT_LT(Position().x, before.x - 1e-3);
}

TEST_F(CameraTest, NoDragGoesPastTheLimits) {
  // Calls the handlers directly, as if the finger went from one corner of the screen to the other
  // and was held there.
  pan->MouseDown({0, 0, 0});
  pan->MouseHold({static_cast<float>(world->screen().width), static_cast<float>(world->screen().height), 0});
  // Four seconds of holding, long enough to reach the limits and to press against them.
  world->StepFrames(240);
  EXPECT_FLOAT_EQ(Position().x, -3);
  EXPECT_FLOAT_EQ(Position().z, -24);
  EXPECT_FLOAT_EQ(Position().y, 2);
  // The opposite way, far outside the screen, so both upper limits are reached from the lower
  // ones.
  pan->MouseHold({-5000, -5000, 0});
  world->StepFrames(240);
  EXPECT_FLOAT_EQ(Position().x, 3);
  EXPECT_FLOAT_EQ(Position().z, -16);
}

TEST_F(CameraTest, DragThatStartsOnTheInterfaceDoesNotPanEvenOnceItLeavesIt) {
  engine::Canvas& canvas = MakeCanvas();
  MakeImage(canvas, "Panel", {0, 0}, {1, 0.3f});
  world->StepFrames(1);
  const Vec2 from = At(0.5f, 0.1f);
  // Starts inside the panel and ends well above it. What lies under the finger at the press
  // decides for the whole drag.
  script().DragNow(from, At(0.8f, 0.7f), 10);
  world->StepFrames(30);
  EXPECT_FLOAT_EQ(Position().x, 0);
  EXPECT_FLOAT_EQ(Position().z, -20);
}

TEST_F(CameraTest, DragStartingOnATrapMovesTheTrapAndOneOnAnEmptyCellPans) {
  constexpr int kCellLayer = 11;
  struct Case {
    const char* start;
    bool pans;
  };
  // All three starts hit a collider on the same masked layer. A trap on the cell keeps the camera
  // still, an empty cell lets it pan, and a collider without a cell blocks it like any other.
  for (Case c : {Case{"trap", false}, Case{"empty cell", true}, Case{"bare collider", false}}) {
    SCOPED_TRACE(c.start);
    engine::GameObject& cellObject = world->CreateGameObject("Cell");
    cellObject.SetLayer(kCellLayer);
    // Straight ahead of the camera, which is at height 2 as well, so its screen point can be
    // touched.
    cellObject.transform().SetPosition({0, 2, 0});
    cellObject.AddComponent<engine::BoxCollider>().SetSize({2, 2, 1});
    engine::GameObject* trap = nullptr;
    if (std::string(c.start) != "bare collider") {
      auto& cell = cellObject.AddComponent<CellController>();
      if (std::string(c.start) == "trap") {
        trap = &world->CreateGameObject("Trap");
        cell.LocateObstacle(&trap->AddComponent<Obstacle>(), false);
      }
    }
    // The mask has one bit per layer, here bit 11.
    pan->noPanLayerMask = 1u << kCellLayer;
    world->StepFrames(1);
    const Vec3 before = Position();
    // Taken anew each round, because the empty cell's drag has moved the camera by the next one.
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint({0, 2, 0});
    const Vec2 onCell{s.x, s.y};
    script().DragNow(onCell, onCell + Vec2{300, 200}, 12);
    world->StepFrames(16);
    if (c.pans) {
      EXPECT_LT(Position().x, before.x - 0.1f);
    } else {
      EXPECT_FLOAT_EQ(Position().x, before.x);
      EXPECT_FLOAT_EQ(Position().z, before.z);
    }
    engine::Destroy(&cellObject);
    // The trap is an object of its own, so destroying the cell is not relied on to remove it.
    if (trap) engine::Destroy(trap);
    world->StepFrames(1);
  }
  // The next drag, off the field, pans again (back from the limit the empty cell's drag reached).
  const float x = Position().x;
  const Vec2 off = At(0.5f, 0.15f);
  // Drags left, which moves the camera right, away from the limit it may be resting against.
  script().DragNow(off, off + Vec2{-300, 0}, 12);
  world->StepFrames(16);
  EXPECT_GT(Position().x, x + 0.1f);
}

TEST_F(CameraTest, SecondShakeDuringAShakeIsIgnored) {
  // With panning off, nothing but the shake moves the camera.
  pan->SetEnabled(false);
  pan->ShakeTheCamera();
  // A copy of the handle, so that it can be compared after the second call.
  const auto first = pan->camShake;
  ASSERT_TRUE(first.IsActive());
  pan->ShakeTheCamera();
  // Slot and generation together name one running shake; a restarted one would differ in at least
  // one of them.
  EXPECT_EQ(pan->camShake.slot(), first.slot());
  EXPECT_EQ(pan->camShake.generation(), first.generation());
  Seconds(0.4f);
  EXPECT_FALSE(first.IsActive());
  EXPECT_NEAR(Position().x, 0, 1e-4) << "a shake ends where it began";
  // Once the first shake has ended, a new one may start.
  pan->ShakeTheCamera();
  EXPECT_TRUE(pan->camShake.IsActive());
}

TEST_F(CameraTest, FollowCameraLerpsTowardsItsTargetKeepingXUnlessAsked) {
  engine::GameObject& target = world->CreateGameObject("Target");
  target.transform().SetPosition({10, 10, 10});
  auto& follow = world->CreateGameObject("Follow").AddComponent<CameraMovement>();
  follow.target = &target.transform();
  follow.offset = {0, 1, -5};
  world->StepFrames(1);
  for (int i = 0; i < 200; ++i) world->StepFrames(1);
  // The target is at x 10, yet x stays at 0. The other two axes settle at target plus offset: 10 +
  // 1 = 11 and 10 - 5 = 5.
  EXPECT_NEAR(follow.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(follow.transform().position().y, 11, 1e-2);
  EXPECT_NEAR(follow.transform().position().z, 5, 1e-2);
  // Now x is followed too, with an offset of 0, so it settles at 10.
  follow.followOnX = true;
  for (int i = 0; i < 200; ++i) world->StepFrames(1);
  EXPECT_NEAR(follow.transform().position().x, 10, 1e-2);
}

// Sizes and strips chosen by device class.
struct DeviceCase {
  const char* device;
  float cameraSize;
  float bannerHeight;
};

class DeviceClassTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceClassTest, CameraSizeAndBannerStripFollowTheDevice) {
  // This suite has no world fixture, so it empties the hub itself, here and again after the world
  // is gone.
  Tandrel::ActionManager::ClearActionManagerData();
  gametest::ResourcesFolder res;
  res.Write("ScriptableManagers/SystemControlManager", R"({"type":"SystemControlManager"})");
  engine::WorldConfig config;
  config.resourcesDir = res.root;
  // Parse's result is used unchecked, so a parameter must name a known screen profile.
  config.screen = *engine::ScreenProfile::Parse(GetParam().device);
  {
    // The inner block ends the world before the hub is emptied below, the same order as in the
    // world fixture.
    engine::World world(config);
    Tandrel::RegisterFrameworkAssets(world.assetTypes());
    RegisterGameAssets(world.assetTypes());
    world.SuspendAwake();
    engine::GameObject& uiCam = world.CreateGameObject("UI Camera");
    auto& ui = uiCam.AddComponent<engine::Camera>();
    world.CreateGameObject("ObjectManager").AddComponent<Tandrel::ObjectManager>().OrthoCamera = &ui;
    engine::GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    auto& main = cam.AddComponent<engine::Camera>();
    auto& sizes = cam.AddComponent<CameraSizeController>();
    // Three different sizes, so the result shows which one was picked: 13 for the phone, 16 for
    // the tall screen and 11 for the tablet.
    sizes.lowAspectSize = 13;
    sizes.highAspectSize = 16;
    sizes.iPad = 11;
    engine::GameObject& canvasObject = world.CreateGameObject("Canvas");
    canvasObject.AddComponent<engine::Canvas>();
    auto& canvas = canvasObject.AddComponent<CanvasManager>();
    engine::RectTransform& banner = engine::CreateUiObject("Banner", &canvasObject.transform());
    // A height of 10 matches none of the expected strips, so the check cannot pass unless showing
    // the banner sets it.
    banner.SetSizeDelta({1080, 10});
    banner.gameObject().SetActive(false);
    canvas.bannerArea = &banner;
    world.ResumeAwake();
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(main.orthographicSize(), GetParam().cameraSize);
    // The interface camera takes the same size as the main one, found through the ObjectManager.
    EXPECT_FLOAT_EQ(ui.orthographicSize(), GetParam().cameraSize);
    canvas.OnMediationBannerShown();
    EXPECT_TRUE(banner.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(banner.sizeDelta().y, GetParam().bannerHeight);
    EXPECT_FLOAT_EQ(banner.sizeDelta().x, 1080) << "width unchanged";
  }
  Tandrel::ActionManager::ClearActionManagerData();
}

// The device name becomes the test's suffix, so a failure names the screen it belongs to.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceClassTest,
                         ::testing::Values(DeviceCase{"phone", 13, 150}, DeviceCase{"tall", 16, 160},
                                           DeviceCase{"tablet", 11, 67}),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
