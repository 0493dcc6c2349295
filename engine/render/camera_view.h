#pragma once
#include <cstdint>

#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/math/mat4.h"

namespace engine {

// What the renderer needs of a camera for one pass.
struct CameraView {
  Mat4 view;        // world to view (x right, y up, z forward)
  Mat4 projection;  // view to clip
  // The part of the screen drawn into, as fractions of its width and height (origin bottom-left).
  Rect viewport{0, 0, 1, 1};
  Color background{0.53f, 0.81f, 0.98f, 1};
  // False: keep what earlier cameras drew.
  bool clearColor = true;
  // False (with clearColor false): draw over the picture and the depth of earlier cameras.
  bool clearDepth = true;
  // Bit n set: objects on layer n are drawn.
  uint32_t cullingMask = 0xFFFFFFFFu;
  // Lower depths are drawn first.
  float depth = 0;
  // Drawn after the interface, over it (the camera of effects that must show above panels).
  bool overInterface = false;
  // Drawn once into the picture atlas at these pixels instead of onto the screen.
  bool toPicture = false;
  Rect picturePixels;
};

// Directional light plus ambient: the one light of the lit shader.
struct Lighting {
  // The direction the light travels in, world space.
  Vec3 direction{-0.35f, -0.8f, 0.5f};
  Color color{0.65f, 0.65f, 0.62f, 1};
  Color ambient{0.5f, 0.52f, 0.56f, 1};
};

}  // namespace engine
