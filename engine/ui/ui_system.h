#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/math/mat4.h"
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
  // local to world (screen pixels under a screen-space canvas)
  const Mat4& toWorld;
  const UiInherited& inherited;
  Canvas& canvas;
};

// A graphic that catches the pointer, where it shows on the screen.
struct UiRaycastTarget {
  Graphic* graphic;
  std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
  bool clipped;
  Rect clip;
};

// The interface parts of one object, read once and kept while its components stay the same.
struct UiNode {
  ObjectId owner;
  uint32_t componentsVersion = 0;
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  std::vector<CanvasGroup*> groups;
  RectMask2D* mask = nullptr;
  std::vector<Graphic*> graphics;
};

// The interface of a world: its canvases and world texts, the layout pass at the start of a frame
// in which something it reads has changed (which also finds the raycast targets), and the drawing
// order. Layout and hit areas are
// pure math on the screen profile, so they are the same headless and in a window.
// Where named pictures (drawn by the renderer) lie in its picture atlas, as uv rectangles.
class UiPictures {
 public:
  void Set(const std::string& name, Rect uv);
  // Null when no picture has that name.
  const Rect* Find(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, Rect>> pictures_;
};

class UiSystem : public System {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  static UiSystem* Of(World& world);
  // After input is latched, before pointers are routed.
  int Priority() const override { return -850; }
  void BeginFrame() override { RefreshLayout(); }
  // Before the renderer draws: what changed since an earlier request this frame shows too.
  void Render() override { drawListFrame_ = -1; }
  // What was read of the scene's objects goes with it; within a scene an entry stays while its
  // object lives (objects shown now and then, as pooled ones are, are not read again).
  void SceneUnloading() override;

  // registries, kept by the components while they are enabled
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddTextMesh(TextMesh& text);
  void RemoveTextMesh(TextMesh& text);
  const std::vector<TextMesh*>& textMeshes() const { return textMeshes_; }

  // Canvases that draw on their own (enabled roots, and nested ones overriding the sorting) in
  // drawing order: sorting order, then creation.
  const std::vector<Canvas*>& CanvasesInDrawOrder();
  // Whether `a` is drawn over `b`: a later canvas over an earlier one, and within a canvas what
  // comes later in the hierarchy (a child after its parent) over what comes before.
  bool DrawsOver(const Transform& a, const Transform& b);
  // Visits the visible graphics of one such canvas in drawing order.
  template <class Visit>
  void Walk(Canvas& canvas, Visit&& visit);
  // Brings every visible element up to date, top-down, and lists the raycast targets; nothing to
  // do while nothing the layout reads has changed since the last pass. Where elements were only
  // moved, turned or scaled, just the hit areas below them are placed again.
  void RefreshLayout();
  // Layout passes over the whole interface (a measure for benchmarks and tests).
  int64_t layoutPasses() const { return layoutPasses_; }
  // In drawing order (the last one is on top), as of the last layout pass.
  const std::vector<UiRaycastTarget>& raycastTargets() const { return targets_; }

  // The draw list of this frame, built on first request (and again at drawing time).
  const UiDrawList& drawList();
  // Pictures the renderer has drawn, by name, for images whose sprite has that name.
  UiPictures& pictures() { return pictures_; }

  // The interface parts of an object.
  const UiNode& NodeOf(const GameObject& object);

  static bool Inside(Rect r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h; }
  static Rect Intersect(Rect a, Rect b);
  static Rect Bounds(const std::array<Vec2, 4>& corners);
  // Screen corners (bottom-left, top-left, top-right, bottom-right) of a local rectangle.
  static std::array<Vec2, 4> ScreenCorners(const Mat4& toWorld, Rect local);
  static Mat4 LocalMatrix(const Transform& t) { return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale()); }
  // parent * LocalMatrix(child), the same figures; most elements are only moved, which takes a
  // quarter of the work.
  static Mat4 ChildToWorld(const Mat4& parent, const Transform& child);

 private:
  // `parts` is NodeOf(node), read once by the caller.
  template <class Visit>
  void WalkNode(GameObject& node, const UiNode& parts, RectTransform* rect, Rect localRect, const Mat4& toWorld,
                UiInherited inherited, bool top, Canvas& canvas, Visit& visit);
  UiInherited InheritedAbove(const Canvas& canvas);
  // What the last pass was worked out from: the world's layout counters, the screen, and the newest
  // transform stamp over the canvases outside laid-out branches (a canvas may hang below an object
  // of the scene).
  struct LayoutInputs {
    uint64_t version = 0;
    uint64_t arrangement = 0;
    int width = 0, height = 0;
    uint64_t canvasStamp = 0;
    bool operator==(const LayoutInputs&) const = default;
    // Only elements moved since `earlier`: the rectangles and the order stand.
    bool OnlyMovedSince(const LayoutInputs& earlier) const {
      return arrangement == earlier.arrangement && width == earlier.width && height == earlier.height &&
             canvasStamp == earlier.canvasStamp;
    }
  };
  LayoutInputs CurrentInputs() const;
  void LayOutEverything();
  // Places again the hit areas whose element or an element above it moved since they were
  // placed; false where one cannot be followed up to its canvas (then everything is laid out).
  bool FollowMoves();
  // Where a hit area came from, beside targets_.
  struct TargetSource {
    Canvas* canvas;
    uint64_t stamp;  // the element's transform version when it was placed
  };
  // A slot for an object read for the first time: one whose object died, or a new one.
  uint32_t TakeSlot();

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> ordered_;
  std::vector<CanvasGroup*> groupsAbove_;  // kept between calls so the walk allocates nothing
  static constexpr size_t kTextMeshesReserved = 128;
  std::vector<TextMesh*> textMeshes_;
  std::vector<UiRaycastTarget> targets_;
  std::vector<TargetSource> targetSources_;
  // Indexed by GameObject::interfaceSlot() - 1; each node stays put while others are added.
  std::vector<std::unique_ptr<UiNode>> nodes_;
  std::vector<uint32_t> freeSlots_;
  size_t sweepAt_ = 64;  // slots of dead objects are gathered for reuse when the table reaches this
  std::unique_ptr<UiDrawList> drawList_;
  UiPictures pictures_;
  int64_t drawListFrame_ = -1;
  LayoutInputs laidOutFrom_;
  bool laidOut_ = false;
  int64_t layoutPasses_ = 0;
};

template <class Visit>
void UiSystem::Walk(Canvas& canvas, Visit&& visit) {
  RectTransform* rect = canvas.rectTransform();
  if (!rect || !canvas.isActiveAndEnabled()) return;
  Rect local = rect->rect();
  const Transform& t = canvas.transform();
  Mat4 toWorld = Mat4::TRS(t.position(), t.rotation(), t.lossyScale());
  WalkNode(canvas.gameObject(), NodeOf(canvas.gameObject()), rect, local, toWorld, InheritedAbove(canvas), true, canvas,
           visit);
}

template <class Visit>
void UiSystem::WalkNode(GameObject& node, const UiNode& parts, RectTransform* rect, Rect localRect, const Mat4& toWorld,
                        UiInherited inherited, bool top, Canvas& canvas, Visit& visit) {
  if (!node.activeInHierarchy()) return;
  node.transform().SetInLayout();
  // A nested canvas that is off hides its branch; one with its own sorting is drawn on its own.
  if (!top && parts.canvas && (!parts.canvas->enabled() || parts.canvas->overrideSorting())) return;
  for (CanvasGroup* group : parts.groups) {
    if (!group->enabled()) continue;
    if (group->ignoreParentGroups()) inherited.alpha = 1, inherited.interactable = inherited.blocksRaycasts = true;
    inherited.alpha *= group->alpha();
    inherited.interactable = inherited.interactable && group->interactable();
    inherited.blocksRaycasts = inherited.blocksRaycasts && group->blocksRaycasts();
  }
  if (rect)
    for (Graphic* g : parts.graphics)
      if (g->enabled()) visit(UiGraphicVisit{*g, *rect, localRect, toWorld, inherited, canvas});
  if (parts.mask && parts.mask->enabled() && rect) {
    // A mask clips what lies below it.
    Rect box = Bounds(ScreenCorners(toWorld, localRect));
    inherited.clip = inherited.clipped ? Intersect(inherited.clip, box) : box;
    inherited.clipped = true;
  }
  for (Transform* child : node.transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy()) continue;
    // A reference into the node table stays valid while the branch below adds entries.
    const UiNode& childParts = NodeOf(go);
    RectTransform* childRect = childParts.rect;
    Rect childLocal;
    if (childRect) {
      Rect parentRect = rect ? localRect : Rect{};
      // Synced first: the layout may move the child's local position.
      childRect->SyncWith(parentRect);
      childLocal = childRect->RectIn(parentRect);
    }
    WalkNode(go, childParts, childRect, childLocal, ChildToWorld(toWorld, *child), inherited, false, canvas, visit);
  }
}

}  // namespace engine
