/*
 * Checks how the bound renderers DRBoatLanding, DRBoatLeaving and DRLandingBoatPrepareComplete
 * move a boat and when they let a landing go on. LandingBoat builds its objects in code,
 * LeavingBoat loads them from a scene written to temporary content, and BoatOutOfSight runs in a
 * booted world and watches which scene is the target. The renderers share a boat, a timeline
 * director and the transforms at both ends of the way. A test starts them through Do, through the
 * director, or by calling a signal method by name, then steps time and reads the boat's position
 * and scale.
 */
#include "display/animation/animator.h"
#include "display/render/components/sprite_renderer.h"
#include "display/timeline/timeline.h"
#include "display/timeline/timeline_director.h"
#include "engine/assets/scenes.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/display/drawing_test.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_world.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;

class LandingBoat : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // Both counters have the same type and differ only in their link, 0 against 7. Nowhere would
    // catch a landing counted while the island is still 0, and OnSeven one counted for island 7.
    StartFeature("G_ISLAND", R"(
table CounterTypeTable
  CounterTypeCode.LANDING_BY_BOAT
table CounterTable
  Nowhere = 7701  type=CounterTypeCode.LANDING_BY_BOAT link=["0"]
  OnSeven = 7702  type=CounterTypeCode.LANDING_BY_BOAT link=["7"]
)");
    // The only clip lasts 2 seconds, which gives the timeline its length: one second is half-way
    // and anything past two is after the end. The content has to be written before Require asks
    // for it.
    content.Write("land.timeline", R"({"tracks": [{"$type": "ActivationTrack", "clips": [{"duration": 2}]}]})");
    director = SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
      each.timeline = Assets::Require<Timeline>("land");
    });
    boat = SceneObject::Create("Boat");
    start = SceneObject::Create("Start")->GetTransform();
    entry = SceneObject::Create("Entry")->GetTransform();
    // From x 10 to x 4 the way goes left, so the boat is expected mirrored, with a scale of -1 in
    // x.
    start->SetLocalPosition({10, 0, 0});
    entry->SetLocalPosition({4, 3, 0});
    landing = AddBound<DataRenderer>("DRBoatLanding", {{"boat", boat},
                                                       {"islandLandDirector", Ptr<Component>(director)},
                                                       {"startTransform", Ptr<Component>(start)},
                                                       {"entryTransform", Ptr<Component>(entry)}});
    Settle();
  }

  engine::TempContent content;
  Ptr<TimelineDirector> director;
  Ptr<SceneObject> boat;
  Ptr<Transform> start, entry;
  Ptr<DataRenderer> landing;
};

TEST_F(LandingBoat, TheBoatRowsToTheLandingPointOverTheTimelineMirroredWhenItGoesLeft) {
  landing->Do();
  EXPECT_TRUE(director->IsPlaying());
  // Checked before any time passes: the mirroring belongs to the start of the landing, not to its
  // movement.
  EXPECT_EQ(boat->GetTransform()->LocalScale(), (Vec3{-1, 1, 1}));
  StepSeconds(1);
  const Vec3 halfway = boat->GetTransform()->LocalPosition();
  // Only strict bounds between entry and start are asked for, so the test does not tie the
  // movement to a certain easing.
  EXPECT_LT(halfway.x, 10);
  EXPECT_GT(halfway.x, 4);
  landing->Do();  // while the timeline plays: nothing
  // No time passes between the two readings. A landing begun anew would have put the boat back at
  // x 10.
  EXPECT_EQ(boat->GetTransform()->LocalPosition().x, halfway.x);
  // 1 + 1.5 = 2.5 seconds, past the timeline's 2, so the boat must stand exactly on the entry
  // point and the director must have stopped.
  StepSeconds(1.5);
  EXPECT_EQ(boat->GetTransform()->LocalPosition(), (Vec3{4, 3, 0}));
  EXPECT_FALSE(director->IsPlaying());
  // With the start at x 0 and the entry still at x 4 the way now goes right. The second landing
  // has to undo the mirroring left by the first, and it puts the boat at the new start at once,
  // without a step.
  start->SetLocalPosition({0, 0, 0});
  landing->Do();
  EXPECT_EQ(boat->GetTransform()->LocalPosition(), (Vec3{0, 0, 0})) << "again from the start";
  EXPECT_EQ(boat->GetTransform()->LocalScale(), Vec3::One());
}

TEST_F(LandingBoat, ALandingCountsOnlyOnAnIslandAndForThatIsland) {
  // Reads both counters on the worker. A counter without a value gives -1, so it can't be mistaken
  // for one that stands at 0.
  const auto counted = [&] {
    return OnWorker([&] {
      const auto read = [&](Named counter) { return TaskCounterManager::Instance()->ReadCounter(Id(counter)); };
      return std::vector{read("Nowhere").value_or(-1), read("OnSeven").value_or(-1)};
    });
  };
  landing->Do();
  // Let the first timeline run out, as a landing asked for while it plays does nothing and the
  // second Do would then count nothing.
  StepSeconds(2.5);
  EXPECT_EQ(counted(), (std::vector<int64_t>{0, 0})) << "no island yet, so nothing counts";
  Set(logic::DynamicPropertyCode::G_ISLAND, 7);
  landing->Do();
  Settle();
  // Only OnSeven, linked to the island just set, goes from 0 to 1. The earlier landing isn't
  // counted afterwards, or it would stand at 2.
  EXPECT_EQ(counted(), (std::vector<int64_t>{0, 1}));
}

// The rower faces the way the boat has come: up, sideways while rising, sideways while falling, down. A way half-way
// between up or down and sideways counts as sideways, and no way at all as falling.
TEST_F(LandingBoat, TheRowerFacesTheWayTheBoatCame) {
  // The controller has a single state and no transitions, so nothing uses up a trigger and the
  // test can read afterwards which ones were set.
  content.Write("row.controller", R"({"parameters": {"Row": "Trigger", "Up": "Trigger", "Rise": "Trigger",
    "Fall": "Trigger", "Down": "Trigger"}, "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  // Entry has no position and so lies at the origin, which makes the boat's own position the way
  // it has come. No director or start is bound, since only the signal method is called here.
  content.Write("shore.scene", R"({"objects": {"Landing": {"components": {
    "DRBoatLanding": {"boat": "Boat", "entryTransform": "Entry:Transform", "animator": "Boat:Animator",
                      "parameterName": "Row", "parameterNames": ["Up", "Rise", "Fall", "Down"]}},
    "children": {"Entry": {}, "Boat": {"components": {"Animator": {"controller": "row"}}}}}}})");
  const Ptr<SceneObject> root = Scenes::Load("shore")->Roots().front();
  const Ptr<DataRenderer> rower = root->FindComponent<DataRenderer>();
  const Ptr<Transform> rowed = root->FindChild("Boat")->GetTransform();
  const Ptr<Animator> animator = root->FindChild("Boat")->FindComponent<Animator>();
  const std::vector<std::string> triggers{"Row", "Up", "Rise", "Fall", "Down"};
  struct Case {
    Vec3 from;  // the boat, from the landing point at the origin
    std::string_view facing;
  };
  // The larger of the two distances decides. (1, 2) is steeper than it is wide and gives Up, (2,
  // 1) gives Rise, and (1, -2) gives Down. At equal distances sideways wins, so (-1, 1) is Rise
  // and (1, -1) is Fall. A height of 0, as in (-2, 0), counts as falling.
  for (const auto& [from, facing] : {
           Case{{0, 2, 0}, "Up"},
           Case{{1, 2, 0}, "Up"},
           Case{{2, 1, 0}, "Rise"},
           Case{{-1, 1, 0}, "Rise"},  // half-way between up and sideways
           Case{{-2, 0, 0}, "Fall"},
           Case{{0, 0, 0}, "Fall"},
           Case{{0, 1e-5f, 0}, "Fall"},  // too short a way to have a direction
           Case{{2, -1, 0}, "Fall"},
           Case{{1, -1, 0}, "Fall"},
           Case{{1, -2, 0}, "Down"},
       }) {
    SCOPED_TRACE(from.ToString());
    // One animator serves all the cases, and triggers stay set until reset. Without this the
    // facings of earlier cases would add up.
    for (const std::string& trigger : triggers) animator->ResetTrigger(trigger);
    rowed->SetLocalPosition(from);
    rower->GetTypeInfo().FindMethod("OnLandingSignal")->Call(rower);
    std::vector<std::string> set;
    for (const std::string& trigger : triggers)
      if (animator->GetBool(trigger)) set.push_back(trigger);
    // The whole list is compared, so a second facing set by mistake fails too. Row comes first
    // because the list follows the order of the triggers.
    EXPECT_EQ(set, (std::vector<std::string>{"Row", std::string(facing)}));
  }
}

/// The ship's boat rows out of a view that it never shows in (it has no renderer), while the ship is not on show.
class LeavingBoat : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", "");
    // The track holds one signal at time 0 and no clip, so the length of 2 seconds comes from the
    // written duration. The track's name, boat, is what the scene's binding refers to.
    content.Write("leave.timeline",
                  R"({"duration": 2, "tracks": [{"$type": "SignalTrack", "name": "boat",
                      "signals": [[0, "DRBoatLeaving:OnSignalMoveBoat"]]}]})");
    // Start and boat share the position (-5, -1), and the exit lies at x -16, so the boat leaves
    // to the left.
    content.Write("ship.scene", R"({"objects": {"LandingBoat": {"components": {
      "TimelineDirector": {"timeline": "leave", "bindings": [["boat", "."]]},
      "DRBoatLeaving": {"boat": "Boat", "islandLeaveDirector": ":TimelineDirector", "startTransform": "Start:Transform",
                        "exitTransform": "Exit:Transform"}},
      "children": {"Start": {"position": [-5, -1]}, "Exit": {"position": [-16, -2]}, "Boat": {"position": [-5, -1]}}}}})");
    ship = Scenes::Load("ship");
    boat = ship->Roots().front()->FindChild("Boat");
    director = ship->Roots().front()->FindComponent<TimelineDirector>();
    // Loading the ship is not enough to show it: with the current scene at 0 the tests begin with
    // the ship out of show.
    SceneManager::SetCurrentScene(0);
    Settle();
  }
  void TearDown() override { SceneManager::SetCurrentScene(0); }

  engine::TempContent content;
  Ptr<Scene> ship;
  Ptr<SceneObject> boat;
  Ptr<TimelineDirector> director;
};

TEST_F(LeavingBoat, FiredItPlaysTheLeavingTimelineMirroredWhenTheExitLiesLeft) {
  const Ptr<DataRenderer> leaving = ship->Roots().front()->FindComponent<DataRenderer>();
  leaving->Do();
  EXPECT_TRUE(director->IsPlaying());
  EXPECT_EQ(boat->GetTransform()->LocalScale(), (Vec3{-1, 1, 1})) << "the exit lies left of the start";
}

TEST_F(LeavingBoat, OutOfSightTheBoatMoorsAgainOnlyOnceTheShipIsShownAgain) {
  // The director is played directly, not through Do, so it is the timeline's signal at 0 that sets
  // the boat moving.
  director->Play();
  // The move ends a second before the timeline, here after 2 - 1 = 1 second, so at 1.5 the boat
  // has arrived while the timeline still plays.
  StepSeconds(1.5);
  EXPECT_EQ(boat->GetTransform()->LocalPosition(), (Vec3{-16, -2, 0})) << "out at sea while the ship is not shown";
  SceneManager::SetCurrentScene(ship->Handle());
  StepFrames(2);
  EXPECT_EQ(boat->GetTransform()->LocalPosition(), (Vec3{-5, -1, 0})) << "beside the ship for the player's return";
}

using BoatOutOfSight = SceneWorldTest;

// A landing from the ship goes ashore only once the boat that leaves with the player is out of sight: while the
// leaving timeline plays and the boat is seen, the ship stays on show.
TEST_F(BoatOutOfSight, TheLandingGoesAshoreOnlyOnceTheLeavingBoatIsGone) {
  Boot();
  Settle(SceneCode::SHIP);
  content.Write("leave.timeline", R"({"tracks": [{"$type": "ActivationTrack", "clips": [{"duration": 5}]}]})");
  const Ptr<TimelineDirector> leaving =
      SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
        each.timeline = Assets::Require<Timeline>("leave");
      });
  const Ptr<SpriteRenderer> boat = SceneObject::Create("Boat")->AddComponent<SpriteRenderer>(
      [](SpriteRenderer& each) { each.sprite = SolidSprite({255, 0, 0, 255}, 1, 1); });
  // This renderer gets only the boat's sprite renderer and the director: it watches the leaving
  // and does not move the boat itself.
  const auto waiting = AddBound<DataRenderer>(
      "DRLandingBoatPrepareComplete",
      {{"boatRenderer", Ptr<Component>(boat)}, {"islandLeaveDirector", Ptr<Component>(leaving)}});
  LandingBoatManager::Instance()->Landing();
  waiting->Do();
  Step(3);
  leaving->Play();
  Step(5);
  // Unless the boat is really seen at this point, the next check would prove nothing about waiting
  // for it.
  ASSERT_TRUE(boat->IsVisible());
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP) << "the boat is still seen";
  // Far above the view the boat is no longer seen, though the test has not waited for the end of
  // the 5 second timeline.
  boat->GetTransform()->SetPosition({0, 1000, 0});
  Settle(kShore);
}

// A leaving boat that is still seen when its move ends, a second before its timeline does, is put back at its start,
// and the landing goes ashore then.
TEST_F(BoatOutOfSight, ABoatStillSeenAsItsMoveEndsIsPutBackAndTheLandingGoesOn) {
  Boot();
  Settle(SceneCode::SHIP);
  content.Write("leave.timeline", R"({"tracks": [{"$type": "ActivationTrack", "clips": [{"duration": 3}]}]})");
  const Ptr<TimelineDirector> leaving =
      SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
        each.timeline = Assets::Require<Timeline>("leave");
      });
  const Ptr<SpriteRenderer> boat = SceneObject::Create("Boat")->AddComponent<SpriteRenderer>(
      [](SpriteRenderer& each) { each.sprite = SolidSprite({255, 0, 0, 255}, 1, 1); });
  const Ptr<Transform> start = SceneObject::Create("Start")->GetTransform();
  const Ptr<Transform> exit = SceneObject::Create("Exit")->GetTransform();
  // The exit is just one unit from the start, so the boat remains in view for its whole way.
  exit->SetLocalPosition({1, 0, 0});
  const auto rower = AddBound<DataRenderer>("DRBoatLeaving", {{"boat", boat->Owner()},
                                                              {"boatRenderer", Ptr<Component>(boat)},
                                                              {"islandLeaveDirector", Ptr<Component>(leaving)},
                                                              {"startTransform", Ptr<Component>(start)},
                                                              {"exitTransform", Ptr<Component>(exit)}});
  LandingBoatManager::Instance()->Landing();
  // The move is started by hand and the director never plays. The timeline still matters for its
  // length: 3 seconds give a move of 2.
  rower->GetTypeInfo().FindMethod("OnSignalMoveBoat")->Call(rower);
  StepSeconds(1.5);
  ASSERT_TRUE(boat->IsVisible());
  EXPECT_GT(boat->GetTransform()->LocalPosition().x, 0.5f) << "half-way over two seconds";
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP) << "the boat is still seen, and still moving";
  // 2.5 seconds in all, past the move's 2. The boat is expected at its start, x 0, and not at the
  // exit, x 1.
  StepSeconds(1);
  EXPECT_EQ(boat->GetTransform()->LocalPosition(), (Vec3{0, 0, 0})) << "back at its start";
  Settle(kShore);
}

}  // namespace
}  // namespace project
