/*
 * Drives a pool of sound sources, mostly through the ActionManager delegates, and checks when
 * sources are made, reused, returned, silenced or withheld. Initialize registers the manager's
 * functions with ActionManager and makes a holder object in the world, so the world has to exist
 * first and the delegates have to be cleared when a test ends. Time passes only as a test steps
 * the world, at 60 frames a second, so returns to the pool can be pinned to within a few frames.
 * Settings are changed through PrefManager, and their effect is read off the sources themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Audio/AudioPlayer.h"
#include "framework/Scripts/Audio/PoolableSound.h"
#include "framework/Scripts/Audio/SoundFeedback.h"
#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/PrefManager.h"

using namespace Tandrel;
using engine::AudioSource;
using engine::GameObject;

namespace {

// A clip of 0.3 s: with the 0.5 s slack a source is out for 0.8 s, 48 frames at 60 per second.
constexpr int kOutFrames = 48;

// Thirty samples in one channel at 100 per second make the 0.3 s that kOutFrames is worked out
// from, so the two have to change together.
engine::AudioClipPtr Clip() {
  return std::make_shared<engine::AudioClip>("beep", std::vector<float>(30, 0.25f), 1, 100);
}

// Gives each test a fresh world and a manager with a single Default sound. The container asks for
// no ready voices, so the pool starts without sources, and tests that count sources rely on this.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    AudioContainer container;
    container.type = AudioType::Default;
    container.clip = Clip();
    container.clipVolume = 0.8f;
    container.pitchRange = {0.9f, 1.1f};
    manager.sounds.push_back(container);
    manager.Initialize();
  }
  // The delegates are static and outlive the fixture. Clearing them here, before the members are
  // destroyed, keeps the next test from calling into a dead manager.
  ~AudioManagerTest() override { ActionManager::ClearActionManagerData(); }

  // Every audio source in the world, idle or not.
  std::vector<AudioSource*> Sources() const { return world.FindObjectsOfType<AudioSource>(true); }

  // Declared ahead of manager, so it is constructed first and destroyed last.
  engine::World world;
  AudioManager manager;
};

}  // namespace

TEST(AudioManagerVoicesTest, VoicesWaitIdleFromTheWakeUpAndPlaysTakeThemFirst) {
  engine::World world;
  AudioManager manager;
  AudioContainer container;
  container.type = AudioType::Hit;
  container.clip = Clip();
  container.voices = 3;
  manager.sounds.push_back(container);
  manager.Initialize();
  EXPECT_EQ(manager.IdleCount(AudioType::Hit), 3u);
  // The argument true includes inactive objects; without it the waiting voices would not be found.
  const auto ready = world.FindObjectsOfType<AudioSource>(true);
  ASSERT_EQ(ready.size(), 3u);
  for (const AudioSource* s : ready) EXPECT_FALSE(s->gameObject().activeSelf()) << "a ready voice waits inactive";

  std::set<AudioSource*> played;
  // No frame passes between the plays, so none can return in between. Three distinct pointers show
  // that no voice is handed out twice.
  for (int i = 0; i < 3; ++i) played.insert(ActionManager::PlayAudio(AudioType::Hit, true, nullptr));
  EXPECT_EQ(played.size(), 3u);
  EXPECT_EQ(world.FindObjectsOfType<AudioSource>(true).size(), 3u) << "the ready voices were used, none made";
  EXPECT_NE(ActionManager::PlayAudio(AudioType::Hit, true, nullptr), nullptr) << "a fourth at once is made";
  ActionManager::ClearActionManagerData();
}

TEST_F(AudioManagerTest, OverlappingPlaysUseTwoSourcesAndBothComeBack) {
  AudioSource* first = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  // Starting ten frames apart puts the two returns at frames 48 and 58, so each can be observed
  // alone.
  world.StepFrames(10);
  AudioSource* second = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(second->isPlaying());
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 0u);
  EXPECT_EQ(first->gameObject().name(), "beep");
  EXPECT_EQ(first->transform().parent(), manager.poolParent.Get());

  // This reaches frame 47, one short of the first return. Two more frames give 49, with the first
  // source back and the second still out; the ten after that give 59, past the second return at
  // 58.
  world.StepFrames(kOutFrames - 10 - 1);
  EXPECT_TRUE(first->gameObject().activeSelf()) << "still out just before its clip length plus 0.5 s";
  world.StepFrames(2);
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 1u);
  world.StepFrames(10);
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 2u);
  EXPECT_FALSE(second->gameObject().activeSelf());

  // The next two plays reuse them, oldest first; nothing new is made.
  EXPECT_EQ(ActionManager::PlayAudio(AudioType::Default, true, nullptr), first);
  EXPECT_EQ(ActionManager::PlayAudio(AudioType::Default, true, nullptr), second);
  EXPECT_EQ(Sources().size(), 2u);
}

TEST_F(AudioManagerTest, ThePitchIsDrawnFromTheRangeForHubPlaysOnly) {
  std::set<float> pitches;
  // Twenty random draws are most unlikely to agree, so more than one distinct value shows that the
  // pitch really varies.
  for (int i = 0; i < 20; ++i) {
    AudioSource* source = ActionManager::PlayAudio(AudioType::Default, false, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->pitch, 0.9f);
    EXPECT_LE(source->pitch, 1.1f);
    pitches.insert(source->pitch);
  }
  EXPECT_GT(pitches.size(), 1u);

  // The manager's own PlayAudio leaves the pitch as the source has it.
  AudioManager plain;
  // This manager has the same sounds but a holder of its own, so the holder's one child has to be
  // the source made by the play below.
  plain.sounds = manager.sounds;
  plain.Initialize();
  plain.PlayAudio(AudioType::Default, false, nullptr);
  ASSERT_EQ(plain.poolParent->childCount(), 1);
  EXPECT_EQ(plain.poolParent->GetChild(0)->gameObject().GetComponent<AudioSource>()->pitch, 1.0f);
}

TEST_F(AudioManagerTest, PitchWithoutAContainerIsOne) {
  // The list is edited after Initialize and the hub call sees the change, so the container is
  // looked up on each call and not stored at the start.
  manager.sounds.clear();
  EXPECT_EQ(ActionManager::GetRandomPitchValue(AudioType::Default), 1.0f);
  // Equal bounds leave the draw a single possible value, which makes the exact comparison valid.
  manager.sounds.push_back({AudioType::Default, Clip(), {1.25f, 1.25f}, 1, false});
  EXPECT_EQ(ActionManager::GetRandomPitchValue(AudioType::Default), 1.25f);
}

TEST_F(AudioManagerTest, AKeptSourceIsReadyButNotPlayingAndNeverReturns) {
  GameObject& holder = world.CreateGameObject("Speaker");
  // The two false arguments together ask for a source that is not started and has no return
  // scheduled; whoever asked for it keeps it.
  AudioSource* source = ActionManager::GetAudioSource(AudioType::Default, false, &holder.transform(), false);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->gameObject().activeSelf());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->transform().parent(), &holder.transform());
  // This is three times the usual time out, so a scheduled return would have fired by now.
  world.StepFrames(kOutFrames * 3);
  EXPECT_TRUE(source->gameObject().activeSelf());
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 0u);
}

// Returning a source by hand has to make its pending timed return harmless, because the same
// source may be out again on a new play when that time comes.
TEST_F(AudioManagerTest, AnEarlyReturnDoesNotCutTheNextUseShort) {
  AudioSource* source = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  world.StepFrames(5);
  manager.ReturnToPool({source, AudioType::Default});
  manager.ReturnToPool({source, AudioType::Default});  // already idle: nothing changes
  // A second entry for the same source would let two later plays share it, so the count has to
  // stay at 1.
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 1u);
  world.StepFrames(20);
  ASSERT_EQ(ActionManager::PlayAudio(AudioType::Default, true, nullptr), source);
  // The first play's schedule would have fired 23 frames from here.
  world.StepFrames(kOutFrames - 2);
  // This is frame 71. The old return, due at 48, has passed without effect; the second play began
  // at frame 25, so its own return is due at 73, which the next three frames cross.
  EXPECT_TRUE(source->gameObject().activeSelf());
  world.StepFrames(3);
  EXPECT_FALSE(source->gameObject().activeSelf());
}

TEST_F(AudioManagerTest, VolumeFollowsTheSoundSettingIdleOrPlaying) {
  AudioSource* playing = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  AudioSource* idle = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  // Returning one by hand leaves one source idle and one playing, so the volume change is checked
  // in both states.
  manager.ReturnToPool({idle, AudioType::Default});
  ASSERT_EQ(manager.IdleCount(AudioType::Default), 1u);
  ASSERT_TRUE(playing->isPlaying());
  ASSERT_EQ(Sources().size(), 2u);
  EXPECT_FLOAT_EQ(playing->volume, 0.8f);

  PrefManager::SetSoundFXVolume(0.5f);
  // The expected volume is the clip's own 0.8 times the setting of 0.5, which is 0.4. Sources()
  // includes inactive objects, so the idle source is checked too.
  for (AudioSource* source : Sources()) EXPECT_FLOAT_EQ(source->volume, 0.4f) << source->gameObject().name();
  // A music change leaves sound effects alone.
  PrefManager::SetMusicVolume(0.1f);
  for (AudioSource* source : Sources()) EXPECT_FLOAT_EQ(source->volume, 0.4f);
  // New sources start at the stored volume too.
  manager.CreatePoolableSound(AudioType::Default, false, nullptr);
  for (AudioSource* source : Sources()) EXPECT_FLOAT_EQ(source->volume, 0.4f);
}

TEST_F(AudioManagerTest, ClickingAControlPlaysItsSoundAndPressingAloneDoesNot) {
  engine::Canvas& canvas = world.CreateGameObject("Canvas").AddComponent<engine::Canvas>();
  auto& rect = world.CreateGameObject("Button", &canvas.transform()).AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({300, 300});
  rect.gameObject().AddComponent<engine::Image>();
  rect.gameObject().AddComponent<engine::Button>();
  SoundFeedback& feedback = rect.gameObject().AddComponent<SoundFeedback>();
  feedback.audioManager = &manager;
  engine::ScriptedInput& input = engine::InputSystem::Of(world)->scripted();
  const engine::Vec2 centre = engine::ScreenCenter(rect);
  // Steps until the scripted input has run out, then one frame more, so that checks after it see
  // the result of the whole gesture.
  auto play = [&] {
    while (input.busy()) world.Step();
    world.Step();
  };

  input.PressNow(centre);
  play();
  EXPECT_TRUE(Sources().empty()) << "pressed, not yet released";
  input.ReleaseNow(centre);
  play();
  ASSERT_EQ(Sources().size(), 1u);
  EXPECT_TRUE(Sources().front()->isPlaying());

  // With sound effects off a click plays nothing and makes no source.
  world.StepFrames(kOutFrames + 1);
  PrefManager::SetSoundFXActive(false);
  input.TapNow(centre);
  play();
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 1u);
  EXPECT_EQ(Sources().size(), 1u);
}

TEST_F(AudioManagerTest, SoundOffPlaysAndCreatesNothing) {
  PrefManager::SetSoundFXActive(false);
  GameObject& button = world.CreateGameObject("Button");
  SoundFeedback& feedback = button.AddComponent<SoundFeedback>();
  feedback.audioManager = &manager;
  engine::PointerEventData click;
  // The handler is called directly with a default event, so this test needs no canvas, layout or
  // scripted input.
  feedback.OnPointerClick(click);
  // With sound off the hub functions give null, so callers have to check the result before using
  // it.
  EXPECT_EQ(ActionManager::PlayAudio(AudioType::Default, true, nullptr), nullptr);
  EXPECT_EQ(ActionManager::GetAudioSource(AudioType::Default, true, nullptr, true), nullptr);
  manager.PlayAudio(AudioType::Default, true, nullptr);
  EXPECT_TRUE(Sources().empty());

  PrefManager::SetSoundFXActive(true);
  // The same component plays again after the setting comes back; nothing has to be set up anew.
  feedback.OnPointerClick(click);
  ASSERT_EQ(Sources().size(), 1u);
  EXPECT_TRUE(Sources().front()->isPlaying());
}

TEST_F(AudioManagerTest, SwitchingSoundOffSilencesALoopStillPlaying) {
  // Set before the source is asked for, because the source takes its loop flag from the container.
  manager.sounds.front().loop = true;
  AudioSource* loop = ActionManager::GetAudioSource(AudioType::Default, false, nullptr, false);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->loop);
  loop->Play();
  // The setting acts on a source that is already out, through its mute flag. The volume is still
  // 0.8 once sound is back on, so the two are independent.
  PrefManager::SetSoundFXActive(false);
  EXPECT_TRUE(loop->mute);
  PrefManager::SetSoundFXActive(true);
  EXPECT_FALSE(loop->mute);
  EXPECT_FLOAT_EQ(loop->volume, 0.8f);
}

TEST_F(AudioManagerTest, ATypeWithoutClipOrContainerGivesNone) {
  // Covers both ways a type can be silent: no entry in the list, and an entry whose clip is null.
  // Neither may leave a source behind in the world.
  for (bool withContainer : {false, true}) {
    SCOPED_TRACE(withContainer ? "container without clip" : "no container");
    manager.sounds.clear();
    if (withContainer) manager.sounds.push_back({AudioType::Default, nullptr, {1, 1}, 1, false});
    EXPECT_EQ(ActionManager::PlayAudio(AudioType::Default, true, nullptr), nullptr);
    manager.PlayAudio(AudioType::Default, true, nullptr);
    EXPECT_FALSE(manager.GetPooledSound(AudioType::Default, false, nullptr).has_value());
    EXPECT_TRUE(Sources().empty());
  }
}

TEST_F(AudioManagerTest, FrozenGameTimeDisablesSourcesAndHoldsTheirReturn) {
  AudioSource* source = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  engine::Time::SetTimeScale(0);
  // The hub is told after the scale is set, and the sources are expected to follow at once, before
  // a frame has passed.
  ActionManager::OnTimeScaleChanged();
  EXPECT_FALSE(source->enabled());
  // These 96 frames are twice the usual time out, yet none of them count, because game time stands
  // still.
  world.StepFrames(kOutFrames * 2);
  EXPECT_TRUE(source->gameObject().activeSelf()) << "the return waits in game time";
  engine::Time::SetTimeScale(1);
  ActionManager::OnTimeScaleChanged();
  EXPECT_TRUE(source->enabled());
  // The full 48 frames were still to run when time resumed, so 49 are enough for the return.
  world.StepFrames(kOutFrames + 1);
  EXPECT_FALSE(source->gameObject().activeSelf());
}

TEST_F(AudioManagerTest, AWakeUpStartsAFreshListAndItsHubMembersEndWithTheHolder) {
  ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  world.StepFrames(kOutFrames + 1);
  ASSERT_EQ(manager.IdleCount(AudioType::Default), 1u);
  engine::Transform* oldHolder = manager.poolParent.Get();

  // Clearing first means that the Count of 1 below comes from the second Initialize alone.
  ActionManager::ClearActionManagerData();
  manager.Initialize();
  // The source that was idle before is not carried over, as it belongs to the old holder.
  EXPECT_EQ(manager.IdleCount(AudioType::Default), 0u);
  EXPECT_NE(manager.poolParent.Get(), oldHolder);
  EXPECT_EQ(manager.poolParent->gameObject().name(), "AudioPool");
  EXPECT_TRUE(manager.poolParent->gameObject().hidden());
  EXPECT_EQ(ActionManager::PlayAudio.Count(), 1u);

  // The registrations are tied to the holder's life: after it is destroyed and one frame has run,
  // all three delegates are empty.
  world.Destroy(&manager.poolParent->gameObject());
  world.StepFrames(1);
  EXPECT_EQ(ActionManager::PlayAudio.Count(), 0u);
  EXPECT_EQ(ActionManager::GetAudioSource.Count(), 0u);
  EXPECT_EQ(ActionManager::GetRandomPitchValue.Count(), 0u);
}

TEST_F(AudioManagerTest, PlayerPlaysOnEnableOnlyForARealTypeAndOnceWhenItKeepsItsSource) {
  // Removes the real manager's functions, so that the counting function below is the only one to
  // answer.
  ActionManager::ClearActionManagerData();
  std::vector<int> calls;
  ActionManager::PlayAudio.Add([&](AudioType type, bool, engine::Transform*) -> AudioSource* {
    calls.push_back(static_cast<int>(type));
    return nullptr;
  });
  struct Case {
    AudioType type;
    bool returnPoolOnComplete;
    size_t expectedCalls;  // after three enables
  };
  // Default is the only member; a later one stands for any real type.
  const AudioType later = static_cast<AudioType>(1);
  // Default counts as no choice and never plays. Another type plays on each of the three enables
  // when its source goes back to the pool, but only on the first when the player keeps it.
  const Case cases[] = {{AudioType::Default, true, 0}, {later, true, 3}, {later, false, 1}};
  for (const Case& c : cases) {
    calls.clear();
    // Waking is held back so that the fields are set before the player is first enabled; otherwise
    // it would act on its defaults.
    world.SuspendAwake();
    GameObject& object = world.CreateGameObject("Player");
    AudioPlayer& player = object.AddComponent<AudioPlayer>();
    player.audioType = c.type;
    player.returnPoolOnComplete = c.returnPoolOnComplete;
    world.ResumeAwake();
    // ResumeAwake gave the first enable; these two off and on pairs give the second and third.
    object.SetActive(false);
    object.SetActive(true);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(calls.size(), c.expectedCalls) << static_cast<int>(c.type) << " " << c.returnPoolOnComplete;
  }
}

TEST_F(AudioManagerTest, ATypeWithAMinimumIntervalDropsPlaysThatComeSooner) {
  AudioContainer hit;
  hit.type = AudioType::Hit;
  hit.clip = Clip();
  hit.minInterval = 0.1f;
  manager.sounds.push_back(hit);
  struct Step {
    int framesBefore;  // at 60 a second
    bool plays;
  };
  // The interval of 0.1 s is 6 frames. Plays are tried at frames 0, 0, 3, 6 and 12. The one at
  // frame 6 passes although one was refused at frame 3, so the wait runs from the last sound
  // played and not from the last attempt.
  const Step steps[] = {{0, true}, {0, false}, {3, false}, {3, true}, {6, true}};
  for (const Step& step : steps) {
    world.StepFrames(step.framesBefore);
    EXPECT_EQ(ActionManager::PlayAudio(AudioType::Hit, true, nullptr) != nullptr, step.plays)
        << "at " << world.time().time << " s";
  }
  // Types without an interval play every time.
  EXPECT_NE(ActionManager::PlayAudio(AudioType::Default, true, nullptr), nullptr);
  // Follows the play before it within the same frame, which any interval would refuse.
  EXPECT_NE(ActionManager::PlayAudio(AudioType::Default, true, nullptr), nullptr);
}
