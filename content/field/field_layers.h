#pragma once

namespace content {

// Layers of the trap field, beside those of content/layers.h. The placement, trash and drag layers
// are only for the finger's ray casts: they meet nothing in the physics.
inline constexpr int kCellLayer = 11;
inline constexpr int kTrashLayer = 12;
inline constexpr int kDragLayer = 13;
// Solid parts of traps: they push ragdolls and balls.
inline constexpr int kObstacleLayer = 14;
// Contact volumes of traps: they meet the chibis' hit volumes only.
inline constexpr int kObstacleTriggerLayer = 15;
inline constexpr int kBallLayer = 16;

// Sets which of these layers meet which others; the same for every level.
void ApplyFieldCollisionMatrix();

}  // namespace content
