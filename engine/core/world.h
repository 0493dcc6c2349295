#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scenes.h"
#include "engine/core/system.h"
#include "engine/core/templates.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/application.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/random.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/time/delay.h"
#include "engine/time/sequence_scheduler.h"
#include "engine/time/time.h"

namespace engine {

struct WorldConfig {
  bool manualClock = true;
  int targetFrameRate = 60;
  uint32_t seed = 1;
  // Preferences and saves; empty: a fresh temporary folder removed with the world (tests).
  std::filesystem::path dataDir;
  // Designer data; empty: the game's own resources folder.
  std::filesystem::path resourcesDir;
  ScreenProfile screen = ScreenProfile::Phone();
  std::optional<std::string> language;
  bool echoLog = false;
  // Warnings and errors reach stderr even when echoLog is off (a player's console).
  bool echoWarnings = false;
  // Save and preferences files beyond this many bytes count as damaged.
  std::uintmax_t saveSizeLimit = DataFolder::kDefaultSizeLimit;
};

// The folder the game's designer data ships in (engine/platform/shipped_files.h says how it is found).
std::filesystem::path DefaultResourcesDir();

// The running game: every object, the clock, the frame order and the scene in play.
// Exactly one world is current at a time; tests make their own.
class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static bool HasCurrent();
  // True when the component lives and its object is active in the hierarchy (empty id: no owner).
  static bool OwnerIsActive(ObjectId owner);

  // objects
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame: OnDisable, OnDestroy, children first.
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject& object);
  GameObject* Find(std::string_view name) const;  // active objects only
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Into `out` (cleared first), so a caller that keeps the vector allocates only when it grows.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  size_t ObjectCount() const { return liveObjects_; }
  // Changes whenever an object or a component is created or destroyed: what a lookup found stays
  // valid while this stays the same.
  uint64_t structureVersion() const { return structureVersion_; }
  // Whether a component that is a T was added or destroyed since structureVersion() read `since`
  // (a kind of component never looked up as a T yet counts as one), so what a watcher keeps of
  // one kind outlives the coming and going of others.
  template <class T>
  bool KindChangedSince(uint64_t since) const;
  // Moves whenever something the interface's layout reads changes on a transform in layout (see
  // Transform::SetInLayout), or when the interface says so: until it moves, the last layout stands.
  uint64_t layoutVersion() const { return layoutVersion_; }
  void NoteLayoutChange() {
    ++layoutVersion_;
    ++arrangementVersion_;
  }
  // A laid-out element moved, turned or was scaled: that changes where its branch shows on the
  // screen, never a rectangle, the order or what is shown, so the last arrangement stands.
  void NoteLayoutMove() { ++layoutVersion_; }
  // Moves with layoutVersion except on NoteLayoutMove.
  uint64_t arrangementVersion() const { return arrangementVersion_; }
  template <class F>
  void ForEachObject(F&& f) const {
    for (const auto& o : objects_)
      if (o) f(*o);
  }

  // Objects built while suspended wake together when the outermost build ends.
  void SuspendAwake() { ++awakeSuspended_; }
  void ResumeAwake();
  bool AwakeSuspended() const { return awakeSuspended_ > 0; }

  // frame
  void Step();
  void StepFrames(int frames);
  void StepSeconds(float realSeconds);
  // For the windowed game: the real time the next frame advances by.
  void SetNextFrameRealDelta(float seconds) { nextRealDelta_ = seconds; }
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  SequenceScheduler& sequences() { return sequences_; }
  DelayScheduler& delays() { return delays_; }
  // Work handed over from other threads, run at the start of the next frame.
  void Post(std::function<void()> work);

  // systems
  template <class T, class... Args>
  T& AddSystem(Args&&... args);
  template <class T>
  T* GetSystem() const;

  // scenes and templates
  Scenes& scenes() { return scenes_; }
  Templates& templates() { return templates_; }
  // Runs the template's factory; the new object wakes once it stands at its place.
  GameObject* Instantiate(std::string_view templateName, Vec3 position = {}, Quat rotation = {},
                          Transform* parent = nullptr);
  GameObject* Instantiate(std::string_view templateName, Transform* parent);
  // Loads at the end of this frame: everything not kept is destroyed, then the scene is built.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  void LoadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_.name; }
  int activeSceneIndex() const { return activeScene_.buildIndex; }
  int sceneLoadCount() const { return sceneLoads_; }

  TraceLog& trace() { return trace_; }

  // platform
  LogSink& log() { return log_; }
  AssetTypes& assetTypes() { return assetTypes_; }
  Resources& resources() { return *resources_; }
  DataFolder& dataFolder() { return *dataFolder_; }
  PrefsStore& prefs() { return prefs_; }
  Random& random() { return random_; }
  GuidSource& guids() { return guids_; }
  Application& application() { return application_; }
  ScreenProfile& screen() { return screen_; }
  uint32_t seed() const { return config_.seed; }

  // application
  void SetApplicationFocus(bool focused);
  bool applicationFocused() const { return focused_; }
  // The game goes to the background (true: another app in front, the phone locked, the window
  // minimised) or comes back. However often the platform says so, each change is taken once: the
  // systems hear it first (sound falls silent), then the components (which hold game time), and
  // going away commits the preferences at once, so a game killed in the background loses nothing.
  void SetInBackground(bool background);
  bool inBackground() const { return background_; }
  void Quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void Register(std::unique_ptr<GameObject> object);
  GameObject* RunFactory(std::string_view templateName);
  void AttachComponent(GameObject& owner, Component& component);
  void WakeHierarchy(GameObject& root);
  void WakeComponent(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void ProcessDestroyQueue();
  void Compact();
  void PerformSceneLoad();
  void BuildScene(const SceneInfo& scene);
  void AdvanceClock();
  void RunStarts();
  void RunFixedSteps();
  // The frame hooks, in the order of Component::unusedHooks_'s bits.
  enum FrameHook : int { kFixedUpdateHook = 0, kUpdateHook = 1, kLateUpdateHook = 2, kFrameHooks = 3 };
  template <class Hook>
  void ForEachRunning(int frameHook, Hook hook);
  void Unlist(Component& c);
  void RebuildHookLists();
  // A component of this class was found not to override a frame hook (one bit per FrameHook).
  static void LearnUnusedHook(TypeId kind, uint8_t hookBit);
  // Runs f on the children `t` has now (a callback may change them), last first when asked. The
  // snapshot sits on one stack shared by nested walks, so walking allocates nothing once warm.
  template <class F>
  void ForEachChildOf(const Transform& t, F&& f, bool lastFirst = false) {
    const size_t begin = childStack_.size();
    childStack_.insert(childStack_.end(), t.children().begin(), t.children().end());
    const size_t end = childStack_.size();
    if (lastFirst)
      for (size_t i = end; i-- > begin;) f(childStack_[i]);
    else
      for (size_t i = begin; i < end; ++i) f(childStack_[i]);
    childStack_.resize(begin);
  }

  WorldConfig config_;
  LogSink log_;
  AssetTypes assetTypes_;
  std::unique_ptr<Resources> resources_;
  std::filesystem::path temporaryDataDir_;
  std::unique_ptr<DataFolder> dataFolder_;
  PrefsStore prefs_;
  Random random_;
  GuidSource guids_;
  Application application_;
  ScreenProfile screen_;
  TimeState time_;
  TraceLog trace_{time_};
  SequenceScheduler sequences_;
  DelayScheduler delays_;
  Scenes scenes_;
  Templates templates_;
  std::vector<std::unique_ptr<System>> systems_;
  // GetSystem's answers by type id, learnt on first ask; forgotten when a system is added.
  struct KnownSystem {
    System* system = nullptr;
    bool known = false;
  };
  mutable std::vector<KnownSystem> systemsByType_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once destroyed
  std::vector<Component*> behaviours_;                // every component but transforms; null once destroyed
  // For each frame hook, the behaviours that may do something in it (in the order of behaviours_),
  // so a frame passes by those that do not; null once destroyed. Rebuilt at the end of a frame in
  // which a component was found not to override one.
  std::vector<Component*> hooked_[kFrameHooks];
  bool hooksStale_ = false;
  // Behaviours not started yet, in the order of behaviours_; null once destroyed.
  std::vector<Component*> unstarted_;
  // Set when one of them may have become ready to start (attached, woken, enabled or activated),
  // so the frames in between (most) skip the pass over pooled objects that wait inactive.
  bool startsPending_ = false;
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> destroying_;  // the queue being worked through, kept for its room
  std::vector<Transform*> childStack_;
  size_t liveObjects_ = 0;
  uint64_t structureVersion_ = 0;
  // By the id of a component's own class: the structure version at which one came or went.
  std::vector<uint64_t> kindStamps_;
  void StampKind(const Component& c);
  uint64_t layoutVersion_ = 0;
  uint64_t arrangementVersion_ = 0;
  bool needsCompact_ = false;
  int awakeSuspended_ = 0;
  std::vector<ObjectId> pendingWake_;

  SceneInfo activeScene_{"", -1, nullptr};
  const SceneInfo* pendingScene_ = nullptr;
  int sceneLoads_ = 0;
  double fixedAccumulator_ = 0;
  float nextRealDelta_ = 0;
  bool focused_ = true;
  bool background_ = false;
  bool quitRequested_ = false;

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> postedRunning_;

};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  for (const auto& o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    for (const auto& c : o->components())
      if (auto* t = As<T>(*c)) out.push_back(t);
  }
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  FindObjectsOfType(out, includeInactive);
  return out;
}

template <class T>
bool World::KindChangedSince(uint64_t since) const {
  if (structureVersion_ <= since) return false;
  const TypeId asked = TypeIdOf<T>();
  const TypeCasts& casts = TypeCasts::Shared();
  for (TypeId kind = 0; kind < kindStamps_.size(); ++kind)
    if (kindStamps_[kind] > since && (kind == 0 || kind == asked || casts.Find(kind, asked) != TypeCasts::kNotOne))
      return true;
  return false;
}

template <class T, class... Args>
T& World::AddSystem(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  systems_.push_back(std::move(owned));
  systemsByType_.clear();
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->Priority() < b->Priority(); });
  return ref;
}

template <class T>
T* World::GetSystem() const {
  const TypeId id = TypeIdOf<T>();
  if (id < systemsByType_.size() && systemsByType_[id].known) return static_cast<T*>(systemsByType_[id].system);
  T* found = nullptr;
  for (const auto& s : systems_)
    if ((found = dynamic_cast<T*>(s.get()))) break;
  if (id >= systemsByType_.size()) systemsByType_.resize(id + 1);
  systemsByType_[id] = {found, true};
  return found;
}

// Shorthands on the current world, in the words game code uses.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}
void Destroy(Object* object);
void DontDestroyOnLoad(GameObject& object);
GameObject* Instantiate(std::string_view templateName, Vec3 position = {}, Quat rotation = {},
                        Transform* parent = nullptr);

}  // namespace engine
