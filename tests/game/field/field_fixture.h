/*
 * Builds a playable trap field for tests without any shipped assets. The constructor writes small
 * JSON managers and trap data, Start() makes a world over them and registers the templates and the
 * scene, and Load() builds that scene and runs one frame. The readers and actions, such as Cell(),
 * Saved() and Place(), go through the static ActionManager hub or the world's objects, so they
 * need Load() first. Gestures are queued on Scripted() at points computed by Screen() and then run
 * by PlayInput(). Because the hub is shared by the whole process, it is emptied at each start,
 * load and teardown, while HubLog registers on it for the length of a test.
 */
#pragma once
// A small trap field scene: an orthographic camera looking +Z, a grid of cells, the drag surface,
// the trash can, the saved layout, the spawner, the placement input and the pools; traps built from
// test templates. The data folder outlives the world, so a test can kill the game and start it again.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/text_mesh.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/GameAssets.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/GridManager.h"
#include "game/Scripts/Grid/InputManager.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Grid/TrashCanLight.h"
#include "game/Scripts/Obstacle/Ball.h"
#include "game/Scripts/Obstacle/BallThrowerObstacle.h"
#include "game/Scripts/Obstacle/GameDataController.h"
#include "game/Scripts/Obstacle/JumperObstacle.h"
#include "game/Scripts/Obstacle/Obstacle.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/Obstacle/ObstacleSpawner.h"
#include "game/Scripts/Obstacle/ObstacleTriggerHandler.h"
#include "game/Scripts/Obstacle/SpikeObstacle.h"
#include "game/Scripts/Obstacle/TurnObstacle.h"
#include "../game_test_util.h"

namespace fieldtest {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Tandrel::ActionManager;

// The three layers must stay distinct and below 32, because BuildScene() turns each one into a
// single bit of a 32-bit mask.
inline constexpr int kCellLayer = 11;
inline constexpr int kTrashLayer = 12;
inline constexpr int kDragLayer = 13;
// The can's 2 by 2 box covers x 3 to 5 and y -8 to -6, clear of the lowest cells, whose boxes end
// at y = -3.9.
inline constexpr Vec3 kTrashPosition{4, -7, 0};
// Outside every cell, since the top right cell ends at x = 2.9 and y = 3.9, but still in front of
// the drag surface, which reaches 20 units each way.
inline constexpr Vec3 kEmptySpace{4.5f, 6, 0};

struct CellPlace {
  int gridId;
  Vec3 position;
};

// Three columns and four rows, ids in reading order.
inline std::vector<CellPlace> TwelveCells() {
  std::vector<CellPlace> cells;
  // Columns are 2 apart from x = -2 and rows go down by 2 from y = 3. Id 7 is row 2, column 1, so
  // it sits at (0, -1); id 11 is the bottom right cell at (2, -3).
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      cells.push_back({row * 3 + column, {-2.0f + 2.0f * column, 3.0f - 2.0f * row, 0}});
  return cells;
}

class FieldFixture {
 public:
  FieldFixture() {
    // The process id keeps test processes running side by side apart, and the counter keeps
    // fixtures within one process apart, so no test reads another's save.
    static int counter = 0;
    dataDir = std::filesystem::temp_directory_path() /
              ("trapfall-field-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dataDir);
    res.Write("ScriptableManagers/DataManager", R"({"type":"DataManager"})");
    // The prefab names must match the names registered in RegisterTemplates(), since that is how a
    // type number leads to a test template.
    res.Write("ScriptableManagers/PrefabManager", R"({"type":"PrefabManager","obstaclePrefabs":[
        {"type":0,"obstaclePrefab":"TestSpike"},{"type":3,"obstaclePrefab":"TestPike"},
        {"type":4,"obstaclePrefab":"TestThrower"},{"type":5,"obstaclePrefab":"TestJumper"},
        {"type":6,"obstaclePrefab":"TestTurn"}]})");
    // The pike's cost of 50 is the amount the trash can test expects back. Jumper and turn traps
    // have no entry here.
    res.Write("ScriptableManagers/MoneyManager", R"({"type":"MoneyManager","obstacleCosts":[
        {"obstacleType":0,"cost":150,"unlockCost":400},{"obstacleType":3,"cost":50,"unlockCost":100},
        {"obstacleType":4,"cost":500,"unlockCost":1500}],
        "damageMoneyMultiplier":1,"deathPrice":25,"goldSpawnFrequency":1000})");
    // The damage given here is what the contact tests compute with: a pike takes 10 per entry.
    Data(ObstacleType::Spike, 10, false);
    Data(ObstacleType::Pike, 10, false);
    Data(ObstacleType::BallThrower, 5, false);
    Data(ObstacleType::Jumper, 5, true);
    Data(ObstacleType::Turn, 10, false);
    cells = TwelveCells();
    Start();
  }
  ~FieldFixture() {
    // The world goes first, by hand: data_ is declared after it and would otherwise be destroyed
    // earlier, while traps still hold raw pointers into it. The folder is removed last, when no
    // world uses it any more.
    world.reset();
    // The hub outlives this fixture, and its ChibiHealth callback captures this, so it must not
    // stay registered.
    ActionManager::ClearActionManagerData();
    std::filesystem::remove_all(dataDir);
  }

  // A fresh process on the same data folder: the previous world is gone as if killed.
  void Start() {
    // Without this reset, the assignment below would construct the new world while the old one was
    // still alive on the same data folder.
    world.reset();
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = res.root;
    config.dataDir = dataDir;
    world = std::make_unique<engine::World>(config);
    Tandrel::RegisterFrameworkAssets(world->assetTypes());
    RegisterGameAssets(world->assetTypes());
    RegisterTemplates();
    // BuildScene() does not run here but when the scene is loaded, so a test can still change
    // cells or write a save between Start() and Load().
    world->scenes().Register("Field", 1, [this](engine::World& w) { BuildScene(w); });
  }

  // Loads the scene as a level change does (the hub emptied first) and runs its first frame.
  void Load() {
    // This has to come before the load, because building the scene fills the hub again, for
    // example with the ChibiHealth callback.
    ActionManager::ClearActionManagerData();
    world->LoadSceneNow("Field");
    // At this point the scene's objects exist but no frame has run, which is the last chance to
    // adjust them.
    if (beforeFirstFrame) beforeFirstFrame();
    world->StepFrames(1);
  }

  // Adding half a frame rounds to the nearest whole one: 0.33 seconds is 19.8 frames and runs 20,
  // where plain truncation would run 19. Expects a value that is not negative.
  void Seconds(float seconds) { world->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  void Frames(int frames) { world->StepFrames(frames); }

  // ---- reading the field ----

  CellController* Cell(int gridId) const {
    // Searches the list the grid published on the hub, so it works only after Load(). An unknown
    // id gives null.
    for (CellController* c : *ActionManager::GetCellList())
      if (c->GridId() == gridId) return c;
    return nullptr;
  }
  // Null stands both for an empty cell and for an id that does not exist.
  ObstacleBase* On(int gridId) const {
    CellController* c = Cell(gridId);
    return c && c->HasObstacle() ? c->GetLocatedObstacle() : nullptr;
  }
  // The live data held by the hub, not the file. Compare with FileRecords() to see what really
  // reached the disk.
  GameData& Saved() const { return *ActionManager::GameData(); }
  std::filesystem::path SaveFile() const { return dataDir / "GameData.json"; }
  bool SaveFileExists() const { return std::filesystem::exists(SaveFile()); }
  // A missing file yields an empty string rather than an error.
  std::string SaveText() const {
    std::ifstream in(SaveFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The records of the file as it is on disk.
  std::vector<ObstacleData> FileRecords() const {
    // Parsing and at() throw when the file is missing, empty or lacks a key, so a changed save
    // format fails the test instead of giving an empty list.
    nlohmann::json j = nlohmann::json::parse(SaveText());
    std::vector<ObstacleData> out;
    for (const auto& r : j.at("name").at(0).at("obstacleDatas"))
      out.push_back({static_cast<ObstacleType>(r.at("type").get<int>()), r.at("obstacleLevel").get<int>(),
                     r.at("gridId").get<int>(), r.at("isTurned").get<bool>()});
    return out;
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk when this returns.
  void WriteSave(const std::string& text) const { std::ofstream(SaveFile()) << text; }

  // ---- acting ----

  // Places a trap of the kind on a cell as the saved layout would, with a data update.
  ObstacleBase* Place(ObstacleType type, int gridId) {
    // Needs a loaded scene and an existing grid id. The trap glides to its cell, so tests that
    // look at positions run about 20 frames first.
    ObstacleSpawner* spawner = world->FindObjectOfType<ObstacleSpawner>();
    return spawner->InstantiateObstacle(type, Cell(gridId));
  }
  Vec2 Screen(Vec3 world) const {
    // The parameter hides the member of the same name, hence this->world for the camera lookup.
    Vec3 p = engine::Camera::main(*this->world)->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  Vec2 ScreenOfCell(int gridId) const { return Screen(Cell(gridId)->transform().position()); }
  engine::ScriptedInput& Scripted() { return engine::InputSystem::Of(*world)->scripted(); }
  // Plays every scripted event, then lets the glides settle.
  void PlayInput(int settleFrames = 20) {
    // Steps only the frames still to come. With the last event at frame 109 and the world at frame
    // 100, it runs 9 frames plus the settling ones, 29 by default.
    world->StepFrames(static_cast<int>(Scripted().lastFrame() - world->time().frameCount) + settleFrames);
  }

  // A chibi's hit volume: what traps and balls detect. Moves with its transform.
  Health& HitVolume(Vec3 at, float radius = 0.3f) {
    GameObject& go = world->CreateGameObject("Hit Volume");
    go.transform().SetPosition(at);
    auto& body = go.AddComponent<engine::Rigidbody>();
    // Tests move the volume by setting its transform, so the body is kinematic, and the sphere is
    // a trigger so that it touches without pushing.
    body.SetIsKinematic(true);
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetIsTrigger(true);
    auto& health = go.AddComponent<Health>();
    health.IsDamagable = true;
    return health;
  }

  // Throws for a type that never went through Data(). The pointer is borrowed, as data_ keeps
  // ownership.
  ObstacleDataSO* DataOf(ObstacleType type) { return data_.at(type).get(); }

  // ---- configuration ----

  gametest::ResourcesFolder res;
  std::filesystem::path dataDir;
  std::unique_ptr<engine::World> world;
  std::vector<CellPlace> cells;
  // Optional; Load() calls it on every load while it is set.
  std::function<void()> beforeFirstFrame;
  // Template values a test may change before the scene loads.
  float spikeDuration = 2;
  float turnSpeed = 90;
  float ballLife = 1;
  float throwPower = 5;
  // Read through a hub callback at each query, not copied into a template, so a change also counts
  // after the scene has loaded.
  int chibiHealth = 100;

 private:
  void Data(ObstacleType type, float damage, bool bounce) {
    auto data = std::make_unique<ObstacleDataSO>();
    data->obstacleType = type;
    data->obstacleName = ToString(type);
    data->damageAmount = damage;
    data->shouldBounceAfterContact = bounce;
    // A second call for the same type replaces and frees the earlier data, so it must not happen
    // while traps still point to it.
    data_[type] = std::move(data);
  }

  // Root with a kinematic body, the component, and a contact volume on a child of its own.
  template <class Kind>
  static Kind& Root(engine::World& w, const char* name, ObstacleDataSO* data, Vec3 volume) {
    GameObject& root = w.CreateGameObject(name);
    root.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    auto& kind = root.AddComponent<Kind>();
    kind.obstacleData = data;
    GameObject& contact = w.CreateGameObject("Contact Volume", &root.transform());
    auto& box = contact.AddComponent<engine::BoxCollider>();
    box.SetSize(volume);
    box.SetIsTrigger(true);
    contact.AddComponent<ObstacleTriggerHandler>();
    return kind;
  }

  void RegisterTemplates() {
    // The builders run when a trap is made, not here. Those that capture this read the fixture's
    // values at that moment, which is why a test can set them after construction.
    auto& t = world->templates();
    t.Register("TestPike", [this](engine::World& w) -> GameObject& {
      return Root<Obstacle>(w, "Pike", DataOf(ObstacleType::Pike), {1, 1, 1}).gameObject();
    });
    // Does not use Root() because the contact volume must hang under the moving spike body instead
    // of the still root; otherwise it would stay behind when the spike rises.
    t.Register("TestSpike", [this](engine::World& w) -> GameObject& {
      GameObject& root = w.CreateGameObject("Spike");
      root.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
      auto& spike = root.AddComponent<SpikeObstacle>();
      spike.obstacleData = DataOf(ObstacleType::Spike);
      spike.moveDuration = spikeDuration;
      GameObject& first = w.CreateGameObject("First", &root.transform());
      GameObject& target = w.CreateGameObject("Target", &root.transform());
      // The first point stays at the root's origin, so the two ends of the travel are one unit
      // apart.
      target.transform().SetLocalPosition({0, 1, 0});
      GameObject& body = w.CreateGameObject("Spike Body", &root.transform());
      auto& rb = body.AddComponent<engine::Rigidbody>();
      rb.SetIsKinematic(true);
      body.AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.8f, 0.2f});
      GameObject& contact = w.CreateGameObject("Contact Volume", &body.transform());
      auto& box = contact.AddComponent<engine::BoxCollider>();
      // The trigger is 0.05 larger than the solid box on each side, so something approaching
      // reaches the contact volume before it meets the solid body.
      box.SetSize({0.3f, 0.9f, 0.3f});
      box.SetIsTrigger(true);
      contact.AddComponent<ObstacleTriggerHandler>();
      spike.firstPos = &first.transform();
      spike.targetPos = &target.transform();
      spike.spikebody = &rb;
      return root;
    });
    t.Register("TestTurn", [this](engine::World& w) -> GameObject& {
      auto& turn = Root<TurnObstacle>(w, "Turn", DataOf(ObstacleType::Turn), {0.5f, 0.5f, 0.5f});
      GameObject& bar = w.CreateGameObject("Bar", &turn.transform());
      // The bar has its own body, separate from the root's, so it can turn while the root and its
      // contact volume stay still.
      auto& rb = bar.AddComponent<engine::Rigidbody>();
      rb.SetIsKinematic(true);
      auto& capsule = bar.AddComponent<engine::CapsuleCollider>();
      capsule.SetDirection(0);
      capsule.SetHeight(1.4f);
      capsule.SetRadius(0.1f);
      turn.capsulebody = &rb;
      turn.rotationSpeed = turnSpeed;
      return turn.gameObject();
    });
    t.Register("TestThrower", [this](engine::World& w) -> GameObject& {
      auto& thrower = Root<BallThrowerObstacle>(w, "Thrower", DataOf(ObstacleType::BallThrower), {0.5f, 0.5f, 0.5f});
      GameObject& mouth = w.CreateGameObject("Spawn Position", &thrower.transform());
      // The mouth is 0.6 above the centre. A ball of radius 0.2 there reaches down to 0.4, above
      // the contact box, whose top is at 0.25.
      mouth.transform().SetLocalPosition({0, 0.6f, 0});
      thrower.spawnPosition = &mouth.transform();
      thrower.forcePower = throwPower;
      return thrower.gameObject();
    });
    t.Register("TestJumper", [this](engine::World& w) -> GameObject& {
      auto& jumper = Root<JumperObstacle>(w, "Jumper", DataOf(ObstacleType::Jumper), {1, 0.6f, 1});
      GameObject& coil = w.CreateGameObject("Coil", &jumper.transform());
      // The coil starts at -0.5 and its top point is 0.6 above it, which gives 0.1, the resting
      // height of the platform. As a child of the coil, the top point moves with its scale: at a
      // height scale of 0.5 it would be at -0.2, at 1.5 at 0.4.
      coil.transform().SetLocalPosition({0, -0.5f, 0});
      GameObject& top = w.CreateGameObject("Top", &coil.transform());
      top.transform().SetLocalPosition({0, 0.6f, 0});
      GameObject& platform = w.CreateGameObject("Platform", &jumper.transform());
      platform.transform().SetLocalPosition({0, 0.1f, 0});
      // Unlike the bodies of the other traps, this one is not made kinematic.
      auto& rb = platform.AddComponent<engine::Rigidbody>();
      platform.AddComponent<engine::BoxCollider>().SetSize({1, 0.1f, 1});
      jumper.spiralParent = &coil.transform();
      jumper.topPoint = &top.transform();
      jumper.followerRb = &rb;
      jumper.minScaleValue = 0.5f;
      jumper.maxScaleValue = 1.5f;
      return jumper.gameObject();
    });
    t.Register("TestBall", [this](engine::World& w) -> GameObject& {
      GameObject& ball = w.CreateGameObject("Ball");
      auto& rb = ball.AddComponent<engine::Rigidbody>();
      // Without gravity a ball's path depends on the throw alone, not on how long it has been
      // falling.
      rb.SetUseGravity(false);
      ball.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
      ball.AddComponent<Ball>().lifeDuration = ballLife;
      return ball;
    });
    t.Register("TestGhost", [](engine::World& w) -> GameObject& {
      GameObject& root = w.CreateGameObject("GhostText");
      root.AddComponent<Tandrel::GhostText>();
      w.CreateGameObject("Text", &root.transform()).AddComponent<engine::TextMesh>();
      return root;
    });
    t.Register("TestGold", [](engine::World& w) -> GameObject& { return w.CreateGameObject("Gold"); });
  }

  void BuildScene(engine::World& w) {
    // The cells, the can and the drag surface carry solid boxes meant for picking by layer mask.
    // Switching off their contacts with all 32 layers, their own included, keeps balls and trap
    // bodies from bumping into them.
    for (int layer : {kCellLayer, kTrashLayer, kDragLayer})
      for (int other = 0; other < 32; ++other) engine::Physics::IgnoreLayerCollision(layer, other);
    GameObject& camera = w.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 0, -10});
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.SetOrthographic(true);
    cam.SetOrthographicSize(10);
    ActionManager::ChibiHealth.Set([this] { return chibiHealth; });

    // Components below are added first and given their pools, cells and masks afterwards. Holding
    // Awake back until ResumeAwake() lets them wake up with those values in place.
    w.SuspendAwake();
    GameObject& pools = w.CreateGameObject("PoolManager");
    pools.AddComponent<Tandrel::PoolManager>().pools = {{Tandrel::PoolType::Ball, {"TestBall"}, 2},
                                                         {Tandrel::PoolType::GhostText, {"TestGhost"}, 2},
                                                         {Tandrel::PoolType::Gold, {"TestGold"}, 1}};
    GameObject& field = w.CreateGameObject("Field");
    auto& grid = field.AddComponent<GridManager>();
    for (const CellPlace& place : cells) {
      GameObject& go = w.CreateGameObject("Cell " + std::to_string(place.gridId), &field.transform());
      go.SetLayer(kCellLayer);
      go.transform().SetPosition(place.position);
      go.AddComponent<engine::BoxCollider>().SetSize({1.8f, 1.8f, 0.1f});
      auto& cell = go.AddComponent<CellController>();
      cell.Init(place.gridId);
      // The grid keeps plain pointers in the order of the cells list; the cells themselves belong
      // to the world.
      grid.cells.push_back(&cell);
    }
    GameObject& drag = w.CreateGameObject("Drag Surface", &field.transform());
    drag.SetLayer(kDragLayer);
    // With a thickness of 0.1 the surface's near face is at z = 0.45, behind the cell boxes, which
    // end at 0.05.
    drag.transform().SetPosition({0, 0, 0.5f});
    drag.AddComponent<engine::BoxCollider>().SetSize({40, 40, 0.1f});
    GameObject& trash = w.CreateGameObject("Trash Can", &field.transform());
    trash.SetLayer(kTrashLayer);
    trash.transform().SetPosition(kTrashPosition);
    trash.AddComponent<engine::BoxCollider>().SetSize({2, 2, 1});
    trash.AddComponent<TrashCan>();
    field.AddComponent<GameDataController>();
    field.AddComponent<ObstacleSpawner>();
    auto& input = field.AddComponent<InputManager>();
    // Each mask has exactly one bit set, so a cell, the can and the drag surface can be looked up
    // separately even where they overlap on screen.
    input.placementLayerMask = 1u << kCellLayer;
    input.trashLayerMask = 1u << kTrashLayer;
    input.dragLayerMask = 1u << kDragLayer;
    w.ResumeAwake();
  }

  // Owns the trap data that the templates hand out as raw pointers, so it has to outlive the
  // world's traps.
  std::map<ObstacleType, std::unique_ptr<ObstacleDataSO>> data_;
};

// Counts what the hub hears, in order, while it lives.
struct HubLog {
  std::vector<std::string> events;
  // Data updates are counted apart from events, so that the expected event lists need not include
  // them.
  int writes = 0;
  HubLog() = default;
  // The listeners capture this, so a copy would leave them reporting to the original object.
  HubLog(const HubLog&) = delete;
  HubLog& operator=(const HubLog&) = delete;
  // Unregisters every listener, since the hub would otherwise call into a destroyed log.
  ~HubLog() {
    for (auto& remove : removers_) remove();
  }
  // Separate from construction so that a test chooses the moment from which events count. Call it
  // once per log: a second call would record everything twice.
  void Listen() {
    Keep(ActionManager::OnObstacleAdded,
         ActionManager::OnObstacleAdded.Add([this](const ObstacleData& d) { events.push_back("added " + std::to_string(d.gridId)); }));
    Keep(ActionManager::OnObstacleRemoved,
         ActionManager::OnObstacleRemoved.Add([this](int id) { events.push_back("removed " + std::to_string(id)); }));
    Keep(ActionManager::OnObstacleDeleted, ActionManager::OnObstacleDeleted.Add([this] { events.push_back("deleted"); }));
    Keep(ActionManager::OnResetHappened, ActionManager::OnResetHappened.Add([this] { events.push_back("reset"); }));
    Keep(ActionManager::OnObstacleTurned, ActionManager::OnObstacleTurned.Add([this](const ObstacleData& d, bool t) {
      events.push_back("turned " + std::to_string(d.gridId) + (t ? " on" : " off"));
    }));
    Keep(ActionManager::OnGameDataUpdated, ActionManager::OnGameDataUpdated.Add([this] { ++writes; }));
  }

 private:
  template <class Slot>
  void Keep(Slot& slot, Tandrel::ListenerToken token) {
    // The slot is held by reference, which works because the hub's slots are static; the token is
    // copied.
    removers_.push_back([&slot, token] { slot.Remove(token); });
  }
  std::vector<std::function<void()>> removers_;
};

}  // namespace fieldtest
