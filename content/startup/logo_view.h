#pragma once
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace content {

// Draws the logo animation from the animator's progress: the mark pops in, then the tagline fades in.
class LogoView : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> tagline;
  void LateUpdate() override;
};

}  // namespace content
