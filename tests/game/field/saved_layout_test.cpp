// The saved trap layout and the spawner: fresh installs, moves, turns, restarts, level changes,
// a full field, and save files that name what the field cannot hold.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "framework/Scripts/GameManager.h"
#include "field_fixture.h"

namespace fieldtest {
namespace {

// Gives the turn around z as a signed whole number: 315 becomes -45, while 0 stays 0. Rounding
// hides the small error left by the conversion to Euler angles.
float TurnDegrees(const ObstacleBase& o) {
  const engine::Vec3 euler = o.transform().localEulerAngles();
  return std::round(euler.z > 180 ? euler.z - 360 : euler.z);
}

// Keeps the order of the records, since several cases check where in the list a record ends up and
// not just that it exists.
std::vector<int> GridIds(const std::vector<ObstacleData>& records) {
  std::vector<int> ids;
  for (const ObstacleData& r : records) ids.push_back(r.gridId);
  return ids;
}

bool Logged(engine::World& w, const std::string& text) { return w.log().Contains(engine::LogLevel::Error, text); }

class SavedLayoutTest : public FieldFixture, public ::testing::Test {};

TEST_F(SavedLayoutTest, AFreshInstallGivesTheStartMoneyOnceAndWritesEachPlacement) {
  Load();
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 50);
  EXPECT_TRUE(Saved().obstacleDatas.empty());
  EXPECT_EQ(Saved().unlockedTypes, std::vector<ObstacleType>{ObstacleType::Pike});
  // The fresh record is on disk at once: starting again before any trap is placed gives no second gift.
  ASSERT_TRUE(SaveFileExists());
  EXPECT_TRUE(FileRecords().empty());
  Load();
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 50);

  ObstacleBase* spawned = nullptr;
  // Catches the trap the spawner makes, because the cell is the spawner's choice and the record
  // has to be compared with it.
  ActionManager::OnObstacleSpawned.Add([&](ObstacleBase* o) { spawned = o; });
  ActionManager::OnObstacleSpawn(ObstacleType::Pike);
  ASSERT_NE(spawned, nullptr);
  ASSERT_TRUE(SaveFileExists());
  ASSERT_EQ(FileRecords().size(), 1u);
  EXPECT_EQ(FileRecords()[0].type, ObstacleType::Pike);
  EXPECT_EQ(FileRecords()[0].obstacleLevel, 1);
  EXPECT_EQ(FileRecords()[0].gridId, spawned->LocatedCell()->GridId());
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 1);
}

TEST_F(SavedLayoutTest, AMoveFromThreeToSevenLeavesOneRecordForSevenAtTheEnd) {
  Load();
  Place(ObstacleType::Pike, 1);
  ObstacleBase* mover = Place(ObstacleType::Spike, 3);
  Place(ObstacleType::Pike, 5);
  // Putting the trap on cell 7 is the whole move. Its record for 3 is dropped and one for 7 is
  // added last, so 1, 3, 5 becomes 1, 5, 7 in memory and on disk.
  Cell(7)->LocateObstacle(mover, true);
  EXPECT_EQ(GridIds(Saved().obstacleDatas), (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(GridIds(FileRecords()), (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(FileRecords().back().type, ObstacleType::Spike);
}

TEST_F(SavedLayoutTest, ATurnWritesThreeTimesAndMovesTheFlippedRecordToTheEnd) {
  Load();
  ObstacleBase* turned = Place(ObstacleType::Pike, 2);
  Place(ObstacleType::Pike, 6);
  // Listens after both placements, so that their own writes are not counted with those of the
  // turn.
  HubLog hub;
  hub.Listen();
  turned->Rotate(true);
  EXPECT_EQ(hub.writes, 3);
  std::vector<ObstacleData> records = FileRecords();
  // The order was 2, 6. The turned trap's record was taken out and added again behind the other.
  EXPECT_EQ(GridIds(records), (std::vector<int>{6, 2}));
  EXPECT_TRUE(records.back().isTurned);
  EXPECT_FALSE(records.front().isTurned);
}

TEST_F(SavedLayoutTest, ARestartOrAKilledGameRestoresEveryTrapAndWritesNothing) {
  Load();
  Place(ObstacleType::Pike, 0);
  Place(ObstacleType::Spike, 4)->Rotate(true);
  Place(ObstacleType::Turn, 11);
  // Two turns cancel out, so this trap must come back unturned and at 0 degrees, unlike the one on
  // cell 4, which stays turned at -45.
  ObstacleBase* twice = Place(ObstacleType::Pike, 7);
  twice->Rotate(true);
  twice->Rotate(true);
  // The raw text is kept, so that even a mere reordering of the records would show.
  const std::string before = SaveText();
  const int money = Tandrel::PrefManager::GetMoney();

  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "restart");
    // The killed round begins with Start, the other just loads again over the running game.
    if (killed) Start();
    HubLog hub;
    // Listens from before the first frame, so a write made while the traps are being restored
    // counts too.
    beforeFirstFrame = [&] { hub.Listen(); };
    Load();
    Frames(20);
    EXPECT_EQ(hub.writes, 0);
    EXPECT_EQ(SaveText(), before);
    EXPECT_EQ(Tandrel::PrefManager::GetMoney(), money);
    EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 4);
    struct Expect {
      int gridId;
      ObstacleType type;
      bool turned;
      float degrees;
    };
    for (Expect e : {Expect{0, ObstacleType::Pike, false, 0}, Expect{4, ObstacleType::Spike, true, -45},
                     Expect{11, ObstacleType::Turn, false, 0}, Expect{7, ObstacleType::Pike, false, 0}}) {
      ObstacleBase* o = On(e.gridId);
      ASSERT_NE(o, nullptr) << e.gridId;
      EXPECT_EQ(o->ObstacleType(), e.type);
      EXPECT_EQ(o->isTurned, e.turned);
      EXPECT_EQ(TurnDegrees(*o), e.degrees);
      EXPECT_LT(Vec3::Distance(o->transform().position(), Cell(e.gridId)->transform().position()), 0.01f);
    }
    // The hook refers to this round's hub, which ends with the round, so it must not stay set.
    beforeFirstFrame = nullptr;
  }
}

TEST_F(SavedLayoutTest, TheNextLevelEmptiesTheFieldKeepsTheUnlockedKindsAndSetsTheMoneyToFifty) {
  Load();
  ActionManager::OnObstacleButtonUnlocked(ObstacleType::Spike);
  Place(ObstacleType::Spike, 1);
  Place(ObstacleType::Pike, 2);
  // Far from 50, so that the check below sees the money being set and not a value left over.
  Tandrel::PrefManager::SetMoney(780);
  // The win panel's next button, then the level change.
  ActionManager::PrepareDataForNextLevel();
  // Called after the layout has been emptied, in the order the game uses. It sets the money to 50
  // itself, before the next load.
  Tandrel::GameManager::Instance()->NextLevel();
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 50);
  Load();
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 0);
  EXPECT_EQ(world->FindObjectsOfType<ObstacleBase>().size(), 0u);
  EXPECT_TRUE(FileRecords().empty());
  EXPECT_EQ(Saved().unlockedTypes, (std::vector<ObstacleType>{ObstacleType::Pike, ObstacleType::Spike}));
  // An empty layout after a level change is not a fresh install, so loading adds no start money
  // and 50 does not become 100.
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 50);
}

TEST_F(SavedLayoutTest, AFullFieldRefusesTheNextTrapUntilOneIsSold) {
  Load();
  // The field has twelve cells, grid ids 0 to 11, so these requests fill it exactly.
  for (int i = 0; i < 12; ++i) ActionManager::OnObstacleSpawn(ObstacleType::Pike);
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 12);
  EXPECT_FALSE(ActionManager::IsObstacleSpawnable());
  for (int id = 0; id < 12; ++id) EXPECT_NE(On(id), nullptr) << id;
  // The thirteenth request is dropped: neither the count nor the number of traps in the world
  // changes.
  ActionManager::OnObstacleSpawn(ObstacleType::Pike);
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 12);
  EXPECT_EQ(world->FindObjectsOfType<ObstacleBase>().size(), 12u);

  // Dropping the trap on the bin sells it and frees cell 8, the one place the next trap can go.
  world->FindObjectOfType<TrashCan>()->OnObstacleRealased(On(8), {});
  EXPECT_TRUE(ActionManager::IsObstacleSpawnable());
  ActionManager::OnObstacleSpawn(ObstacleType::Pike);
  EXPECT_NE(On(8), nullptr);
  EXPECT_EQ(FileRecords().size(), 12u);
}

TEST_F(SavedLayoutTest, RecordsTheFieldCannotHoldAreSkippedOneByOneAndTheRestLoads) {
  // Six records, two of them good: kind 99 is unknown, cell 40 does not exist, the second record
  // for cell 5 comes too late and -4 is no cell. That leaves the first trap on 5 and the one on 8.
  WriteSave(R"({"name":[{"obstacleDatas":[
      {"type":99,"obstacleLevel":1,"gridId":2,"isTurned":false},
      {"type":3,"obstacleLevel":1,"gridId":40,"isTurned":false},
      {"type":3,"obstacleLevel":1,"gridId":5,"isTurned":false},
      {"type":0,"obstacleLevel":1,"gridId":5,"isTurned":true},
      {"type":3,"obstacleLevel":1,"gridId":-4,"isTurned":false},
      {"type":6,"obstacleLevel":1,"gridId":8,"isTurned":true}],
    "unlockedTypes":[3,6]}]})");
  Load();
  EXPECT_TRUE(Logged(*world, "The trap kind of the saved 99 on grid id 2 is unknown"));
  EXPECT_TRUE(Logged(*world, "There is a problem at Spawn Obstacle and Data"));
  EXPECT_TRUE(Logged(*world, "Two saved traps share grid id 5"));
  EXPECT_TRUE(Logged(*world, "negative grid id"));
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 2);
  ASSERT_NE(On(5), nullptr);
  // Of two records for one cell the first in the file wins: kind 3, the Pike, stands there and the
  // turned kind 0 does not.
  EXPECT_EQ(On(5)->ObstacleType(), ObstacleType::Pike);
  ASSERT_NE(On(8), nullptr);
  EXPECT_TRUE(On(8)->isTurned);
  EXPECT_EQ(On(2), nullptr);
  // What could never stand on a cell stays; what blocked a real cell is gone, so that cell saves again.
  EXPECT_EQ(GridIds(Saved().obstacleDatas), (std::vector<int>{40, 5, -4, 8}));
  // A stale record for cell 2 would clash with this one, so the new record at the end of the list
  // shows that the old one is gone.
  Place(ObstacleType::Pike, 2);
  EXPECT_EQ(GridIds(FileRecords()), (std::vector<int>{40, 5, -4, 8, 2}));
}

TEST_F(SavedLayoutTest, AnUnreadableSaveStartsAFreshRecordOnceAndKeepsTheBrokenCopy) {
  struct Case {
    const char* text;
    bool broken;
  };
  // Just the first text, cut off in the middle, counts as broken and gets a copy. The other two
  // also lead to a fresh record, but without one.
  for (Case c : {Case{"{\"name\": [ {\"obstacleDatas\": 12", true}, Case{"", false}, Case{"{\"name\":[]}", false}}) {
    SCOPED_TRACE(c.text);
    // The start money is added to what is there: 10 + 50 = 60. A second gift would show as 110.
    Tandrel::PrefManager::SetMoney(10);
    // Removes the copy an earlier round made, so that the check below speaks for this round alone.
    std::filesystem::remove(dataDir / "GameData.json.corrupt-1");
    WriteSave(c.text);
    Load();
    EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 60);
    EXPECT_TRUE(Saved().obstacleDatas.empty());
    EXPECT_EQ(Saved().unlockedTypes, std::vector<ObstacleType>{ObstacleType::Pike});
    EXPECT_EQ(std::filesystem::exists(dataDir / "GameData.json.corrupt-1"), c.broken);
    EXPECT_TRUE(FileRecords().empty());
    EXPECT_NE(SaveText(), c.text) << "the fresh record took the file's place";
    // The fresh record is on disk: the next start gives no second gift.
    Load();
    EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 60);
  }
}

TEST_F(SavedLayoutTest, ABoughtTrapLandsOnAFreeCell) {
  Load();
  // Leaves cell 6 as the single free one, so the spawner has no choice and the result is certain.
  for (int id = 0; id < 12; ++id)
    if (id != 6) Place(ObstacleType::Pike, id);
  ActionManager::OnObstacleSpawn(ObstacleType::Spike);
  ASSERT_NE(On(6), nullptr);
  EXPECT_EQ(On(6)->ObstacleType(), ObstacleType::Spike);
}

}  // namespace
}  // namespace fieldtest

namespace fieldtest {
namespace {

using Tandrel::PrefManager;

// Stops a copy of this process at a chosen moment, as a kill would: nothing after it runs.
template <class Body>
void KilledAfter(Body body) {
  // The setup's writes go to disk first: the copy and this process share the one store, and this
  // one, carrying on, must not write its older values over what the copy stored.
  engine::World::Current().prefs().Commit();
  // The child gets its own copy of the memory but shares the files. What the body changes in
  // memory is lost with it, and only what reached the disk is left for the parent.
  pid_t child = ::fork();
  if (child == 0) {
    body();
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Fails if the child ended in another way, such as a crash inside the body, since the disk would
  // then not show the moment meant.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Moving on is all or nothing on disk: a kill anywhere in the next button's work leaves either the
// level with its traps or the next level with an empty field.
TEST_F(SavedLayoutTest, AKillWhileMovingOnLeavesTheLevelWithItsTrapsOrTheNextLevelEmpty) {
  struct Case {
    const char* what;
    bool movedOn;
    // A plain function pointer, so the steps cannot capture anything from the test.
    void (*act)();
  };
  const Case cases[] = {
      {"the layout emptied, the level not yet raised", false, [] { ActionManager::PrepareDataForNextLevel(); }},
      {"both done, the frame not yet ended", true,
       [] {
         // The emptying alone must not reach the disk. It becomes lasting together with the raised
         // level, which is why the first case expects level 3 with both traps.
         ActionManager::PrepareDataForNextLevel();
         Tandrel::GameManager::Instance()->NextLevel();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again in each round, because the end of a round raises the level.
    PrefManager::SetLevel(3);
    Load();
    Place(ObstacleType::Pike, 1);
    Place(ObstacleType::Spike, 4);
    Frames(1);
    KilledAfter(c.act);
    // The parent never ran the step itself, so it starts again here to take up what the killed
    // child left on disk.
    Start();
    Load();
    EXPECT_EQ(PrefManager::GetLevel(), c.movedOn ? 4 : 3);
    EXPECT_EQ(ActionManager::SpawnedObstacleCount(), c.movedOn ? 0 : 2);
    EXPECT_EQ(FileRecords().size(), c.movedOn ? 0u : 2u);
    // The note that the layout still has to be emptied must be settled by the load, whichever way
    // the kill fell.
    EXPECT_FALSE(PrefManager::IsLayoutClearPending());
    // An empty field for the next case.
    ActionManager::PrepareDataForNextLevel();
    Tandrel::GameManager::Instance()->NextLevel();
    Frames(1);
  }
}

// The level reached the disk with its note, the emptied layout did not: the next start empties it.
TEST_F(SavedLayoutTest, ALayoutLeftFromTheLevelBeforeIsEmptiedAtTheNextStart) {
  Load();
  Place(ObstacleType::Pike, 1);
  ActionManager::OnObstacleButtonUnlocked(ObstacleType::Spike);
  // Builds by hand what a kill between two writes leaves: the new level and the note are stored
  // while the layout still holds the Pike.
  PrefManager::SetLevel(8);
  PrefManager::SetLayoutClearPending(true);
  Frames(1);
  Start();
  Load();
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 0);
  EXPECT_TRUE(FileRecords().empty());
  // Emptying drops the traps but keeps the unlocked kinds.
  EXPECT_EQ(Saved().unlockedTypes, (std::vector<ObstacleType>{ObstacleType::Pike, ObstacleType::Spike}));
  EXPECT_FALSE(PrefManager::IsLayoutClearPending());
  // The start finishes the emptying alone; the level was already raised and must not go up again.
  EXPECT_EQ(PrefManager::GetLevel(), 8);
}

TEST_F(SavedLayoutTest, AbsurdRecordsAreSkippedWithALineEachUpToACount) {
  std::string traps;
  // Makes 25 records on grid ids 0 to 24 with levels -1 to -25. A good record for grid id 6
  // follows them, after the damaged one for the same cell.
  for (int i = 0; i < 25; ++i)
    traps += R"({"type":3,"obstacleLevel":-)" + std::to_string(i + 1) + R"(,"gridId":)" + std::to_string(i) +
             R"(,"isTurned":false},)";
  WriteSave(R"({"name":[{"obstacleDatas":[)" + traps +
            R"({"type":0,"obstacleLevel":1,"gridId":6,"isTurned":true}],"unlockedTypes":[3,77,0,-2]}]})");
  Load();
  // The damaged record for 6 was dropped before it could claim the cell, so the later good one is
  // not refused as a duplicate.
  EXPECT_EQ(GridIds(Saved().obstacleDatas), std::vector<int>{6});
  // The unknown kinds 77 and -2 are left out, while 3 and 0 stay in their saved order.
  EXPECT_EQ(Saved().unlockedTypes, (std::vector<ObstacleType>{ObstacleType::Pike, ObstacleType::Spike}));
  EXPECT_TRUE(Logged(*world, "The saved Pike on grid id 0 has the level -1 and is skipped"));
  // The damaged record on grid id 10 gets no line of its own; it falls under the summary count,
  // which keeps a badly damaged file from flooding the log.
  EXPECT_FALSE(Logged(*world, "grid id 10 has the level"));
  EXPECT_TRUE(Logged(*world, "17 more damaged saved records were skipped"));
  ASSERT_NE(On(6), nullptr);
  EXPECT_TRUE(On(6)->isTurned);
}

// An unreadable save that could not be copied (full disk) is never written over in that run.
TEST_F(SavedLayoutTest, AnUnreadableSaveThatCouldNotBeCopiedIsNeverWrittenOver) {
  const std::string damaged = R"({"name": [ {"obstacleDatas": [ {"type": 3, "grid)";
  WriteSave(damaged);
  // The file size limit holds for a whole process, so a child takes it. It leaves by _exit, which
  // runs no destructors, so the shared test folder is cleaned up by the parent alone.
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit full = limit;
    // Lowers just the soft limit to 0, so that writes fail but the limit can be raised again
    // later. With SIGXFSZ ignored, a write over the limit returns an error instead of ending the
    // process.
    full.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &full);
    Start();
    Load();
    ::setrlimit(RLIMIT_FSIZE, &limit);  // room again
    // There is room again and a new trap to save, so this is where the damaged file would be
    // overwritten if the run had not given up writing to it.
    Place(ObstacleType::Pike, 2);
    Frames(2);
    ::_exit(Logged(*world, "could not be read nor copied; it is left in place") ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Code 0 means that the child found the log line. The files are checked here, in the parent.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(SaveText(), damaged);
  EXPECT_FALSE(std::filesystem::exists(dataDir / "GameData.json.corrupt-1"));
}

// With a disk that takes no writes the saved progress is played, said once, and left as it was.
TEST_F(SavedLayoutTest, ADiskThatTakesNoWritesPlaysTheSavedProgressAndLeavesItAsItWas) {
  Load();
  Place(ObstacleType::Pike, 1);
  Place(ObstacleType::Turn, 9);
  // The level, the money and the two traps are values a fresh start would not give, so finding
  // them again proves that the saved progress was read.
  PrefManager::SetLevel(6);
  PrefManager::SetMoney(321);
  Frames(1);
  Start();  // closes the store cleanly
  const std::string before = SaveText();
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Both limits are 0 and stay so, as this disk never gets room again during the run.
    rlimit full{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &full);
    Start();
    std::vector<std::string> toasts;
    // Attached before the first frame, because the notice may come while the game is still
    // loading.
    beforeFirstFrame = [&] { ActionManager::ShowToastMessage.Add([&](const std::string& m) { toasts.push_back(m); }); };
    Load();
    // A failed EXPECT in the child would not reach the parent, so the exit code carries the
    // result: 1 for wrong level or money, 2 for the traps, 3 for the notice, 4 for the next level
    // and 5 for a repeated notice.
    int code = 0;
    if (PrefManager::GetLevel() != 6 || PrefManager::GetMoney() != 321) code = 1;
    else if (ActionManager::SpawnedObstacleCount() != 2) code = 2;
    else if (toasts != std::vector<std::string>{GameDataController::kCannotSaveToast}) code = 3;
    // From here on the run does what would normally save: a new trap, then a level change.
    Place(ObstacleType::Pike, 3);
    ActionManager::PrepareDataForNextLevel();
    Tandrel::GameManager::Instance()->NextLevel();
    Frames(1);
    // The run goes on in memory: the next level is empty, and no second notice.
    if (code == 0 && (PrefManager::GetLevel() != 7 || ActionManager::SpawnedObstacleCount() != 0)) code = 4;
    if (code == 0 && toasts.size() != 1) code = 5;
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(SaveText(), before);
  // Loads in the parent, which has no limit: the child's level 7 and its empty field existed in
  // memory alone.
  Load();
  EXPECT_EQ(PrefManager::GetLevel(), 6);
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 2);
}

}  // namespace
}  // namespace fieldtest
