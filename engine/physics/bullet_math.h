#pragma once
// Private to engine/physics: conversions between the engine's math and the physics library's.
#include <btBulletDynamicsCommon.h>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

// The engine links the library's single-precision build (no BT_USE_DOUBLE_PRECISION).
static_assert(sizeof(btScalar) == sizeof(float), "single-precision physics library expected");

namespace engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 position, Quat rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

// A world pose with the scale that the hierarchy gives the object.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  btTransform ToBt() const { return engine::ToBt(position, rotation); }
  Vec3 TransformPoint(Vec3 local) const { return position + rotation * Vec3::Scale(scale, local); }
};

}  // namespace engine
