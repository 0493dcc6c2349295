#pragma once
#include "engine/math/vec.h"

namespace engine {
class RectTransform;
class ScrollRect;
class Transform;
class World;
}  // namespace engine

class ObstacleButton;
class ScrollArea;

namespace content::ui {

inline constexpr engine::Vec2 kTrapButtonSize{290, 350};
// Where the trap kinds' data assets live ("Obstacles/Pike").
inline constexpr const char* kObstacleDataFolder = "Obstacles";

struct TrapPanel {
  ScrollArea* scrollArea = nullptr;
  engine::ScrollRect* scroll = nullptr;
  engine::RectTransform* content = nullptr;
  ObstacleButton* pikeButton = nullptr;
};

// The row of seven trap buttons along the bottom of the safe area, scrolled sideways.
TrapPanel BuildTrapPanel(engine::World& world, engine::Transform& safe, float height);

}  // namespace content::ui
