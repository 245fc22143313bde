/*
 * Runs tweens through real engine frames and checks the values they write, the order of their
 * actions and when they stop being active. Most tests animate one number on a shared object
 * through a getter and a setter, while others move transforms or let a component chain tweens.
 * Actions append to a shared list that a test takes and compares after stepping. The expected
 * frame counts rest on the default frame, which covers a tween of 0.02 seconds in one step and
 * needs three for 0.05.
 */
#include "display/tween/tween.h"
#include "display/common.h"

#include "support/engine/engine_test.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Four = std::array<float, 4>;

std::vector<std::string> s_Story;
// Taking the story empties it, so a check sees only what was added since the last one. Nothing
// else clears it between tests, so a test that fills it must also take it before it ends.
std::vector<std::string> TakeStory() { return std::exchange(s_Story, {}); }

/// A colour or a number with a getter and a setter, as a material's would be.
class Swatch : public RefCounted {
 public:
  Rgba color;
  float value = 0;
  Vec2 offset;
  Vec3 point;
};

class TweenTest : public EngineTest {
 protected:
  // Some tests end with tweens still running, and their getters and setters capture this fixture.
  // They are dropped here, while the swatch still exists, since members are destroyed only after
  // this body has run.
  ~TweenTest() override { Tweens::Clear(); }

  Ref<Tween> Fade(Rgba to, float seconds) {
    Ref<Tween> tween = Tweens::To<Rgba>({swatch, [this] { return swatch->color; }},
                                        {swatch, [this](Rgba color) { swatch->color = color; }}, to, seconds);
    tween->SetTarget(swatch);
    return tween;
  }
  // Goes from whatever the value is when the tween begins, not when it is made, to the given
  // number. Unlike Fade it sets no target.
  Ref<Tween> Count(float to, float seconds) {
    return Tweens::To<float>({swatch, [this] { return swatch->value; }},
                             {swatch, [this](float value) { swatch->value = value; }}, to, seconds);
  }

  Ref<Swatch> swatch = Make<Swatch>();
};

TEST_F(TweenTest, EveryKindOfValueGoesTheEasedWayAndEndsExactly) {
  const Ptr<SceneObject> parent = SceneObject::Create("Parent");
  // The offset parent tells local from world positions: a local x of 3 must read as 103 in the
  // world, and a world move to 104 must end at a local 4.
  parent->GetTransform()->SetLocalPosition({100, 0, 0});
  const Ptr<Transform> transform = SceneObject::Create("Box", parent)->GetTransform();
  transform->SetLocalScale({2, 2, 2});
  swatch->color = {0, 0, 0, 1};

  struct Case {
    std::string name;
    // Called inside the loop, after the reset, so that a tween starts from the reset values and
    // not from where the case before it ended.
    std::function<Ref<Tween>()> start;
    std::function<Four()> read;
    Four half, end;
  };
  // The default ease has covered three quarters of the way at half the time.
  const std::vector<Case> cases = {
      {"float", [&] { return Count(8, 1); }, [&] { return Four{swatch->value, 0, 0, 0}; }, {6, 0, 0, 0}, {8, 0, 0, 0}},
      {"Vec2",
       [&] {
         return Tweens::To<Vec2>({swatch, [&] { return swatch->offset; }},
                                 {swatch, [&](Vec2 v) { swatch->offset = v; }}, {4, -4}, 1);
       },
       [&] { return Four{swatch->offset.x, swatch->offset.y, 0, 0}; },
       {3, -3, 0, 0},
       {4, -4, 0, 0}},
      {"Vec3",
       [&] {
         return Tweens::To<Vec3>({swatch, [&] { return swatch->point; }}, {swatch, [&](Vec3 v) { swatch->point = v; }},
                                 {4, 8, 12}, 1);
       },
       [&] { return Four{swatch->point.x, swatch->point.y, swatch->point.z, 0}; },
       {3, 6, 9, 0},
       {4, 8, 12, 0}},
      {"colour",
       [&] { return Fade({1, 1, 0, 1}, 1); },
       [&] { return Four{swatch->color.r, swatch->color.g, swatch->color.b, swatch->color.a}; },
       {0.75f, 0.75f, 0, 1},
       {1, 1, 0, 1}},
      {"local position",
       [&] { return Tweens::MoveLocal(transform, {4, 0, 0}, 1); },
       [&] { return Four{transform->LocalPosition().x, transform->Position().x, 0, 0}; },
       {3, 103, 0, 0},
       {4, 104, 0, 0}},
      {"world position",
       [&] { return Tweens::Move(transform, {104, 0, 0}, 1); },
       [&] { return Four{transform->LocalPosition().x, transform->Position().x, 0, 0}; },
       {3, 103, 0, 0},
       {4, 104, 0, 0}},
      {"local scale",
       [&] { return Tweens::ScaleLocal(transform, {6, 6, 2}, 1); },
       [&] { return Four{transform->LocalScale().x, transform->LocalScale().y, transform->LocalScale().z, 0}; },
       {5, 5, 2, 0},
       {6, 6, 2, 0}},
      {"local scale x",
       [&] { return Tweens::ScaleLocalX(transform, 6, 1); },
       [&] { return Four{transform->LocalScale().x, transform->LocalScale().y, 0, 0}; },
       {5, 2, 0, 0},
       {6, 2, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one swatch and one transform. The scale is reset to 2, not 0, so the halfway
    // value also proves the start: 2 + 0.75 * (6 - 2) = 5.
    swatch->value = 0;
    swatch->offset = {};
    swatch->point = {};
    swatch->color = {0, 0, 0, 1};
    transform->SetLocalPosition({});
    transform->SetLocalScale({2, 2, 2});
    const Ref<Tween> tween = test.start();
    StepSeconds(0.5);
    const Four half = test.read();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(half[i], test.half[i], 1e-4f) << i;
    // This makes 1.1 seconds in all, past the duration of 1. The end value must then be hit
    // exactly, hence the plain equality where halfway allowed a tolerance.
    StepSeconds(0.6);
    EXPECT_EQ(test.read(), test.end);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_TRUE(tween->IsComplete());
  }
}

TEST_F(TweenTest, ACurveEasesItAndADelayHoldsItsStartUntilItBegins) {
  swatch->value = 1;
  const Ref<Tween> tween = Count(11, 1);
  tween->SetEase(Curve::Linear(0, 0, 1, 1)).SetDelay(0.5f);
  StepSeconds(0.2);
  swatch->value = 2;  // the start value is read as the tween begins
  // 0.48 seconds have passed, just short of the delay of 0.5, so nothing has been written over the
  // 2 yet.
  StepSeconds(0.28);
  EXPECT_EQ(swatch->value, 2);
  EXPECT_FALSE(tween->IsPlaying());
  StepSeconds(0.52);
  // One second less the delay leaves half the duration: 2 + 0.5 * (11 - 2) = 6.5. Had the start
  // been read when the tween was made, from 1, it would be 6.
  EXPECT_NEAR(swatch->value, 6.5f, 1e-3f);
  EXPECT_NEAR(tween->Elapsed(), 0.5f, 1e-4f);

  const Ref<Tween> overshoot = Count(10, 1);
  swatch->value = 0;
  // The curve rises to 1.5 at half time, and the result isn't clamped to the target: 0 + 1.5 * 10
  // = 15.
  overshoot->SetEase({{{0, 0}, {0.5f, 1.5f}, {1, 1}}});
  // Both tweens write the same value, so the older one has to go before the newer one can be
  // measured.
  tween->Kill();
  StepSeconds(0.5);
  EXPECT_NEAR(swatch->value, 15, 1e-3f);
}

TEST_F(TweenTest, ATweenWithAStepActionRunsToItsEndOnItsOwn) {
  swatch->value = 0;
  const Ref<Tween> tween = Count(10, 1);
  int steps = 0;
  tween->OnStep([&] { ++steps; }).OnComplete([] { s_Story.push_back("complete"); });
  StepSeconds(1.5);
  EXPECT_GT(steps, 1);
  EXPECT_THAT(TakeStory(), ElementsAre("complete"));
  EXPECT_EQ(swatch->value, 10);
  EXPECT_FALSE(tween->IsActive());
}

// Frame times that add up to the duration may fall short of it by a rounding; up to a hundred-thousandth of a second
// short still ends the tween.
TEST_F(TweenTest, AFrameShortOfTheEndByARoundingEndsIt) {
  for (const float shortBy : {0.5e-5f, 1e-5f}) {
    SCOPED_TRACE(shortBy);
    swatch->value = 0;
    const Ref<Tween> tween = Count(10, 0.25f);
    // One frame of a chosen length, such as 0.24999 for a tween of 0.25. It must count as the end
    // and write the exact target, not a value just below it.
    StepFrames(1, 0.25f - shortBy);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_EQ(swatch->value, 10);
  }
}

TEST_F(TweenTest, KillingRunsOnlyTheKillActionAndCompletingJumpsToTheEndFirst) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    swatch->value = 0;
    const Ref<Tween> tween = Count(10, 1);
    // OnComplete adds to a list, so both completions are expected to run. The value is noted
    // inside the actions to show that the jump to the end comes before them.
    tween->OnStep([] { s_Story.push_back("step"); })
        .OnComplete([this] { s_Story.push_back(Format("first at {0}", swatch->value)); })
        .OnComplete([] { s_Story.push_back("second"); })
        .OnKill([this] { s_Story.push_back(Format("killed at {0}", swatch->value)); });
    StepFrames(1);
    EXPECT_THAT(TakeStory(), ElementsAre("step"));
    // The value after one frame depends on the ease and the frame length, so it is read here
    // instead of being written into the expectation.
    const float reached = swatch->value;
    tween->Kill(complete);
    if (complete) {
      // Completing takes one last step at the end value, which is the leading "step", then runs
      // the completions in the order they were added, and the kill action last.
      EXPECT_THAT(TakeStory(), ElementsAre("step", "first at 10", "second", "killed at 10"));
    } else {
      EXPECT_THAT(TakeStory(), ElementsAre(Format("killed at {0}", reached)));
    }
    EXPECT_TRUE(tween->CompletionActions().empty());
    // Inert from now on: nothing runs again, nothing restarts it, and it leaves the running tweens.
    tween->Kill(true);
    tween->Restart();
    tween->Complete();
    StepSeconds(2);
    EXPECT_THAT(TakeStory(), IsEmpty());
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, ANaturalEndRunsTheCompletionsInOrderAndThenTheKillAction) {
  const Ref<Tween> tween = Count(1, 0.05f);
  tween->OnComplete([] { s_Story.push_back("a"); }).OnComplete([] { s_Story.push_back("b"); }).OnKill([] {
    s_Story.push_back("kill");
  });
  // Two frames stop short of 0.05 seconds; the third passes it.
  StepFrames(2);
  EXPECT_THAT(TakeStory(), IsEmpty());
  StepFrames(1);
  EXPECT_THAT(TakeStory(), ElementsAre("a", "b", "kill"));
  EXPECT_EQ(swatch->value, 1);
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndWaitsOutTheDelayAgain) {
  swatch->value = 2;
  const Ref<Tween> tween = Count(12, 1);
  tween->SetEase(Curve::Linear(0, 0, 1, 1)).SetDelay(0.2f);
  StepSeconds(0.7);
  // 0.7 seconds less the delay of 0.2 is half the duration: 2 + 0.5 * (12 - 2) = 7.
  EXPECT_NEAR(swatch->value, 7, 1e-3f);
  tween->Restart();
  // Restart writes the start value at once, before any frame, and the value then stays there
  // through the delay.
  EXPECT_EQ(swatch->value, 2);
  StepSeconds(0.2);
  EXPECT_EQ(swatch->value, 2);
  StepSeconds(0.5);
  EXPECT_NEAR(swatch->value, 7, 1e-3f);

  // A restarted tween has begun: a delay set now waits for the next restart.
  tween->Restart();
  tween->SetDelay(2);
  // The wait is still the old 0.2 seconds, so the value reaches 7 again. After the next Restart
  // the delay of 2 holds, and 1.5 seconds aren't enough to leave the start.
  StepSeconds(0.7);
  EXPECT_NEAR(swatch->value, 7, 1e-3f);
  tween->Restart();
  StepSeconds(1.5);
  EXPECT_EQ(swatch->value, 2);
}

// Completed before its first frame, a tween has begun all the same: restarted in its completion, it goes back to where
// it stood and runs from there.
TEST_F(TweenTest, ATweenCompletedBeforeItsFirstFrameRestartsFromWhereItStood) {
  swatch->value = 3;
  const Ref<Tween> early = Count(13, 1);
  bool restarted = false;
  early->SetEase(Curve::Linear(0, 0, 1, 1)).OnComplete([&] {
    // The flag lets only the first completion restart the tween; without it the tween would start
    // over at each end.
    if (!std::exchange(restarted, true)) early->Restart();
  });
  early->Complete();
  // Complete runs the completion before it returns, so the restart has already put back the 3.
  // Half a second later it is 3 + 0.5 * (13 - 3) = 8.
  EXPECT_EQ(swatch->value, 3);
  StepSeconds(0.5);
  EXPECT_NEAR(swatch->value, 8, 1e-3f);
}

// A leg of an endless flicker starts the next leg when it completes; it is killed after that, and its kill action
// must see that it no longer owns the flicker, or the shared material list would go back to its pool under the
// running leg.
class Flicker : public Component {
  REFLECTED(Flicker);

 public:
  Rgba color;
  Ref<Tween> current;
  int listsReturned = 0;
  int legs = 0;

  void Begin() { Leg({1, 0, 0, 1}, {0, 0, 1, 1}); }
  // The kill action finds this leg still in `current`, so this is the one way out that counts a
  // returned list.
  void Stop() {
    if (current) current->Kill();  // its kill action clears `current`
  }

 private:
  // The start colour is captured, not read from `color`, so a leg runs between its two given
  // colours whatever was written meanwhile.
  void Leg(Rgba from, Rgba to) {
    ++legs;
    Ref<Tween> leg = Tweens::To<Rgba>({this, [from] { return from; }}, {this, [this](Rgba c) { color = c; }}, to, 0.1f);
    // A plain pointer, used only for comparing. A Ref captured in the tween's own actions would
    // make the tween hold itself.
    Tween* self = leg.Get();
    leg->SetTarget(this)
        .OnComplete({this,
                     [this, self, from, to] {
                       // Cleared before the next leg is made, as Leg puts that one in `current`.
                       // When the kill action of the ended leg then runs, `current` is no longer
                       // `self`, and no list is returned.
                       if (current.Get() == self) current = nullptr;
                       Leg(to, from);
                     }})
        .OnKill({this, [this, self] {
                   if (current.Get() == self) {
                     current = nullptr;
                     ++listsReturned;
                   }
                 }});
    current = leg;
  }
};
DESCRIBE(Flicker, "Test");

TEST_F(TweenTest, AFlickerRestartsItselfAndHandsItsListOnFromLegToLeg) {
  const Ptr<Flicker> flicker = SceneObject::Create("Sprite")->AddComponent<Flicker>();
  flicker->Begin();
  // Held so that the first leg can still be asked about after it has ended and `current` has moved
  // on.
  const Ref<Tween> first = flicker->current;
  StepSeconds(0.1);
  EXPECT_EQ(flicker->color, (Rgba{0, 0, 1, 1}));
  EXPECT_FALSE(first->IsActive());
  ASSERT_TRUE(flicker->current);
  EXPECT_FALSE(Same(flicker->current, first));
  EXPECT_EQ(flicker->listsReturned, 0);

  StepSeconds(0.08);  // the second leg took its first step a frame after the first ended
  EXPECT_EQ(flicker->legs, 2);
  EXPECT_NE(flicker->color, (Rgba{1, 0, 0, 1}));
  StepFrames(1);
  EXPECT_EQ(flicker->color, (Rgba{1, 0, 0, 1}));
  // The second leg's completion has already made the third within the same frame.
  EXPECT_EQ(flicker->legs, 3);
  StepSeconds(1);
  EXPECT_GT(flicker->legs, 8);
  // Ended legs leave the running tweens, so however many have run, only the current one is
  // counted.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_EQ(flicker->listsReturned, 0);

  flicker->Stop();
  EXPECT_EQ(flicker->listsReturned, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenKilledOrRestartedInItsOwnCompletion) {
  // Killed there: the kill action runs once, the completions after it do not, and the next leg runs.
  const Ref<Tween> killed = Count(1, 0.02f);
  Ref<Tween> next;
  killed->OnComplete([&] {
    s_Story.push_back("complete");
    killed->Kill();
    // Made while the tweens are being stepped, this one doesn't take part in the frame that makes
    // it. It is still active after that frame, and the next one brings it from 1 to 0.
    next = Count(0, 0.02f);
  });
  killed->OnComplete([] { s_Story.push_back("never"); });
  killed->OnKill([] { s_Story.push_back("kill"); });
  StepFrames(1);
  EXPECT_THAT(TakeStory(), ElementsAre("complete", "kill"));
  EXPECT_FALSE(killed->IsActive());
  EXPECT_TRUE(next->IsActive());
  StepFrames(1);
  EXPECT_EQ(swatch->value, 0);

  // Restarted there: the same tween runs again, and is not ended.
  int rounds = 0;
  const Ref<Tween> again = Count(5, 0.04f);
  again->OnComplete([&] {
    // Rounds one and two restart and the third lets the tween end. At two frames a round that
    // takes six frames, with the kill action held back until the last.
    if (++rounds < 3) again->Restart();
  });
  again->OnKill([] { s_Story.push_back("kill"); });
  StepFrames(2);
  EXPECT_EQ(rounds, 1);
  EXPECT_TRUE(again->IsActive());
  EXPECT_THAT(TakeStory(), IsEmpty());
  StepFrames(4);
  EXPECT_EQ(rounds, 3);
  EXPECT_THAT(TakeStory(), ElementsAre("kill"));
}

TEST_F(TweenTest, CompletingEveryTweenOnATarget) {
  const Ptr<Transform> boat = SceneObject::Create("Boat")->GetTransform();
  const Ptr<Transform> other = SceneObject::Create("Other")->GetTransform();
  for (const bool withActions : {true, false}) {
    SCOPED_TRACE(withActions);
    boat->SetLocalPosition({});
    const Ref<Tween> move = Tweens::MoveLocal(boat, {5, 0, 0}, 1);
    const Ref<Tween> scale = Tweens::ScaleLocal(boat, {3, 3, 3}, 1);
    const Ref<Tween> elsewhere = Tweens::MoveLocal(other, {5, 0, 0}, 1);
    move->OnStep([] { s_Story.push_back("step"); }).OnComplete([] { s_Story.push_back("complete"); });
    scale->OnKill([] { s_Story.push_back("kill"); });
    StepFrames(1);
    // Drops the "step" of the ordinary frame, so that the check below sees only what CompleteAll
    // causes.
    TakeStory();
    // Returns how many tweens it completed. Without actions the values still jump to their ends,
    // but the step, completion and kill actions stay silent.
    EXPECT_EQ(Tweens::CompleteAll(boat, withActions), 2);
    EXPECT_EQ(boat->LocalPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(boat->LocalScale(), (Vec3{3, 3, 3}));
    if (withActions) {
      EXPECT_THAT(TakeStory(), ElementsAre("step", "complete", "kill"));
    } else {
      EXPECT_THAT(TakeStory(), IsEmpty());
    }
    EXPECT_FALSE(move->IsActive());
    // The tween on the other transform has a different target and must be left running.
    EXPECT_TRUE(elsewhere->IsActive());
    EXPECT_EQ(Tweens::CompleteAll(boat, withActions), 0);
    elsewhere->Kill();
  }
}

TEST_F(TweenTest, ItGoesOnWhileItsObjectIsInactiveAndEndsSilentlyWithIt) {
  const Ptr<SceneObject> panel = SceneObject::Create("Panel");
  const Ref<Tween> tween = Tweens::MoveLocal(panel->GetTransform(), {1, 0, 0}, 0.1f);
  tween->OnComplete([] { s_Story.push_back("complete"); }).OnKill([] { s_Story.push_back("kill"); });
  panel->SetActive(false);
  StepSeconds(0.1);
  EXPECT_EQ(panel->GetTransform()->LocalPosition(), (Vec3{1, 0, 0}));
  EXPECT_THAT(TakeStory(), ElementsAre("complete", "kill"));

  const Ref<Tween> doomed = Tweens::MoveLocal(panel->GetTransform(), {2, 0, 0}, 1);
  doomed->OnComplete([] { s_Story.push_back("complete"); }).OnKill([] { s_Story.push_back("kill"); });
  StepFrames(1);
  // Losing its object ends the tween without completing it: neither the completion nor the kill
  // action runs, unlike with Kill.
  Destroy(panel);
  StepFrames(2);
  EXPECT_FALSE(doomed->IsActive());
  EXPECT_FALSE(doomed->IsComplete());
  EXPECT_THAT(TakeStory(), IsEmpty());
}

class ValueWriter : public Component {
  REFLECTED(ValueWriter);

 public:
  Ref<Swatch> swatch;
  float seenLate = -1;

 private:
  // Writes a value that no tween here produces, so `seenLate` tells whether the tweens stepped
  // between the updates and the late updates.
  void OnUpdate() override { swatch->value = 100; }
  void OnLateUpdate() override { seenLate = swatch->value; }
};
DESCRIBE(ValueWriter, "Test");

TEST_F(TweenTest, TweensStepAfterUpdatesInTheOrderTheyWereMade) {
  const Ptr<ValueWriter> writer = SceneObject::Create("Writer")->AddComponent<ValueWriter>();
  writer->swatch = swatch;
  const Ref<Tween> first = Count(1, 1);
  const Ref<Tween> second = Count(2, 1);
  // A curve that stays at 1 puts a tween on its target from its first step. A late value of 2 then
  // means that the second tween wrote last; 1 would mean the reverse order, and 100 that the
  // tweens ran before the update.
  first->SetEase(Curve::Linear(0, 1, 1, 1));
  second->SetEase(Curve::Linear(0, 1, 1, 1));
  StepFrames(1);
  EXPECT_EQ(writer->seenLate, 2);
  EXPECT_EQ(swatch->value, 2);
}

TEST_F(TweenTest, BadDurationsAndDelaysAreRefused) {
  EXPECT_THROW(Count(1, -1), Error);
  // NaN compares false with everything, so a check for less than zero wouldn't catch it.
  EXPECT_THROW(Count(1, std::numeric_limits<float>::quiet_NaN()), Error);
  EXPECT_THROW(Count(1, 1)->SetDelay(-0.5f), Error);
  // A duration of zero is allowed and ends on the first frame at the target value.
  const Ref<Tween> instant = Count(3, 0);
  StepFrames(1);
  EXPECT_EQ(swatch->value, 3);
  EXPECT_TRUE(instant->IsComplete());
}

}  // namespace
}  // namespace display
