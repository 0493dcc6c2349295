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

  static Object* Resolve(ObjectId id);
  static bool IsAlive(const Object* object);
  static size_t LiveCount();

 protected:
  enum class Kind : uint8_t { Other, GameObject, Component };
  explicit Object(Kind kind) : Object() { kind_ = kind; }

 private:
  ObjectId id_;
  Kind kind_ = Kind::Other;
  int32_t instanceId_;
};

}  // namespace engine
