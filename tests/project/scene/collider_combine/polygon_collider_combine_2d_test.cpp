/*
 * Polygon colliders on one layer are merged into a single outline, and the tests follow the two
 * halves of that work. Combine gathers the parts' paths into the combiner's own collider and
 * switches the parts off at once. A later completion pass, run by Settle, unites them through the
 * composite, copies the outline to one trigger collider per chosen layer and raises OnCombine. The
 * combiner needs its first frame before it can merge, so tests activate it, step, settle, and only
 * then combine.
 */
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using Combine = PolygonColliderCombine2D;
using orvanta::RuntimeTest;

TEST(PolygonColliderCombineMapping, PointsLandInTheCombinersSpaceWithScaleAndOffsetButNoRotation) {
  struct Case {
    Vec2 p;
    Vec3 position, scale;
    Vec2 offset;
    Vec3 origin;
    Vec2 expected;
  };
  // The offset is added before scaling, then the position relative to the origin. In the second
  // row x is (1 + 0.5) * -2 + (10 - 2) = 5 and y is (1 + 0) * 1 + (4 - 1) = 4. In the third, x is
  // (7 + 1) * 0 + (3 - 1) = 2.
  const Case cases[] = {
      {{1, 1}, {0, 0, 0}, {-2, 1, 1}, {0.5f, 0}, {0, 0, 0}, {-3, 1}},
      {{1, 1}, {10, 4, 0}, {-2, 1, 1}, {0.5f, 0}, {2, 1, 0}, {8 - 3, 3 + 1}},
      {{7, 7}, {3, 3, 0}, {0, 2, 1}, {1, 1}, {1, 1, 0}, {2, 2 + 16}},  // a zero scale gives 0 on that axis
  };
  for (const Case& c : cases) {
    const Vec2 at = Combine::MapPoint(c.p, c.position, c.scale, c.offset, c.origin);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
  }
}

class PolygonColliderCombine : public RuntimeTest {
 protected:
  void SetUp() override { Start<orvanta::AssetManager>(); }
  void TearDown() override {
    // The set is static, and an id left in it would hold back the merges of the next test.
    OtherPlayerDisplayManager::EntityUidSet.Clear();
    RuntimeTest::TearDown();
  }

  // The object is returned inactive, so a test can still move it or add components before
  // activation starts the combiner. The argument is a bit mask of layers, not a layer number.
  Ptr<Combine> MakeCombiner(uint32_t triggers) {
    const Ptr<SceneObject> object = SceneObject::Create("Ship");
    object->SetLayer(3);
    object->SetActive(false);
    const Ptr<Combine> combine = object->AddComponent<Combine>([&](Combine& c) { c.triggerLayer = triggers; });
    return combine;
  }
  static Ptr<PolygonCollider> Part(Ptr<SceneObject> parent, const std::string& name, int layer, Contours paths) {
    const Ptr<SceneObject> object = SceneObject::Create(name, parent);
    object->SetLayer(layer);
    const Ptr<PolygonCollider> collider = object->AddComponent<PolygonCollider>();
    collider->SetPaths(std::move(paths));
    return collider;
  }
  // The third argument is half the side, so Square(100, 0, 1) runs from 99 to 101.
  static Contour Square(float x, float y, float half) {
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
  }
};

TEST_F(PolygonColliderCombine, StartingMakesTheCompositeAndOneTriggerPerLayerButNeverLayerZero) {
  // Bits 0, 5 and 7 are set but two triggers are expected, as layer 0 gets none.
  const Ptr<Combine> combine = MakeCombiner((1u << 0) | (1u << 5) | (1u << 7));
  // The name must be set before the first frame, when the trigger object for layer 5 is made and
  // takes it.
  Layers::SetName(5, "Five");
  combine->Owner()->SetActive(true);
  EXPECT_FALSE(combine->Composite()) << "nothing before the first frame";
  // Called before the first frame, a merge must do nothing, not even make the combiner's own
  // collider.
  combine->Combine();
  EXPECT_FALSE(combine->OwnCollider());
  Step();

  ASSERT_TRUE(combine->Composite());
  EXPECT_TRUE(combine->OwnCollider()->UsedByComposite());
  ASSERT_EQ(combine->TriggerColliders().size(), 2u);
  const std::vector<Ptr<SceneObject>> children = combine->Owner()->Children();
  ASSERT_EQ(children.size(), 2u);
  // Made in ascending order, each first among its siblings: the highest layer ends first, the list stays ascending.
  EXPECT_EQ(children[0]->Layer(), 7);
  EXPECT_EQ(children[1]->Layer(), 5);
  EXPECT_EQ(children[1]->Name(), "Five");
  EXPECT_TRUE(combine->TriggerColliders()[0]->IsTrigger());
  EXPECT_EQ(combine->TriggerColliders()[0]->Owner()->Layer(), 5);
  Settle();
}

TEST_F(PolygonColliderCombine, AMergeUnitesThePartsOnItsLayerAndCopiesTheOutlineToTheTriggers) {
  const Ptr<Combine> combine = MakeCombiner(1u << 5);
  combine->Owner()->GetTransform()->SetPosition({100, 0, 0});
  combine->Owner()->SetActive(true);
  Step();
  Settle();
  const Ptr<PolygonCollider> a = Part(combine->Owner(), "A", 3, {Square(100, 0, 1)});
  Part(combine->Owner(), "B", 3, {Square(101, 0, 1)});
  // Paths of one and two points enclose no area. They are left out of the inputs, which is why two
  // paths are counted below and not four.
  const Ptr<PolygonCollider> shortPaths = Part(combine->Owner(), "Short", 3, {{{0, 0}}, {{0, 0}, {1, 1}}});
  const Ptr<PolygonCollider> elsewhere = Part(combine->Owner(), "Elsewhere", 4, {Square(300, 0, 1)});
  int raised = 0;
  const Subscription counted = combine->OnCombine.Subscribe([&] { ++raised; });

  combine->Combine();
  EXPECT_EQ(combine->OwnCollider()->GetPaths().size(), 2u) << "the inputs, before the union";
  EXPECT_EQ(raised, 0) << "the output half waits for a completion pass";
  EXPECT_TRUE(combine->Composite()->GetPaths().empty()) << "and so does the union of the inputs";
  EXPECT_FALSE(a->Enabled());
  EXPECT_FALSE(shortPaths->Enabled()) << "a collider of short paths is still switched off";
  EXPECT_TRUE(elsewhere->Enabled()) << "another layer is left alone";
  Settle();

  EXPECT_EQ(raised, 1);
  const Contours& merged = combine->OwnCollider()->GetPaths();
  ASSERT_EQ(merged.size(), 1u) << "two overlapping squares make one outline";
  // The parts sit at the combiner's own position, so its 100 cancels out. The squares around 100
  // and 101 cover 99 to 101 and 100 to 102, and their union runs from 99 to 102.
  float minX = 1e9f, maxX = -1e9f;
  for (const Vec2 p : merged[0]) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(minX, 99, 0.05f);
  EXPECT_NEAR(maxX, 102, 0.05f);
  EXPECT_EQ(combine->TriggerColliders()[0]->GetPaths(), merged);
}

TEST_F(PolygonColliderCombine, NothingMergesWhileAnotherPlayersShipIsShownOrTheSceneIsNotLoaded) {
  const Ptr<Combine> combine = MakeCombiner(0);
  combine->Owner()->SetActive(true);
  Step();
  Settle();
  // With a part ready to merge, an empty outline below shows that the merge was held back and not
  // that it had no input.
  Part(combine->Owner(), "A", 3, {Square(0, 0, 1)});

  OtherPlayerDisplayManager::EntityUidSet.Add(77);
  combine->Combine();
  Settle();
  EXPECT_TRUE(combine->OwnCollider()->GetPaths().empty());

  // The shown ship is cleared first, so the second refusal can come only from the false passed for
  // loading.
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  combine->Combine(false);
  Settle();
  EXPECT_FALSE(combine->LoadOver());
  EXPECT_TRUE(combine->OwnCollider()->GetPaths().empty());
}

// A merge asked for once loading is over runs in the scene in front, and only there.
TEST_F(PolygonColliderCombine, AMergeAfterLoadingRunsOnlyInTheSceneInFront) {
  const Ptr<Combine> front = MakeCombiner(0);
  const Ptr<Combine> away = MakeCombiner(0);
  for (const Ptr<Combine>& combine : {front, away}) combine->Owner()->SetActive(true);
  Step();
  Settle();
  Part(front->Owner(), "A", 3, {Square(0, 0, 1)});
  const Ptr<PolygonCollider> part = Part(away->Owner(), "B", 3, {Square(0, 0, 1)});
  // The part is a child and moves along. Both combiners then have equal parts, and the scene is
  // the only difference between them.
  away->Owner()->MoveToScene(Scene::Create("elsewhere"));
  orvanta::AssetManager::Instance()->SetCurrentScene(front->GetScene()->Path());
  front->Combine(true);
  away->Combine(true);
  Settle();
  EXPECT_EQ(front->OwnCollider()->GetPaths().size(), 1u);
  EXPECT_TRUE(away->OwnCollider()->GetPaths().empty());
  EXPECT_TRUE(part->Enabled()) << "its parts are left as they are";
}

TEST_F(PolygonColliderCombine, DisablingRaisesAtOnceAndWakesOnlyTheRootCompositesOnItsLayer) {
  const Ptr<Combine> combine = MakeCombiner(0);
  const Ptr<SceneObject> root = SceneObject::Create("Modules");
  const auto composite = [&](const std::string& name, int layer) {
    const Ptr<SceneObject> object = SceneObject::Create(name, root);
    object->SetLayer(layer);
    object->AddComponent<PhysicsBody>();
    object->AddComponent<CompositeCollider>();
    return object;
  };
  const Ptr<SceneObject> same = composite("Same", 3), other = composite("Other", 4);
  combine->Owner()->SetActive(true);
  Step();
  // The same root is added twice to show that a repeat does no harm.
  combine->AddCompositeCollider2DRoot(root);
  combine->AddCompositeCollider2DRoot(root);
  // The root came after the combiner was first enabled, so it is switched off and on to run the
  // enabling with the root known. That puts both composites to sleep, whatever their layer.
  combine->SetEnabled(false);
  combine->SetEnabled(true);
  EXPECT_FALSE(same->ActiveSelf()) << "only the merged outline collides";
  EXPECT_FALSE(other->ActiveSelf());

  int raised = 0;
  const Subscription counted = combine->OnCombine.Subscribe([&] { ++raised; });
  combine->SetEnabled(false);
  // Nothing is settled in between, so the event must come from the disabling itself and not from a
  // completion pass.
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(same->ActiveSelf());
  EXPECT_FALSE(other->ActiveSelf());
  Settle();
}

// Enabled again in the scene in front with its outline merged, it regenerates the composite from that outline and says
// so, without merging the parts anew.
TEST_F(PolygonColliderCombine, EnabledAgainWithAnOutlineItKeepsItAndRaisesOnceRegenerated) {
  const Ptr<Combine> combine = MakeCombiner(0);
  orvanta::AssetManager::Instance()->SetCurrentScene(combine->GetScene()->Path());
  combine->Owner()->SetActive(true);
  Step();
  Settle();
  Part(combine->Owner(), "A", 3, {Square(0, 0, 1)});
  combine->Combine();
  Settle();
  ASSERT_EQ(combine->OwnCollider()->GetPaths().size(), 1u);
  // This square lies far from the first, so merging it too would give two outlines, and the count
  // of 1 below would fail.
  Part(combine->Owner(), "Later", 3, {Square(50, 0, 1)});
  int raised = 0;
  const Subscription counted = combine->OnCombine.Subscribe([&] { ++raised; });
  combine->SetEnabled(false);
  ASSERT_EQ(raised, 1);
  combine->SetEnabled(true);
  Settle();
  // One event came from the disabling and the second from the pass after enabling.
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(combine->OwnCollider()->GetPaths().size(), 1u) << "the part added since waits for the next merge";
  EXPECT_FALSE(combine->Composite()->GetPaths().empty());
}

// The outlines of the composites under a root named by the children component join the merge, on its layer only.
TEST_F(PolygonColliderCombine, TheCompositesOfANamedRootOnItsLayerJoinTheMerge) {
  const Ptr<SceneObject> root = SceneObject::Create("Modules");
  const auto composite = [&](const std::string& name, int layer, float x) {
    const Ptr<SceneObject> object = SceneObject::Create(name, root);
    object->SetLayer(layer);
    object->AddComponent<PhysicsBody>();
    const Ptr<CompositeCollider> merged = object->AddComponent<CompositeCollider>();
    const Ptr<PolygonCollider> part = object->AddComponent<PolygonCollider>();
    part->SetPaths({Square(x, 0, 1)});
    part->SetUsedByComposite(true);
    // The composite is generated here by hand, so its outline already exists when the combiner
    // reads it.
    merged->Generate();
    return merged;
  };
  composite("Same", 3, 5);
  // At x = 20 this one cannot touch the square at 5, so taking it in by mistake would show as a
  // second outline.
  composite("Other", 4, 20);
  const Ptr<Combine> combine = MakeCombiner(0);
  // The children component is added while the object is still inactive, so the root is known when
  // the combiner starts.
  combine->Owner()->AddComponent<PolygonColliderCombine2DChildren>(
      [&](PolygonColliderCombine2DChildren& children) { children.root = root; });
  combine->Owner()->SetActive(true);
  Step();
  Settle();
  combine->Combine();
  Settle();
  const Contours& merged = combine->OwnCollider()->GetPaths();
  ASSERT_EQ(merged.size(), 1u) << "the other layer's composite stays out";
  // The square around 5 has half a side of 1, so its corners lie at 4 and 6, with 0.05 allowed on
  // top.
  for (const Vec2 p : merged[0]) EXPECT_NEAR(p.x, 5, 1.05f);
}

TEST_F(PolygonColliderCombine, AnOutlineAuthoredOnTheCombinerIsDroppedAtTheStart) {
  const Ptr<Combine> combine = MakeCombiner(0);
  const Ptr<PolygonCollider> own = combine->Owner()->AddComponent<PolygonCollider>();
  own->SetPaths({Square(0, 0, 1)});
  combine->Owner()->SetActive(true);
  Step();
  // A collider already on the object is taken over and not doubled, and its authored paths are
  // dropped so that they cannot mix with the merged ones.
  ASSERT_TRUE(Same(combine->OwnCollider(), own));
  EXPECT_TRUE(own->GetPaths().empty()) << "only the merged parts make the outline";
  Settle();
}

}  // namespace
}  // namespace project
