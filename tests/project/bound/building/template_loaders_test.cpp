/*
 * Checks how two loaders turn a resource's uid into a building object in the scene, and when they
 * give that object up. The build loader puts its object on a cell of the build area and lists it
 * in a static map, so loaders of one uid share one object; the edit loader keeps a map of its own
 * and puts its object at an offset. Both work over several frames, so the tests step until a
 * footprint appears, or step some frames further to show that none does. The number of live
 * footprints stands for the number of objects made, since the templates written here hold one
 * each.
 */
#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "forms/ui_extension/drag.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/building/building_template_load.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/illegal_area.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

// Given to the config's collider, to the area and to the loader's entry for materials; this shared
// tag is what joins the three.
constexpr int64_t kGround = 7;
constexpr Vec2 kCell{1, 0.5f};
constexpr int64_t kMaterial = ResourceTypeCode::MATERIAL;
using Tag = DRBuildingTemplateBuildLoad::InteractionTag;

// Supplies a logged-in user with two resources, template files in a temporary folder and, on
// request, a build area. Tests that leave out AddArea() have no place to put a building.
class BuildLoaders : public logic::FeatureTest {
 protected:
  // Wood has a template for both loaders. Stone has no prefab_build, so the build loader finds
  // nothing to make for it, which one test uses to turn a loader away from its building.
  void SetUp() override {
    StartFeature("", R"(
table ResourceSceneEditTable
  Wood  prefab_build="hut" prefab_edit="hut_edit"
  Stone  prefab_edit="tower_edit"
)");
    const std::string footprint =
        R"({"components": {"BuildMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [1, 1]}}})";
    content.Write("hut.template", footprint);
    content.Write("hut_edit.template", footprint);
    content.Write("tower_edit.template", footprint);
    LogIn({{"Wood", 1}, {"Stone", 1}});  // uids 1 and 2
  }
  // The current scene is set through a static call and would outlast the test, so it is reset
  // before the base class tears down.
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  /// A two-by-two diamond of cells in the current scene, seen from above its cell (0, 1).
  void AddArea() {
    SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
      manager.SetEnabled(false);
    });
    const Ptr<SceneObject> config = SceneObject::Create("Config");
    // One cell edge is a step of (1, 0.5) or (-1, 0.5). Two of the first lead from (0, 0) to (2,
    // 1), two of the second to (-2, 1), and all four to (0, 2), so the sides are two cells long.
    config->AddComponent<PolygonCollider>()->SetPaths({{{0, 0}, {2, 1}, {0, 2}, {-2, 1}}});
    config->AddComponent<InteractionTag>()->SetTag(kGround);
    config->AddComponent<BuildAreaLineConfigForIsometric>([](auto& made) { made.cellSize = kCell; });
    const Ptr<SceneObject> area = SceneObject::Create("Area");
    area->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& made) {
      made.cellSize = kCell;
      made.interactionTagId = kGround;
    });
    SceneManager::SetCurrentScene(area->GetScene()->Handle());
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    // The point (0, 1) is the middle of the diamond, where its four cells meet.
    view->GetTransform()->SetPosition({0, 1, 0});
    view->AddComponent<Camera>();
    Settle();
    // Drops the errors of the setup, so that a later TakeErrors() returns just what the test
    // itself caused.
    TakeErrors();
  }
  // For tests that never change the uid. The loader is bound but not executed; the caller does
  // that with Do().
  Ptr<DataRenderer> BuildLoader(Uid uid) { return BuildLoader(Int64::New(uid)); }
  // The caller keeps the Int64 and can turn the loader to another resource by changing its value.
  // Of the tags, the money entry does not fit a material and is passed over, and the entry with 99
  // comes too late to count.
  Ptr<DataRenderer> BuildLoader(Ref<Int64> uid) {
    const auto renderer = AddBound<DataRenderer>(
        "Project.Tarnwick.DataRenderer.DRBuildingTemplateBuildLoad",
        {{"dataProvider", Given(uid)},
         // The first tag of a type the resource has decides.
         {"interactionTags", std::vector<Any>{Any(Tag{ResourceTypeCode::MONEY, 98}), Any(Tag{kMaterial, kGround}),
                                              Any(Tag{kMaterial, 99})}}});
    Settle();
    return renderer;
  }
  /// The live footprints that loaders made.
  static int Footprints() {
    // The list can hold entries whose object is gone, so its size would count too many; only
    // entries that still test true are counted.
    return static_cast<int>(std::ranges::count_if(IBuildMultipleGridForIsometric::ObjectList(),
                                                  [](const auto& each) { return static_cast<bool>(each); }));
  }
  // The change is made through OnWorker and then settled, so that whatever depends on the value
  // has seen it when this returns.
  void SetExtra(Uid uid, int64_t code, int64_t value) {
    OnWorker([&] { ResourceManager::Instance()->GetResource(uid)->SetExtra(code, Int64::New(value)); });
    Settle();
  }

  engine::TempContent content;
};

// Follows one building from the request to its place. The cell (0, 1) begins one step of (-1, 0.5)
// from the origin, which gives the expected position. The object's own footprint must not count as
// an obstacle while it is being placed.
TEST_F(BuildLoaders, ABuildingGoesToTheCentreCellAndASecondLoaderAdoptsIt) {
  AddArea();
  const Ptr<DataRenderer> first = BuildLoader(1);
  first->Do();
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), Vec3{}) << "still loading";
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  Settle();
  // Its own footprint, still at the origin while it is placed, takes the cell under the centre.
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), (Vec3{-1, 0.5f, 0}));

  // The new loader finds uid 1 in the static map and takes the object listed there, so the count
  // stays at one.
  const Ptr<DataRenderer> second = BuildLoader(1);
  second->Do();
  Settle();
  EXPECT_EQ(Footprints(), 1) << "adopted, not loaded again";

  const Ptr<DataRenderer> nothing = BuildLoader(99);
  nothing->Do();
  Settle();
  EXPECT_FALSE(DRBuildingTemplateBuildLoad::LoadedResourceMap().Contains(99)) << "no such resource";
  // An unknown uid reads as zero just like one that is still loading; only the map tells the two
  // apart.
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(99), Vec3{});
}

// A building that outlives a fresh start keeps its place for whoever asks.
TEST_F(BuildLoaders, AFreshStartKeepsTheLoadedBuildings) {
  AddArea();
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  Settle();
  base::FreshStart::Raise();
  // Zero would mean that the entry was lost, so this position shows that the static map still
  // leads to the object.
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), (Vec3{-1, 0.5f, 0}));
}

// Covers two ways in which a load is overtaken: by a second Do() of the same loader, and by
// disabling it. In both cases the object that arrives late must not stay in the scene.
TEST_F(BuildLoaders, ALoadThatIsNoLongerWantedIsDestroyedWhenItArrives) {
  AddArea();
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  loader->Do();  // while the first load is under way
  // Both loads may arrive in the same frame, hence at least one. The five frames after it leave
  // time for a straggler before the exact count is checked.
  ASSERT_TRUE(StepUntil([] { return Footprints() >= 1; }));
  StepFrames(5);
  EXPECT_EQ(Footprints(), 1) << "the earlier arrival would stand orphaned";
  const Weak<SceneObject>* held = DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  // Two things can be missing here: the entry, when Find() gives null, and the object behind the
  // weak reference.
  ASSERT_TRUE(held && *held);

  // Disabled in the middle of a load: what arrives goes at once.
  loader->SetEnabled(false);
  EXPECT_EQ(Footprints(), 0) << "dispose destroys the held object";
  loader->SetEnabled(true);
  Settle();
  loader->Do();
  loader->SetEnabled(false);
  // The load was still under way when the loader was disabled. Ten frames give it time to arrive,
  // and neither an object nor an entry may come of it.
  StepFrames(10);
  EXPECT_EQ(Footprints(), 0);
  EXPECT_FALSE(DRBuildingTemplateBuildLoad::LoadedResourceMap().Contains(1));
}

TEST_F(BuildLoaders, AgainTheLoaderKeepsItsBuildingAndLoadsAnotherOnlyOnceItIsGone) {
  AddArea();
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  // A weak copy does not keep the building alive, so it can show below that the object is really
  // gone.
  const Weak<SceneObject> first = *DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  ASSERT_TRUE(first);
  loader->Do();
  // A second load, had one begun, would have arrived within these frames and changed the listed
  // object.
  StepFrames(5);
  EXPECT_TRUE(Same(*DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1), first)) << "the same resource";

  Destroy(first.Get());
  // Destroy() does not act at once, unlike DestroyNow(), so frames must pass before the weak
  // reference reads as empty.
  StepFrames(2);
  ASSERT_FALSE(first);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  const Weak<SceneObject>* again = DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  EXPECT_TRUE(again && *again);
}

TEST_F(BuildLoaders, ALoaderTurnedToAnotherResourceDestroysItsBuildingAndNoLongerListsIt) {
  AddArea();
  const Ref<Int64> uid = Int64::New(1);
  const Ptr<DataRenderer> loader = BuildLoader(uid);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  // The loader reads this same Int64, so no new binding is needed, just another Do().
  uid->SetValue(2);  // stone, which has nothing to build
  loader->Do();
  Settle();
  EXPECT_EQ(Footprints(), 0);
  EXPECT_FALSE(DRBuildingTemplateBuildLoad::LoadedResourceMap().Contains(1)) << "listed, it would read as loading";
}

// The load itself succeeds, but with no area there is no cell for the object. It is destroyed on
// arrival, and the position stays at zero.
TEST_F(BuildLoaders, WithoutAnAreaTheLoadedObjectGoes) {
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  StepFrames(10);
  EXPECT_EQ(Footprints(), 0);
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), Vec3{});
}

// The edit loader first enters a placeholder in its map and makes the object a frame or more
// later, checking then whether the uid is still wanted. A value that changes quickly therefore
// leaves no object behind for the uids it passed through.
TEST_F(BuildLoaders, TheEditLoaderMakesOnlyWhatItsValueStillNamesAtTheEndOfTheNextFrame) {
  using Code = logic::ResourcePropertyCode;
  const Ref<Int64> uid = Int64::New(1);
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad",
      {{"dataProvider", Given(uid)}, {"offsetDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  EXPECT_EQ(Footprints(), 0) << "not placed";
  EXPECT_TRUE(loader->SceneObjectMap().Empty());

  // A value other than zero counts as placed, and both resources need one before the loader will
  // make anything for them.
  SetExtra(1, Code::DECORATION_ENTITY_UID, 5);
  SetExtra(2, Code::DECORATION_ENTITY_UID, 5);
  OnWorker([&] { uid->SetValue(2); });  // stone is looked at first
  StepFrames(1);
  ASSERT_TRUE(loader->SceneObjectMap().Contains(2)) << "a placeholder while it waits";
  OnWorker([&] { uid->SetValue(1); });  // and left before its object is made
  StepFrames(4);
  // The single footprint is the hut's: the tower was dropped while it waited, along with its
  // placeholder.
  EXPECT_EQ(Footprints(), 1);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(2));
  const Ptr<SceneObject> hut = loader->SceneObjectMap().At(1);
  ASSERT_TRUE(hut);
  EXPECT_EQ(hut->GetTransform()->Position(), (Vec3{3, 4, 0})) << "no ship display: the offset alone";
}

// The object made follows a new offset, and is let go, though kept, once its resource is no longer placed.
TEST_F(BuildLoaders, TheEditLoaderMovesItsObjectWithTheOffsetAndForgetsItOnceNotPlaced) {
  using Code = logic::ResourcePropertyCode;
  SetExtra(1, Code::DECORATION_ENTITY_UID, 5);
  const Ref<Vector3> at = Vector3::New(Vec3{3, 4, 0});
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad", {{"dataProvider", Given(Int64::New(1))}, {"offsetDataProvider", Given(at)}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  const Weak<SceneObject> hut = loader->SceneObjectMap().GetOr(1);
  ASSERT_TRUE(hut);
  // Only the offset changes, and the listener executes the loader for it as well.
  OnWorker([&] { at->SetValue(Vec3{5, 6, 0}); });
  Settle();
  StepFrames(1);
  EXPECT_EQ(hut->GetTransform()->Position(), (Vec3{5, 6, 0}));
  EXPECT_TRUE(Same(loader->SceneObjectMap().GetOr(1), hut)) << "moved, not made again";
  EXPECT_EQ(Footprints(), 1);

  SetExtra(1, Code::DECORATION_ENTITY_UID, 0);
  // The new offset makes the listener execute the loader, which now finds the resource not placed.
  // The object is therefore not moved but taken off the map.
  OnWorker([&] { at->SetValue(Vec3{3, 4, 0}); });
  Settle();
  StepFrames(2);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(1));
  EXPECT_TRUE(hut) << "the object itself stays";
}

// A template that cannot be made leaves no placeholder behind.
TEST_F(BuildLoaders, TheEditLoaderLeavesNoPlaceholderForATemplateThatCannotBeMade) {
  using Code = logic::ResourcePropertyCode;
  // The table still names this template, so the loader starts as usual and fails only when it
  // comes to make the object.
  std::filesystem::remove(content.Root() / "tower_edit.template");
  SetExtra(2, Code::DECORATION_ENTITY_UID, 5);
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad",
      {{"dataProvider", Given(Int64::New(2))}, {"offsetDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(2));
  EXPECT_EQ(Footprints(), 0);
  TakeErrors();
}

// What the edit loader made may be destroyed by others; the next load goes on without it.
TEST_F(BuildLoaders, TheEditLoaderMakesTheNextObjectAfterItsLastWasDestroyedElsewhere) {
  using Code = logic::ResourcePropertyCode;
  SetExtra(1, Code::DECORATION_ENTITY_UID, 5);
  SetExtra(2, Code::DECORATION_ENTITY_UID, 5);
  const Ref<Int64> uid = Int64::New(1);
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad",
      {{"dataProvider", Given(uid)}, {"offsetDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  ASSERT_TRUE(loader->SceneObjectMap().Contains(1));
  // The object is gone at once while the loader still lists it, so the next execution meets a dead
  // entry.
  DestroyNow(loader->SceneObjectMap().At(1));
  OnWorker([&] { uid->SetValue(2); });
  StepFrames(4);
  EXPECT_EQ(Footprints(), 1);
  const Ptr<SceneObject> tower = loader->SceneObjectMap().At(2);
  ASSERT_TRUE(tower);
  // The loader's own object serves as the placeholder, so an entry alone does not prove that the
  // tower was made.
  EXPECT_FALSE(Same(tower, loader->Owner())) << "the tower itself, not the placeholder";
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// An object dropped onto another's place takes the place's uid: the edit loader's object that now holds the uid it
// was asked for goes, and the next time that uid is asked for its own object is made.
TEST_F(BuildLoaders, TheEditLoaderLetsGoOfAUidThatItsLastObjectNowHolds) {
  using Code = logic::ResourcePropertyCode;
  content.Write("hut_edit.template", R"({"components": {"BuildMultipleGridForIsometric": {"gridSize": [1, 0.5],
      "size": [1, 1]}}, "children": {"Held": {"components": {"DPDragParamAcceptorForInt64List": {}}}}})");
  SetExtra(1, Code::DECORATION_ENTITY_UID, 5);
  SetExtra(2, Code::DECORATION_ENTITY_UID, 5);
  const Ref<Int64> uid = Int64::New(1);
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad",
      {{"dataProvider", Given(uid)}, {"offsetDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  const Weak<SceneObject> hut = loader->SceneObjectMap().At(1);
  ASSERT_TRUE(hut);
  // The acceptor sits on the child, hence the search through the children. From here on the hut
  // holds uid 2, as after a drop onto that place.
  hut->FindInChildren<forms::Drag::IDragParamAcceptor>()->SetDragParam(
      Any(Ref<Object>(List<Int64>::New(std::vector<int64_t>{2}))));
  OnWorker([&] { uid->SetValue(2); });
  StepFrames(4);
  EXPECT_FALSE(hut);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(2)) << "no placeholder is left waiting";
  // The value goes to 1 and back, so that 2 is asked for a second time, now with no object holding
  // it.
  OnWorker([&] { uid->SetValue(1); });
  StepFrames(4);
  OnWorker([&] { uid->SetValue(2); });
  StepFrames(4);
  const Ptr<SceneObject> tower = loader->SceneObjectMap().GetOr(2);
  ASSERT_TRUE(tower);
  EXPECT_FALSE(Same(tower, loader->Owner())) << "the tower itself, not the placeholder";
}

}  // namespace
}  // namespace project
