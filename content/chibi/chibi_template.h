#pragma once
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

// The pooled chibi: "Chibi".
inline constexpr const char* kChibiTemplate = "Chibi";

void RegisterChibiTemplate(engine::World& world);

// The chibi's figure alone: the rigged skeleton, its body and the ragdoll built by the construction
// tool, switched on. No state machine, health or animator.
engine::GameObject& BuildRagdollFigure(engine::World& world, std::string name);

}  // namespace content
