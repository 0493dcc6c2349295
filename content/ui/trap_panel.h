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

// Three whole cards across a portrait screen and a sliver of the fourth, which shows the row
// goes on without cutting any of its words.
inline constexpr engine::Vec2 kTrapButtonSize{318, 350};
inline constexpr float kTrapButtonGap = 16;
// The trap's picture at the top of its card.
inline constexpr engine::Vec2 kTrapPictureSize{200, 112};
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
