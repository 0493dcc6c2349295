/*
 * Decides whether a control can be pressed and fades its graphic's tint to match. Update picks a
 * colour from the control's own flag, the canvas groups above it and the press count, and starts a
 * fade when that colour differs from the current goal. The list of groups is kept between calls
 * and read again when one of the world's two counters moves.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// A multiplier above 1 cannot push a channel past 1: 0.78 * 2 gives 1.
Color Scaled(Color c, float m) {
  return {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f), std::min(c.a * m, 1.0f)};
}

}  // namespace

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  World& world = gameObject().world();
  UiSystem* ui = UiSystem::Of(world);
  // Without a UI system there are no groups to ask, so the control's own flag decides.
  if (!ui) return true;
  GroupsAbove& kept = groupsAbove_;
  if (!kept.kept || kept.structure != world.structureVersion() || kept.arrangement != world.arrangementVersion()) {
    // Read again. Kept only when every object up the chain reports a move in the hierarchy to the
    // layout counter (they all do under a canvas), and the groups fit.
    kept.kept = true;
    kept.count = 0;
    for (const GameObject* g = &gameObject(); g && kept.kept;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
      if (!g->transform().InLayoutTree()) kept.kept = false;
      for (const CanvasGroup* group : ui->NodeOf(*g).groups) {
        // The array is full and one more group turned up: nothing is kept, and GroupsAllow walks
        // the chain on this and later calls.
        if (kept.count == kept.groups.size()) {
          kept.kept = false;
          break;
        }
        kept.groups[kept.count++] = group;
      }
    }
    kept.structure = world.structureVersion();
    kept.arrangement = world.arrangementVersion();
    if (!kept.kept) return GroupsAllow(*ui);
  }
  // Only the list is kept; the groups' flags are read on each call, so switching one takes effect
  // without a counter moving. The nearest enabled group that blocks, or that ignores its parents,
  // settles the answer.
  for (uint8_t i = 0; i < kept.count; ++i) {
    const CanvasGroup* group = kept.groups[i];
    if (!group->enabled()) continue;
    if (!group->interactable()) return false;
    if (group->ignoreParentGroups()) return true;
  }
  return true;
}

bool Selectable::GroupsAllow(UiSystem& ui) const {
  for (const GameObject* g = &gameObject(); g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    for (const CanvasGroup* group : ui.NodeOf(*g).groups) {
      if (!group->enabled()) continue;
      if (!group->interactable()) return false;
      if (group->ignoreParentGroups()) return true;
    }
  }
  return true;
}

Graphic* Selectable::targetGraphic() const {
  if (targetSet_) return targetGraphic_.Get();
  const uint32_t version = gameObject().componentsVersion() + 1;
  if (ownGraphicRead_ != version) {
    ownGraphic_ = GetComponent<Graphic>();
    ownGraphicRead_ = version;
  }
  return ownGraphic_;
}

void Selectable::OnEnable() {
  pressCount_ = 0;
  ApplyTint(true);
}

void Selectable::OnDisable() {
  pressCount_ = 0;
  if (Graphic* g = targetGraphic()) g->SetTint(Color::White());
}

void Selectable::OnPointerDown(PointerEventData&) { ++pressCount_; }
// A release can arrive after OnEnable or OnDisable has reset the count, so it stops at 0.
void Selectable::OnPointerUp(PointerEventData&) { pressCount_ = std::max(0, pressCount_ - 1); }

Color Selectable::StateColor() const {
  const Color& c = !IsInteractable() ? colors_.disabledColor : isPressed() ? colors_.pressedColor : colors_.normalColor;
  return Scaled(c, colors_.colorMultiplier);
}

void Selectable::ApplyTint(bool instant) {
  Graphic* g = targetGraphic();
  if (!g || transition_ != SelectableTransition::ColorTint) return;
  Color target = StateColor();
  if (instant || colors_.fadeDuration <= 0) {
    g->SetTint(target);
    fading_ = false;
    // Recorded as the goal, so the next Update sees no change and starts no fade.
    fadeTo_ = target;
    return;
  }
  // Compared with the goal, not with the tint on screen, so a running fade is not restarted each
  // frame. A new goal in mid-fade starts from the tint now shown, which avoids a jump.
  if (!(target == fadeTo_)) {
    fadeFrom_ = g->tint();
    fadeTo_ = target;
    fadeElapsed_ = 0;
    fading_ = true;
  }
}

void Selectable::Update() {
  ApplyTint(false);
  if (!fading_) return;
  Graphic* g = targetGraphic();
  if (!g) return;
  fadeElapsed_ += gameObject().world().time().unscaledDeltaTime;
  float t = std::min(fadeElapsed_ / colors_.fadeDuration, 1.0f);
  g->SetTint(Color::Lerp(fadeFrom_, fadeTo_, t));
  if (t >= 1) fading_ = false;
}

}  // namespace engine
