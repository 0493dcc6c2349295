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

// Three whole cards across a portrait phone, four on a tablet, and a sliver of the next, which
// shows the row goes on without cutting any of its words.
inline constexpr engine::Vec2 kTrapButtonSize{330, 350};
// The least gap between cards, and how much of the next card peeks in at the row's end.
inline constexpr float kTrapButtonGap = 10;
inline constexpr float kTrapRowPeek = 24;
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

// How the cards sit in a row of `width` canvas units: the gap before each card and how many
// whole cards show; any card after those shows only its first kTrapRowPeek units.
struct TrapRowPlan {
  float gap = 0;
  int wholeCards = 0;
};
TrapRowPlan PlanTrapRow(float width, int cards);

// The row of seven trap buttons along the bottom of the safe area, scrolled sideways.
TrapPanel BuildTrapPanel(engine::World& world, engine::Transform& safe, float height);

}  // namespace content::ui
