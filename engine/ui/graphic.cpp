/*
 * Looks up a graphic's RectTransform on its own object and its canvas up the hierarchy, and
 * reports raycast changes to the world.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void Graphic::SetRaycastTarget(bool v) {
  // Setting the same value again reports no layout change.
  if (v == raycastTarget_) return;
  raycastTarget_ = v;
  gameObject().world().NoteLayoutChange();
}

}  // namespace engine
