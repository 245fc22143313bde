/*
 * Moves small colliders in and out of a trigger area and checks which enters, stays and exits are
 * told. Overlaps end by two ways: the physics step reports them, and a look made in each frame
 * catches those that no step has reported yet. TriggerList holds the current overlaps, and Filter
 * decides which colliders are told of. Enabling and disabling the component enter and leave the
 * overlaps at once. One test does the same for solid collisions with CollisionAttach2D.
 */
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/common.h"

#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine/engine_test.h"

namespace fight_scene::component {
namespace {

// Sets up a 2 by 2 trigger at the origin, reaching from -1 to 1 on both axes, and writes what it
// tells into heard: "+a" when a enters, "-a" when it leaves.
class TriggerAttach2DTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    area->SetTrigger(true);
    area->SetSize({2, 2});
    attach = area->Owner()->AddComponent<TriggerAttach2D>();
    attach->OnTriggerEnter.Add([this](Ptr<Collider> other) { heard.push_back("+" + other->Owner()->Name()); });
    attach->OnTriggerExit.Add([this](Ptr<Collider> other) { heard.push_back("-" + other->Owner()->Name()); });
  }

  // The objects outlive the fixture's fields, and leave the trigger as they go: stop listening first.
  void TearDown() override {
    // The listeners capture the fixture and write to heard, so an exit told after the fixture is
    // gone would write into a destroyed vector.
    if (attach) {
      attach->OnTriggerEnter.Clear();
      attach->OnTriggerExit.Clear();
    }
    EngineTest::TearDown();
  }

  // Kinematic, so that gravity and contacts do not move it: a rock stays where a test puts it.
  Ptr<BoxCollider> Rock(std::string name, Vec2 at) {
    auto rock = SceneObject::Create(std::move(name))->AddComponent<BoxCollider>();
    rock->GetTransform()->SetLocalPosition({at.x, at.y, 0});
    rock->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    return rock;
  }

  // Physics goes first, so its enters and exits have been told by the time the frame makes its own
  // look.
  static void Advance(int frames) {
    for (; frames > 0; --frames) {
      Physics::Step(0.02f);
      StepFrames(1);
    }
  }

  Ptr<BoxCollider> area = SceneObject::Create("area")->AddComponent<BoxCollider>();
  Ptr<TriggerAttach2D> attach;
  std::vector<std::string> heard;
};

TEST_F(TriggerAttach2DTest, ReportsEnterAndExitOfEachOverlap) {
  auto a = Rock("a", {0.5f, 0});
  auto b = Rock("b", {9, 0});
  int stays = 0;
  size_t listedOnEnter = 0;
  const Subscription staying = attach->OnTriggerStay.Subscribe([&](Ptr<Collider> other) { stays += Same(other, a); });
  const Subscription entering =
      attach->OnTriggerEnter.Subscribe([&](Ptr<Collider>) { listedOnEnter = attach->TriggerList().size(); });
  Advance(3);
  // Three steps of overlap give one enter, and b at x = 9 is far outside the area.
  EXPECT_EQ(heard, (std::vector<std::string>{"+a"}));
  EXPECT_GT(stays, 0) << "and of its stay between";
  EXPECT_EQ(listedOnEnter, 1u) << "an overlap is listed by the time it is told of";
  b->GetTransform()->SetLocalPosition({-0.5f, 0, 0});
  a->GetTransform()->SetLocalPosition({9, 0, 0});
  Advance(3);
  // The same move brings b in and takes a out, and the order of those two is left open.
  EXPECT_THAT(heard, testing::UnorderedElementsAre("+a", "+b", "-a"));
  ASSERT_EQ(attach->TriggerList().size(), 1u);
  EXPECT_TRUE(attach->TriggerList()[0].Is(b.Get()));
}

// The physics step that ends an overlap tells of it: the frame's own look for ended overlaps need not come first.
TEST_F(TriggerAttach2DTest, AnOverlapIsLeftInThePhysicsStepThatEndsIt) {
  auto a = Rock("a", {0.5f, 0});
  Advance(2);
  a->GetTransform()->SetLocalPosition({9, 0, 0});
  // A bare step with no frame after it, so the exit can come from physics alone.
  Physics::Step(0.02f);
  EXPECT_EQ(heard, (std::vector<std::string>{"+a", "-a"}));
  EXPECT_TRUE(attach->TriggerList().empty());
}

TEST_F(TriggerAttach2DTest, WhatTheFilterKeepsOutIsNeitherEnteredNorLeft) {
  attach->Filter = [](Ptr<Collider> other) { return other->Owner()->Name() != "fence"; };
  auto fence = Rock("fence", {0.5f, 0});
  Advance(3);
  // The fence was never told of as entering, so its way out must be silent too.
  fence->GetTransform()->SetLocalPosition({9, 0, 0});
  Advance(3);
  EXPECT_TRUE(heard.empty()) << testing::PrintToString(heard);
}

TEST_F(TriggerAttach2DTest, DisablingLeavesEverythingAndEnablingEntersAgain) {
  Rock("a", {0.5f, 0});
  Rock("b", {-0.5f, 0});
  Advance(2);
  heard.clear();
  // The exits are told inside this call, without waiting for a step or a frame.
  attach->SetEnabled(false);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(attach->TriggerList().empty());
  heard.clear();
  // Disabling a second time finds nothing left to leave.
  attach->SetEnabled(false);
  EXPECT_TRUE(heard.empty());
  // The rocks have not moved, so enabling finds both and tells of them within the call.
  attach->SetEnabled(true);
  EXPECT_EQ(heard.size(), 2u);
  heard.clear();
  area->GetTransform()->SetLocalScale({0, 1, 1});
  Advance(2);
  EXPECT_EQ(heard.size(), 2u) << "the overlaps found on enabling are followed to their end";
}

// What one exit does may destroy another overlap's object while the trigger is being left: that one is skipped.
TEST_F(TriggerAttach2DTest, DisablingSkipsAnOverlapWhoseObjectAnEarlierExitDestroyed) {
  Rock("a", {0.5f, 0});
  Rock("b", {-0.5f, 0});
  Advance(2);
  ASSERT_EQ(attach->TriggerList().size(), 2u);
  // Read from the list because the order of the two overlaps is not fixed.
  const std::string first = attach->TriggerList()[0]->Owner()->Name();
  const Ptr<Collider> second = attach->TriggerList()[1].Get();
  heard.clear();
  // During the first exit this destroys the other rock, while the component is still going through
  // its overlaps. Its exit is then not told, so heard gets one entry and not two.
  const Subscription destroying = attach->OnTriggerExit.Subscribe([&](Ptr<Collider> other) {
    if (!Same(other, second)) DestroyNow(second->Owner());
  });
  attach->SetEnabled(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"-" + first}));
  EXPECT_TRUE(attach->TriggerList().empty());
}

TEST_F(TriggerAttach2DTest, AScaleOfZeroEndsEveryOverlap) {
  Rock("a", {0.5f, 0});
  Advance(2);
  // A width of zero leaves the trigger no area to overlap with, though neither object has moved.
  area->GetTransform()->SetLocalScale({0, 1, 1});
  Advance(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"+a", "-a"}));
  EXPECT_TRUE(attach->TriggerList().empty());
}

TEST_F(TriggerAttach2DTest, ACollisionIsHeardAsItBeginsWhileItLastsAndAsItEnds) {
  const Ptr<BoxCollider> crate = SceneObject::Create("crate")->AddComponent<BoxCollider>();
  // The rocks are kinematic, and two kinematic bodies make no contact with each other, so the
  // crate has to be the dynamic one.
  crate->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Dynamic);
  const Ptr<CollisionAttach2D> collisions = crate->Owner()->AddComponent<CollisionAttach2D>();
  std::vector<std::string> seen;
  collisions->OnCollisionEnter.Add([&](const Contact&) { seen.push_back("enter"); });
  collisions->OnCollisionStay.Add([&](const Contact&) {
    // Stay is told again and again while the contact lasts; a run of them is written once. Reading
    // the last entry relies on an enter having been written before.
    if (seen.back() != "stay") seen.push_back("stay");
  });
  collisions->OnCollisionExit.Add([&](const Contact&) { seen.push_back("exit"); });
  collisions->Filter = [](const Contact& contact) { return contact.other->Owner()->Name() != "fence"; };
  Rock("wall", {0.9f, 0});
  Rock("fence", {-0.9f, 0});
  Advance(3);
  EXPECT_EQ(collisions->CollisionList().size(), 1u) << "the filter keeps the fence out";
  // Far from both rocks, which ends the contact with the wall as well as the one with the fence.
  crate->GetTransform()->SetLocalPosition({-20, 0, 0});
  Advance(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "stay", "exit"}));
  EXPECT_TRUE(collisions->CollisionList().empty());
}

// A trigger scaled to nothing has ended its overlaps by the next frame, before any physics step could tell it so: for
// those it was told of as it entered, and for those it found on being enabled.
TEST_F(TriggerAttach2DTest, AScaleOfZeroEndsTheOverlapsByTheNextFrameWithoutAPhysicsStep) {
  Rock("a", {0.5f, 0});
  Rock("b", {-0.5f, 0});
  Advance(2);
  // The first round ends overlaps that were told as they entered, the second those found by
  // SetEnabled(true).
  for (const bool reenabled : {false, true}) {
    SCOPED_TRACE(reenabled);
    if (reenabled) {
      attach->SetEnabled(false);
      attach->SetEnabled(true);
    }
    // Cleared after the switch off and on, whose own exits and enters would otherwise be counted.
    heard.clear();
    area->GetTransform()->SetLocalScale({0, 1, 1});
    // Frames alone, without Physics::Step, so the exits must come from the frame's look.
    StepFrames(2);
    EXPECT_THAT(heard, testing::UnorderedElementsAre("-a", "-b"));
    EXPECT_TRUE(attach->TriggerList().empty());
    // Back to full size, and stepped so that both rocks are overlapping again for the second
    // round.
    area->GetTransform()->SetLocalScale({1, 1, 1});
    Advance(2);
  }
}

// An overlap that ends while another lasts leaves the frame's look running for the other.
TEST_F(TriggerAttach2DTest, OneOverlapEndingKeepsTheLookForTheOthers) {
  auto a = Rock("a", {0.5f, 0});
  Rock("b", {-0.5f, 0});
  Advance(2);
  a->GetTransform()->SetLocalPosition({9, 0, 0});
  Advance(2);
  heard.clear();
  area->GetTransform()->SetLocalScale({0, 1, 1});
  // With a gone already, b must still be found by the frame's look, as no physics step runs here.
  StepFrames(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"-b"}));
}

// Once the number of contacts differs from the list's, the frame's own look adopts every contact: untold, and past
// the filter.
TEST_F(TriggerAttach2DTest, TheFramesLookAdoptsEveryContactOnceTheirNumberDiffers) {
  attach->Filter = [](Ptr<Collider> other) { return other->Owner()->Name() != "fence"; };
  auto fence = Rock("fence", {0.5f, 0});
  Rock("b", {-0.5f, 0});
  Advance(3);
  // Two contacts stand against one listed overlap, b, so the look takes in both. The list grows to
  // two, while the fence is still not told of.
  EXPECT_EQ(heard, (std::vector<std::string>{"+b"}));
  ASSERT_EQ(attach->TriggerList().size(), 2u);
  EXPECT_TRUE(attach->TriggerList()[0].Is(fence.Get()) || attach->TriggerList()[1].Is(fence.Get()));
}

}  // namespace
}  // namespace fight_scene::component
