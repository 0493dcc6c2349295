/*
 * Moves a gravity-free ball and other objects into and out of a static trigger box, then compares
 * the names each side's TriggerRecorder has collected. Every test moves something or changes a
 * setting first and then runs steps, because overlaps are found during a step and not when a
 * transform is set. The name lists are compared whole, so a repeated, missing or extra enter fails
 * just as a wrong name does.
 */
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// A static trigger zone at the origin and a floating ball outside it.
class TriggerTest : public PhysicsScene {
 protected:
  // Builds the scene anew for each test. Both objects get a recorder, since one overlap is to be
  // reported to each side.
  void SetUp() override {
    GameObject& zone = Object("zone");
    trigger = &Box(zone, {2, 2, 2}, true);
    zoneEvents = &zone.AddComponent<TriggerRecorder>();
    ball = &Object("ball", outside);
    Sphere(*ball, 0.25f);
    body = &Body(*ball, 1, false);
    ballEvents = &ball->AddComponent<TriggerRecorder>();
  }
  using Names = std::vector<std::string>;
  // The zone reaches 1 m from the origin and the ball's radius is 0.25, so at x = 5 they are 3.75
  // m apart.
  const Vec3 outside{5, 0, 0};
  // These pointers only borrow from the scene's world. Once a test has an object destroyed, the
  // pointers to it and its components must not be used again.
  BoxCollider* trigger = nullptr;
  TriggerRecorder* zoneEvents = nullptr;
  GameObject* ball = nullptr;
  Rigidbody* body = nullptr;
  TriggerRecorder* ballEvents = nullptr;
};

TEST_F(TriggerTest, EnterIsReportedOncePerOverlapToBothObjects) {
  Steps(3);
  EXPECT_TRUE(zoneEvents->entered.empty());
  ball->transform().SetPosition({0.5f, 0, 0});
  // Ten steps inside the zone must still give a single enter.
  Steps(10);
  EXPECT_EQ(zoneEvents->entered, Names{"ball"});
  EXPECT_EQ(ballEvents->entered, Names{"zone"});

  ball->transform().SetPosition(outside);
  // These steps let the scene notice that the ball has left; only then does the next move count as
  // a new overlap.
  Steps(3);
  ball->transform().SetPosition({-0.5f, 0.5f, 0});
  Steps(3);
  EXPECT_EQ(zoneEvents->entered, (Names{"ball", "ball"}));
  EXPECT_EQ(ballEvents->entered, (Names{"zone", "zone"}));
}

TEST_F(TriggerTest, ABodyFlyingThroughEntersOnce) {
  ball->transform().SetPosition({-5, 0, 0});
  body->SetVelocity({5, 0, 0});
  // 5 m/s for 2 s covers 10 m in moves of 0.1 m, so the ball is inside the zone for many steps in
  // a row.
  Steps(100);  // across the zone and 5 m beyond
  EXPECT_GT(ball->transform().position().x, 4);
  EXPECT_EQ(zoneEvents->entered, Names{"ball"});
  EXPECT_EQ(ballEvents->entered, Names{"zone"});
}

TEST_F(TriggerTest, DisabledComponentsAreNotCalled) {
  ballEvents->SetEnabled(false);
  ball->transform().SetPosition({0, 0, 0});
  Steps(2);
  EXPECT_EQ(zoneEvents->entered, Names{"ball"});
  EXPECT_TRUE(ballEvents->entered.empty());
}

TEST_F(TriggerTest, ADisabledColliderLeavesAndEntersAgainWhenEnabled) {
  ball->transform().SetPosition({0, 0, 0});
  Steps(2);
  // The ball stays where it is: switching the collider off ends the overlap, and switching it on
  // begins a new one.
  trigger->SetEnabled(false);
  Steps(2);
  trigger->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(zoneEvents->entered, (Names{"ball", "ball"}));
}

// Destroys the other collider's object on contact, at once.
class Crusher : public Component {
 public:
  // Runs while the pair is still being reported, so the code that reports it must cope with one of
  // its objects vanishing midway.
  void OnTriggerEnter(Collider& other) override { gameObject().world().DestroyImmediate(&other.gameObject()); }
};

// Notes each enter in a journal that outlives it.
class Witness : public Component {
 public:
  explicit Witness(std::vector<std::string>& journal) : journal_(journal) {}
  void OnTriggerEnter(Collider& other) override { journal_.push_back(name() + " met " + other.gameObject().name()); }

 private:
  // Kept outside the component because the component is destroyed with its object before the test
  // reads the notes.
  std::vector<std::string>& journal_;
};

TEST_F(TriggerTest, ACallbackDestroyingTheOtherObjectEndsThatPair) {
  Names journal;
  trigger->gameObject().AddComponent<Crusher>();
  ball->AddComponent<Witness>(journal);
  // 0.71 m from the ball's coming place, more than the two radii of 0.25 together, so both touch
  // the zone but not each other.
  GameObject& second = Object("second", {0.5f, 0.5f, 0});
  Sphere(second, 0.25f);
  Body(second, 1, false);
  second.AddComponent<Witness>(journal);
  ball->transform().SetPosition({0, 0, 0});
  Steps(3);
  // The zone heard of both balls and crushed them; no ball heard of the zone after that.
  EXPECT_EQ(zoneEvents->entered, (Names{"ball", "second"}));
  EXPECT_TRUE(journal.empty());
  // Looked up by name, as the fixture's ball pointer no longer points to a live object.
  EXPECT_EQ(world.Find("ball"), nullptr);
  EXPECT_EQ(world.Find("second"), nullptr);
}

TEST_F(TriggerTest, AChildColliderReportsToItsBodyObjectToo) {
  GameObject& rider = Object("rider", {5, 5, 0});
  Body(rider, 1, false);
  auto& riderEvents = rider.AddComponent<TriggerRecorder>();
  // The position is relative to the rider, which puts the hand at {5, 0, 0}, outside the zone. It
  // has a collider but no body of its own, so it belongs to the rider's body.
  GameObject& hand = Object("hand", {0, -5, 0}, &rider);
  Sphere(hand, 0.2f);
  auto& handEvents = hand.AddComponent<TriggerRecorder>();
  Steps(2);
  EXPECT_TRUE(riderEvents.entered.empty());
  rider.transform().SetPosition({0, 5.5f, 0});  // the hand is now inside the zone
  Steps(2);
  EXPECT_EQ(handEvents.entered, Names{"zone"});
  EXPECT_EQ(riderEvents.entered, Names{"zone"});
  // The zone is told of the object that holds the collider, not the one that holds the body, and
  // only once although two recorders on the other side hear of it.
  EXPECT_EQ(zoneEvents->entered, Names{"hand"});
}

// A kinematic body whose collider is off waits outside the simulation; a trigger added to it later
// is carried wherever its transform goes.
TEST_F(TriggerTest, ATriggerAddedToAWaitingBodyGoesWhereTheBodyGoes) {
  GameObject& carrier = Object("carrier", outside + Vec3{0, 3, 0});
  Sphere(carrier).SetEnabled(false);
  Body(carrier).SetIsKinematic(true);
  Steps(2);
  // Sits at the carrier's own position, as a trigger that the waiting body has to take along.
  GameObject& sensor = Object("sensor", {}, &carrier);
  Sphere(sensor, 0.25f, true);
  Steps(2);
  carrier.transform().SetPosition({0, 0.5f, 0});
  Steps(2);
  // The carrier's own collider is still off, so only the sensor is named.
  EXPECT_EQ(zoneEvents->entered, Names{"sensor"});
}

TEST_F(TriggerTest, TwoTriggersMeetWhenOneMoves) {
  GameObject& volume = Object("volume", outside + Vec3{0, 3, 0});
  Sphere(volume, 0.5f, true);
  Body(volume, 1, false).SetIsKinematic(true);
  auto& volumeEvents = volume.AddComponent<TriggerRecorder>();
  // The target is reached by the step, not at once, so the overlap comes from a kinematic move
  // rather than a teleport.
  volume.GetComponent<Rigidbody>()->MovePosition({0, 0.5f, 0});
  Steps(3);
  EXPECT_EQ(volumeEvents.entered, Names{"zone"});
  EXPECT_EQ(zoneEvents->entered, Names{"volume"});
}

TEST_F(TriggerTest, TheCollisionMatrixAppliesToTriggers) {
  trigger->gameObject().SetLayer(8);
  ball->SetLayer(9);
  Physics::IgnoreLayerCollision(8, 9);
  ball->transform().SetPosition({0, 0, 0});
  Steps(3);
  EXPECT_TRUE(zoneEvents->entered.empty());
  // The ball already lies inside the zone; allowing the pair again is enough to make it enter
  // without moving.
  Physics::IgnoreLayerCollision(8, 9, false);
  Steps(2);
  EXPECT_EQ(zoneEvents->entered, Names{"ball"});
}

TEST_F(TriggerTest, StaticCollidersDoNotSetOffStaticTriggers) {
  GameObject& post = Object("post", {0, 0, 0});
  Box(post, {0.5f, 0.5f, 0.5f});
  // The post lies wholly inside the zone, but neither has a body, so the pair gives no event.
  Steps(3);
  EXPECT_TRUE(zoneEvents->entered.empty());
}

}  // namespace
}  // namespace engine::testing
