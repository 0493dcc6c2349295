/*
 * Keeps a local pose per object and works out the world pose from the parent's only when it is
 * read. The local setters store their values and call Touch, which takes a fresh stamp and marks
 * this transform and its descendants stale, telling listeners on the way. Reading position(),
 * rotation(), lossyScale() or version() then brings the chain up to date through RefreshWorld. The
 * world-space setters convert into the parent's space and go through the local ones, and changes
 * the interface layout depends on are also reported to the world.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void TransformListener::StopWatching() {
  if (!watched_) return;
  // Walks the links rather than the listeners, so the head of the list is unlinked the same way as
  // any later entry.
  for (TransformListener** link = &watched_->listeners_; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  watched_ = nullptr;
  next_ = nullptr;
}

// Each call unlinks the current head, so the loop ends with listeners that outlive the transform
// watching nothing.
Transform::~Transform() {
  while (listeners_) listeners_->StopWatching();
}

void Transform::AddListener(TransformListener& listener) {
  if (listener.watched_ == this) return;
  listener.StopWatching();
  listener.watched_ = this;
  listener.next_ = listeners_;
  listeners_ = &listener;
  (void)version();
}

void Transform::TellListeners() const {
  for (TransformListener* l = listeners_; l; l = l->next_) l->TransformChanged();
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == childName) return c;
  return nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the removal: with three children the size is now 2, so the 3 that
  // SetAsLastSibling passes becomes 2, the end of the list.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  // Siblings draw and catch the pointer in this order.
  if (InLayoutTree()) NoteLayoutChange();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Only unlinks; the world pose is not marked stale here. SetParent calls Touch afterwards, and
// World::DestroyNow is about to delete the object.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  if (InLayoutTree() || (newParent && newParent->inLayout_)) NoteLayoutChange();
  if (newParent && newParent->inLayout_) inLayout_ = true;
  // Read while the old parent still applies; after the switch the same calls would give the pose
  // under the new one.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // A world scale of 6 under a parent scaled by 2 becomes a local 3. On an axis where the
    // parent's scale is 0 the world value is kept as the local one.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  Touch();
  // Activity follows the new parent; a root has none above it to switch it off.
  gameObject().RefreshActiveInHierarchy(newParent ? newParent->gameObject().activeInHierarchy() : true);
}

void Transform::SetLocalPosition(Vec3 p) {
  // The comparison only spares the layout a needless report. Touch runs even for an equal value,
  // so version() still changes.
  if (!(p == localPosition_) && LaidOutNow()) NoteLayoutMove();
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalized before the comparison, so a longer quaternion for the same rotation need not count
  // as a move.
  q = q.Normalized();
  if (!(q == localRotation_) && LaidOutNow()) NoteLayoutMove();
  localRotation_ = q;
  Touch();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  q = q.Normalized();
  if (!(p == localPosition_ && q == localRotation_) && LaidOutNow()) NoteLayoutMove();
  localPosition_ = p;
  localRotation_ = q;
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  if (!(s == localScale_) && LaidOutNow()) NoteLayoutMove();
  localScale_ = s;
  Touch();
}

void Transform::RefreshWorld() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    chainVersion_ = localVersion_;
  } else {
    const Transform& p = *parent_;
    // Climbs to the nearest ancestor that is up to date, then fills in each pose on the way back
    // down.
    if (p.worldDirty_) p.RefreshWorld();
    // With a parent chain at 12 and an own stamp of 7 the result is 12; the next move of either
    // takes a higher stamp, so the maximum changes.
    chainVersion_ = std::max(p.chainVersion_, localVersion_);
    // The parent's TransformPoint, rotation and scale, term for term.
    worldPosition_ = p.worldPosition_ + (p.worldRotation_ * Vec3::Scale(p.worldScale_, localPosition_) + Vec3{});
    worldRotation_ = p.worldRotation_ * localRotation_;
    worldScale_ = Vec3::Scale(p.worldScale_, localScale_);
  }
  worldDirty_ = false;
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = rotation() * Vec3::Scale(lossyScale(), local) + Vec3{};
  return position() + p;
}

// Undoes TransformPoint in reverse order: offset, rotation, then scale. Without rotation, at x =
// 10 with scale 2, world x = 14 gives local 2. An axis of zero scale gives 0 instead of a division
// by zero.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().Inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp) {
  Vec3 dir = worldPoint - position();
  // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
  // is.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

namespace {
uint64_t gTransformStamp = 0;
}

// Where the object is inactive its pose tells the layout nothing until it shows, which is a change too.
bool Transform::LaidOutNow() const { return InLayoutTree() && gameObject().activeInHierarchy(); }

void Transform::NoteLayoutChange() const { gameObject().world().NoteLayoutChange(); }
void Transform::NoteLayoutMove() const { gameObject().world().NoteLayoutMove(); }

void Transform::Touch() {
  localVersion_ = ++gTransformStamp;
  MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  if (listeners_) TellListeners();
  for (Transform* c : children_) c->MarkWorldDirty();
}


}  // namespace engine
