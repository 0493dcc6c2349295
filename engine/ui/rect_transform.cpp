/*
 * Turns anchors, pivot and sizeDelta into rectangles and keeps each Transform's local position in
 * step with them. The local position is the anchor reference point plus the anchored position, and
 * only the reference is remembered here. SyncChain climbs to the root canvas or the topmost
 * RectTransform and then works down, so a parent is settled before its child is measured. The
 * anchor, pivot and size setters sync before the change, to settle against the old values, and
 * again after it, to shift the element by the difference.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// ---- layout inputs ----

void RectTransform::Awake() {
  transform().SetInLayout();
  gameObject().world().NoteLayoutChange();
  // The first sync takes the local position the object already has as its anchored position.
  SyncChain();
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  if (!Finite(min) || !Finite(max)) return;
  // Records a change of parent before the anchors change. Otherwise the sync below would see a new
  // parent, take over the new reference without moving the element, and so alter its anchored
  // position.
  SyncChain();
  if (min == anchorMin_ && max == anchorMax_) return;
  anchorMin_ = min;
  anchorMax_ = max;
  gameObject().world().NoteLayoutChange();
  SyncChain();
}

void RectTransform::SetPivot(Vec2 v) {
  if (!Finite(v)) return;
  SyncChain();
  if (v == pivot_) return;
  pivot_ = v;
  gameObject().world().NoteLayoutChange();
  SyncChain();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  if (!Finite(v)) return;
  SyncChain();
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  gameObject().world().NoteLayoutChange();
  SyncChain();
}

void RectTransform::SetSize(Vec2 size) {
  if (!Finite(size)) return;
  RectTransform* p = parentRectTransform();
  Vec2 parentSize = p ? p->size() : Vec2{};
  // With a parent 800 wide, anchors at 0.25 and 0.75 and a wanted width of 500, sizeDelta.x
  // becomes 500 - 800 * 0.5 = 100. Without a parent rectangle, sizeDelta is the size itself.
  SetSizeDelta({size.x - parentSize.x * (anchorMax_.x - anchorMin_.x), size.y - parentSize.y * (anchorMax_.y - anchorMin_.y)});
}

// ---- position ----

Vec2 RectTransform::anchoredPosition() const {
  SyncChain();
  Vec3 p = transform().localPosition();
  return {p.x - anchorRef_.x, p.y - anchorRef_.y};
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  if (!Finite(v)) return;
  SyncChain();
  transform().SetLocalPosition({anchorRef_.x + v.x, anchorRef_.y + v.y, transform().localPosition().z});
}

Vec3 RectTransform::anchoredPosition3D() const {
  Vec2 a = anchoredPosition();
  return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 v) {
  if (!std::isfinite(v.z)) return;
  SetAnchoredPosition({v.x, v.y});
  Vec3 p = transform().localPosition();
  transform().SetLocalPosition({p.x, p.y, v.z});
}

Vec2 RectTransform::offsetMin() const {
  Vec2 a = anchoredPosition();
  // The anchors' share of the size cancels out, so sizeDelta is enough. Anchored at 10 with
  // sizeDelta 100 and pivot 0.5, the offsets are -40 here and 60 in offsetMax.
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
  Vec2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
  if (!Finite(v)) return;
  // The upper-right corner stays put: the size gives up the change and the pivot moves by its
  // distance from that corner. From offsets -40 and 60 with pivot 0.5, setting -20 gives sizeDelta
  // 80 and moves the anchored position from 10 to 20.
  Vec2 change = v - offsetMin();
  Vec2 size{sizeDelta_.x - change.x, sizeDelta_.y - change.y};
  Vec2 move{change.x * (1 - pivot_.x), change.y * (1 - pivot_.y)};
  SetSizeDelta(size);
  SetAnchoredPosition(anchoredPosition() + move);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  if (!Finite(v)) return;
  // Here the lower-left corner stays put, so the pivot moves by its own fraction of the change.
  Vec2 change = v - offsetMax();
  Vec2 size{sizeDelta_.x + change.x, sizeDelta_.y + change.y};
  Vec2 move{change.x * pivot_.x, change.y * pivot_.y};
  SetSizeDelta(size);
  SetAnchoredPosition(anchoredPosition() + move);
}

// ---- layout ----

bool RectTransform::IsRootCanvas() const { return canvasOnObject_ && canvasOnObject_->isRootCanvas(); }

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform().parent();
  // Only the direct parent counts: a plain object in between ends the chain of rectangles.
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Rect RectTransform::RectIn(Rect parentRect) const {
  Vec2 size{parentRect.w * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            parentRect.h * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  // The pivot is the local origin. In a parent 400 wide, anchors 0 and 1 with sizeDelta -20 give a
  // width of 380, and pivot 0.5 puts the left edge at -190.
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(Rect parentRect) const {
  // The pivot picks the point between the two anchors: for anchors 0 and 1, pivot 0.25 and a
  // parent spanning -200 to 200, the reference lies at -100.
  Vec2 anchor = Lerp(anchorMin_, anchorMax_, pivot_);
  return {parentRect.x + parentRect.w * anchor.x, parentRect.y + parentRect.h * anchor.y};
}

void RectTransform::SyncWith(Rect parentRect) const {
  Vec2 ref = AnchorReference(parentRect);
  Transform* p = transform().parent();
  ObjectId parentId = p ? p->Id() : ObjectId{};
  // Where nothing moved (nearly always) there is nothing to write.
  if (synced_ && parentId == syncedParent_ && ref == anchorRef_) return;
  if (!synced_) {
    // A new element: its local position so far is read as its anchored position.
    Vec3 lp = transform().localPosition();
    if (!(ref == Vec2{})) transform().SetLocalPosition({lp.x + ref.x, lp.y + ref.y, lp.z});
  } else if (parentId == syncedParent_ && !(ref == anchorRef_)) {
    // The reference moved (anchors, pivot or the parent's size changed): the pivot keeps its offset.
    Vec3 lp = transform().localPosition();
    // A reference going from 0 to 50 takes a local position of 10 to 60, so the anchored position
    // stays 10.
    transform().SetLocalPosition({lp.x + ref.x - anchorRef_.x, lp.y + ref.y - anchorRef_.y, lp.z});
  }
  // After a change of parent neither branch has run: the local position stands, and the anchored
  // position is now measured from the new reference.
  anchorRef_ = ref;
  syncedParent_ = parentId;
  synced_ = true;
}

Rect RectTransform::SyncChain() const {
  // Deep hierarchies are rare; beyond this depth the top part is read as it stands.
  constexpr int kMaxDepth = 64;
  std::array<const RectTransform*, kMaxDepth> chain;
  int n = 0;
  const RectTransform* r = this;
  while (r && n < kMaxDepth) {
    chain[static_cast<size_t>(n++)] = r;
    // A root canvas takes its rectangle from the Canvas, not from its anchors, so nothing above it
    // matters.
    if (r->IsRootCanvas()) break;
    r = r->parentRectTransform();
  }
  const RectTransform* top = chain[static_cast<size_t>(n - 1)];
  Rect rect;
  if (top->IsRootCanvas()) {
    top->canvasOnObject_->Refresh();
    rect = top->canvasOnObject_->rect();
  } else {
    const RectTransform* above = top->parentRectTransform();
    // There is an element above only when the walk stopped at kMaxDepth; its rect() then runs a
    // SyncChain of its own. Otherwise the top is laid out in an empty rectangle.
    Rect parentRect = above ? above->rect() : Rect{};
    top->SyncWith(parentRect);
    rect = top->RectIn(parentRect);
  }
  // Starts below the top, which is done already, and hands each finished rectangle to the next
  // child.
  for (int i = n - 2; i >= 0; --i) {
    const RectTransform* child = chain[static_cast<size_t>(i)];
    child->SyncWith(rect);
    rect = child->RectIn(rect);
  }
  return rect;
}

Rect RectTransform::rect() const { return SyncChain(); }

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.w, r.h};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  // Must come before the points are transformed, since it may move this element or its ancestors.
  Rect r = SyncChain();
  const Transform& t = transform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.h, 0}),
          t.TransformPoint({r.x + r.w, r.y + r.h, 0}), t.TransformPoint({r.x + r.w, r.y, 0})};
}

Rect RectTransform::ScreenRect() const {
  auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::ScreenToLocalPoint(Vec2 s) const {
  SyncChain();
  const Transform& t = transform();
  Vec3 origin = t.position();
  Vec3 normal = t.rotation() * Vec3::Forward();
  // The point of the element's plane that shows at this screen point.
  float z = origin.z;
  // Solves the plane equation for z, so tilted elements are hit where they appear. A plane seen
  // edge-on has no single answer and keeps the origin's z.
  if (std::fabs(normal.z) > 1e-6f) z = origin.z - (normal.x * (s.x - origin.x) + normal.y * (s.y - origin.y)) / normal.z;
  Vec3 local = t.InverseTransformPoint({s.x, s.y, z});
  return {local.x, local.y};
}

Vec2 RectTransform::LocalToScreenPoint(Vec2 l) const {
  SyncChain();
  Vec3 w = transform().TransformPoint({l.x, l.y, 0});
  return {w.x, w.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 s) const {
  Vec3 scale = transform().lossyScale();
  // A scale near zero cannot be inverted, and such an element covers nothing.
  if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
  Rect r = rect();
  Vec2 l = ScreenToLocalPoint(s);
  // Points on the edges count as inside.
  return l.x >= r.x && l.x <= r.x + r.w && l.y >= r.y && l.y <= r.y + r.h;
}

Vec2 ScreenCenter(const RectTransform& rect) {
  Rect r = rect.rect();
  // Taken from the rectangle, because the pivot need not be in the middle.
  return rect.LocalToScreenPoint({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
}

RectTransform& CreateUiObject(std::string name, Transform* parent) {
  GameObject& go = GameObject::Create(std::move(name), parent);
  return go.AddComponent<RectTransform>();
}

}  // namespace engine
