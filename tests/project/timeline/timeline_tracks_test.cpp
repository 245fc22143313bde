/*
 * Runs the project's timeline tracks against small staged scenes and checks what they leave on the
 * bound object: its transform, active state, global variables, player control, behaviour tree,
 * sounds and animator state. A test writes its tracks as JSON, Stage wraps them in a timeline and
 * a scene and loads both, and the test then plays and steps by quarter seconds. What is set on the
 * actor between Stage and Play is the state a track starts from and may give back. Two tests call
 * the blending helpers directly, without playing a timeline.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/audio/sound.h"
#include "display/audio/sound_components.h"
#include "display/timeline/timeline_director.h"
#include "engine/assets/assets.h"
#include "engine/assets/scenes.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/data_structure/reference.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/player_control/player_control_manager.h"
#include "project/timeline/timeline_common.h"
#include "support/display/steady_wave.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class TimelineTracks : public RuntimeTest {
 protected:
  /// The tracks called "actor" are bound to the director's child, which stands at (10, 0, 0).
  void Stage(std::string_view tracks) {
    // The fragment begins inside the TimelineDirector's braces. Its "}}" closes the director and
    // the components, after which it adds the children; the wrapper closes the stage, the object
    // map and the root. Another fragment must balance its braces in the same way.
    Stage(tracks, R"("bindings": [["actor", "Actor"]]}},
      "children": {"Actor": {"components": {"Transform": {"position": [10, 0, 0]}}}})");
    // Only this overload sets the actor. After a direct call of the other one, Position() would
    // read the actor of an earlier stage, or none.
    actor = director->Owner()->Child(0);
  }
  /// Each stage has a timeline of its own: one that is loaded already would be given again under its name.
  void Stage(std::string_view tracks, std::string_view bindingsAndChildren) {
    const std::string name = Format("stage{0}", m_Stages++);
    content.Write(name + ".timeline", Format(R"({{"tracks": [{0}]}})", tracks));
    content.Write(name + ".scene", Format(R"({{"objects": {{"Stage": {{
      "components": {{"TimelineDirector": {{"timeline": "{0}", {1}}}}}}})",
                                          name, bindingsAndChildren));
    director = Scenes::Load(name)->Roots().at(0)->FindComponent<TimelineDirector>();
  }
  // The first frame after Play evaluates time 0, so n steps reach (n - 1) x 0.25: three steps
  // stand at 0.5, and three more at 1.25. The expected values below count on this.
  static void StepQuarters(int count) { StepFrames(count, 0.25); }
  Vec3 Position() const { return actor->GetTransform()->Position(); }

  TempContent content;
  // Weak, because the loaded scene owns these objects; a test can destroy them and see the handle
  // turn empty.
  Weak<TimelineDirector> director;
  Weak<SceneObject> actor;

 private:
  int m_Stages = 0;
};

TEST_F(TimelineTracks, TheWeightRuleSkipsOnlyZero) {
  EXPECT_TRUE(IsWeightSkipped(0));
  EXPECT_TRUE(IsWeightSkipped(-0.0f));
  EXPECT_FALSE(IsWeightSkipped(1e-30f));
  EXPECT_FALSE(IsWeightSkipped(1e-40f)) << "a subnormal weight still takes part";
  // The smallest subnormal, about 1.4e-45, counts as zero while 1e-40 does not, so the test for
  // zero has a tiny tolerance rather than being an exact comparison.
  EXPECT_TRUE(IsWeightSkipped(std::numeric_limits<float>::denorm_min()));
  EXPECT_FALSE(IsWeightSkipped(0.5f));
}

TEST_F(TimelineTracks, APositionClipBlendsWithWhereTheObjectStood) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 4, 0], "duration": 1, "easeIn": 1}]})");
  director->Play();
  StepQuarters(2);  // 0 and 0.25: weight 0.25
  // The share the clip leaves, 1 - 0.25, goes to the position at the start: x = 0.5 + 7.5 = 8, and
  // y = 0.25 x 4 + 0.75 x 0 = 1.
  EXPECT_NEAR(Position().x, 0.25f * 2 + 0.75f * 10, 1e-4f);
  EXPECT_NEAR(Position().y, 1, 1e-4f);
  StepQuarters(3);
  EXPECT_EQ(Position(), (Vec3{2, 4, 0})) << "at weight 1, exactly the clip's";
}

TEST_F(TimelineTracks, OverlappingWeightsLeaveANegativeShareAndTheWorldPositionWinsATie) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 0, 0], "duration": 1},
    {"$type": "Project.Timeline.Transform.TransformLocalRotationClip", "localRotation": [0, 0, 30], "duration": 1}]})");
  director->Play();
  StepQuarters(1);
  // The rotation clip's weight counts in the total although it holds no position: 1 x 2 + (1 - 2)
  // x 10 = -8. The shares are not normalised.
  EXPECT_EQ(Position().x, 2 - 10) << "W = 2, so the snapshot counts -1";
  // The starting angle is 0, so its share of -1 adds nothing and the clip's 30 comes out whole.
  EXPECT_EQ(actor->GetTransform()->LocalAngles().z, 30);

  // A second stage gives a fresh actor at x = 10, so the first timeline's result does not leak
  // into this snapshot.
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 0, 0], "duration": 1},
    {"$type": "Project.Timeline.Transform.TransformLocalPositionClip", "localPosition": [7, 0, 0], "duration": 1}]})");
  director->Play();
  StepQuarters(1);
  // Both clips weigh 1. Had the local one won, the result would be 7 - 10 = -3.
  EXPECT_EQ(Position().x, 2 - 10) << "the world position, not the local one";
}

TEST_F(TimelineTracks, AMoveClipTravelsFromTheSnapshotAndOvershootsPastItsEnd) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformMoveClip", "position": [20, 0, 0], "duration": 1}]})");
  director->Play();
  StepQuarters(3);  // 0, 0.25, 0.5
  // Halfway through the clip: 10 + 0.5 x (20 - 10) = 15.
  EXPECT_NEAR(Position().x, 15, 1e-4f);
  StepQuarters(3);
  EXPECT_EQ(Position().x, 20) << "kept after the clip";
}

// Bound to a camera that a virtual camera leads, the track moves the virtual camera, and blends with where the view
// stood rather than with the camera's own place.
TEST_F(TimelineTracks, ABoundCameraIsMovedThroughItsVirtualCamera) {
  const std::pair<const char*, Vec3> cases[] = {
      // 0.25 x (6, 2, -10) + 0.75 x the view's (2, 2, -10).
      {R"("TransformPositionClip", "position": [6, 2, -10])", {3, 2, -10}},
      // The snapshot's local position is the camera's shifted to the view: (2, 2, -10). The value, 0.25 x (4, 0, 0)
      // + 0.75 x that, goes to the virtual camera as it would to a local position of its own.
      {R"("TransformLocalPositionClip", "localPosition": [4, 0, 0])", {2.5f, 1.5f, -7.5f}},
  };
  for (const auto& [clip, expected] : cases) {
    // The case text opens with a quote that substr(1) drops, so that the clip's name joins the
    // prefix "Project.Timeline.Transform." inside one JSON string. The quote at its front serves
    // only to keep the case readable as JSON.
    Stage(Format(R"({{"$type": "Project.Timeline.Transform.TransformTrack", "name": "eye", "clips": [
      {{"$type": "Project.Timeline.Transform.{0}, "duration": 1, "easeIn": 1}}]}})",
                 std::string_view(clip).substr(1)),
          R"("bindings": [["eye", "Eye"]]}},
      "children": {"Eye": {"components": {"Transform": {"position": [10, 0, -10]}, "Camera": {}, "CameraBrain": {}}},
                   "Virtual": {"components": {"Transform": {"position": [2, 2, -10]}, "VirtualCamera": {}}}})");
    const Ptr<Transform> eye = director->Owner()->Child(0)->GetTransform();
    const Ptr<Transform> virtualCamera = director->Owner()->Child(1)->GetTransform();
    // One frame before Play lets the brain take up the virtual camera, so that there is a view to
    // blend from.
    StepQuarters(1);
    // This sets the camera's own place apart from its view. Blending from the camera would give x
    // = 0.25 x 6 + 0.75 x 10 = 9 in the first case, not 3.
    eye->SetPosition({10, 0, -10});  // the camera stands away from its view until the camera's next update
    director->Play();
    StepQuarters(2);  // 0 and 0.25: weight 0.25
    EXPECT_NEAR(Distance(virtualCamera->Position(), expected), 0, 1e-4f) << clip;
    EXPECT_NEAR(Distance(eye->Position(), expected), 0, 1e-4f) << clip << ": the camera follows its view";
    Destroy(director->Owner());
    // The destruction goes through before the next case stages another camera, which would
    // otherwise share the scene with this one.
    StepFrames(1);
  }
}

class GlobalVariableTracks : public TimelineTracks {
 protected:
  void SetUp() override {
    // The base comes first, since the variable store is created in the runtime it sets up.
    TimelineTracks::SetUp();
    SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
    ASSERT_TRUE(GlobalVariable::Instance());
  }
  template <class T>
  Ref<T> Declare(int64_t id, typename T::ValueType value) {
    const Ref<T> variable = T::New(value);
    GlobalVariable::Declare(id, variable);
    // Returns what the store holds under the id, not the local variable, so the assertions read
    // the object that the clips write to.
    return Cast<T>(GlobalVariable::GetVariable(id));
  }
};

TEST_F(GlobalVariableTracks, ALoneClipWritesA64BitValueExactlyAndOverlapsRoundHalfToEven) {
  const auto tid = Declare<Int64>(0x7100000000000001, 0);
  const auto count = Declare<Int64>(0x7100000000000002, 0);
  // JSON has no hexadecimal numbers, so the ids stand here in decimal: 0x7100000000000001 is
  // 8142508126285856769, and the next id is one more.
  Stage(R"({"$type": "Project.Timeline.GlobalVariable.GlobalVariableTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableInt64Clip", "variableId": 8142508126285856769,
     "value": 9007199254740993, "duration": 1, "revertAfterOver": false},
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableInt64Clip", "variableId": 8142508126285856770,
     "value": 3, "start": 1, "duration": 1, "easeOut": 1},
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableInt64Clip", "variableId": 8142508126285856770,
     "value": 4, "start": 1, "duration": 1, "easeIn": 1, "revertAfterOver": false}]})");
  director->Play();
  StepQuarters(1);
  // The value is 2^53 + 1, the first whole number a double cannot hold.
  EXPECT_EQ(tid->Value(), 9007199254740993) << "not rounded through a float or a double";
  // Seven frames in all. The second clip is halfway through its ease out and the third halfway
  // through its ease in: 0.5 x 3 + 0.5 x 4 = 3.5.
  StepQuarters(6);  // 1.5: both at 0.5
  EXPECT_EQ(count->Value(), 4) << "3.5 to the even 4";
}

TEST_F(GlobalVariableTracks, OverlappingBoolsSumAndTheStopRestoresTheGamesLatestValue) {
  const auto flag = Declare<Boolean>(0x7100000000000003, false);
  const auto ratio = Declare<Double>(0x7100000000000004, 0);
  Stage(R"({"$type": "Project.Timeline.GlobalVariable.GlobalVariableTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableBooleanClip", "variableId": 8142508126285856771,
     "value": true, "duration": 2},
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableDoubleClip", "variableId": 8142508126285856772,
     "value": 0.8, "duration": 2, "easeIn": 1, "revertAfterOver": false},
    {"$type": "Project.Timeline.GlobalVariable.GlobalVariableBooleanClip", "variableId": 8142508126285856771,
     "value": false, "duration": 2}]})");
  director->Play();
  StepQuarters(3);  // 0.5
  // Two clips share the variable, true and false at weight 1 each. The weighted sum decides, so
  // the false clip does not cancel the true one, although it comes later in the list.
  EXPECT_TRUE(flag->Value()) << "1 + 0 at full weight";
  // Half of the clip's 0.8 and half of the starting 0.
  EXPECT_NEAR(ratio->Value(), 0.4, 1e-9);
  flag->SetValue(false);  // the game changes it meanwhile
  StepQuarters(1);
  // The clip writes on every frame it covers, so the game's change lasts only until the next one.
  EXPECT_TRUE(flag->Value());
  StepQuarters(8);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_FALSE(flag->Value()) << "back to the game's value, not the one before the timeline";
}

TEST_F(TimelineTracks, AnInactivationTrackHidesDuringClipsAndShowsBetween) {
  Stage(R"({"$type": "Project.Timeline.Inactivation.InactivationTrack", "name": "actor",
    "m_PostPlaybackState": "Revert", "clips": [{"start": 0.5, "duration": 0.5}]})");
  // Hidden after staging but before Play: this is the state that "Revert" has to find again.
  actor->SetActive(false);
  director->Play();
  StepQuarters(1);
  EXPECT_TRUE(actor->ActiveSelf()) << "no clip: shown, though it was hidden";
  // These frames are 0.25 and 0.5; the clip covers its own start, so the object is hidden on the
  // second.
  StepQuarters(2);
  EXPECT_FALSE(actor->ActiveSelf());
  StepQuarters(4);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_FALSE(actor->ActiveSelf()) << "reverted to hidden";
}

TEST_F(TimelineTracks, AnInactivationTrackThatEndsActiveShowsItsObjectHiddenToTheEnd) {
  Stage(R"({"$type": "Project.Timeline.Inactivation.InactivationTrack", "name": "actor",
    "m_PostPlaybackState": "Active", "clips": [{"start": 0, "duration": 0.5}]})");
  // The clip fills the timeline from its start to its end, so no frame during play shows the
  // object. It is the end state that brings it back.
  director->Play();
  StepQuarters(1);
  EXPECT_FALSE(actor->ActiveSelf());
  StepQuarters(4);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_TRUE(actor->ActiveSelf());
}

// The clip is over long before the timeline: the end alone decides what the object is left as. It starts hidden, so
// that a revert differs from what the frames past the clip left.
TEST_F(TimelineTracks, AnInactivationTrackLeavesItsObjectAsItsPostPlaybackStateSays) {
  for (const auto& [state, shown] :
       {std::pair{"Inactive", false}, std::pair{"LeaveAsIs", true}, std::pair{"Revert", false}}) {
    SCOPED_TRACE(state);
    // The second track has no binding. Its one-second clip merely keeps the timeline running after
    // the inactivation clip ends at 0.25, so that the frames past the clip can be told from the
    // end.
    Stage(Format(R"({{"$type": "Project.Timeline.Inactivation.InactivationTrack", "name": "actor",
      "m_PostPlaybackState": "{0}", "clips": [{{"start": 0, "duration": 0.25}}]}},
      {{"$type": "Project.Timeline.Transform.TransformTrack", "clips": [
        {{"$type": "Project.Timeline.Transform.TransformMoveClip", "duration": 1}}]}})",
                 state));
    actor->SetActive(false);
    director->Play();
    // Frames 0 and 0.25. A clip does not cover its own end, so the second frame already lies past
    // it.
    StepQuarters(2);
    ASSERT_TRUE(director->IsPlaying());
    EXPECT_TRUE(actor->ActiveSelf()) << "past the clip";
    StepQuarters(4);
    EXPECT_FALSE(director->IsPlaying());
    EXPECT_EQ(actor->ActiveSelf(), shown);
  }
}

TEST_F(TimelineTracks, ADestroyTrackTakesItsObjectWithTheTimeline) {
  Stage(R"({"$type": "Project.Timeline.Destroy.DestroyTrack", "name": "actor", "clips": [{"start": 5, "duration": 1}]},
    {"$type": "Project.Timeline.Transform.TransformTrack", "clips": [
      {"$type": "Project.Timeline.Transform.TransformMoveClip", "duration": 0.5}]})");
  // A handle of the test's own, to watch the object expire.
  const Weak<SceneObject> bound = actor;
  director->Play();
  StepQuarters(1);
  // The destroy clip starts at 5 and the timeline stops at 0, so the clip is never reached: the
  // stop itself destroys the object.
  director->Stop();
  // The destruction shows only once a frame has passed.
  StepQuarters(1);
  EXPECT_FALSE(bound);
}

TEST_F(TimelineTracks, ThePlayerMayOperateOnlyUnderAllowingClipsAndGetsItsStateBackAtTheStop) {
  Start<PlayerControlManager>();
  const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
  Stage(R"({"$type": "Project.Timeline.PlayerControl.PlayerControlTrack", "name": "actor", "clips": [
      {"$type": "Project.Timeline.PlayerControl.PlayerControlClip", "allow": true, "start": 0.5, "duration": 0.5}]},
    {"$type": "Project.Timeline.Transform.TransformTrack", "clips": [
      {"$type": "Project.Timeline.Transform.TransformMoveClip", "duration": 2}]})");
  // The manager allows operation at this point, and that is the state given back at the end. The
  // unbound two-second move clip keeps the timeline going past the control clip, which ends at 1.
  director->Play();
  StepQuarters(1);
  EXPECT_FALSE(manager->IsAllowOperation()) << "no clip weighs a half";
  StepQuarters(2);  // 0.5
  EXPECT_TRUE(manager->IsAllowOperation());
  StepQuarters(3);  // 1.25: the clip is over, the timeline is not
  EXPECT_FALSE(manager->IsAllowOperation());
  StepQuarters(4);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_TRUE(manager->IsAllowOperation()) << "as it was when the timeline began";

  // The state differs from the one before the first play, so a snapshot kept from then would
  // wrongly allow operation after this stop. It has to be taken anew at each start.
  manager->ForbidOperation();
  director->Play();
  StepQuarters(3);
  EXPECT_TRUE(manager->IsAllowOperation());
  // Stopped at 0.5, in the middle of the allowing clip: an early stop gives the state back just as
  // the natural end does.
  director->Stop();
  EXPECT_FALSE(manager->IsAllowOperation()) << "forbidden again, as it was when the timeline began";
}

TEST_F(TimelineTracks, ABehaviourTreeTrackRunsTheTreeOnATieAndAtTheStop) {
  Stage(
      R"({"$type": "Project.Timeline.SpriteBehaviorTreeState.SpriteBehaviorTreeStateTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.SpriteBehaviorTreeState.SpriteBehaviorTreeStateClip", "state": false, "duration": 1},
    {"$type": "Project.Timeline.SpriteBehaviorTreeState.SpriteBehaviorTreeStateClip", "state": true, "duration": 0.5}]})");
  // The component is added after the scene has loaded, so the track has to look for it no earlier
  // than Play.
  const Ptr<SpriteAlive> sprite = actor->AddComponent<SpriteAlive>();
  director->Play();
  StepQuarters(1);
  // Equal weights fall to running the tree, although the off clip is listed first.
  EXPECT_TRUE(sprite->BehaviorTreeState()) << "on 1, off 1";
  StepQuarters(2);  // 0.5: only the off clip
  EXPECT_FALSE(sprite->BehaviorTreeState());
  StepQuarters(4);
  EXPECT_FALSE(director->IsPlaying());
  // The end sets the tree running whatever the last clip said; the off clip was the last one to
  // cover a frame.
  EXPECT_TRUE(sprite->BehaviorTreeState());
  for (const std::string& error : TakeErrors())  // the sprite's fight finds no tables here
    EXPECT_NE(error.find("FightAttributeTypeTable"), std::string::npos) << error;
}

// Reals add by their weights and take the integer out of exactness; text is left to the caller; an empty value only
// opens its entry, which reads as nothing of a type it cannot be.
TEST(TimelineBlend, RealsBlendByWeightTextIsRefusedAndAnEmptyValueOnlyOpensItsEntry) {
  TimelineBlendMap map;
  EXPECT_TRUE(map.Add(1, Any(int64_t{4}), 0.5f));
  EXPECT_TRUE(map.Add(1, Any(2.0), 0.25f));
  const TimelineBlendMap::Entry& mixed = map.Entries().At(1);
  // 0.5 x 4 + 0.25 x 2.0 = 2.5. The weights add up to 0.75, and the sum is not divided by them.
  EXPECT_EQ(mixed.As(typeid(double)).Get<double>(), 2.5);
  // Rounding half up would give 3 here, so this value tells the two rules apart.
  EXPECT_EQ(mixed.As(typeid(int64_t)).Get<int64_t>(), 2) << "rounded half to even";
  EXPECT_TRUE(mixed.As(typeid(bool)).Get<bool>());
  // Refusal leaves no entry behind, so a caller can handle text in its own way without first
  // clearing the map.
  EXPECT_FALSE(map.Add(2, Any(std::string("x")), 1));
  EXPECT_FALSE(map.Entries().Contains(2));
  EXPECT_TRUE(map.Add(3, Any(), 1));
  ASSERT_TRUE(map.Entries().Contains(3));
  // The count tells an entry that has only been opened from one that holds values.
  EXPECT_EQ(map.Entries().At(3).count, 0);
  EXPECT_FALSE(map.Entries().At(3).As(typeid(std::string)).HasValue());
}

TEST_F(TimelineTracks, TheDominantKeyWeighsMostTogetherAndATieKeepsTheFirst) {
  const auto pick = [](std::vector<std::pair<int, float>> keyed) {
    std::vector<MixerInput> inputs;
    // The key travels in the time field, because the picker takes its keys from a function of the
    // input; the lambda below reads it back as an int.
    for (const auto& [key, weight] : keyed) inputs.push_back({.weight = weight, .time = static_cast<double>(key)});
    return DominantPick<int>(inputs, [](const MixerInput& input) { return static_cast<int>(input.time); });
  };
  EXPECT_EQ(pick({{1, 0.3f}, {2, 0.7f}}), 2);
  // Key 1 gathers 0.4 + 0.4 = 0.8 against 0.6, although no single input of it outweighs key 2.
  EXPECT_EQ(pick({{1, 0.4f}, {2, 0.6f}, {1, 0.4f}}), 1) << "the repeated key adds up";
  EXPECT_EQ(pick({{1, 0.5f}, {2, 0.5f}}), 1);
  // Inputs of zero weight are no candidates, so there is no pick at all rather than the first key.
  EXPECT_EQ(pick({{1, 0}, {2, 0}}), std::nullopt);
}

TEST_F(TimelineTracks, AnAudioTrackStartsAnEventOnceEachTimeItBecomesDominant) {
  content.Write("hum.wav", SteadyWave(10));
  content.Write("bell.asset", R"({"$type": "SoundEvent", "variants": [{"clips": ["hum"]}]})");
  content.Write("horn.asset", R"({"$type": "SoundEvent", "variants": [{"clips": ["hum"]}]})");
  // The order of the clips matters: at 1 the bell stands before the horn, and at 1.5 the horn
  // before the bell, so the first-of-a-tie rule names a different event each time.
  Stage(R"({"$type": "Project.Timeline.Audio.AudioTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Audio.AudioEventClip", "eEvent": "bell", "duration": 0.5},
    {"$type": "Project.Timeline.Audio.AudioEventClip", "eEvent": "bell", "start": 1, "duration": 0.5},
    {"$type": "Project.Timeline.Audio.AudioEventClip", "eEvent": "horn", "start": 1, "duration": 0.5},
    {"$type": "Project.Timeline.Audio.AudioEventClip", "eEvent": "horn", "start": 1.5, "duration": 1},
    {"$type": "Project.Timeline.Audio.AudioEventClip", "eEvent": "bell", "start": 1.5, "duration": 1}]})");
  actor->AddComponent<SoundEmitter>();
  director->Play();
  StepQuarters(6);  // to 1.25: the bell, a gap, then the bell again on a tie with the horn
  // The count covers sounds still playing, so a bell started again at 1 would make it 2. The track
  // remembers its last event across the gap.
  EXPECT_EQ(Sound::NowPlaying().size(), 1u) << "the same event after a gap is not started again";
  StepQuarters(2);  // 1.5: the horn is the first of a tie
  // The bell is no longer dominant but is not cut off, so both are heard.
  EXPECT_EQ(Sound::NowPlaying().size(), 2u);
  director->Stop();
  StepQuarters(1);
  EXPECT_EQ(Sound::NowPlaying().size(), 1u) << "the horn stops with the timeline; the bell plays on";
}

TEST_F(TimelineTracks, AnAnimatorTrackForcesTheDominantStateBackWhenItLeaves) {
  // B leaves for A by itself once its one second has played, which gives the track something to
  // correct.
  content.Write("a.controller", R"({"layers": {"Base": {"states": {
    "A": {"clip": {"length": 1, "loop": true}}, "B": {"clip": {"length": 1}, "transitions": [{"to": "A", "exitTime": 1}]}}}}})");
  Stage(R"({"$type": "Project.Timeline.Animator.AnimatorTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Animator.AnimatorStateClip", "state": "B", "duration": 2}]})");
  const Ptr<Animator> animator = actor->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("a"));
  director->Play();
  StepQuarters(1);
  EXPECT_TRUE(animator->CurrentState().Is("B"));
  // Advances the animator alone, past B's end, without a timeline frame in between that would
  // force B again.
  animator->Update(1.5f);
  EXPECT_TRUE(animator->CurrentState().Is("A")) << "B left on its own";
  StepQuarters(1);
  // The timeline is only at 0.25 and B is still dominant, so the track compares with the
  // animator's current state on each frame and does not rely on having set it once.
  EXPECT_TRUE(animator->CurrentState().Is("B"));
}

}  // namespace
}  // namespace project
