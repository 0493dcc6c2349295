/*
 * Stores an object's components in one vector and answers typed look-ups over it, up and down the
 * transform tree. AddComponent stamps the type id and passes ownership to Attach; look-ups then
 * match by that id through As and return plain pointers to components the object still owns. The
 * transform is the first entry, and the active flags decide which branches a downward search may
 * enter.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/type_id.h"

namespace engine {

class World;

// A named object in the scene: a transform, an ordered list of components, a layer and a tag.
class GameObject : public Object {
 public:
  ~GameObject() override;

  // Creates a root object in the current world (active, awake at once).
  static GameObject& Create(std::string name = "GameObject");
  static GameObject& Create(std::string name, Transform* parent);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  // Takes a view, so comparing with a literal builds no string.
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // Keeps it out of debug listings only.
  bool hidden() const { return hidden_; }
  void SetHidden(bool h) { hidden_ = h; }

  Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by RefreshActiveInHierarchy: a child with activeSelf true under an inactive
  // parent gives false here.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  World& world() const { return *world_; }
  bool destroyPending() const { return destroyPending_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    // Set before Attach, because the component joins the list there and As reads this id.
    owned->typeId_ = TypeIdOf<T>();
    Attach(std::move(owned));
    // Stays valid when the vector grows, since the component has its own heap block.
    return ref;
  }

  // First match in list order, with the transform leading; null when there is none.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = As<T>(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = As<T>(*c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search for its whole branch, even for children whose own
    // activeSelf is true.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    // Depth first: a match under the first child is found before one on the second child.
    for (Transform* child : transform_->children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Appends without clearing, so one vector gathers the whole subtree, parents before children.
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = As<T>(*c)) out.push_back(t);
    for (Transform* child : transform_->children())
      child->gameObject().CollectInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // Starts with this object and climbs to the root; active state is not looked at.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_->parent() ? &g->transform_->parent()->gameObject() : nullptr)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Moves whenever a component comes or goes: what was read of them stands until it moves.
  uint32_t componentsVersion() const { return componentsVersion_; }
  // Where the interface keeps what it read of this object (its own numbering; 0 when never read).
  uint32_t interfaceSlot() const { return interfaceSlot_; }
  void SetInterfaceSlot(uint32_t slot) const { interfaceSlot_ = slot; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  GameObject(World& world, std::string name);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool hidden_ = false;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool dontDestroyOnLoad_ = false;
  size_t worldIndex_ = 0;  // position in World's object list
  uint32_t componentsVersion_ = 0;
  mutable uint32_t interfaceSlot_ = 0;
  // Plain pointer to a part that components_ owns; the destructor drops that entry last.
  Transform* transform_ = nullptr;  // components_[0]
  std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because component.h knows GameObject only by a forward declaration.
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inactive) const { return gameObject_->GetComponentInChildren<T>(inactive); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inactive) const { return gameObject_->GetComponentsInChildren<T>(inactive); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

}  // namespace engine
