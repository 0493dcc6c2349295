#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/type_id.h"
#include "engine/time/sequence.h"

namespace engine {

class Collider;
class GameObject;
class Transform;
class World;

// A behaviour attached to a game object. Hooks run in the frame order kept by World.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return *transform_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and its object active in the hierarchy: the state in which hooks run.
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // The id of this component's own class (0 when it was not made by AddComponent).
  TypeId typeId() const { return typeId_; }

  // Sequences run on this component and stop when its object is deactivated or destroyed.
  // Starting one on an inactive object is refused with a log line.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The frame hooks do nothing unless overridden; the first call of one that is not tells the world
  // to pass this component by from then on.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnApplicationFocus(bool) {}
  // The game went to the background (true) or came back (false); once per change.
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

 protected:
  Component() : Object(Kind::Component) {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* gameObject_ = nullptr;  // owner; outlives the component
  Transform* transform_ = nullptr;    // the owner's, read on every move and look-up
  TypeId typeId_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool destroyPending_ = false;
  // position in World's update list; -1 when not listed (the transform)
  int listIndex_ = -1;
  // Frame hooks (bit per World::FrameHook) found not overridden, and the positions in World's list
  // for each hook and in its list of components waiting for Start; -1 when not there.
  uint8_t unusedHooks_ = 0;
  int hookIndex_[3] = {-1, -1, -1};
  int startIndex_ = -1;
  void HookUnused(int hook);
};

// `c` seen as a T, or null: the type-id table answers, no names are compared.
template <class T>
T* As(Component& c) {
  return CastByTypeId<T>(&c, c.typeId());
}

}  // namespace engine
