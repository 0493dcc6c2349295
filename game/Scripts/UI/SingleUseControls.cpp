/*
 * Start gives each button found below a listener that marks the controls used and switches off the
 * canvas group they share, which is added if the object lacks one.
 */
#include "game/Scripts/UI/SingleUseControls.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

void SingleUseControls::Start() {
  engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<engine::CanvasGroup>();
  group_ = group;
  for (engine::Button* button : GetComponentsInChildren<engine::Button>(true))
    button->onClick().AddListener(*this, [this] {
      used_ = true;
      if (engine::CanvasGroup* g = group_.Get()) g->SetInteractable(false);
    });
}
