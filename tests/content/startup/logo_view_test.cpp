#include <gtest/gtest.h>

#include <memory>

#include "content/startup/logo_view.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// The logo of 1.2 s and the line that tells a player the start-up is still waiting for the
// network: hidden while the logo plays and for a second after it, then shown until the scene goes.
TEST(LogoView, SaysItIsStillConnectingOnlyWhenTheWaitOutlastsTheLogo) {
  engine::World world;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Start");
  controller->AddState("Idle", 1, true);
  controller->AddState("Logo", 1.2f, false);
  controller->WhenBool("Start", true, "Logo", "Idle");
  engine::GameObject& logo = world.CreateGameObject("Logo");
  logo.AddComponent<engine::RectTransform>();
  auto& animator = logo.AddComponent<engine::Animator>();
  animator.SetController(controller);
  engine::GameObject& line = world.CreateGameObject("Waiting");
  line.AddComponent<engine::RectTransform>();
  engine::Text& waiting = line.AddComponent<engine::Text>();
  line.SetActive(false);
  auto& view = logo.AddComponent<content::LogoView>();
  view.animator = &animator;
  view.waiting = &waiting;

  world.StepSeconds(2);  // idle: the logo has not started
  EXPECT_FALSE(line.activeSelf());
  animator.SetBool("Start", true);
  world.StepSeconds(1.1f);  // playing
  EXPECT_FALSE(line.activeSelf());
  world.StepSeconds(1);  // ended a moment ago: a quick connection never sees the line
  EXPECT_FALSE(line.activeSelf());
  world.StepSeconds(0.5f);
  EXPECT_TRUE(line.activeSelf());
  world.StepSeconds(0.5f);
  EXPECT_GT(waiting.color().a, 0.4f);
}

}  // namespace
