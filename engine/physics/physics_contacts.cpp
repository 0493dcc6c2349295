/*
 * Turns the physics library's contact manifolds into OnTriggerEnter calls in two stages.
 * CollectOverlaps gathers the collider pairs that overlap now and puts those absent from its
 * previous run into `entered`. DispatchEntered, which must run after it, notifies the objects on
 * both sides and empties that list. Pairs carry ids along with their sort keys, because a callback
 * may destroy an object that a later call would need.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

namespace engine {

void PhysicsWorld::Impl::CollectOverlaps() {
  overlapping.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int contacts = m->getNumContacts();
    if (contacts == 0) continue;
    // Trigger objects are the ones that give no contact response; the flags are at hand, the tags not.
    const btCollisionObject* objectA = m->getBody0();
    const btCollisionObject* objectB = m->getBody1();
    if (!((objectA->getCollisionFlags() | objectB->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    const ObjectTag& a = TagOf(objectA);
    const ObjectTag& b = TagOf(objectB);
    const TriggerPair* last = nullptr;
    for (int k = 0; k < contacts; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // A manifold can hold points whose surfaces are still apart; a positive distance is such a
      // gap.
      if (p.getDistance() > 0) continue;
      ColliderState* ca = ColliderOf(a, p.m_index0);
      ColliderState* cb = ColliderOf(b, p.m_index1);
      // Layers are checked per collider, since the parts of one body may differ: a `cb` on layer 3
      // tests bit value 8 in the row of `ca`.
      if (!ca || !cb || !(allowed[ca->layer] & (1u << cb->layer))) continue;
      // With the smaller id first, contacts seen as (9, 4) and (4, 9) become one pair that
      // std::unique can merge.
      if (cb->instanceId < ca->instanceId) std::swap(ca, cb);
      // The points of one manifold mostly name the same two colliders.
      if (last && last->firstInstance == ca->instanceId && last->secondInstance == cb->instanceId) continue;
      overlapping.push_back({ca->instanceId, cb->instanceId, ca->collider->Id(), cb->collider->Id()});
      // push_back may have moved the storage, so the pointer is taken again after every insertion.
      last = &overlapping.back();
    }
  }
  std::sort(overlapping.begin(), overlapping.end());
  overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
  entered.clear();
  // Both lists must be sorted. If the last run had (3, 7) and this one has (3, 7) and (3, 9), only
  // (3, 9) is entered.
  std::set_difference(overlapping.begin(), overlapping.end(), previous.begin(), previous.end(),
                      std::back_inserter(entered));
  // Keeps this run's pairs for the next comparison, and hands the old buffer back for reuse
  // without copying.
  previous.swap(overlapping);
}

void PhysicsWorld::Impl::DispatchEntered() {
  // Callbacks may disable or destroy colliders: every call checks both sides again.
  auto live = [](ObjectId id) -> Collider* {
    auto* c = static_cast<Collider*>(Object::Resolve(id));
    return c && c->state_ && !c->state_->refused ? c : nullptr;
  };
  for (size_t i = 0; i < entered.size(); ++i) {
    TriggerPair pair = entered[i];
    Collider* first = live(pair.first);
    Collider* second = live(pair.second);
    if (!first || !second) continue;
    GameObject* firstBody = first->attachedRigidbody() ? &first->attachedRigidbody()->gameObject() : nullptr;
    GameObject* secondBody = second->attachedRigidbody() ? &second->attachedRigidbody()->gameObject() : nullptr;
    // A body on the collider's own object is already notified through that object; keeping it
    // would call its components twice.
    if (firstBody == &first->gameObject()) firstBody = nullptr;
    if (secondBody == &second->gameObject()) secondBody = nullptr;
    ObjectId firstBodyId = firstBody ? firstBody->Id() : ObjectId{};
    ObjectId secondBodyId = secondBody ? secondBody->Id() : ObjectId{};
    ObjectId targets[4] = {first->gameObject().Id(), second->gameObject().Id(), firstBodyId, secondBodyId};
    ObjectId others[4] = {pair.second, pair.first, pair.second, pair.first};
    for (int k = 0; k < 4; ++k) {
      if (!targets[k]) continue;
      // Checked before each target, because the callbacks of the one before may have removed
      // either collider.
      if (!live(pair.first) || !live(pair.second)) break;
      auto* target = static_cast<GameObject*>(Object::Resolve(targets[k]));
      if (target && !DispatchTo(*target, others[k])) break;
    }
  }
  entered.clear();
}

// Returns false only when the other collider is gone, which ends the pair. An inactive target
// returns true, so the remaining targets still get their calls.
bool PhysicsWorld::Impl::DispatchTo(GameObject& target, ObjectId otherId) {
  if (!target.activeInHierarchy()) return true;
  receivers.clear();
  // Ids are copied first because a callback may add or destroy components, which would upset a
  // loop over the live list.
  for (const auto& c : target.components()) receivers.push_back(c->Id());
  for (ObjectId id : receivers) {
    auto* other = static_cast<Collider*>(Object::Resolve(otherId));
    if (!other || !other->state_) return false;
    auto* c = static_cast<Component*>(Object::Resolve(id));
    if (!c || !c->isActiveAndEnabled()) continue;
    // A throwing callback is logged and the remaining receivers still run.
    try {
      c->OnTriggerEnter(*other);
    } catch (const std::exception& e) {
      LogError("OnTriggerEnter of " + c->name() + " failed: " + e.what());
    } catch (...) {
      LogError("OnTriggerEnter of " + c->name() + " failed");
    }
  }
  return true;
}

}  // namespace engine
