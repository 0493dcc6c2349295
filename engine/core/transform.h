#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

class Transform;

// Told when the transform it watches turns stale: its world pose changed (a move of it or of an
// ancestor, a new parent) since the pose was last read, or its object's layer changed. A pose change
// is told once until the pose is read again (position(), rotation(), lossyScale(), version()), so a
// listener reads it when it handles what it was told. The call comes in the middle of the change:
// a listener notes it and reads later. Several listeners may watch one transform; a listener leaves
// its transform when either goes.
class TransformListener {
 public:
  TransformListener() = default;
  // A copy watches nothing; assigning keeps what this one watches.
  TransformListener(const TransformListener&) {}
  TransformListener& operator=(const TransformListener&) { return *this; }
  Transform* watched() const { return watched_; }
  void StopWatching();

  virtual void TransformChanged() = 0;

 protected:
  ~TransformListener() { StopWatching(); }

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformListener* next_ = nullptr;
};

// Position, rotation and scale in a parent/child hierarchy. Every game object has exactly one.
class Transform : public Component {
 public:
  ~Transform() override;

  // hierarchy
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view childName) const;  // direct children only
  Transform& root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  bool IsChildOf(const Transform& other) const;

  // local space
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  // world space
  Vec3 position() const {
    if (worldDirty_) RefreshWorld();
    return worldPosition_;
  }
  Quat rotation() const {
    if (worldDirty_) RefreshWorld();
    return worldRotation_;
  }
  Vec3 lossyScale() const {
    if (worldDirty_) RefreshWorld();
    return worldScale_;
  }
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  void SetForward(Vec3 f) { SetRotation(Quat::LookRotation(f)); }
  void SetUp(Vec3 u) { SetRotation(Quat::FromToRotation(Vec3::Up(), u)); }
  void LookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::Up());
  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void Rotate(Vec3 eulerDegrees);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

  // Changes on every change of this transform or an ancestor; lets bodies notice a moved transform.
  uint64_t version() const {
    if (worldDirty_) RefreshWorld();
    return chainVersion_;
  }

  // The listener (watching nothing, or another transform) watches this one from now on; the pose is
  // read here, so the next change is told.
  void AddListener(TransformListener& listener);
  // Tells every listener now (its object's layer changed).
  void TellListeners() const;

  // Both at once, as one change: the world pose a simulation worked out for this transform.
  void SetLocalPositionAndRotation(Vec3 p, Quat q);

  // Marks a transform the interface lays out. Such a transform (and a child of one) reports what
  // the layout reads — its pose, parent, order, activity and components — to World::layoutVersion,
  // so the layout runs again only after a change. Children put below one are marked too.
  void SetInLayout() { inLayout_ = true; }
  bool InLayoutTree() const { return inLayout_ || (parent_ && parent_->inLayout_); }

 private:
  friend class GameObject;
  friend class World;
  friend class TransformListener;
  void DetachFromParent();
  // Stamps from one counter, so the newest stamp up the chain changes whenever anything on it does.
  void Touch();
  // A dirty transform has dirty descendants, and a clean one clean ancestors, so marking stops at
  // the first transform already dirty.
  void MarkWorldDirty();
  void RefreshWorld() const;
  bool LaidOutNow() const;
  void NoteLayoutChange() const;
  void NoteLayoutMove() const;

  Transform* parent_ = nullptr;
  TransformListener* listeners_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t localVersion_ = 0;
  // The world pose, worked out from the parent's when read after a change here or above.
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable Vec3 worldScale_{1, 1, 1};
  // The newest stamp up the chain, worked out with the world pose: any change above marks this dirty.
  mutable uint64_t chainVersion_ = 0;
  mutable bool worldDirty_ = true;
  bool inLayout_ = false;
};

}  // namespace engine
