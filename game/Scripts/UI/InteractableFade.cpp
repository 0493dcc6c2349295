/*
 * Matches the group's alpha to the control's interactable state each frame, writing it only when
 * it differs.
 */
#include "game/Scripts/UI/InteractableFade.h"

#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

void InteractableFade::LateUpdate() {
  engine::Selectable* c = control.Get();
  engine::CanvasGroup* g = group.Get();
  if (!c || !g) return;
  const float alpha = c->IsInteractable() ? 1.0f : disabledAlpha;
  if (g->alpha() != alpha) g->SetAlpha(alpha);
}
