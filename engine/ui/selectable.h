#pragma once
#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace engine {

// The tints a control shows, multiplied into its target graphic's colour.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  // Real seconds (the tint moves while game time is frozen).
  float fadeDuration = 0.1f;
};

enum class SelectableTransition { None, ColorTint };

// A control the player presses: interactable flag, pressed state and its colour transition.
// It is interactable when its own flag is set and every canvas group above allows it.
class CanvasGroup;
class UiSystem;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool IsInteractable() const;
  // A finger is down on it.
  bool isPressed() const { return pressCount_ > 0; }

  SelectableTransition transition() const { return transition_; }
  void SetTransition(SelectableTransition t) { transition_ = t; }
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c) { colors_ = c; }
  // The graphic tinted; the one on the same object unless set.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    targetSet_ = true;
  }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  // The groups up the chain let it be pressed (read afresh, without what was kept).
  bool GroupsAllow(UiSystem& ui) const;
  // The tint the current state calls for.
  Color StateColor() const;
  void ApplyTint(bool instant);

 private:
  bool interactable_ = true;
  SelectableTransition transition_ = SelectableTransition::ColorTint;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  bool targetSet_ = false;
  // The canvas groups on this object and above, nearest first, as last read: kept while no object
  // or component came or went and nothing moved in the interface's hierarchy.
  struct GroupsAbove {
    std::array<const CanvasGroup*, 6> groups{};
    uint8_t count = 0;
    bool kept = false;
    uint64_t structure = 0, arrangement = 0;
  };
  mutable GroupsAbove groupsAbove_;
  // The graphic on the same object, read again when the object's components change.
  mutable Graphic* ownGraphic_ = nullptr;
  mutable uint32_t ownGraphicRead_ = 0;  // the components' version plus one; 0: never read
  int pressCount_ = 0;
  Color fadeFrom_ = Color::White();
  Color fadeTo_ = Color::White();
  float fadeElapsed_ = 0;
  bool fading_ = false;
};

}  // namespace engine
