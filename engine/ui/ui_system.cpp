#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

// Room for every text mesh a scene shows at once (ghost texts pop in play by the dozen), so that
// showing one takes no memory once play runs.
UiSystem::UiSystem(World& world) : world_(world) { textMeshes_.reserve(kTextMeshesReserved); }
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Of(World& world) { return world.GetSystem<UiSystem>(); }

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
  world_.NoteLayoutChange();
}
void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(canvases_, &canvas);
  world_.NoteLayoutChange();
}
void UiSystem::AddTextMesh(TextMesh& text) {
  if (std::find(textMeshes_.begin(), textMeshes_.end(), &text) == textMeshes_.end()) textMeshes_.push_back(&text);
}
void UiSystem::RemoveTextMesh(TextMesh& text) { std::erase(textMeshes_, &text); }

const std::vector<Canvas*>& UiSystem::CanvasesInDrawOrder() {
  ordered_.clear();
  for (Canvas* c : canvases_) {
    if (!c->isActiveAndEnabled()) continue;
    if (!c->isRootCanvas()) {
      if (!c->overrideSorting()) continue;
      // A nested canvas shows only while every canvas above it is on.
      bool shown = true;
      for (Transform* t = c->transform().parent(); t && shown; t = t->parent())
        if (auto* above = t->gameObject().GetComponent<Canvas>()) shown = above->enabled();
      if (!shown) continue;
    }
    ordered_.push_back(c);
  }
  // A handful of canvases: an insertion sort, stable and without the buffer a library sort takes.
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return a->serial() < b->serial();
  };
  for (size_t i = 1; i < ordered_.size(); ++i) {
    Canvas* c = ordered_[i];
    size_t j = i;
    for (; j > 0 && before(c, ordered_[j - 1]); --j) ordered_[j] = ordered_[j - 1];
    ordered_[j] = c;
  }
  return ordered_;
}

UiInherited UiSystem::InheritedAbove(const Canvas& canvas) {
  UiInherited inherited;
  if (canvas.isRootCanvas()) return inherited;
  std::vector<CanvasGroup*>& groups = groupsAbove_;
  groups.clear();
  for (Transform* t = canvas.transform().parent(); t; t = t->parent())
    for (CanvasGroup* g : NodeOf(t->gameObject()).groups)
      if (g->enabled()) groups.push_back(g);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    if ((*it)->ignoreParentGroups()) inherited = {};
    inherited.alpha *= (*it)->alpha();
    inherited.interactable = inherited.interactable && (*it)->interactable();
    inherited.blocksRaycasts = inherited.blocksRaycasts && (*it)->blocksRaycasts();
  }
  return inherited;
}

UiSystem::LayoutInputs UiSystem::CurrentInputs() const {
  LayoutInputs in;
  in.version = world_.layoutVersion();
  in.arrangement = world_.arrangementVersion();
  in.width = world_.screen().width;
  in.height = world_.screen().height;
  for (const Canvas* c : canvases_) {
    // A canvas inside a laid-out branch reports its moves itself.
    const Transform* above = c->transform().parent();
    if (above && above->InLayoutTree()) continue;
    in.canvasStamp = std::max(in.canvasStamp, c->transform().version());
  }
  return in;
}

void UiSystem::RefreshLayout() {
  const LayoutInputs now = CurrentInputs();
  if (laidOut_ && now == laidOutFrom_) return;
  // A pulsing counter or a flying coin moves one branch: the rest of the screen stays where it is.
  if (!laidOut_ || !now.OnlyMovedSince(laidOutFrom_) || !FollowMoves()) LayOutEverything();
  // Read after the pass: what the pass itself placed is its result, not a change to lay out again.
  laidOutFrom_ = CurrentInputs();
  laidOut_ = true;
}

void UiSystem::LayOutEverything() {
  ++layoutPasses_;
  targets_.clear();
  targetSources_.clear();
  for (Canvas* c : CanvasesInDrawOrder())
    Walk(*c, [&](const UiGraphicVisit& v) {
      if (!v.graphic.raycastTarget() || !v.inherited.blocksRaycasts) return;
      targets_.push_back({&v.graphic, ScreenCorners(v.toWorld, v.localRect), v.inherited.clipped, v.inherited.clip});
      targetSources_.push_back({&v.canvas, v.graphic.transform().version()});
    });
}

namespace {
// The canvas that draws an element: the nearest one above it that draws on its own.
const Canvas* DrawingCanvas(const Transform& t) {
  for (const Transform* at = &t; at; at = at->parent())
    if (const auto* c = at->gameObject().GetComponent<Canvas>())
      if (c->isRootCanvas() || c->overrideSorting()) return c;
  return nullptr;
}
}  // namespace

bool UiSystem::DrawsOver(const Transform& a, const Transform& b) {
  const Canvas* canvasA = DrawingCanvas(a);
  const Canvas* canvasB = DrawingCanvas(b);
  if (!canvasA || !canvasB) return false;
  if (canvasA != canvasB) {
    const std::vector<Canvas*>& order = CanvasesInDrawOrder();
    const auto at = std::find(order.begin(), order.end(), canvasA);
    const auto bt = std::find(order.begin(), order.end(), canvasB);
    return at != order.end() && bt != order.end() && at > bt;
  }
  // The branches from the top down, to where they part.
  constexpr size_t kMaxDepth = 64;
  std::array<const Transform*, kMaxDepth> chainA, chainB;
  size_t depthA = 0, depthB = 0;
  for (const Transform* t = &a; t && depthA < kMaxDepth; t = t->parent()) chainA[depthA++] = t;
  for (const Transform* t = &b; t && depthB < kMaxDepth; t = t->parent()) chainB[depthB++] = t;
  size_t i = 0;
  while (i < depthA && i < depthB && chainA[depthA - 1 - i] == chainB[depthB - 1 - i]) ++i;
  if (i == depthA || i == depthB) return depthA > depthB;  // one holds the other: the child is on top
  return chainA[depthA - 1 - i]->GetSiblingIndex() > chainB[depthB - 1 - i]->GetSiblingIndex();
}

bool UiSystem::FollowMoves() {
  // Nothing was added, removed, shown, hidden, resized or reordered since the last pass, so each
  // hit area is worked out again the way the walk works it out, down its own branch only.
  constexpr size_t kMaxDepth = 64;
  std::array<Transform*, kMaxDepth> chain;
  for (size_t i = 0; i < targets_.size(); ++i) {
    Transform& element = targets_[i].graphic->transform();
    TargetSource& source = targetSources_[i];
    if (element.version() == source.stamp) continue;
    Transform& top = source.canvas->transform();
    size_t n = 0;
    for (Transform* t = &element; t != &top; t = t->parent()) {
      if (!t || n == kMaxDepth) return false;
      chain[n++] = t;
    }
    RectTransform* rect = source.canvas->rectTransform();
    if (!rect) return false;
    Rect local = rect->rect();
    Mat4 toWorld = Mat4::TRS(top.position(), top.rotation(), top.lossyScale());
    bool clipped = false;
    Rect clip;
    const UiNode* parts = &NodeOf(top.gameObject());
    while (n > 0) {
      // A mask clips what lies below it, not its own graphics.
      if (parts->mask && parts->mask->enabled() && rect) {
        Rect box = Bounds(ScreenCorners(toWorld, local));
        clip = clipped ? Intersect(clip, box) : box;
        clipped = true;
      }
      Transform& child = *chain[--n];
      parts = &NodeOf(child.gameObject());
      RectTransform* childRect = parts->rect;
      if (childRect) local = childRect->RectIn(rect ? local : Rect{});
      rect = childRect;
      toWorld = ChildToWorld(toWorld, child);
    }
    if (!rect) return false;
    targets_[i].corners = ScreenCorners(toWorld, local);
    targets_[i].clipped = clipped;
    targets_[i].clip = clip;
    source.stamp = element.version();
  }
  return true;
}

const UiNode& UiSystem::NodeOf(const GameObject& object) {
  uint32_t slot = object.interfaceSlot();
  if (slot == 0 || slot > nodes_.size() || nodes_[slot - 1]->owner != object.Id()) {
    // Never read in this scene (or its slot went with the last one).
    slot = TakeSlot();
    object.SetInterfaceSlot(slot);
    UiNode& fresh = *nodes_[slot - 1];
    fresh.owner = object.Id();
    fresh.componentsVersion = object.componentsVersion() - 1;
  }
  UiNode& node = *nodes_[slot - 1];
  if (node.componentsVersion == object.componentsVersion()) return node;
  // The components changed (or the object is new here): read them again.
  node.componentsVersion = object.componentsVersion();
  node.rect = nullptr;
  node.canvas = nullptr;
  node.groups.clear();
  node.mask = nullptr;
  node.graphics.clear();
  for (const auto& c : object.components()) {
    Component* comp = c.get();
    if (auto* r = As<RectTransform>(*comp)) node.rect = node.rect ? node.rect : r;
    else if (auto* g = As<Graphic>(*comp)) node.graphics.push_back(g);
    else if (auto* cv = As<Canvas>(*comp)) node.canvas = node.canvas ? node.canvas : cv;
    else if (auto* gr = As<CanvasGroup>(*comp)) node.groups.push_back(gr);
    else if (auto* m = As<RectMask2D>(*comp)) node.mask = node.mask ? node.mask : m;
  }
  return node;
}

uint32_t UiSystem::TakeSlot() {
  if (freeSlots_.empty() && nodes_.size() >= sweepAt_) {
    // Objects made and destroyed under a canvas leave their slots behind: take those back first.
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i]->owner && !Object::Resolve(nodes_[i]->owner)) {
        nodes_[i]->owner = {};
        freeSlots_.push_back(static_cast<uint32_t>(i + 1));
      }
    sweepAt_ = std::max(sweepAt_, 2 * (nodes_.size() - freeSlots_.size()));
  }
  if (!freeSlots_.empty()) {
    uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
  }
  nodes_.push_back(std::make_unique<UiNode>());
  return static_cast<uint32_t>(nodes_.size());
}

void UiSystem::SceneUnloading() {
  nodes_.clear();
  freeSlots_.clear();
}

const UiDrawList& UiSystem::drawList() {
  if (!drawList_) drawList_ = std::make_unique<UiDrawList>();
  if (drawListFrame_ != world_.time().frameCount) {
    drawList_->Build(world_);
    drawListFrame_ = world_.time().frameCount;
  }
  return *drawList_;
}

Mat4 UiSystem::ChildToWorld(const Mat4& parent, const Transform& child) {
  if (!(child.localRotation() == Quat::Identity()) || !(child.localScale() == Vec3::One()))
    return parent * LocalMatrix(child);
  // The child's axes are the parent's; its offset goes through them, summed as the full product sums it.
  Mat4 r = parent;
  const Vec3 t = child.localPosition();
  for (int row = 0; row < 4; ++row) {
    float s = 0;
    s += parent.at(row, 0) * t.x;
    s += parent.at(row, 1) * t.y;
    s += parent.at(row, 2) * t.z;
    s += parent.at(row, 3);
    r.at(row, 3) = s;
  }
  return r;
}

Rect UiSystem::Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect UiSystem::Bounds(const std::array<Vec2, 4>& c) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

std::array<Vec2, 4> UiSystem::ScreenCorners(const Mat4& m, Rect r) {
  auto at = [&](float x, float y) {
    Vec3 w = m.MultiplyPoint3x4({x, y, 0});
    return Vec2{w.x, w.y};
  };
  return {at(r.x, r.y), at(r.x, r.y + r.h), at(r.x + r.w, r.y + r.h), at(r.x + r.w, r.y)};
}

void UiPictures::Set(const std::string& name, Rect uv) {
  for (auto& [n, r] : pictures_)
    if (n == name) {
      r = uv;
      return;
    }
  pictures_.emplace_back(name, uv);
}

const Rect* UiPictures::Find(const std::string& name) const {
  for (const auto& [n, r] : pictures_)
    if (n == name) return &r;
  return nullptr;
}

}  // namespace engine
