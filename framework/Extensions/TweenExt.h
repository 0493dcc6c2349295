#pragma once
#include "engine/tween/ease.h"

namespace engine {
class LineRenderer;
}

namespace TandrelExtension {

struct TweenExt {
  // Tweens the line's start and end widths from where they are, each on its own tween.
  static void DoResize(engine::LineRenderer& line, float startWidth, float endWidth, float time,
                       engine::Ease ease = engine::Ease::Linear);
};

}  // namespace TandrelExtension
