#pragma once

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace content::ui {

// The tutorial's overlay on the game canvas: darkening panel, hand with its focus ring, info box.
// `button` is what the hand points at in the buy step. Panels built after it are drawn over it.
void BuildTutorialOverlay(engine::RectTransform& canvas, engine::Transform* button);

}  // namespace content::ui
