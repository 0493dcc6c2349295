#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/frame.h"

namespace engine {

// Where frames go. The headless backend draws nothing; the GL backend draws into a window.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // False: frames are not even built.
  virtual bool draws() const = 0;
  virtual void Draw(const FrameData& frame) = 0;
  // The frame just drawn as RGBA bytes, top row first; false when there is none.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // Shows the frame just drawn.
  virtual void Present() = 0;
};

class HeadlessBackend final : public RenderBackend {
 public:
  const char* name() const override { return "headless"; }
  bool draws() const override { return false; }
  void Draw(const FrameData&) override {}
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
  void Present() override {}
};

}  // namespace engine
