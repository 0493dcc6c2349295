/*
 * Builds a game object around its transform and keeps its active state in step with its parents.
 * Components come in through Attach, which links them before the world sees them. SetActive works
 * out the new state and RefreshActiveInHierarchy carries it down the tree, waking, enabling or
 * disabling components on the way.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : Object(Kind::GameObject), world_(&world), name_(std::move(name)) {
  auto t = std::unique_ptr<Transform>(new Transform());
  // The transform skips Attach, so its links, type and flags are set by hand; it counts as awake
  // and started from the beginning.
  t->gameObject_ = this;
  t->transform_ = t.get();
  t->typeId_ = TypeIdOf<Transform>();
  t->awoken_ = true;
  t->started_ = true;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go before the transform they hang on.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

GameObject& GameObject::Create(std::string name) { return World::Current().CreateGameObject(std::move(name)); }
GameObject& GameObject::Create(std::string name, Transform* parent) {
  return World::Current().CreateGameObject(std::move(name), parent);
}

void GameObject::SetLayer(int layer) {
  layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  if (layer == layer_) return;
  layer_ = layer;
  transform_->TellListeners();  // colliders meet other layers now
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  c.transform_ = transform_;
  components_.push_back(std::move(component));
  world_->AttachComponent(*this, c);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Transform* p = transform_->parent();
  // A root has no parent to hold it back, so it counts as under an active one.
  RefreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy_ : true);
  if (!activeInHierarchy_) world_->sequences().StopOrphans();
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // No change here means none below either, so the subtree is skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) world_->startsPending_ = true;
  if (transform_->InLayoutTree()) world_->NoteLayoutChange();
  if (!world_->AwakeSuspended()) {
    if (now) {
      // Two passes: the whole list is woken before the first is enabled. They go by index because
      // a hook may add components and move the vector.
      for (size_t i = 0; i < components_.size(); ++i) world_->WakeComponent(*components_[i]);
      for (size_t i = 0; i < components_.size(); ++i) world_->EnableComponent(*components_[i]);
    } else {
      for (size_t i = 0; i < components_.size(); ++i) world_->DisableComponent(*components_[i]);
    }
  } else if (now) {
    world_->pendingWake_.push_back(Id());
  }
  world_->ForEachChildOf(*transform_, [&](Transform* child) {
    if (Object::IsAlive(child)) child->gameObject().RefreshActiveInHierarchy(now);
  });
}

}  // namespace engine
