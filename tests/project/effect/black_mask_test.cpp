/*
 * Drives the black mask through its sequence: fade in, run the effects while the screen is black,
 * wait until they have finished, fade out, then tell the trigger and raise the over event. The
 * tests read the image's alpha, Running and InEffect between steps; Running spans the whole
 * sequence, while InEffect is true during the fades and false once the screen is black. Around
 * this they check refusal, forever mode, a fresh start, components that hold the fade, and effects
 * that move sprites or finish tasks and scene logic on a server.
 */
#include "project/effect/black_mask.h"
#include "project/common.h"

#include "base/system/fresh_start.h"
#include "display/ui/graphics/image.h"
#include "engine/scene/transform.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/tasks/task_notice.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_manager.h"
#include "support/orvanta/memory_tasks.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/scene_world.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Finished as soon as it runs, or only when told.
class CountingEffect : public BlackMaskEffectBase {
  REFLECTED(CountingEffect);

 public:
  // When this is false the mask has to stay black until the test calls SetFinished itself.
  bool finishAtOnce = true;
  int runs = 0;
  void Execute() override {
    ++runs;
    if (finishAtOnce) SetFinished(true);
  }
};
DESCRIBE(CountingEffect, "Tests.Effect");

class CountingTrigger : public Component, public IBlackMaskTrigger {
  REFLECTED(CountingTrigger);

 public:
  int overs = 0;
  // Lets a test act from inside the callback, at the moment the manager reports the end.
  std::function<void()> onOver;
  void OnBlackMaskOver() override {
    ++overs;
    if (onOver) onOver();
  }
};
DESCRIBE(CountingTrigger, "Tests.Effect");

// Both fade times are 0 here, so one step brings black and the next brings clear; tests that need
// a visible fade set their own times in milliseconds.
class BlackMaskTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    const Ptr<SceneObject> object = SceneObject::Create("BlackMask");
    m_Image = object->AddComponent<Image>();
    m_Manager = object->AddComponent<BlackMaskManager>([&](BlackMaskManager& manager) {
      manager.targetGraphic = m_Image;
      manager.fadeInTime = 0;
      manager.fadeOutTime = 0;
    });
    m_Trigger = SceneObject::Create("Trigger")->AddComponent<CountingTrigger>();
    // The event is static and shared by all managers, whereas the trigger's own callback is
    // counted in CountingTrigger; a fresh start raises the first without the second.
    m_OverSubscription = BlackMaskManager::BlackMaskOver.Subscribe([this] { ++m_Overs; });
  }
  Ptr<CountingEffect> AddEffect(bool finishAtOnce = true) {
    return SceneObject::Create("Effect")->AddComponent<CountingEffect>(
        [&](CountingEffect& effect) { effect.finishAtOnce = finishAtOnce; });
  }
  float Alpha() const { return m_Image->Color().a; }

  // Weak references, because the scene owns these objects and a test may destroy them.
  Weak<Image> m_Image;
  Weak<BlackMaskManager> m_Manager;
  Weak<CountingTrigger> m_Trigger;
  int m_Overs = 0;
  Subscription m_OverSubscription;
};

TEST_F(BlackMaskTest, WithNoFadeTimeTheScreenIsBlackForOneFrameWhileTheEffectsRun) {
  const Ptr<CountingEffect> effect = AddEffect();
  // The last two arguments are forever mode and quiet refusal.
  ASSERT_TRUE(m_Manager->StartBlackMask(m_Trigger.Get(), {effect}, false, false));
  EXPECT_TRUE(m_Manager->Running());
  EXPECT_TRUE(m_Manager->InEffect());
  Step();
  EXPECT_EQ(Alpha(), 1);
  EXPECT_EQ(effect->runs, 1);
  EXPECT_FALSE(m_Manager->InEffect());
  Step();
  EXPECT_EQ(Alpha(), 0);
  EXPECT_FALSE(m_Manager->Running());
  EXPECT_EQ(m_Trigger->overs, 1);
  EXPECT_EQ(m_Overs, 1);
  EXPECT_FALSE(effect->Finished()) << "reset for the next sequence";
  EXPECT_FALSE(m_Image->RaycastTarget());
  // More steps show that the effect is not run again after the end.
  Step(3);
  EXPECT_EQ(effect->runs, 1);
}

TEST_F(BlackMaskTest, AFadeRunsOverItsTimeAndWaitsForEveryEffect) {
  m_Manager->fadeInTime = 1000;
  const Ptr<CountingEffect> slow = AddEffect(false);
  // The two numbers are custom fade-in and fade-out times in milliseconds. A negative one falls
  // back to the manager's, so -1 gives 1000 here, while 200 replaces the manager's 0.
  m_Manager->StartBlackMask(m_Trigger.Get(), {AddEffect(), slow}, -1, 200, false, false);
  StepSeconds(0.5);
  // 500 of 1000 ms gives an alpha of 0.5; the tolerance allows for whole frames.
  EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
  EXPECT_TRUE(m_Image->RaycastTarget()) << "touches are taken while it fades";
  StepSeconds(0.6);
  EXPECT_EQ(Alpha(), 1);
  EXPECT_EQ(slow->runs, 1);
  StepSeconds(2);
  EXPECT_EQ(Alpha(), 1) << "one effect is still working";
  EXPECT_FALSE(m_Manager->InEffect()) << "black, for the story points that wait on it";
  slow->SetFinished(true);
  // The fade-out starts from here: 100 of 200 ms leaves about half.
  StepSeconds(0.1);
  EXPECT_NEAR(Alpha(), 0.5f, 0.15f) << "the custom fade-out of 200 ms";
  EXPECT_TRUE(m_Manager->InEffect()) << "what follows the mask waits for the fade-out";
  StepSeconds(0.2);
  EXPECT_EQ(Alpha(), 0);
  EXPECT_EQ(m_Overs, 1);
  EXPECT_EQ(m_Manager->fadeOutTime, 0) << "the default is untouched";
}

TEST_F(BlackMaskTest, CustomTimesOfZeroCutTheManagersFades) {
  m_Manager->fadeInTime = 1000;
  m_Manager->fadeOutTime = 1000;
  const Ptr<CountingEffect> effect = AddEffect();
  // Zero counts as a time of its own, unlike -1: the manager's 1000 ms are not used, and the
  // screen is black after one step.
  m_Manager->StartBlackMask(m_Trigger.Get(), {effect}, 0, 0, false, false);
  Step();
  EXPECT_EQ(Alpha(), 1);
  EXPECT_EQ(effect->runs, 1);
  Step();
  EXPECT_EQ(Alpha(), 0);
  EXPECT_FALSE(m_Manager->Running());
}

TEST_F(BlackMaskTest, ForeverStaysBlackUntilEnded) {
  m_Manager->EndBlackMask();  // outside forever mode: nothing
  EXPECT_FALSE(m_Manager->Running());
  m_Manager->StartBlackMask(m_Trigger.Get(), {}, true, true);
  // With no effects and no fade the mask would be gone after two steps; forever mode holds it for
  // all ten.
  Step(10);
  EXPECT_EQ(Alpha(), 1);
  EXPECT_FALSE(m_Manager->InEffect()) << "story points learn that it is black";
  // Ending starts the fade-out and does not clear at once: InEffect turns true again, and the next
  // step completes the fade of 0 ms.
  m_Manager->EndBlackMask();
  EXPECT_TRUE(m_Manager->InEffect());
  Step();
  EXPECT_EQ(Alpha(), 0);
  EXPECT_FALSE(m_Manager->Running());
}

// A story's mask whose login is lost (the server away mid-story) must not stay black over the next login, which
// brings the story back on its own: neither in the middle of its fade nor once black.
TEST_F(BlackMaskTest, AFreshStartLiftsTheMaskAtOnceAndFinishesNothing) {
  m_Manager->fadeInTime = 600;
  // With a fade of 600 ms, 0.3 seconds lands in the middle at about 0.5, and 2.0 seconds is long
  // since black, held by forever mode.
  for (const double cutAfter : {0.3, 2.0}) {
    SCOPED_TRACE(cutAfter);
    const Ptr<CountingEffect> effect = AddEffect();
    ASSERT_TRUE(m_Manager->StartBlackMask(m_Trigger.Get(), {effect}, true, true));
    StepSeconds(cutAfter);
    ASSERT_GT(Alpha(), 0.3f);
    ASSERT_TRUE(m_Image->RaycastTarget());
    // Taken anew in each round, since the event count keeps growing while the trigger's count must
    // stay at 0.
    const int overs = m_Overs;
    // The checks follow without a step: the mask has to be lifted inside this call.
    FreshStart::Raise();
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(m_Image->RaycastTarget()) << "the screen takes touches again";
    EXPECT_FALSE(m_Manager->Running());
    EXPECT_FALSE(m_Manager->InEffect()) << "a point that waits for the fade goes on";
    EXPECT_EQ(m_Overs, overs + 1) << "the screens learn that it is gone";
    StepSeconds(1);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(m_Trigger->overs, 0) << "nothing behind it finished";
    EXPECT_FALSE(effect->Finished());
  }
  // A different trigger is accepted, which it would not be if the manager still held the old one
  // as running.
  const Ptr<CountingTrigger> next = SceneObject::Create("Next")->AddComponent<CountingTrigger>();
  ASSERT_TRUE(m_Manager->StartBlackMask(next.Get(), {}, false, false)) << "the next login's story begins its own";
  StepSeconds(1);
  EXPECT_EQ(Alpha(), 0);
  EXPECT_EQ(next->overs, 1);
}

TEST_F(BlackMaskTest, APreventComponentFreezesTheFadeAndRestartsItWhenItLeaves) {
  m_Manager->fadeInTime = 1000;
  m_Manager->StartBlackMask(m_Trigger.Get(), {}, false, false);
  StepSeconds(0.5);
  const float frozen = Alpha();
  const Ptr<BlackMaskPrevent> prevent = SceneObject::Create("Prevent")->AddComponent<BlackMaskPrevent>();
  // The component enters the story manager's list by being enabled and leaves it when disabled;
  // while it is there the alpha stands still.
  EXPECT_TRUE(StoryManager::PreventList().Contains(Weak<RefCounted>(prevent)));
  StepSeconds(1);
  EXPECT_EQ(Alpha(), frozen);
  prevent->SetEnabled(false);
  EXPECT_TRUE(StoryManager::PreventList().Empty());
  // A fade that went on from where it stopped would still be near 0.5 after this step.
  Step();
  EXPECT_LT(Alpha(), 0.05f) << "the fade starts again from clear";
  // A full second is needed again; the fade-out of 0 ms fits into the rest.
  StepSeconds(1.1);
  EXPECT_EQ(m_Overs, 1);
}

TEST_F(BlackMaskTest, ASecondTriggerIsRefusedAndTheSameOneRestarts) {
  int starts = 0;
  const Subscription counting = BlackMaskManager::BlackMaskStart.Subscribe([&] { ++starts; });
  const Ptr<CountingTrigger> other = SceneObject::Create("Other")->AddComponent<CountingTrigger>();
  const Ptr<CountingEffect> first = AddEffect(false);
  // Without a trigger nothing starts and no start event is raised.
  EXPECT_FALSE(m_Manager->StartBlackMask(nullptr, {}, false, false));
  ASSERT_TRUE(m_Manager->StartBlackMask(m_Trigger.Get(), {first}, false, false));
  // The last argument asks for a quiet refusal; the same call with false below logs an error.
  EXPECT_FALSE(m_Manager->StartBlackMask(other.Get(), {}, false, true));
  EXPECT_TRUE(TakeErrors().empty()) << "quiet";
  EXPECT_FALSE(m_Manager->StartBlackMask(other.Get(), {}, false, false));
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"黑幕效果执行中触发了另一个黑幕"});
  EXPECT_EQ(starts, 1) << "a refused start says nothing";
  Step();
  EXPECT_EQ(first->runs, 1);
  const Ptr<CountingEffect> second = AddEffect();
  // A start by the running trigger replaces the sequence, so the first effect, which does not
  // finish, no longer holds the screen black.
  EXPECT_TRUE(m_Manager->StartBlackMask(m_Trigger.Get(), {second}, 0.0f, 0.0f, false, false));
  EXPECT_EQ(starts, 2) << "the same trigger starts again";
  Step(2);
  EXPECT_EQ(second->runs, 1);
  // One end for two starts: the replaced sequence reports nothing.
  EXPECT_EQ(m_Trigger->overs, 1) << "the new list replaced the unfinished one";
  EXPECT_EQ(other->overs, 0);
}

TEST_F(BlackMaskTest, TheTriggerHearsOfTheEndWhileTheSequenceStillRuns) {
  const Ptr<CountingTrigger> other = SceneObject::Create("Other")->AddComponent<CountingTrigger>();
  bool runningWhenTold = false, startedFromThere = true;
  // The start is tried inside the callback. Running is still true at that moment, so another
  // trigger is turned away and logged as it would be in the middle of a fade.
  m_Trigger->onOver = [&] {
    runningWhenTold = m_Manager->Running();
    startedFromThere = m_Manager->StartBlackMask(other.Get(), {}, false, false);
  };
  ASSERT_TRUE(m_Manager->StartBlackMask(m_Trigger.Get(), {}, false, false));
  Step(2);
  EXPECT_TRUE(runningWhenTold);
  EXPECT_FALSE(startedFromThere) << "another trigger while one runs";
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"黑幕效果执行中触发了另一个黑幕"});
  EXPECT_FALSE(m_Manager->Running());
  EXPECT_EQ(m_Overs, 1);
}

TEST_F(BlackMaskTest, AnEffectWithoutItsTargetOrPlayerLogsAndLetsTheMaskFadeOut) {
  const auto position = SceneObject::Create("Move")->AddComponent<BlackMaskEffectSetSpritePosition>();
  const auto offset = SceneObject::Create("Offset")->AddComponent<BlackMaskEffectSetSpritePositionOffset>();
  // Neither effect can do its work, yet both have to finish; an unfinished one would keep the
  // screen black.
  m_Manager->StartBlackMask(m_Trigger.Get(), {position, offset}, false, false);
  Step(2);
  const std::vector<std::string> errors = TakeErrors();
  // One error per effect, in the order of the list, with the object's path in the text.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("目标变换组件不存在: Persistent/Move"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("执行时未找到玩家对象: Persistent/Offset"), std::string::npos) << errors[1];
  EXPECT_FALSE(m_Manager->Running());
  EXPECT_EQ(Alpha(), 0);
}

TEST_F(BlackMaskTest, ASpritePositionEffectMovesItsTarget) {
  const Ptr<SceneObject> sprite = SceneObject::Create("Sprite");
  const auto move = SceneObject::Create("Move")->AddComponent<BlackMaskEffectSetSpritePosition>(
      [&](BlackMaskEffectSetSpritePosition& effect) {
        effect.targetTransform = sprite->GetTransform();
        effect.targetPosition = {3, 4, 0};
      });
  // Invoked directly, with no mask running, so the move and the finished state belong to the
  // effect alone.
  move->Invoke();
  EXPECT_EQ(sprite->GetTransform()->Position(), (Vec3{3, 4, 0}));
  EXPECT_TRUE(move->Finished());
  // After a reset the effect can serve another sequence; the manager leaves its effects in the
  // same state when a mask ends.
  move->ResetState();
  EXPECT_FALSE(move->Finished());
}

TEST_F(BlackMaskTest, AnOverTaskEffectWithoutATaskLogsAndFinishes) {
  const auto over = SceneObject::Create("Over")->AddComponent<BlackMaskEffectOverTask>();
  over->Execute();
  EXPECT_TRUE(over->Finished());
  // The single effect complains about the missing task, while the empty lists below have nothing
  // to complain about.
  EXPECT_EQ(TakeErrors().size(), 1u);
  const auto many = SceneObject::Create("Many")->AddComponent<BlackMaskEffectOverTaskMultiple>();
  many->Execute();
  EXPECT_TRUE(many->Finished()) << "an empty list has nothing to wait for";
  const auto logics = SceneObject::Create("Logics")->AddComponent<BlackMaskEffectFinishSceneLogicMultiple>();
  logics->Execute();
  EXPECT_TRUE(logics->Finished());
}

/// Tasks 7 and 8 complete, with a server that the test answers.
class BlackMaskTaskTest : public orvanta::TaskTest {
 protected:
  // Logs in with both tasks and has their completion confirmed. The requests are cleared last, so
  // that the tests see just what their effects ask for.
  void SetUp() override {
    catalogue->hasServer = true;
    catalogue->rows[7] = {};
    catalogue->rows[8] = {};
    LogIn({orvanta::MakeTask(7), orvanta::MakeTask(8)});
    catalogue->reply(true);  // both complete at once, with no counters
    Settle();
    catalogue->requests.clear();
    const Ptr<SceneObject> object = SceneObject::Create("BlackMask");
    image = object->AddComponent<Image>();
    manager = object->AddComponent<BlackMaskManager>([&](BlackMaskManager& made) {
      made.targetGraphic = image;
      made.fadeInTime = 0;
      made.fadeOutTime = 0;
    });
  }
  Weak<Image> image;
  Weak<BlackMaskManager> manager;
};

TEST_F(BlackMaskTaskTest, ATaskThatCannotBeOverIsLoggedAndTheMaskStillEnds) {
  const auto one = SceneObject::Create("Over")->AddComponent<BlackMaskEffectOverTask>(
      [](BlackMaskEffectOverTask& effect) { effect.taskTid = 7; });
  const auto both = SceneObject::Create("Both")->AddComponent<BlackMaskEffectOverTaskMultiple>(
      [](BlackMaskEffectOverTaskMultiple& effect) { effect.taskTid = {7, 8}; });
  const Ptr<CountingTrigger> trigger = SceneObject::Create("Trigger")->AddComponent<CountingTrigger>();
  // The effect for several tasks sends one request that names them both, not one per task.
  for (const auto& [effect, request] :
       {std::pair<Ptr<BlackMaskEffectBase>, std::string>{one, "Over 7/0"}, {both, "Over 7/0 8/0"}}) {
    manager->StartBlackMask(trigger.Get(), {effect}, false, false);
    Step(3);
    Settle();
    // Takes the requests and leaves the list empty, so the second round is compared with its own
    // request alone.
    EXPECT_EQ(std::exchange(catalogue->requests, {}), std::vector<std::string>{request});
    EXPECT_TRUE(manager->Running()) << request << ": black until the server answers";
    // The server refuses. The effect logs this and finishes all the same, since a task that stays
    // open must not leave the screen black.
    catalogue->reply(false);
    Settle();
    Step(3);
    EXPECT_FALSE(manager->Running()) << request;
    EXPECT_EQ(image->Color().a, 0) << request;
    const std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u) << request;
    EXPECT_NE(errors[0].find("黑幕中完成任务失败，Persistent/"), std::string::npos) << errors[0];
  }
  EXPECT_EQ(trigger->overs, 2);
}

TEST_F(BlackMaskTaskTest, ATaskAlreadyOverAsksNothingAndTheMaskEnds) {
  const auto over = SceneObject::Create("Over")->AddComponent<BlackMaskEffectOverTask>(
      [](BlackMaskEffectOverTask& effect) { effect.taskTid = 7; });
  const Ptr<CountingTrigger> trigger = SceneObject::Create("Trigger")->AddComponent<CountingTrigger>();
  // The server reports task 7 as over before the mask starts, so the effect finishes without a
  // request or an answer.
  catalogue->push({{orvanta::MakeTask(7, orvanta::TaskState::Over)}, {{7, {0}}}});
  Settle();
  manager->StartBlackMask(trigger.Get(), {over}, false, false);
  Step(3);
  Settle();
  EXPECT_TRUE(catalogue->requests.empty());
  EXPECT_FALSE(manager->Running());
  EXPECT_EQ(trigger->overs, 1);
}

TEST_F(BlackMaskTest, TheTriggerRendererUsesItsOwnFadeTimesAndPulsesItsStorage) {
  Start<>();
  m_Manager->fadeOutTime = 1000;
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  const Ptr<DPStorageForBool> storage = object->AddComponent<DPStorageForBool>();
  // The renderer has its own 300 ms against the manager's 1000, and 0.32 seconds of waiting lies
  // between the two.
  const Ptr<DRBlackMaskTrigger> trigger = object->AddComponent<DRBlackMaskTrigger>([&](DRBlackMaskTrigger& each) {
    each.m_OverStateStorage = storage;
    each.fadeOutTime = 300;
  });
  trigger->Do();
  EXPECT_TRUE(m_Manager->Running());
  // While its mask runs, the renderer stands in the list that holds task notices back; it has to
  // leave when the mask is over.
  EXPECT_TRUE(DRTaskNotice::PreventList().Contains(Weak<RefCounted>(trigger)));
  Step();
  StepSeconds(0.32);
  EXPECT_FALSE(m_Manager->Running()) << "300 ms, not the manager's 1000";
  EXPECT_TRUE(DRTaskNotice::PreventList().Empty());
  EXPECT_EQ(m_Manager->fadeOutTime, 1000);
  EXPECT_TRUE(Cast<Boolean>(storage->Value())->Value()) << "pulsed false, then true";
}

TEST_F(BlackMaskTest, TheTriggerRendererWithoutAManagerNamesItselfAndPulsesNothing) {
  Start<>();
  Destroy(m_Manager->Owner());
  // The step comes before Do, so that the renderer finds no manager.
  Step();
  const Ptr<SceneObject> object = SceneObject::Create("Trigger");
  const Ptr<DPStorageForBool> storage = object->AddComponent<DPStorageForBool>();
  const Ptr<DRBlackMaskTrigger> trigger =
      object->AddComponent<DRBlackMaskTrigger>([&](DRBlackMaskTrigger& each) { each.m_OverStateStorage = storage; });
  trigger->Do();
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::AllOf(testing::HasSubstr("There is no black mask manager"),
                                                                testing::HasSubstr("Trigger"))));
  // With no mask there is no end to take the renderer off the list again, so it must not be left
  // there.
  EXPECT_TRUE(DRTaskNotice::PreventList().Empty());
  const Ptr<Boolean> over = Cast<Boolean>(storage->Value());
  // Both a missing value and false are accepted; only true would mean a pulse.
  EXPECT_FALSE(over && over->Value());
}

// Boots a ship scene with a player in it, which the offset effect needs as its target.
class BlackMaskAboard : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP);
    Boot();
    Settle(SceneCode::SHIP);
  }
};

TEST_F(BlackMaskAboard, AnOffsetEffectMovesThePlayerByItsOffset) {
  const Ptr<SpriteBase> player = As<SpriteBase>(Manager()->GetPlayer());
  ASSERT_TRUE(player);
  // Read before the move, so the check does not depend on where the scene puts the player: from
  // (5, 5, 0) it would expect (7, 4, 0).
  const Vec3 from = player->Position();
  const auto offset = SceneObject::Create("Offset")->AddComponent<BlackMaskEffectSetSpritePositionOffset>(
      [](BlackMaskEffectSetSpritePositionOffset& effect) { effect.offset = {2, -1, 0}; });
  offset->Invoke();
  EXPECT_EQ(player->Position(), (from + Vec3{2, -1, 0}));
  EXPECT_TRUE(offset->Finished());
}

/// Scene logic 55 is task 5's counter; 56 is a counter of no task.
class BlackMaskSceneLogic : public GameLogicTest {
 protected:
  // Adds two counters for completed scene logics, linked to 55 and 56, and a task that needs the
  // first to reach 1. The text extends the base content, so its tables remain.
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table CounterTable
  Logic55 = 7701  type=CounterTypeCode.COMPLETE_SCENE_LOGIC link=["55"]
  Logic56 = 7702  type=CounterTypeCode.COMPLETE_SCENE_LOGIC link=["56"]
table TaskTable
  5  counter=[Logic55] counter_value=[1]
    )");
  }
};

TEST_F(BlackMaskSceneLogic, FinishingASceneLogicFinishesTheEffectOnceItIsCounted) {
  // Task 5 is active from the login on, so the counter of logic 55 belongs to a running task.
  LogIn({}, {MakeTask(5)});
  Step(2);
  const auto logic = SceneObject::Create("Logic")->AddComponent<BlackMaskEffectFinishSceneLogic>(
      [](BlackMaskEffectFinishSceneLogic& effect) { effect.sceneLogicTid = 55; });
  logic->Execute();
  // The effect waits for the report to be counted, so it is checked after things have settled.
  Settle();
  EXPECT_TRUE(logic->Finished());
}
TEST_F(BlackMaskSceneLogic, FinishingSeveralSceneLogicsFinishesTheEffectOnceEachIsReported) {
  LogIn({}, {MakeTask(5)});
  Step(2);
  // Mixes a logic that a task counts with one that none does; the effect has to finish for both.
  const auto logics = SceneObject::Create("Logics")->AddComponent<BlackMaskEffectFinishSceneLogicMultiple>(
      [](BlackMaskEffectFinishSceneLogicMultiple& effect) { effect.sceneLogicTids = {55, 56}; });
  logics->Execute();
  EXPECT_FALSE(logics->Finished()) << "the reports are still out";
  Settle();
  EXPECT_TRUE(logics->Finished());
  // Counter 7702 belongs to no task and still reaches 1, so logic 56 was really reported. It is
  // read on the worker.
  EXPECT_EQ(OnWorker([] { return TaskCounterManager::Instance()->GetCounter(7702)->Value(); }), 1);
}
}  // namespace
}  // namespace project
