/*
 * Checks a pool of particle effects: where an effect appears, how long it stays out, how it starts
 * afresh on reuse, and what the caller gets when none can be made. The fixture registers a
 * template that counts its own use and names it on the manager, because an effect is built from
 * the template with its type's name. Tests mostly take effects through Pop; they go back by a
 * timed return as frames are stepped, 60 to a second, or by an explicit ReturnToPool.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/Managers/ParticleManager.h"

using namespace Tandrel;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vec3;

namespace {

class ParticleManagerTest : public ::testing::Test {
 protected:
  ParticleManagerTest() {
    world.templates().Register("ChibiPopParticle", [this](engine::World& w) -> GameObject& {
      // Rises only when an object is built, so a reuse from the pool leaves it unchanged.
      ++made;
      GameObject& go = w.CreateGameObject("ChibiPopParticle");
      // Differs from the usual scale of 1, so a test can tell whether the template's scale was
      // kept.
      go.transform().SetLocalScale({2, 2, 2});
      auto& particles = go.AddComponent<ParticleSystem>();
      particles.SetSharedMaterial(templateMaterial);
      particles.main.loop = false;
      // Five particles at time 0 give emittedCount a known value after one frame.
      particles.emission.bursts = {{0, 5}};
      return go;
    });
    manager.particles.push_back({"ChibiPopParticle"});
    manager.Initialize();
  }
  // One test switches the sink on, and the setting is static, so it is reset after each test.
  ~ParticleManagerTest() override { Log::SetDevelopmentSink(false); }

  // Puts the arguments in the order the tests vary them. The zero defaults for scale and rotation
  // count as not given.
  ParticleSystem* Pop(Vec3 position, float destroyTime = 1, Vec3 scale = {}, Vec3 rotation = {},
                      engine::Transform* parent = nullptr, const engine::Material* material = nullptr) {
    return manager.GetParticle(ParticleType::ChibiPopParticle, position, scale, rotation, parent, destroyTime,
                               material);
  }

  engine::World world;
  engine::MaterialPtr templateMaterial = engine::MakeMaterial("pop", {1, 1, 1, 1});
  ParticleManager manager;
  int made = 0;
};

}  // namespace

TEST_F(ParticleManagerTest, AnEffectPlaysWhereAskedAndGoesBackAfterItsTime) {
  GameObject& chibi = world.CreateGameObject("Chibi");
  chibi.transform().SetPosition({10, 0, 0});
  ParticleSystem* effect = Pop({1, 2, 3}, 0.5f, {}, {}, &chibi.transform());
  ASSERT_NE(effect, nullptr);
  GameObject& object = effect->gameObject();
  EXPECT_TRUE(object.activeSelf());
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_EQ(object.transform().parent(), &chibi.transform());
  // The parent stands at x = 10, so a position taken as local would give 11 here; the position
  // asked for is in world space.
  EXPECT_EQ(object.transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(object.transform().localScale(), (Vec3{2, 2, 2})) << "a zero scale keeps the template's";
  world.StepFrames(1);
  EXPECT_EQ(effect->emittedCount(), 5);

  // This makes 29 frames, one short of the 30 in 0.5 s; two more cross the return.
  world.StepFrames(28);
  EXPECT_TRUE(object.activeSelf()) << "out for 0.5 s of game time";
  world.StepFrames(2);
  EXPECT_FALSE(object.activeSelf());
  EXPECT_EQ(object.transform().parent(), manager.poolParent.Get());
  EXPECT_EQ(manager.IdleCount(ParticleType::ChibiPopParticle), 1u);

  // Taken again: the same object, started afresh.
  EXPECT_EQ(Pop({0, 0, 0}), effect);
  world.StepFrames(1);
  // A count carried over from the first use would be 10.
  EXPECT_EQ(effect->emittedCount(), 5);
  EXPECT_EQ(made, 1);
}

TEST_F(ParticleManagerTest, ScaleRotationAndMaterialApplyOnlyWhenGiven) {
  auto chibiLook = engine::MakeMaterial("ChibiDead", {0.5f, 0.5f, 0.55f, 1});
  chibiLook->emissionColor = {0.1f, 0.2f, 0.3f, 1};
  ParticleSystem* effect = Pop({}, 1, {3, 3, 3}, {0, 90, 0}, nullptr, chibiLook.get());
  ASSERT_NE(effect, nullptr);
  engine::Transform& t = effect->transform();
  EXPECT_EQ(t.parent(), nullptr);
  EXPECT_EQ(t.localScale(), (Vec3{3, 3, 3}));
  EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(effect->drawnMaterial().color, chibiLook->color);
  EXPECT_EQ(effect->drawnMaterial().emissionColor, chibiLook->emissionColor);
  // The effect is coloured on its own; a write to the shared material would recolour other effects
  // made from the template.
  EXPECT_EQ(templateMaterial->color, (engine::Color{1, 1, 1, 1})) << "the template's shared material is untouched";

  // A second effect at the same time is another object with the template's look.
  ParticleSystem* other = Pop({}, 1, {1e-6f, 0, 0}, {0, 0, 1e-6f});
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, effect);
  // A scale of 1e-6 counts as zero, so the test for "not given" works with a tolerance.
  EXPECT_EQ(other->transform().localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(other->drawnMaterial().color, templateMaterial->color);
}

TEST_F(ParticleManagerTest, MissingTemplatesAndObjectsGiveNone) {
  // Not configured on the asset.
  EXPECT_EQ(manager.GetParticle(ParticleType::Default, {}, {}, {}, nullptr, 1), nullptr);
  // Configured but never registered as a template.
  manager.particles.push_back({"Default"});
  EXPECT_EQ(manager.GetParticle(ParticleType::Default, {}, {}, {}, nullptr, 1), nullptr);
  // A failed take leaves no entry behind in the pool.
  EXPECT_EQ(manager.IdleCount(ParticleType::Default), 0u);

  // An idle effect destroyed by someone else.
  Log::SetDevelopmentSink(true);
  ParticleSystem* effect = Pop({}, 0.1f);
  // The return is due after 6 frames, so ten are enough to make the effect idle.
  world.StepFrames(10);
  ASSERT_EQ(manager.IdleCount(ParticleType::ChibiPopParticle), 1u);
  world.Destroy(&effect->gameObject());
  // This take meets the destroyed entry and gives null instead of building a replacement, so
  // callers have to allow for null even for a known type.
  EXPECT_EQ(Pop({}), nullptr);
  EXPECT_TRUE(world.log().Contains("Particle Null "));
  // The dead entry is gone: the next take makes a fresh one.
  world.StepFrames(1);
  EXPECT_NE(Pop({}), nullptr);
  EXPECT_EQ(made, 2);
}

TEST_F(ParticleManagerTest, AnEarlyReturnDoesNotCutTheNextUseShort) {
  ParticleSystem* effect = Pop({}, 1);
  world.StepFrames(10);
  manager.ReturnToPool({&effect->gameObject(), ParticleType::ChibiPopParticle});
  manager.ReturnToPool({&effect->gameObject(), ParticleType::ChibiPopParticle});
  EXPECT_EQ(manager.IdleCount(ParticleType::ChibiPopParticle), 1u);
  ASSERT_EQ(Pop({}, 1), effect);
  world.StepFrames(55);
  // This is frame 65. The first return was due at 60 and did nothing; the second use began at
  // frame 10, so it ends at 70, within the next six frames.
  EXPECT_TRUE(effect->gameObject().activeSelf());
  world.StepFrames(6);
  EXPECT_FALSE(effect->gameObject().activeSelf());
}

TEST_F(ParticleManagerTest, NamesOfTypesAreKnown) {
  GameObject& pop = world.CreateGameObject("ChibiPopParticle");
  GameObject& other = world.CreateGameObject("ChibiPop");
  EXPECT_TRUE(manager.HasEnumList(pop));
  // The whole name has to match; the beginning of a known name is not enough.
  EXPECT_FALSE(manager.HasEnumList(other));
  EXPECT_EQ(manager.poolParent->gameObject().name(), "ParticlePool");
  EXPECT_TRUE(manager.poolParent->gameObject().hidden());
}
