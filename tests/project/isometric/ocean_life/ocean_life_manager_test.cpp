/*
 * Tests the manager that fills the sea around a ship with drifting lives. InitFromOutline reduces
 * an outline to its hull, puts a box with a margin of 2 around it and derives the number of lives
 * from the box's area; each life picks a template by weight and loads its object. Steps drift the
 * lives against the sailing and replace those that leave the box, and OnBoundChange refits them to
 * a new outline. The list of lives is static, and an OceanLifePrevent hides them and stops growth.
 * The second fixture lets the manager start by itself aboard a ship.
 */
#include "project/isometric/ocean_life/ocean_life_manager.h"
#include "project/common.h"

#include "base/system/random.h"
#include "display/physics/colliders.h"
#include "engine/scene/transform.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "support/binding/binding_test.h"
#include "support/forms/form_fixture.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A ship display with its main ship in place, which no logic here would load.
class ShipAtRest : public ShipDisplayForIsometric {
  REFLECTED(ShipAtRest);

 public:
  bool IsLoading() const override { return false; }
};

DESCRIBE(ShipAtRest, "Test");

namespace {

using testing::ElementsAre;

// The tests drive the manager by hand here: assets and density have to be set before
// InitFromOutline, which makes the lives from them.
class OceanLifeTest : public forms::FormTest {
 protected:
  void SetUp() override {
    StartForms();
    // A template without OceanLifeInfo gives a life of type Bot, which may stand anywhere in the
    // box. A Mid life has to find a place clear of the hull, and a Top life also moves by itself,
    // scaled by topSpeedFactor.
    content.Write("plain.template", R"({"components": {}})");
    content.Write("top.template", Format(R"({{"components": {{"{0}": {{"type": "Top", "selfDirection": [1, 0, 0],
        "selfVelocity": 1}}}}}})",
                                         TypeOf<OceanLifeInfo>().FullName()));
    content.Write("mid.template",
                  Format(R"({{"components": {{"{0}": {{"type": "Mid"}}}}}})", TypeOf<OceanLifeInfo>().FullName()));
    manager = SceneObject::Create("Sea")->AddComponent<OceanLifeManager>();
    manager->sailDirection = {1, 0, 0};
    manager->sailVelocity = 2;
  }
  void TearDown() override {
    manager = nullptr;
    FormTest::TearDown();
  }
  /// A hull of 10 by 4 around the origin.
  static std::vector<Vec2> Hull() { return {{-5, -2}, {5, -2}, {5, 2}, {-5, 2}, {0, 0}}; }
  // The list belongs to the class, not to a manager, and comes back by reference. Its entries
  // change while steps run, so tests that compare before and after take a copy first.
  static std::vector<Ref<OceanLife>>& Lives() { return OceanLifeManager::OceanLifePool(); }

  Ptr<OceanLifeManager> manager;
};

TEST_F(OceanLifeTest, TemplatesAreChosenByWholeWeightsAndADrawPastThemAllTakesTheFirst) {
  struct Case {
    std::vector<float> weights;
    std::vector<double> expected;
  };
  // [1.5, 1.5]: the sums are 1 and 2 of a total of 3, and a draw past 2 takes the first. [0.9, 2]: the first is
  // taken only by a draw past 2.
  for (const auto& [weights, expected] :
       {Case{{3, 1}, {0.75, 0.25}}, Case{{0.5f, 0.5f}, {1, 0}}, Case{{1.5f, 1.5f}, {2 / 3.0, 1 / 3.0}},
        Case{{0.9f, 2}, {0.9 / 2.9, 2 / 2.9}}}) {
    manager->assets.clear();
    for (const float weight : weights) manager->assets.push_back({.asset = "plain", .weight = weight});
    // Draws spread evenly over the range, so that each template's share is its own to within a draw.
    constexpr int kDraws = 4000;
    // The midpoints of 4000 equal slices, from 0.5 / 4000 to 3999.5 / 4000, replace random
    // numbers, so every run gives the same counts. The tolerance of 0.001 below amounts to four
    // draws.
    std::vector<double> fractions;
    for (int i = 0; i < kDraws; ++i) fractions.push_back((i + 0.5) / kDraws);
    Random::Script(fractions);
    std::vector<int> counts(weights.size());
    // The draw covers the full total, but the running sums use only the whole part of each weight.
    // With 0.5 and 0.5 both sums stay at 0, so every draw of the total of 1 goes past them and the
    // first template takes all.
    for (int i = 0; i < kDraws; ++i) ++counts[manager->ChooseAsset()];
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(counts[i] / double(kDraws), expected[i], 0.001) << i;
  }
}

TEST_F(OceanLifeTest, TheHullDropsInnerAndCollinearPointsAndTheBoxGrowsAroundIt) {
  // Two points enclose nothing and give an empty result. Of the seven points below, (2, 0) and (2,
  // 4) lie on sides and (1, 1) inside, so the four corners remain, counter-clockwise from the
  // lower left.
  EXPECT_THAT(OceanLifeManager::SimplifyPolygon({{0, 0}, {1, 1}}), testing::IsEmpty());
  EXPECT_THAT(OceanLifeManager::SimplifyPolygon({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}, {1, 1}}),
              ElementsAre(Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 4}, Vec2{0, 4}))
      << "collinear points on the lower and the upper side";
  manager->lifeDensity = 0.1f;
  manager->assets = {{.asset = "plain", .weight = 1}};
  manager->InitFromOutline(Hull());
  // The hull's half sizes of 5 and 2 each gain the margin of 2; the z extent is the margin alone,
  // as the outline is flat.
  EXPECT_EQ(manager->Bounds().extents, (Vec3{7, 4, 2}));
  EXPECT_EQ(manager->MaxCount(), 12) << "ceil(0.1 x 14 x 8)";
  Settle();
  ASSERT_EQ(Lives().size(), 12u);
  for (const Ref<OceanLife>& life : Lives()) {
    ASSERT_TRUE(life->lifeObj);
    EXPECT_TRUE(manager->Bounds().Contains(life->pos));
    EXPECT_EQ(life->type, OceanLifeType::Bot);
  }
  EXPECT_FALSE(manager->IsValidForMidType(0, 3)) << "too near the hull";
  EXPECT_FALSE(manager->IsValidForMidType(-6.5f, 0)) << "sailing would run it into the hull";
  manager->shipExpansionDistance = 1;
  // With the distance set to 1, (6.5, 3.5) passes: it is about 2.1 from the corner (5, 2), and the
  // line y = 3.5 along the sailing direction runs above the hull. (0, 3) is exactly 1 from the
  // side y = 2, and the comparison counts equal as too near.
  EXPECT_TRUE(manager->IsValidForMidType(6.5f, 3.5f));
  EXPECT_FALSE(manager->IsValidForMidType(0, 3)) << "exactly the expansion distance from the hull is too near";
}

TEST_F(OceanLifeTest, WithoutTemplatesTheLivesShowNothing) {
  manager->lifeDensity = 0.1f;
  manager->assets = {};
  manager->InitFromOutline(Hull());
  Settle();
  ASSERT_FALSE(Lives().empty());
  // Lives are made and counted even without a template, so code that walks the list must test
  // lifeObj before using it.
  for (const Ref<OceanLife>& life : Lives()) EXPECT_FALSE(life->lifeObj);
}

TEST_F(OceanLifeTest, ALifeWhoseTemplateCannotBeLoadedShowsNothing) {
  manager->lifeDensity = 0.1f;
  manager->assets = {{.asset = "missing", .weight = 1}};
  manager->InitFromOutline(Hull());
  Settle();
  ASSERT_FALSE(Lives().empty());
  for (const Ref<OceanLife>& life : Lives()) EXPECT_FALSE(life->lifeObj);
}

TEST_F(OceanLifeTest, LivesDriftAgainstTheSailingAndTopLivesFollowTheirFactor) {
  manager->assets = {{.asset = "plain", .weight = 1}, {.asset = "top", .weight = 1}};
  manager->lifeDensity = 0.02f;
  manager->topSpeedFactor = 0;
  manager->InitFromOutline(Hull());
  Settle();
  ASSERT_FALSE(Lives().empty());
  // Holding a reference keeps each life alive after it has left the list, so the comparison of
  // addresses below cannot match a new life in a freed one's place.
  std::vector<std::pair<Ref<OceanLife>, Vec3>> before;
  for (const Ref<OceanLife>& life : Lives()) before.emplace_back(life, life->pos);
  Step(5);
  for (const auto& [life, at] : before) EXPECT_EQ(life->pos, at) << "anchored, and Top lives stand still at factor 0";

  const Ptr<DataProvider> sailing = binding::Given(Boolean::New(true));
  // Without a provider the ship counts as anchored; drifting begins once one is set that says
  // true.
  manager->dpForSailingState = sailing;
  Step();
  for (const auto& [life, at] : before) {
    if (std::ranges::none_of(Lives(), [&](const Ref<OceanLife>& each) { return each.Get() == life.Get(); })) continue;
    // One at the box's trailing edge may drift out in this step, and the pool hand it out again elsewhere at once.
    const OceanLifeManager::Box& box = manager->Bounds();
    if (at.x < box.center.x - box.extents.x + 0.5f) continue;
    if (life->type == OceanLifeType::Top) {
      EXPECT_EQ(life->pos, at);
    } else {
      EXPECT_LT(life->pos.x, at.x) << "it drifts back as the ship sails";
      EXPECT_EQ(life->pos.y, at.y);
    }
  }
  Step(200);
  EXPECT_EQ(std::ssize(Lives()), manager->MaxCount()) << "each life that leaves the box is replaced";
  for (const Ref<OceanLife>& life : Lives()) EXPECT_TRUE(manager->Bounds().Contains(life->pos));
}

// Under sail, a life is placed at the leading edge of the box, within one step of the sailing; one that drifts out
// at the trailing edge is replaced by a life that takes its object again rather than a new one.
TEST_F(OceanLifeTest, UnderSailLivesArePlacedUpstreamAndThoseThatDriftOutAreReplacedWithTheirObjects) {
  manager->assets = {{.asset = "plain", .weight = 1}};
  manager->lifeDensity = 0.1f;
  manager->InitFromOutline(Hull());
  Settle();
  const OceanLifeManager::Box box = manager->Bounds();
  // Weak references do not keep the objects alive. That all of them still resolve at the end shows
  // that the objects were kept for reuse, not destroyed and made again.
  std::vector<Weak<SceneObject>> before;
  for (const Ref<OceanLife>& life : Lives()) before.emplace_back(life->lifeObj);
  ASSERT_EQ(std::ssize(before), manager->MaxCount());
  const int children = manager->Owner()->ChildCount();

  manager->dpForSailingState = binding::Given(Boolean::New(true));
  // Long enough for every life to cross the whole box at least once.
  StepSeconds((box.extents.x * 2 + 1) / manager->sailVelocity);
  EXPECT_EQ(std::ssize(Lives()), manager->MaxCount());
  for (const Ref<OceanLife>& life : Lives()) {
    EXPECT_TRUE(std::ranges::any_of(before, [&](const Weak<SceneObject>& each) { return Same(each, life->lifeObj); }))
        << "each replacement takes the object its predecessor left";
  }
  EXPECT_TRUE(std::ranges::all_of(before, [](const Weak<SceneObject>& each) { return bool(each); }));
  EXPECT_EQ(manager->Owner()->ChildCount(), children) << "and no new one is made";

  // A life placed now, under sail, stands at the leading edge.
  manager->OnBoundChange({{-10, -4}, {10, -4}, {10, 4}, {-10, 4}});
  Settle();
  // With the edge at 12 and a speed of 2, the loop accepts places above 9.5 and up to 12, which
  // leaves room for one second of drift and half a unit more.
  const float leading = manager->Bounds().center.x + manager->Bounds().extents.x;
  ASSERT_GT(std::ssize(Lives()), std::ssize(before));
  for (size_t i = before.size(); i < Lives().size(); ++i) {
    // Less what it has drifted while its template loaded.
    EXPECT_GT(Lives()[i]->pos.x, leading - manager->sailVelocity - 0.5f) << i;
    EXPECT_LE(Lives()[i]->pos.x, leading) << i;
  }
}

TEST_F(OceanLifeTest, ThePlacedLivesSpritesAreShown) {
  content.Write("fish.template",
                Format(R"({{"components": {{}}, "children": {{"Body": {{"components": {{"{0}": {{}}}}}}}}}})",
                       TypeOf<SpriteBase>().FullName()));
  manager->assets = {{.asset = "fish", .weight = 1}};
  manager->lifeDensity = 0.02f;
  manager->InitFromOutline(Hull());
  Settle();
  ASSERT_FALSE(Lives().empty());
  for (const Ref<OceanLife>& life : Lives()) {
    const Ptr<SceneObject> object = life->lifeObj;
    ASSERT_TRUE(object);
    const Ptr<SpriteBase> sprite = object->FindInChildren<SpriteBase>();
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->Visible());
  }
}

TEST_F(OceanLifeTest, WithoutAHullMidLivesFindNoPlaceAndStayHidden) {
  manager->assets = {{.asset = "mid", .weight = 1}};
  // Two points give no polygon, and without one no place is valid for a Mid life. The box is 4 by
  // 4 from the margin alone, and 0.1 x 16 = 1.6 rounds up to 2.
  manager->InitFromOutline({{-5, -2}, {5, 2}});
  EXPECT_TRUE(manager->PolygonBound().empty());
  EXPECT_EQ(manager->MaxCount(), 2) << "the box grows from nothing at the origin";
  Settle();
  ASSERT_EQ(Lives().size(), 2u);
  for (const Ref<OceanLife>& life : Lives()) {
    // A life without a place is not dropped: it stays in the list with Disable set and its object
    // inactive, and so still counts towards the limit.
    EXPECT_TRUE(life->Initialized && life->Disable && !life->Visible());
    EXPECT_FALSE(life->lifeObj->IsActive());
    // A hidden life still drifts from its last tried place until it leaves the box and is replaced.
    EXPECT_EQ(life->lifeObj->GetTransform()->LocalPosition(), life->pos);
    EXPECT_NE(life->pos, Vec3{}) << "the place was drawn in the box, not left where the template was made";
  }
}

TEST_F(OceanLifeTest, AnOutlineThatGrowsOverAMidLifeHidesIt) {
  manager->assets = {{.asset = "mid", .weight = 1}};
  manager->shipExpansionDistance = 1;
  manager->InitFromOutline(Hull());
  Settle();
  std::vector<Ref<OceanLife>> placed;
  for (const Ref<OceanLife>& life : Lives()) {
    if (life->Visible()) placed.push_back(life);
  }
  ASSERT_FALSE(placed.empty()) << "clear of the hull, some find a place";
  // The new outline reaches 20 each way and swallows the old box, which reached 7 and 4. No step
  // follows, so OnBoundChange has to recheck the placed lives before it returns.
  manager->OnBoundChange({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});
  for (const Ref<OceanLife>& life : placed) {
    EXPECT_TRUE(life->Disable);
    EXPECT_FALSE(life->Visible()) << "its sailing line now runs into the outline";
    EXPECT_FALSE(life->lifeObj->IsActive());
  }
}

TEST_F(OceanLifeTest, APreventComponentHidesEveryLifeAndStopsGrowth) {
  manager->assets = {{.asset = "plain", .weight = 1}};
  manager->InitFromOutline(Hull());
  Settle();
  const Ptr<OceanLifePrevent> prevent = SceneObject::Create("Form")->AddComponent<OceanLifePrevent>();
  for (const Ref<OceanLife>& life : Lives()) {
    EXPECT_FALSE(life->Visible());
    EXPECT_FALSE(life->lifeObj && life->lifeObj->ActiveSelf()) << "its object hidden too";
  }
  const int count = manager->MaxCount();
  // The limit rises from 12 to 29 while the list stays at 12: the bounds follow the outline even
  // under prevention, and only the adding is held back.
  manager->OnBoundChange({{-10, -4}, {10, -4}, {10, 4}, {-10, 4}});
  EXPECT_GT(manager->MaxCount(), count);
  EXPECT_EQ(std::ssize(Lives()), count) << "none is added while prevented";
  prevent->Owner()->SetActive(false);
  for (const Ref<OceanLife>& life : Lives()) {
    EXPECT_TRUE(life->Visible());
    // Two things can hide an object, the prevention and Disable. Lifting the first must not bring
    // back the object of a life that is disabled.
    if (life->lifeObj) EXPECT_EQ(life->lifeObj->ActiveSelf(), !life->Disable);
  }
  manager->OnBoundChange(Hull());
  EXPECT_EQ(std::ssize(Lives()), count) << "a smaller outline removes none";
}

/// Aboard: the scene manager's target is the ship, whose display stands below the combiner of its colliders with an
/// outline of 10 by 4. The manager goes on the same ship.
class OceanLifeAboard : public forms::FormTest {
 protected:
  void SetUp() override {
    StartForms();
    content.Write("plain.template", R"({"components": {}})");
    content.Write("ship.scene", R"({"objects": {}})");
    tarnwick::InstallTable<table::SceneTable>(
        Format(R"({{"{0}": {{"tid": {0}, "engine": "ship.scene"}}}})", SceneCode::SHIP));
    tarnwick::InstallTable<table::IslandTable>("{}");
    const Ptr<SceneManager> scenes = StandInSceneManager();
    scenes->DoLoadScene(SceneCode::SHIP);
    ASSERT_TRUE(scenes->IsShipScene());
    ship = SceneObject::Create("Ship");
    ship->AddComponent<PolygonColliderCombine2D>();
    const Ptr<SceneObject> shown = SceneObject::Create("Display", ship);
    // The ship's outline comes from this collider by way of the combiner on the parent. The step
    // at the end of the setup runs before any manager exists, so that the outline can be ready
    // when one is enabled.
    shown->AddComponent<PolygonCollider>()->SetPaths({{{-5, -2}, {5, -2}, {5, 2}, {-5, 2}}});
    shown->AddComponent<ShipAtRest>();
    Step();
  }
  /// Made on an inactive object, which the test turns on.
  Ptr<OceanLifeManager> AddManager() {
    const Ptr<SceneObject> sea = SceneObject::Create("Sea", ship);
    sea->SetActive(false);
    const Ptr<OceanLifeManager> manager = sea->AddComponent<OceanLifeManager>();
    // Set while the object is still inactive, because enabling can make the lives at once, and
    // they would then choose from an empty list.
    manager->assets = {{.asset = "plain", .weight = 1}};
    return manager;
  }
  static std::vector<Ref<OceanLife>>& Lives() { return OceanLifeManager::OceanLifePool(); }

  Ptr<SceneObject> ship;
};

// The start looks at once when the manager is enabled, and then once a frame until nothing keeps it back.
TEST_F(OceanLifeAboard, AManagerEnabledOnAReadyShipFillsTheSeaAtOnceAndOtherwiseWaits) {
  const Ptr<OceanLifeManager> manager = AddManager();
  manager->Owner()->SetActive(true);
  EXPECT_TRUE(manager->Initialized()) << "with everything there, before any frame";
  EXPECT_EQ(manager->MaxCount(), 12) << "0.1 a square unit of 14 by 8";
  EXPECT_EQ(std::ssize(Lives()), manager->MaxCount());

  // Disabling empties the shared list and undoes the start, so the next enabling has to pass all
  // the conditions again.
  manager->Owner()->SetActive(false);
  EXPECT_TRUE(Lives().empty());
  const Ptr<OceanLifePrevent> prevent = SceneObject::Create("Form")->AddComponent<OceanLifePrevent>();
  manager->Owner()->SetActive(true);
  Step(2);
  EXPECT_FALSE(manager->Initialized()) << "held back while a form prevents it";
  prevent->Owner()->SetActive(false);
  EXPECT_FALSE(manager->Initialized()) << "the next look is in the next frame";
  Step();
  EXPECT_TRUE(manager->Initialized());

  manager->Owner()->SetActive(false);
  prevent->Owner()->SetActive(true);
  // Enabling under prevention leaves a look pending for the next frame. Disabling has to cancel
  // it, or lifting the prevention would fill the sea for a manager that is off.
  manager->Owner()->SetActive(true);
  manager->Owner()->SetActive(false);
  prevent->Owner()->SetActive(false);
  Step(2);
  EXPECT_FALSE(manager->Initialized()) << "a disabled manager looks no more";
}

// A box holds the points of its faces and edges, and none beyond them.
TEST(OceanLifeBox, ABoxHoldsItsFacesAndNothingBeyond) {
  // The box spans x from -1 to 3, y from 1 to 3 and z from 2.5 to 3.5. The first three points are
  // the centre and two opposite corners; the others each go 0.01 past one face.
  const OceanLifeManager::Box box{.center = {1, 2, 3}, .extents = {2, 1, 0.5f}};
  for (const auto& [point, inside] : std::vector<std::pair<Vec3, bool>>{{{1, 2, 3}, true},
                                                                        {{3, 3, 3.5f}, true},
                                                                        {{-1, 1, 2.5f}, true},
                                                                        {{3.01f, 2, 3}, false},
                                                                        {{1, 3.01f, 3}, false},
                                                                        {{1, 2, 3.51f}, false},
                                                                        {{-1.01f, 2, 3}, false},
                                                                        {{1, 0.99f, 3}, false},
                                                                        {{1, 2, 2.49f}, false}}) {
    EXPECT_EQ(box.Contains(point), inside) << point.x << " " << point.y << " " << point.z;
  }
}

}  // namespace
}  // namespace project
