#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Index plus generation: the generation advances when a slot is reused, so a stale id is caught.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "no object"
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return generation != 0; }
};

class Object;

// A place in the table of live objects (object.cpp).
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// Base of everything a weak reference can point at: game objects, components, assets in the scene.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // Unique for the process run; used where an object's hash code tags a tween.
  int32_t InstanceId() const { return instanceId_; }
  int32_t HashCode() const { return instanceId_; }

  bool isGameObject() const { return kind_ == Kind::GameObject; }
  bool isComponent() const { return kind_ == Kind::Component; }

  // Weak references resolve many times a frame: the look-up stays in the caller.
  static Object* Resolve(ObjectId id) {
    if (!id || id.index >= slotCount_) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  static bool IsAlive(const Object* object) { return object && Resolve(object->Id()) == object; }
  static size_t LiveCount();

 protected:
  enum class Kind : uint8_t { Other, GameObject, Component };
  explicit Object(Kind kind) : Object() { kind_ = kind; }

 private:
  using Slot = ObjectSlot;
  // Where the table of live objects keeps its slots (object.cpp), zero until the first object.
  static inline const Slot* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0;

  ObjectId id_;
  Kind kind_ = Kind::Other;
  int32_t instanceId_;
};

}  // namespace engine
