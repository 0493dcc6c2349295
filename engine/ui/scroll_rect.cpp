/*
 * Scrolls a content element inside a view by shifting its anchored position, driven by drags,
 * scrollbars or direct calls. Measure brings both rectangles into viewport space, and clamping,
 * normalized positions and bar sizes are worked out from those bounds. Moves made here end in
 * SyncScrollbars, which updates the bars silently and tells listeners about a new position.
 * LateUpdate catches changes made elsewhere and skips the work while a snapshot of the inputs
 * stays equal.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollRect::Measure(Bounds& c, Bounds& v) const {
  RectTransform* content = content_.Get();
  RectTransform* view = viewport();
  if (!content || !view) return false;
  Rect vr = view->rect();
  v = {{vr.x, vr.y}, {vr.x + vr.w, vr.y + vr.h}};
  // Going through world space takes in the content's scale and rotation; the result is the upright
  // box around its corners in viewport units.
  auto corners = content->GetWorldCorners();
  c.min = {1e30f, 1e30f};
  c.max = {-1e30f, -1e30f};
  for (const Vec3& w : corners) {
    Vec3 l = view->transform().InverseTransformPoint(w);
    c.min = {std::min(c.min.x, l.x), std::min(c.min.y, l.y)};
    c.max = {std::max(c.max.x, l.x), std::max(c.max.y, l.y)};
  }
  // Content smaller than the view grows to it around the content's pivot.
  Vec2 pivot = content->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = axis == 0 ? c.min.x : c.min.y;
    float& hi = axis == 0 ? c.max.x : c.max.y;
    float viewSize = axis == 0 ? v.max.x - v.min.x : v.max.y - v.min.y;
    // With a view of 0..100 and content at 40..100 with pivot 1, the excess of 40 all goes below,
    // giving 0..100, so short content pinned to the top needs no correction.
    float excess = viewSize - (hi - lo);
    if (excess > 0) {
      float p = axis == 0 ? pivot.x : pivot.y;
      lo -= excess * p;
      hi += excess * (1 - p);
    }
  }
  return true;
}

Vec2 ScrollRect::ClampOffset() const {
  Bounds c, v;
  if (movement_ != ScrollMovement::Clamped || !Measure(c, v)) return {};
  Vec2 offset;
  for (int axis = 0; axis < 2; ++axis) {
    float lo = axis == 0 ? c.min.x : c.min.y, hi = axis == 0 ? c.max.x : c.max.y;
    float vlo = axis == 0 ? v.min.x : v.min.y, vhi = axis == 0 ? v.max.x : v.max.y;
    float o = 0;
    // The shift that closes a gap: content at 20..320 in a view of 0..100 gives -20. Measure made
    // the content at least as large as the view, so both ends cannot show a gap at once. The
    // tolerance keeps rounding errors from nudging the content.
    if (lo > vlo + 1e-4f) o = vlo - lo;
    else if (hi < vhi - 1e-4f) o = vhi - hi;
    (axis == 0 ? offset.x : offset.y) = o;
  }
  return offset;
}

void ScrollRect::MoveContent(Vec2 d) {
  RectTransform* content = content_.Get();
  RectTransform* view = viewport();
  if (!content || !view) return;
  // A vector of viewport space, as seen from the content's parent.
  Transform& vt = view->transform();
  // Transforming two points and subtracting cancels the translation, leaving only scale and
  // rotation.
  Vec3 a = vt.TransformPoint({0, 0, 0}), b = vt.TransformPoint({d.x, d.y, 0});
  Transform* parent = content->transform().parent();
  Vec3 pa = parent ? parent->InverseTransformPoint(a) : a, pb = parent ? parent->InverseTransformPoint(b) : b;
  content->SetAnchoredPosition(content->anchoredPosition() + Vec2{pb.x - pa.x, pb.y - pa.y});
}

void ScrollRect::SetContentPosition(Vec2 anchored) {
  RectTransform* content = content_.Get();
  if (!content) return;
  Vec2 now = content->anchoredPosition();
  // An axis that does not scroll keeps its present position, whatever was asked for.
  if (!horizontal_) anchored.x = now.x;
  if (!vertical_) anchored.y = now.y;
  content->SetAnchoredPosition(anchored);
  // The content has to be moved first, as ClampOffset measures where it stands now.
  MoveContent(ClampOffset());
  SyncScrollbars();
}

float ScrollRect::Normalized(int axis) const {
  Bounds c, v;
  if (!Measure(c, v)) return 0;
  float lo = axis == 0 ? c.min.x : c.min.y, hi = axis == 0 ? c.max.x : c.max.y;
  float vlo = axis == 0 ? v.min.x : v.min.y, vhi = axis == 0 ? v.max.x : v.max.y;
  float travel = (hi - lo) - (vhi - vlo);
  // With no room to scroll there is nothing to divide by: the answer is 1 if the content starts
  // below the view's low edge, otherwise 0.
  if (travel <= 1e-4f) return vlo > lo + 1e-4f ? 1.0f : 0.0f;
  // Content at -50..250 in a view of 0..100 has a travel of 200 and reads (0 + 50) / 200 = 0.25.
  // Content beyond its limits reads outside 0..1.
  return (vlo - lo) / travel;
}

float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }

void ScrollRect::SetNormalized(int axis, float n) {
  Bounds c, v;
  if (!std::isfinite(n) || !Measure(c, v)) return;
  n = math::Clamp01(n);
  float lo = axis == 0 ? c.min.x : c.min.y, hi = axis == 0 ? c.max.x : c.max.y;
  float vlo = axis == 0 ? v.min.x : v.min.y, vhi = axis == 0 ? v.max.x : v.max.y;
  float travel = (hi - lo) - (vhi - vlo);
  if (travel <= 1e-4f) return;
  // The inverse of Normalized: in that same case 0.5 wants the low edge at -100, so the content
  // moves by -50.
  float move = (vlo - n * travel) - lo;
  MoveContent(axis == 0 ? Vec2{move, 0} : Vec2{0, move});
  SyncScrollbars();
}

void ScrollRect::SetNormalizedPosition(Vec2 n) {
  // Each axis syncs by itself, so when both change, listeners are called twice, first with only x
  // updated.
  SetNormalized(0, n.x);
  SetNormalized(1, n.y);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* content = content_.Get();
  RectTransform* view = viewport();
  if (!content || !view || !isActiveAndEnabled()) return;
  dragging_ = true;
  // From where the finger came down, so the content sticks to it past the drag threshold.
  pointerStart_ = view->ScreenToLocalPoint(e.pressPosition);
  contentStart_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_) return;
  RectTransform* content = content_.Get();
  RectTransform* view = viewport();
  if (!content || !view) return;
  // Measured from the press, not from the last event, so content held at its limit does not drift
  // away from the finger when it turns back.
  Vec2 delta = view->ScreenToLocalPoint(e.position) - pointerStart_;
  // Viewport units to the content's parent units.
  Transform& vt = view->transform();
  Vec3 a = vt.TransformPoint({0, 0, 0}), b = vt.TransformPoint({delta.x, delta.y, 0});
  Transform* parent = content->transform().parent();
  Vec3 pa = parent ? parent->InverseTransformPoint(a) : a, pb = parent ? parent->InverseTransformPoint(b) : b;
  SetContentPosition(contentStart_ + Vec2{pb.x - pa.x, pb.y - pa.y});
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::Listen(Scrollbar* bar, int axis, uint64_t& token) {
  if (!bar) return;
  // The token is kept so that Unlisten can remove this very listener.
  token = bar->onValueChanged().AddListener(*this, [this, axis](float value) { SetNormalized(axis, value); });
}

void ScrollRect::Unlisten(Scrollbar* bar, uint64_t& token) {
  if (bar && token) bar->onValueChanged().RemoveListener(token);
  token = 0;
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
  // The token belongs to the old bar, so it is removed before the bar is replaced. While disabled
  // there is no listener; OnEnable adds it later.
  if (isActiveAndEnabled()) Unlisten(horizontalBar_.Get(), horizontalToken_);
  horizontalBar_ = s;
  if (isActiveAndEnabled()) Listen(s, 0, horizontalToken_);
  SyncScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
  if (isActiveAndEnabled()) Unlisten(verticalBar_.Get(), verticalToken_);
  verticalBar_ = s;
  if (isActiveAndEnabled()) Listen(s, 1, verticalToken_);
  SyncScrollbars();
}

void ScrollRect::OnEnable() {
  Listen(horizontalBar_.Get(), 0, horizontalToken_);
  Listen(verticalBar_.Get(), 1, verticalToken_);
  SyncScrollbars();
}

void ScrollRect::OnDisable() {
  Unlisten(horizontalBar_.Get(), horizontalToken_);
  Unlisten(verticalBar_.Get(), verticalToken_);
  // Later drag events are ignored until a new drag begins.
  dragging_ = false;
}

void ScrollRect::SyncScrollbars() {
  Bounds c, v;
  if (!Measure(c, v)) return;
  auto sync = [&](Scrollbar* bar, int axis) {
    if (!bar) return;
    // The visible share of the content: a view of 100 over content of 300 gives a third. The lower
    // bound prevents division by zero.
    float size = axis == 0 ? (v.max.x - v.min.x) / std::max(c.max.x - c.min.x, 1e-4f)
                           : (v.max.y - v.min.y) / std::max(c.max.y - c.min.y, 1e-4f);
    bar->SetSize(size);
    // A notifying call would come back through the bar's listener into SetNormalized and move the
    // content again.
    bar->SetValueWithoutNotify(Normalized(axis));
  };
  sync(horizontalBar_.Get(), 0);
  sync(verticalBar_.Get(), 1);
  Vec2 n = normalizedPosition();
  if (!(n == lastNormalized_)) {
    bool first = lastNormalized_.x < 0;
    // Stored before listeners run, so one that scrolls again is compared with this position.
    lastNormalized_ = n;
    if (!first) onValueChanged_.Invoke(n);
  }
}

ScrollRect::Measured ScrollRect::MeasuredNow() {
  Measured m;
  World& world = gameObject().world();
  // Elements moving elsewhere leave the measure alone; the content and the view report their own moves.
  m.arrangementVersion = world.arrangementVersion();
  m.width = world.screen().width;
  m.height = world.screen().height;
  m.content = content_.Get();
  m.view = viewport();
  m.horizontal = horizontalBar_.Get();
  m.vertical = verticalBar_.Get();
  // Without content the version keeps its default; the null pointer in the snapshot already tells
  // the cases apart.
  if (m.content) m.contentVersion = m.content->transform().version();
  if (m.view) m.viewVersion = m.view->transform().version();
  return m;
}

// The content, the viewport and their rectangles stand still on most frames.
void ScrollRect::LateUpdate() {
  if (everSynced_ && MeasuredNow() == synced_) return;
  SyncScrollbars();
  // Read after the sync: the bars it moved are its result, not a change to measure again.
  synced_ = MeasuredNow();
  everSynced_ = true;
}

}  // namespace engine
