/*
 * Animates a line's two widths with separate tweens that share duration and ease, so either end
 * can grow while the other shrinks.
 */
#include "framework/Extensions/TweenExt.h"

#include "engine/core/ref.h"
#include "engine/render/line_renderer.h"
#include "engine/tween/tween.h"

namespace TandrelExtension {

void TweenExt::DoResize(engine::LineRenderer& line, float startWidth, float endWidth, float time, engine::Ease ease) {
  engine::Ref<engine::LineRenderer> ref(line);
  // The callbacks run after this function has returned, so they hold a weak reference: once the
  // line is gone, reads give 0 and writes do nothing.
  engine::Tween::To([ref] { return ref ? ref->startWidth : 0.0f; },
                    [ref](float w) {
                      if (ref) ref->startWidth = w;
                    },
                    startWidth, time)
      .SetEase(ease)
      .SetTarget(&line);
  engine::Tween::To([ref] { return ref ? ref->endWidth : 0.0f; },
                    [ref](float w) {
                      if (ref) ref->endWidth = w;
                    },
                    endWidth, time)
      .SetEase(ease)
      .SetTarget(&line);
}

}  // namespace TandrelExtension
