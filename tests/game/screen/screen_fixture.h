#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/GameAssets.h"
#include "game/game_test_util.h"

namespace screentest {

// A world on the deterministic clock with its own resources: the managers the screen needs
// (device classes, prices) and nothing else.
class ScreenFixture : public ::testing::Test, public gametest::WorldFixture {
 public:
  explicit ScreenFixture(const std::string& prices = DefaultPrices()) {
    res.Write("ScriptableManagers/SystemControlManager", R"({"type":"SystemControlManager"})");
    res.Write("ScriptableManagers/MoneyManager", R"({"type":"MoneyManager","obstacleCosts":)" + prices +
                                                     R"(,"damageMoneyMultiplier":2,"deathPrice":25})");
  }
  static std::string DefaultPrices() {
    return R"([{"obstacleType":0,"cost":150,"unlockCost":400},{"obstacleType":3,"cost":50,"unlockCost":100}])";
  }

  // A screen-space canvas and a full-screen-or-smaller raycast target on it.
  engine::Canvas& MakeCanvas() {
    engine::GameObject& go = world->CreateGameObject("Canvas");
    return go.AddComponent<engine::Canvas>();
  }
  engine::Image& MakeImage(engine::Canvas& canvas, const std::string& name, engine::Vec2 anchorMin,
                           engine::Vec2 anchorMax) {
    engine::RectTransform& rect = engine::CreateUiObject(name, &canvas.transform());
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta({0, 0});
    return rect.gameObject().AddComponent<engine::Image>();
  }
  // The screen point at fractions of the screen.
  engine::Vec2 At(float fx, float fy) const {
    return {fx * static_cast<float>(world->screen().width), fy * static_cast<float>(world->screen().height)};
  }
  engine::ScriptedInput& script() { return engine::InputSystem::Of(*world)->scripted(); }
};

}  // namespace screentest
