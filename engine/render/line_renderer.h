#pragma once
#include <span>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/renderer.h"

namespace engine {

// A ribbon through a list of points, turned towards the camera, unlit. Width and colour run from
// the start values at the first point to the end values at the last.
class LineRenderer : public Renderer {
 public:
  // True: points are in world space. False: in the object's space, following its transform.
  bool useWorldSpace = true;
  // Closes the line back to its first point.
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();

  int positionCount() const { return static_cast<int>(points_.size()); }
  // Grows with copies of the last point (or the origin); shrinks by dropping from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, Vec3 point);  // out of range: ignored
  Vec3 GetPosition(int index) const;        // out of range: zero
  void SetPositions(std::span<const Vec3> points);
  const std::vector<Vec3>& positions() const { return points_; }
  void SetWidth(float width) { startWidth = endWidth = width; }
  void SetColor(Color color) { startColor = endColor = color; }

  void Collect(CameraPass& pass) const override;

 private:
  std::vector<Vec3> points_;
};

}  // namespace engine
