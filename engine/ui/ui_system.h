#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class TextMesh;
class UiDrawList;
class World;

// What an element inherits from the groups and masks above it.
struct UiInherited {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;  // screen pixels, when clipped
};

// A graphic met by the interface walk, with its rectangle at hand.
struct UiGraphicVisit {
  Graphic& graphic;
  RectTransform& rect;
  Rect localRect;
  const UiInherited& inherited;
  Canvas& canvas;
};

// The interface of a world: its canvases and world texts, the layout pass at the start of every
// frame, and the drawing order. Layout and hit areas are pure math on the screen profile, so they
// are the same headless and in a window.
class UiSystem : public System {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  static UiSystem* Of(World& world);
  // After input is latched, before pointers are routed.
  int Priority() const override { return -850; }
  void BeginFrame() override { RefreshLayout(); }

  // registries, kept by the components while they are enabled
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddTextMesh(TextMesh& text);
  void RemoveTextMesh(TextMesh& text);
  const std::vector<TextMesh*>& textMeshes() const { return textMeshes_; }

  // Canvases that draw on their own (enabled roots, and nested ones overriding the sorting) in
  // drawing order: sorting order, then creation.
  const std::vector<Canvas*>& CanvasesInDrawOrder();
  // Visits the visible graphics of one such canvas in drawing order.
  template <class Visit>
  void Walk(Canvas& canvas, Visit&& visit);
  // Brings every visible element up to date, top-down.
  void RefreshLayout();

  // The draw list of this frame, built on first request.
  const UiDrawList& drawList();

  static bool Inside(Rect r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h; }
  static Rect Intersect(Rect a, Rect b);
  static Rect Bounds(const std::array<Vec2, 4>& corners);
  // Screen corners (bottom-left, top-left, top-right, bottom-right) of a local rectangle.
  static std::array<Vec2, 4> ScreenCorners(const RectTransform& rect, Rect local);

 private:
  template <class Visit>
  void WalkNode(GameObject& node, RectTransform* rect, Rect localRect, UiInherited inherited, bool top, Canvas& canvas,
                Visit& visit);
  UiInherited InheritedAbove(const Canvas& canvas) const;

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> ordered_;
  std::vector<TextMesh*> textMeshes_;
  std::unique_ptr<UiDrawList> drawList_;
  int64_t drawListFrame_ = -1;
};

template <class Visit>
void UiSystem::Walk(Canvas& canvas, Visit&& visit) {
  RectTransform* rect = canvas.rectTransform();
  if (!rect || !canvas.isActiveAndEnabled()) return;
  Rect local = rect->rect();
  WalkNode(canvas.gameObject(), rect, local, InheritedAbove(canvas), true, canvas, visit);
}

template <class Visit>
void UiSystem::WalkNode(GameObject& node, RectTransform* rect, Rect localRect, UiInherited inherited, bool top,
                        Canvas& canvas, Visit& visit) {
  if (!node.activeInHierarchy()) return;
  bool masks = false;
  for (const auto& c : node.components()) {
    Component* comp = c.get();
    if (!top)
      if (auto* nested = dynamic_cast<Canvas*>(comp))
        if (!nested->enabled() || nested->overrideSorting()) return;  // hidden, or drawn on its own
    if (auto* group = dynamic_cast<CanvasGroup*>(comp); group && group->enabled()) {
      if (group->ignoreParentGroups()) inherited.alpha = 1, inherited.interactable = inherited.blocksRaycasts = true;
      inherited.alpha *= group->alpha();
      inherited.interactable = inherited.interactable && group->interactable();
      inherited.blocksRaycasts = inherited.blocksRaycasts && group->blocksRaycasts();
    }
    if (auto* mask = dynamic_cast<RectMask2D*>(comp); mask && mask->enabled() && rect) masks = true;
  }
  if (rect)
    for (const auto& c : node.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) visit(UiGraphicVisit{*g, *rect, localRect, inherited, canvas});
  if (masks) {
    // A mask clips what lies below it.
    Rect box = Bounds(ScreenCorners(*rect, localRect));
    inherited.clip = inherited.clipped ? Intersect(inherited.clip, box) : box;
    inherited.clipped = true;
  }
  for (Transform* child : node.transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy()) continue;
    auto* childRect = go.GetComponent<RectTransform>();
    Rect childLocal;
    if (childRect) {
      Rect parentRect = rect ? localRect : Rect{};
      childRect->SyncWith(parentRect);
      childLocal = childRect->RectIn(parentRect);
    }
    WalkNode(go, childRect, childLocal, inherited, false, canvas, visit);
  }
}

}  // namespace engine
