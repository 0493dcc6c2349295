/*
 * Runs one game world: it owns the objects, wakes and destroys their components, and drives each
 * frame. AttachComponent enters a component in behaviours_, the per-hook lists and unstarted_;
 * destruction sets its slots to null instead of erasing them, so passes that walk these lists by
 * index stay valid, and Compact later closes the gaps and renews the stored indices. Step fixes
 * the frame order, from posted work through starts, fixed steps, Update, LateUpdate and drawing to
 * queued destruction and the scene change. Component callbacks may re-enter the world, which is
 * why flags are set before a callback runs and queues hold ids rather than pointers.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera_system.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/log.h"
#include "engine/platform/shipped_files.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window_system.h"

namespace engine {
namespace {

World* gCurrent = nullptr;
// Worlds alive, oldest first: the newest left becomes current when the current one goes.
std::vector<World*> gLive;

// No failure of one component stops the frame: it is logged and play goes on.
template <class F>
void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogError(std::string(hook) + " of " + c.name() + " failed: " + e.what());
  } catch (...) {
    LogError(std::string(hook) + " of " + c.name() + " failed");
  }
}

GameObject* AsGameObject(Object* o) { return o && o->isGameObject() ? static_cast<GameObject*>(o) : nullptr; }
Component* AsComponent(Object* o) { return o && o->isComponent() ? static_cast<Component*>(o) : nullptr; }

}  // namespace

std::filesystem::path DefaultResourcesDir() { return ResourcesFolder(); }

// Members are initialised in the order the header declares them, which puts config_ ahead of what
// reads it and time_ ahead of the two schedulers that receive it. The parameter is moved from at
// once, so everything after reads config_. The XOR gives guids_ a different seed from random_:
// seed 1 becomes 0x9E3779B8.
World::World(WorldConfig config)
    : config_(std::move(config)),
      log_(config_.echoLog),
      random_(config_.seed),
      guids_(config_.seed ^ 0x9E3779B9u),
      screen_(config_.screen),
      sequences_(time_),
      delays_(time_) {
  gLive.push_back(this);
  gCurrent = this;
  if (config_.echoWarnings && !config_.echoLog) log_.SetEchoFrom(LogLevel::Warning);
  LogSink::SetCurrent(&log_);
  time_.manualClock = config_.manualClock;
  time_.targetFrameRate = config_.targetFrameRate;

  resources_ = std::make_unique<Resources>(
      config_.resourcesDir.empty() ? DefaultResourcesDir() : config_.resourcesDir, assetTypes_);
  std::filesystem::path data = config_.dataDir;
  // The process id separates processes and the counter separates worlds within one: the second
  // such world of process 4242 gets a folder ending in 4242-2. A non-empty temporaryDataDir_ is
  // also what later marks the world as throwaway, so preferences are not opened on disk and the
  // destructor removes the folder.
  if (data.empty()) {
    static int counter = 0;
    std::error_code ec;
    data = std::filesystem::temp_directory_path(ec) /
           ("trapfall-world-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    temporaryDataDir_ = data;
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) LogError("Cannot create the data folder " + data.string() + ": " + ec.message());
  dataFolder_ = std::make_unique<DataFolder>(data);
  dataFolder_->SetSizeLimit(config_.saveSizeLimit);
  prefs_.SetSizeLimit(config_.saveSizeLimit);
  // A throwaway world keeps its preferences in memory.
  if (temporaryDataDir_.empty()) {
    dataFolder_->SweepTemporaryFiles();
    // Saves that ran ahead of preferences that cannot be stored would no longer agree with them.
    if (!prefs_.Open(data / "prefs.sqlite")) dataFolder_->SetSavingOff("the preferences cannot be saved");
  }
  application_.SetLanguageOverride(config_.language);

  // Engine systems; their hooks run in the order of their priorities.
  AddSystem<InputSystem>(*this);
  // AddSystem re-sorts with a stable sort after each addition, so the order of these lines decides
  // only between systems of equal priority. They come last in the constructor because several
  // receive this world and may reach resources or the data folder, which exist by now.
  AddSystem<CameraSystem>();
  AddSystem<UiSystem>(*this);
  AddSystem<EventSystem>(*this);
  AddSystem<TweenManager>().Seed(config_.seed);
  AddSystem<PhysicsWorld>();
  AddSystem<WindowSystem>(*this);
  AddSystem<AnimSystem>();
  AddSystem<AudioSystem>(*this);
  AddSystem<RenderSystem>(*this);
}

World::~World() {
  // Tear down while still current, so components may still reach the world in OnDestroy.
  World* saved = gCurrent;
  gCurrent = this;
  // Sequences stop before any object goes, so none is resumed against a half-destroyed world.
  sequences_.StopAll();
  // Newest roots go first; DestroyNow takes the children along, so only objects without a parent
  // are picked here.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
    if (*it && !(*it)->transform().parent()) DestroyNow(**it);
  objects_.clear();
  delays_.Clear();
  // OnDisable and OnDestroy may have started sequences during the teardown, hence the second stop.
  // Systems go after the objects so that those callbacks can still use them.
  sequences_.StopAll();
  systems_.clear();
  systemsByType_.clear();
  prefs_.Commit();
  if (!temporaryDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temporaryDataDir_, ec);
  }
  gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
  // If this world was current, the newest one left takes over; otherwise the one that was current
  // stays so. With A and B alive and B current, destroying B makes A current, while destroying A
  // leaves B in place.
  gCurrent = saved == this ? (gLive.empty() ? nullptr : gLive.back()) : saved;
  if (&LogSink::Current() == &log_) LogSink::SetCurrent(gCurrent ? &gCurrent->log() : nullptr);
}

// Needs a current world, as the pointer is dereferenced unchecked; ask HasCurrent first where
// there may be none.
World& World::Current() { return *gCurrent; }
bool World::HasCurrent() { return gCurrent != nullptr; }

bool World::OwnerIsActive(ObjectId owner) {
  if (!owner) return true;
  Object* o = Object::Resolve(owner);
  if (!o) return false;
  if (!o->isComponent()) return true;
  return static_cast<Component*>(o)->gameObject().activeInHierarchy();
}

// ---- objects ----

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& go = *owned;
  Register(std::move(owned));
  if (parent) go.transform().SetParent(parent, false);
  return go;
}

// worldIndex_ lets DestroyNow go straight to the owning slot instead of searching; Compact renews
// it when slots move.
void World::Register(std::unique_ptr<GameObject> object) {
  object->worldIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  ++liveObjects_;
  ++structureVersion_;
}

namespace {

// By the id of a component's own class: the frame hooks it was found not to override. Facts about
// classes, so one table serves every world; it lets a frame pass by a pooled object's components
// that have not run yet once one of their kind has shown it does nothing there.
std::vector<uint8_t>& UnusedHooksByKind() {
  static std::vector<uint8_t> table;
  return table;
}

// One bit per FrameHook: a value of 5 (bits 0 and 2) means the class does nothing in FixedUpdate
// and LateUpdate but may do something in Update. Kind 0 is an unknown class, so no hook is ruled
// out for it.
uint8_t KnownUnusedHooks(TypeId kind) {
  const std::vector<uint8_t>& table = UnusedHooksByKind();
  return kind != 0 && kind < table.size() ? table[kind] : 0;
}

}  // namespace

void World::LearnUnusedHook(TypeId kind, uint8_t hookBit) {
  if (kind == 0) return;
  std::vector<uint8_t>& table = UnusedHooksByKind();
  if (kind >= table.size()) table.resize(kind + 1, 0);
  table[kind] |= hookBit;
}

// structureVersion_ must be raised before this is called, since KindChangedSince looks for stamps
// greater than the version a watcher read. A watcher that read 7 notices an arrival stamped 8, but
// would miss one stamped 7.
void World::StampKind(const Component& c) {
  if (c.typeId() >= kindStamps_.size()) kindStamps_.resize(c.typeId() + 1, 0);
  kindStamps_[c.typeId()] = structureVersion_;
}

void World::AttachComponent(GameObject& owner, Component& c) {
  ++structureVersion_;
  StampKind(c);
  if (owner.transform().InLayoutTree()) NoteLayoutChange();
  // A transform is stamped and woken like other components but never listed, so it gets neither
  // Start nor the frame hooks.
  if (&c != &owner.transform()) {
    c.listIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(&c);
    c.unusedHooks_ |= KnownUnusedHooks(c.typeId_);
    for (int h = 0; h < kFrameHooks; ++h) {
      if (c.unusedHooks_ & (1u << h)) continue;
      c.hookIndex_[h] = static_cast<int>(hooked_[h].size());
      hooked_[h].push_back(&c);
    }
    c.startIndex_ = static_cast<int>(unstarted_.size());
    unstarted_.push_back(&c);
    startsPending_ = true;
  }
  // The owner is queued once per attached component, so an object can appear several times;
  // ResumeAwake passes over components that are already awake, which makes the repeats harmless.
  if (awakeSuspended_ > 0) {
    pendingWake_.push_back(owner.Id());
    return;
  }
  if (owner.activeInHierarchy()) {
    WakeComponent(c);
    EnableComponent(c);
  }
}

// The flag is set before the callback, so an Awake that leads back here cannot run twice, and one
// that throws still counts as awake and gets its OnDestroy later.
void World::WakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  startsPending_ = true;
  Guarded(c, "Awake", [&] { c.Awake(); });
}

// enableCalled_ pairs the callbacks: OnEnable runs again only after DisableComponent has cleared
// it, and OnDisable runs only for a component whose OnEnable was called. A component already
// marked for destruction is not enabled any more.
void World::EnableComponent(Component& c) {
  if (!c.awoken_ || c.enableCalled_ || !c.enabled_ || !c.gameObject().activeInHierarchy() || c.destroyPending_) return;
  c.enableCalled_ = true;
  if (c.transform().InLayoutTree()) NoteLayoutChange();
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  if (c.transform().InLayoutTree()) NoteLayoutChange();
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::ResumeAwake() {
  // Only the outermost resume goes on: with two nested builds the first call lowers the count from
  // 2 to 1 and returns. A call without a matching suspend does nothing.
  if (awakeSuspended_ == 0 || --awakeSuspended_ > 0) return;
  // Everything built together: all Awake first, then all OnEnable.
  std::vector<ObjectId> pending;
  // Taking the list away first leaves pendingWake_ free for builds that an Awake starts; their own
  // ResumeAwake handles them.
  pending.swap(pendingWake_);
  std::vector<Component*> woken;
  for (ObjectId id : pending) {
    auto* go = static_cast<GameObject*>(Object::Resolve(id));
    if (!go || !go->activeInHierarchy()) continue;
    // Walked by index with the size read anew each turn, because an Awake may add components to
    // this same object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.awoken_) continue;
      WakeComponent(c);
      woken.push_back(&c);
    }
  }
  // A later Awake may have destroyed a component woken earlier, so each one is checked before use.
  for (Component* c : woken)
    if (Object::IsAlive(c)) EnableComponent(*c);
}

// Goes depth first, parents before children, with each component's OnEnable straight after its
// Awake, unlike the two passes of ResumeAwake. Components that are already awake only get
// OnEnable, so this also serves an object that is switched on again.
void World::WakeHierarchy(GameObject& root) {
  if (!root.activeInHierarchy()) return;
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component& c = *root.components_[i];
    WakeComponent(c);
    EnableComponent(c);
  }
  ForEachChildOf(root.transform(), [&](Transform* child) {
    if (Object::IsAlive(child)) WakeHierarchy(child->gameObject());
  });
}

void World::Destroy(Object* object) {
  if (!Object::IsAlive(object)) return;
  if (auto* go = AsGameObject(object)) {
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
  } else if (auto* c = AsComponent(object)) {
    // A transform cannot be destroyed alone; it goes with its object.
    if (c->destroyPending_ || c == &c->gameObject().transform()) return;
    c->destroyPending_ = true;
  } else {
    return;
  }
  // The id is queued, not the pointer: if something else destroys the object before the queue is
  // worked through, the id no longer resolves and is skipped.
  destroyQueue_.push_back(object->Id());
}

void World::DestroyImmediate(Object* object) {
  if (!Object::IsAlive(object)) return;
  if (auto* go = AsGameObject(object)) DestroyNow(*go);
  else if (auto* c = AsComponent(object)) DestroyComponentNow(*c);
}

// OnDisable comes before OnDestroy, and OnDestroy is kept for components that have been awake.
// Sequences stop after both callbacks, which also catches any started in them, and the list slots
// are emptied before the component is freed.
void World::DestroyComponentNow(Component& c) {
  if (&c == &c.gameObject().transform()) return;
  ++structureVersion_;
  StampKind(c);
  if (c.transform().InLayoutTree()) NoteLayoutChange();
  DisableComponent(c);
  if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  sequences_.StopAllOwnedBy(c.Id());
  Unlist(c);
  auto& list = c.gameObject().components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // The pointer leaves the list before the component is deleted, so its destructor runs with the
    // list already in order. Deletion waits for the end of the block because c is still read for
    // the version change.
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    ++c.gameObject().componentsVersion_;
  }
}

void World::DestroyNow(GameObject& go) {
  if (!Object::IsAlive(&go)) return;
  ++structureVersion_;
  if (go.transform().InLayoutTree()) NoteLayoutChange();
  // From here on a Destroy call for this object returns without queueing it.
  go.destroyPending_ = true;
  // Children first, each one whole.
  ForEachChildOf(go.transform(), [&](Transform* child) {
    if (Object::IsAlive(child)) DestroyNow(child->gameObject());
  }, true);
  for (auto& c : go.components_) StampKind(*c);
  // Separate passes let all of the object's OnDisable calls finish before its first OnDestroy,
  // with its remaining components still allocated throughout.
  for (auto& c : go.components_) DisableComponent(*c);
  for (auto& c : go.components_) {
    if (c->awoken_) {
      Component& comp = *c;
      Guarded(comp, "OnDestroy", [&] { comp.OnDestroy(); });
    }
  }
  for (auto& c : go.components_) {
    sequences_.StopAllOwnedBy(c->Id());
    Unlist(*c);
  }
  go.transform().DetachFromParent();
  // The slot is confirmed to hold this object before it is emptied. Moving the pointer out leaves
  // null behind, so other indices stay right until Compact, and the object is freed at the end of
  // the block.
  if (go.worldIndex_ < objects_.size() && objects_[go.worldIndex_].get() == &go) {
    std::unique_ptr<GameObject> owned = std::move(objects_[go.worldIndex_]);
    --liveObjects_;
    needsCompact_ = true;
  }
}

// Each round swaps the queue into destroying_, so callbacks append to a different vector from the
// one being walked. If A's OnDestroy queues B, A goes in the first round and B in the second.
void World::ProcessDestroyQueue() {
  // Destruction may queue more destruction (OnDestroy of one object destroying another).
  while (!destroyQueue_.empty()) {
    std::vector<ObjectId>& queue = destroying_;
    queue.clear();
    queue.swap(destroyQueue_);
    for (ObjectId id : queue) {
      Object* o = Object::Resolve(id);
      if (!o) continue;
      if (auto* go = AsGameObject(o)) DestroyNow(*go);
      else if (auto* c = AsComponent(o)) DestroyComponentNow(*c);
    }
  }
}

// A negative index means the component is not listed, so a second call does nothing. Slots become
// null rather than being erased because a pass over the same list may be running.
void World::Unlist(Component& c) {
  if (c.listIndex_ < 0) return;
  behaviours_[static_cast<size_t>(c.listIndex_)] = nullptr;
  c.listIndex_ = -1;
  for (int h = 0; h < kFrameHooks; ++h) {
    if (c.hookIndex_[h] >= 0) hooked_[h][static_cast<size_t>(c.hookIndex_[h])] = nullptr;
    c.hookIndex_[h] = -1;
  }
  if (c.startIndex_ >= 0) unstarted_[static_cast<size_t>(c.startIndex_)] = nullptr;
  c.startIndex_ = -1;
  needsCompact_ = true;
}

// Keeps the order of what remains and renews the stored indices: slots A, null, C become A, C, and
// C's index drops from 2 to 1. It moves entries, so it must not run inside a pass over these
// lists.
void World::Compact() {
  if (!needsCompact_ && !hooksStale_) return;
  if (needsCompact_) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->listIndex_ = static_cast<int>(i);
    size_t kept = 0;
    for (Component* c : unstarted_) {
      if (!c) continue;
      c->startIndex_ = static_cast<int>(kept);
      unstarted_[kept++] = c;
    }
    unstarted_.resize(kept);
  }
  needsCompact_ = false;
  RebuildHookLists();
}

// Reads behaviours_ without null checks, so gaps there must be closed first, as Compact does.
// Building from that list keeps each hook's order the same as the order of attachment.
void World::RebuildHookLists() {
  hooksStale_ = false;
  for (int h = 0; h < kFrameHooks; ++h) {
    const auto bit = static_cast<uint8_t>(1u << h);
    std::vector<Component*>& list = hooked_[h];
    list.clear();
    for (Component* c : behaviours_) {
      c->unusedHooks_ |= KnownUnusedHooks(c->typeId_);
      if (c->unusedHooks_ & bit) {
        c->hookIndex_[h] = -1;
        continue;
      }
      c->hookIndex_[h] = static_cast<int>(list.size());
      list.push_back(c);
    }
  }
}

// The root gets the mark because a scene load examines roots only, so the whole tree around the
// object is kept.
void World::DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().dontDestroyOnLoad_ = true; }

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

// ---- templates and scenes ----

GameObject* World::RunFactory(std::string_view templateName) {
  const Templates::Factory* factory = templates_.Find(templateName);
  if (!factory) {
    LogError("No template named \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  // A std::exception ends here so that Instantiate still reaches its ResumeAwake; otherwise
  // awakeSuspended_ would stay raised and objects created later would not wake.
  try {
    return &(*factory)(*this);
  } catch (const std::exception& e) {
    LogError("Template \"" + std::string(templateName) + "\" failed: " + e.what());
    return nullptr;
  }
}

// Parenting comes first, so position and rotation are applied under the final parent. A failed
// template still passes through ResumeAwake and yields null.
GameObject* World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent) {
  SuspendAwake();
  GameObject* root = RunFactory(templateName);
  if (root) {
    if (parent) root->transform().SetParent(parent, false);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
  }
  ResumeAwake();
  return root;
}

// Keeps the position and rotation the factory gave the object, where the other overload overwrites
// them.
GameObject* World::Instantiate(std::string_view templateName, Transform* parent) {
  SuspendAwake();
  GameObject* root = RunFactory(templateName);
  if (root && parent) root->transform().SetParent(parent, false);
  ResumeAwake();
  return root;
}

// Only records the request. A second valid request before the load replaces the first; an unknown
// name is logged and leaves the earlier one standing.
void World::LoadScene(std::string_view name) {
  const SceneInfo* scene = scenes_.Find(name);
  if (!scene) {
    LogError("No scene named \"" + std::string(name) + "\" in the build");
    return;
  }
  pendingScene_ = scene;
}

void World::LoadScene(int buildIndex) {
  const SceneInfo* scene = scenes_.Find(buildIndex);
  if (!scene) {
    LogError("No scene with build index " + std::to_string(buildIndex));
    return;
  }
  pendingScene_ = scene;
}

// Objects that are not kept die during this call, so the caller must not hold on to pointers to
// them.
void World::LoadSceneNow(std::string_view name) {
  LoadScene(name);
  PerformSceneLoad();
}

void World::PerformSceneLoad() {
  const SceneInfo* scene = pendingScene_;
  // Cleared before anything runs, so a LoadScene called while the new scene is built is a fresh
  // request and not wiped afterwards.
  pendingScene_ = nullptr;
  if (!scene) return;
  for (auto& s : systems_) s->SceneUnloading();
  // The roots are gathered first because destruction callbacks may change objects_ while it would
  // be walked. One root's OnDestroy may also take down another, hence the check before each.
  std::vector<GameObject*> doomed;
  for (auto& o : objects_)
    if (o && !o->transform().parent() && !o->dontDestroyOnLoad_) doomed.push_back(o.get());
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    if (Object::IsAlive(*it)) DestroyNow(**it);
  // Whatever the callbacks queued goes now, before the new scene's objects exist.
  ProcessDestroyQueue();
  Compact();
  BuildScene(*scene);
}

void World::BuildScene(const SceneInfo& scene) {
  // Set before building, so the build function and each Awake already see the new scene's name and
  // index.
  activeScene_ = {scene.name, scene.buildIndex, nullptr};
  ++sceneLoads_;
  SuspendAwake();
  try {
    if (scene.build) scene.build(*this);
  } catch (const std::exception& e) {
    LogError("Building scene \"" + scene.name + "\" failed: " + e.what());
  }
  ResumeAwake();
  trace_.Emit("scene_loaded", {{"scene", scene.name}, {"index", scene.buildIndex}});
}

// ---- frame ----

void World::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(work));
}

void World::AdvanceClock() {
  float realDelta;
  // A supplied delta counts for one frame: it is reset to 0 below, and a frame without a new one
  // falls back to the fixed rate. A target rate of 0 or less is taken as 60, about 0.0167 seconds
  // a frame.
  if (time_.manualClock || nextRealDelta_ <= 0) {
    int rate = time_.targetFrameRate > 0 ? time_.targetFrameRate : 60;
    realDelta = 1.0f / static_cast<float>(rate);
  } else {
    realDelta = nextRealDelta_;
  }
  nextRealDelta_ = 0;
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDelta;
  time_.unscaledTime += realDelta;
  // The cap applies before the scale and to game time only. With a maximum of 0.1 and a scale of
  // 0.5, a stall of 2 seconds moves time by 0.05 but unscaledTime by the full 2.
  time_.deltaTime = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
}

template <class Hook>
void World::ForEachRunning(int frameHook, Hook hook) {
  // The count is taken once, so a component attached during the pass waits for the next one, while
  // a destroyed one reads as null.
  const std::vector<Component*>& list = hooked_[frameHook];
  const auto unused = static_cast<uint8_t>(1u << frameHook);
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    // The flags are read at each component's turn, so one switched off by an earlier component in
    // the same pass is skipped. The unused bit is tested because an entry stays listed until the
    // next rebuild.
    if (c && !(c->unusedHooks_ & unused) && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_)
      hook(*c);
  }
}

void World::RunStarts() {
  if (!startsPending_) return;
  // Lowered before the pass, so anything attached or woken by a Start raises it again for the next
  // frame.
  startsPending_ = false;
  // Components attached by a Start join the same pass, as they would in the list of every component.
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Component* c = unstarted_[i];
    if (!c || c->started_ || !c->awoken_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    // Set before the call, so a Start that throws is not tried again.
    c->started_ = true;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
  // Components still waiting, such as disabled ones, move down in order. Started ones get index
  // -1, or Unlist would later empty a slot that belongs to another component.
  size_t kept = 0;
  for (Component* c : unstarted_) {
    if (!c) continue;
    if (c->started_) {
      c->startIndex_ = -1;
      continue;
    }
    c->startIndex_ = static_cast<int>(kept);
    unstarted_[kept++] = c;
  }
  unstarted_.resize(kept);
}

void World::RunFixedSteps() {
  if (time_.timeScale <= 0) return;
  // What does not fill a step is carried over: with a step of 0.02, a frame of 0.05 runs two steps
  // and leaves about 0.01. The small tolerance lets a sum that rounding left just short of a step
  // still count as one.
  fixedAccumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  // The scaled frame time is at most maximumDeltaTime, so this loop is bounded.
  while (fixedAccumulator_ + 1e-7 >= step) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    ForEachRunning(kFixedUpdateHook, [](Component& c) { Guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
    sequences_.ResumeAfterFixedStep();
    for (auto& s : systems_) s->FixedStep(time_.fixedDeltaTime);
    // A loop of its own, so every system has finished its FixedStep before the first
    // AfterFixedStep.
    for (auto& s : systems_) s->AfterFixedStep();
    time_.inFixedStep = false;
  }
}

void World::Step() {
  World* saved = gCurrent;
  gCurrent = this;
  AdvanceClock();

  // 1. input, OS events, completions from other threads
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Only the swap happens under the lock. Work runs without it, so it may call Post itself, and
    // what it posts waits for the next frame.
    postedRunning_.swap(posted_);
  }
  for (auto& work : postedRunning_) {
    try {
      work();
    } catch (const std::exception& e) {
      LogError(std::string("A completion failed: ") + e.what());
    }
  }
  postedRunning_.clear();
  for (auto& s : systems_) s->BeginFrame();

  // 2. Start before anyone's first step
  RunStarts();
  // 3. fixed steps
  RunFixedSteps();
  // 4. Update, then sequences, delays and tweens
  ForEachRunning(kUpdateHook, [](Component& c) { Guarded(c, "Update", [&] { c.Update(); }); });
  sequences_.ResumeAfterUpdate();
  delays_.Run();
  for (auto& s : systems_) s->AfterUpdate(time_.deltaTime, time_.unscaledDeltaTime);
  // 5. LateUpdate, drawing, end of frame, destruction, scene load
  ForEachRunning(kLateUpdateHook, [](Component& c) { Guarded(c, "LateUpdate", [&] { c.LateUpdate(); }); });
  for (auto& s : systems_) s->Render();
  sequences_.ResumeAtEndOfFrame();
  // Destruction comes before Compact, which closes the gaps it leaves, and after drawing, so an
  // object destroyed during Update is still there for the rest of the frame.
  ProcessDestroyQueue();
  Compact();
  for (auto& s : systems_) s->EndFrame();
  // A level change and a quit reach the disk at once; play's writes at most twice a second of real
  // time, so a killed game loses at most the last half second of money.
  if (pendingScene_ || quitRequested_) prefs_.Commit();
  else prefs_.CommitIfDue(time_.unscaledTime);
  // Last in the frame, so no system or component is part way through a pass when the old scene's
  // objects go.
  PerformSceneLoad();
  gCurrent = saved ? saved : this;
}

void World::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(float realSeconds) {
  int rate = time_.targetFrameRate > 0 ? time_.targetFrameRate : 60;
  // Rounds to the nearest whole frame: at 30 frames a second, 0.25 seconds is 7.5 and becomes 8,
  // while at 60 a request for 0.005 seconds runs none.
  int frames = static_cast<int>(realSeconds * static_cast<float>(rate) + 0.5f);
  StepFrames(frames);
}

void World::SetApplicationFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  // The size is read anew each turn, so components attached by a callback are reached too. Unlike
  // the frame hooks, this does not wait for Start to have run.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c && c->enabled_ && c->gameObject_->activeInHierarchy_)
      Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  }
}

void World::SetInBackground(bool background) {
  if (background_ == background) return;
  background_ = background;
  // This can be called between frames, when another world may be current, so callbacks get this
  // one and the earlier one is put back at the end.
  World* saved = gCurrent;
  gCurrent = this;
  for (auto& s : systems_) s->ApplicationPaused(background);
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c && c->enabled_ && c->gameObject_->activeInHierarchy_)
      Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(background); });
  }
  // Comes after the callbacks so that preferences they write are part of the commit.
  if (background) prefs_.Commit();
  // After the commit: a trace that says the game went away speaks of stored preferences.
  trace_.Emit("background", {{"away", background}});
  gCurrent = saved ? saved : this;
}

void World::Quit() {
  if (quitRequested_) return;
  // Set before the callbacks, so a Quit called from one returns at once. The flag also makes Step
  // commit the preferences without waiting for the interval.
  quitRequested_ = true;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c && c->enabled_ && c->gameObject_->activeInHierarchy_)
      Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
}

// These shorthands act on whichever world is current and need one to exist.
void Destroy(Object* object) { World::Current().Destroy(object); }
void DontDestroyOnLoad(GameObject& object) { World::Current().DontDestroyOnLoad(object); }
GameObject* Instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent) {
  return World::Current().Instantiate(templateName, position, rotation, parent);
}

}  // namespace engine
