/*
 * Keeps an interface surface fitted to the screen. Setters store a value and report a layout
 * change; scaleFactor turns the screen profile and the reference resolution into pixels per unit,
 * size and rect divide by it, and Refresh writes the result into a root's Transform and
 * RectTransform. Awake must run first, since it supplies the RectTransform and the serial;
 * enabling and disabling then add the canvas to the UiSystem and remove it.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
uint64_t gNextSerial = 0;
}  // namespace

void Canvas::Changed() { gameObject().world().NoteLayoutChange(); }

void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  Changed();
}

void Canvas::SetOverrideSorting(bool value) {
  overrideSorting_ = value;
  Changed();
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
  scaleMode_ = mode;
  Changed();
}

void Canvas::SetMatchMode(CanvasMatchMode mode) {
  matchMode_ = mode;
  Changed();
}

void Canvas::SetReferenceResolution(Vec2 r) {
  // scaleFactor divides by both sides, so zero, negative or non-finite input keeps the old
  // resolution.
  if (std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0 && r.y > 0) referenceResolution_ = r;
  Changed();
}

void Canvas::SetMatchWidthOrHeight(float m) {
  // The clamp below would let a NaN through.
  if (!std::isfinite(m)) return;
  match_ = std::clamp(m, 0.0f, 1.0f);
  matchMode_ = CanvasMatchMode::MatchWidthOrHeight;
  Changed();
}

void Canvas::SetConstantScaleFactor(float f) {
  if (std::isfinite(f) && f > 1e-4f) constantScale_ = f;
  Changed();
}

float Canvas::scaleFactor() const {
  // A nested canvas takes its root's factor and ignores its own scaling settings.
  if (!isRootCanvas()) {
    auto* root = const_cast<Canvas*>(this)->rootCanvas();
    if (root && root != this) return root->scaleFactor();
  }
  if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScale_;
  const ScreenProfile& s = gameObject().world().screen();
  // At least one pixel, so an empty screen gives neither a zero factor nor log2(0). On 1080 x 2400
  // with the 1080 x 1920 reference, w is 1 and h is 1.25: Expand gives 1 and a canvas of 1080 x
  // 2400 units.
  float w = std::max(1.0f, static_cast<float>(s.width)) / referenceResolution_.x;
  float h = std::max(1.0f, static_cast<float>(s.height)) / referenceResolution_.y;
  switch (matchMode_) {
    case CanvasMatchMode::Expand:
      return std::min(w, h);
    case CanvasMatchMode::Shrink:
      return std::max(w, h);
    // With w 0.5, h 2 and match 0.5 the blend below gives 1; a plain average would give 1.25.
    case CanvasMatchMode::MatchWidthOrHeight:
      break;
  }
  // A blend in log space, so that width and height weigh alike.
  return std::exp2(std::log2(w) * (1 - match_) + std::log2(h) * match_);
}

// Measured from the screen, so a nested canvas reports the full screen too.
Vec2 Canvas::size() const {
  const ScreenProfile& s = gameObject().world().screen();
  float f = scaleFactor();
  return {static_cast<float>(s.width) / f, static_cast<float>(s.height) / f};
}

Rect Canvas::rect() const {
  Vec2 s = size();
  return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

bool Canvas::isRootCanvas() const {
  Transform* p = transform().parent();
  return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // Does not stop at the first canvas found, so the outermost wins.
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

RectTransform* Canvas::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Canvas::Refresh() {
  if (!isRootCanvas()) return;
  const ScreenProfile& s = gameObject().world().screen();
  float f = scaleFactor();
  Vec3 centre{static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f, 0};
  Transform& t = transform();
  // Written only on change, so the Transform's version moves only when the screen does.
  if (!(t.position() == centre)) t.SetPosition(centre);
  if (!(t.localScale() == Vec3{f, f, f})) t.SetLocalScale({f, f, f});
  if (!(t.rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
  // The size is in canvas units; times the scale set above, it covers the screen.
  if (RectTransform* r = rectTransform()) {
    r->pivot_ = {0.5f, 0.5f};
    r->anchorMin_ = r->anchorMax_ = {0.5f, 0.5f};
    r->sizeDelta_ = size();
  }
}

void Canvas::Awake() {
  // Counts from 1 in the order canvases awake.
  serial_ = ++gNextSerial;
  RectTransform* r = rectTransform();
  if (!r) r = &gameObject().AddComponent<RectTransform>();
  r->canvasOnObject_ = this;
  transform().SetInLayout();
  Refresh();
}

void Canvas::OnEnable() {
  if (auto* ui = UiSystem::Of(gameObject().world())) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (auto* ui = UiSystem::Of(gameObject().world())) ui->RemoveCanvas(*this);
}

void Canvas::OnDestroy() {
  // Clears the link only while it is this canvas's own, so one set by another canvas stays.
  if (RectTransform* r = rectTransform(); r && r->canvasOnObject_ == this) r->canvasOnObject_ = nullptr;
}

// Alpha and interactable tell only drawing and controls, which read them as they go; these two
// decide what catches the pointer.
void CanvasGroup::SetBlocksRaycasts(bool v) {
  if (v == blocksRaycasts_) return;
  blocksRaycasts_ = v;
  gameObject().world().NoteLayoutChange();
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
  if (v == ignoreParentGroups_) return;
  ignoreParentGroups_ = v;
  gameObject().world().NoteLayoutChange();
}

void CanvasGroup::SetAlpha(float a) {
  if (std::isfinite(a)) alpha_ = std::clamp(a, 0.0f, 1.0f);
}

}  // namespace engine
