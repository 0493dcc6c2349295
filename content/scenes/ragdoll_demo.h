#pragma once

namespace engine {
class World;
}

namespace content {

// "ragdoll-demo": the chibi's ragdoll dropped onto a floor through a trigger volume that counts
// what enters it, seen by an orthographic camera, with a button and a counter on the canvas.
void RegisterRagdollDemoScene(engine::World& world);

// Where the demo puts things, for tests and screenshots.
struct RagdollDemoLayout {
  static constexpr float kFloorTop = 0.0f;
  static constexpr float kDropHeight = 3.0f;
  static constexpr float kCameraSize = 2.5f;
  static constexpr float kCameraHeight = 1.8f;
  // canvas units (1080 x 1920), lower-left corner of the button
  static constexpr float kButtonX = 340, kButtonY = 1600, kButtonW = 400, kButtonH = 160;
};

}  // namespace content
