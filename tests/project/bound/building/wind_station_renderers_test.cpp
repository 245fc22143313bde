/*
 * Checks the bound renderers around a wind station: its range, the list of plots inside it and the
 * link from a planting to the station's building. The fixture binds a footprint, a list storage
 * and the station, with the station on a child of the footprint's object. In each frame the
 * station writes the uids of the fitting buildings into the storage, where the tests read them, so
 * a moved or switched building shows only after a Step(). Disabling the station is the exception
 * and empties the list at once.
 */
#include "binding/provider/storage/storage.h"
#include "engine/scene/transform.h"
#include "project/bound/building/build_grid_renderers.h"
#include "project/bound/building/wind_station.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using binding::AddBound;
// Two kinds of building, told apart by spriteId. The fixture's station lists the first and must
// pass over the second.
constexpr int64_t kPlot = 5, kHouse = 6;

// Holds one station that stays in the scene for all tests, so a test that adds another has two
// whose ranges may overlap.
class WindStationRenderers : public binding::BindingTest {
 protected:
  /// A 2 by 2 station at the origin with a range of 2 more cells: the diamond (-4, 1), (0, 3), (4, 1), (0, -1).
  void SetUp() override {
    BindingTest::SetUp();
    // What a sprite's fight needs.
    tarnwick::InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    tarnwick::InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    const Ptr<SceneObject> object = SceneObject::Create("Station");
    footprint = AddBound<DRBuildMultipleGridForIsometric>("DRBuildMultipleGridForIsometric",
                                                          {{"gridSize", Vec2{1, 0.5f}}, {"size", Vec2i{2, 2}}}, object);
    // The type of the list is given as text. It has to be a list of Int64, since the station puts
    // the buildings' uid objects into it.
    storage = AddBound<binding::DPStorageForList>("DPStorageForList",
                                                  {{"typeName", "orvanta|" + TypeOf<List<Int64>>().FullName()}});
    station = AddBound<DataRenderer>("DRBuildWindStationGrid",
                                     {{"buildingGrid", Ptr<Component>(footprint)},
                                      {"radius", int32_t{2}},
                                      {"spriteTid", kPlot},
                                      {"inRadiusSpriteStorage", Ptr<Component>(storage)}},
                                     SceneObject::Create("Range", object));
    TakeErrors();  // it has no sprite of its own
  }
  // The position is the lowest corner of the building's single cell. At (0, 0) the cell has its
  // other corners at (-1, 0.5), (0, 1) and (1, 0.5).
  Ptr<SpriteBuilding> Building(int64_t kind, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Building");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
      each.gridSize = {1, 0.5f};
      each.size = {1, 1};
    });
    return object->AddComponent<SpriteBuilding>([&](SpriteBuilding& each) { each.spriteId = kind; });
  }
  // Copies the references out of the storage, so the result stays as it was when later frames
  // rewrite the list.
  std::vector<Ptr<Object>> Listed() const {
    std::vector<Ptr<Object>> items;
    const Ptr<ICollectionList> list = Cast<ICollectionList>(storage->Value());
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->GetItem(i));
    return items;
  }
  static std::vector<Ptr<Object>> UidsOf(std::initializer_list<Ptr<SpriteBuilding>> buildings) {
    std::vector<Ptr<Object>> uids;
    for (const Ptr<SpriteBuilding>& each : buildings) uids.push_back(each->EntityUid());
    return uids;
  }
  // Items are compared by identity, so two uid objects with equal values still count as different.
  // The sizes are compared first because std::equal reads as many items from the second range as
  // the first one has.
  static bool SameItems(const std::vector<Ptr<Object>>& a, const std::vector<Ptr<Object>>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) { return Same(x, y); });
  }

  Ptr<DRBuildMultipleGridForIsometric> footprint;
  Ptr<binding::DPStorageForList> storage;
  Ptr<DataRenderer> station;
};

// The range's right corner is (4, 1). The cell at (3, 0.5) has its right corner exactly there and
// is listed; the one at (3.5, 0.75) reaches to (4.5, 1.25) and is not, though its left corner is
// inside.
TEST_F(WindStationRenderers, OnlyPlotsWhollyInTheRangeAreListedAndTheEdgeCountsAsInside) {
  const auto touching = Building(kPlot, {3, 0.5f, 0});  // its corners lie on the range's right edges
  Building(kPlot, {3.5f, 0.75f, 0});                    // half out
  const auto middle = Building(kPlot, {0, 0, 0});
  Building(kHouse, {0, 0.5f, 0});  // another kind
  Building(kPlot, {20, 0, 0});
  Step(2);
  // The order counts too: the plots are listed in the order in which they were made.
  EXPECT_TRUE(SameItems(Listed(), UidsOf({touching, middle}))) << Listed().size();

  int events = 0;
  const Ptr<ICollectionList> list = Cast<ICollectionList>(storage->Value());
  const Subscription added = list->OnItemAdd.Subscribe([&] { ++events; });
  const Subscription deleted = list->OnItemDeleted.Subscribe([&] { ++events; });
  // The list's content is the same before and after this frame, yet whoever listens to it hears of
  // each item being removed and added again.
  Step();
  EXPECT_EQ(events, 4) << "each frame lists the range afresh: two taken out, two put in";
  EXPECT_TRUE(SameItems(Listed(), UidsOf({touching, middle})));

  // The plot goes to the half-out place from above, and one frame is enough to drop it.
  touching->GetTransform()->SetPosition({3.5f, 0.75f, 0});
  Step();
  EXPECT_TRUE(SameItems(Listed(), UidsOf({middle})));

  station->SetEnabled(false);
  EXPECT_TRUE(Listed().empty()) << "at once";
  station->SetEnabled(true);
  Step();
  EXPECT_TRUE(SameItems(Listed(), UidsOf({middle})));
}

// A plot that is switched off leaves the list; switched on again it is listed once.
TEST_F(WindStationRenderers, APlantingInReachIsBoundToTheBuildingOfTheStation) {
  // The windmill stands far away on purpose: reach is measured from the station's footprint, and
  // the building only lends its uid, 77.
  const Ptr<SpriteBuilding> windmill = Building(kHouse, {50, 0, 0});
  windmill->EntityUid()->SetValue(77);
  const Ptr<SceneObject> object = SceneObject::Create("Windmill");
  // This footprint lies at the origin like the fixture's, so the planting is in reach of both
  // stations and has to pick the one that names a building.
  const auto grid = AddBound<DRBuildMultipleGridForIsometric>(
      "DRBuildMultipleGridForIsometric", {{"gridSize", Vec2{1, 0.5f}}, {"size", Vec2i{2, 2}}}, object);
  AddBound<DataRenderer>(
      "DRBuildWindStationGrid",
      {{"buildingGrid", Ptr<Component>(grid)}, {"radius", int32_t{2}}, {"spriteWindStation", Ptr<Component>(windmill)}},
      SceneObject::Create("Range", object));
  const auto bound = AddBound<binding::DPStorage>("DPStorageForInt64");
  const Ptr<SceneObject> planting = SceneObject::Create("Planting");
  planting->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
    each.gridSize = {1, 0.5f};
    each.size = {1, 1};
  });
  planting->AddComponent<BuildWindPlantingCheckStation>([&](BuildWindPlantingCheckStation& check) {
    check.storageForBindStation = bound;
    // The same kind as the windmill's spriteId.
    check.spriteTid = kHouse;
  });
  Step(2);
  TakeErrors();  // the second station lists nothing
  EXPECT_EQ(Cast<Int64>(bound->Value())->Value(), 77) << "past the station of the fixture, which names no building";
  // Moved out of every reach, it is bound to none; moved back, to the building again.
  planting->GetTransform()->SetPosition({30, 0, 0});
  Step();
  // Leaving the range stores 0 over the old uid, so 0 is the value for a planting with no station.
  EXPECT_EQ(Cast<Int64>(bound->Value())->Value(), 0);
  planting->GetTransform()->SetPosition({});
  Step();
  EXPECT_EQ(Cast<Int64>(bound->Value())->Value(), 77);
  TakeErrors();
}

TEST_F(WindStationRenderers, APlotSwitchedOffLeavesTheListAndComesBackOnce) {
  const auto plot = Building(kPlot, {0, 0, 0});
  Step(2);
  EXPECT_TRUE(SameItems(Listed(), UidsOf({plot})));
  // Only the sprite is switched off. Its object and footprint stay in range, so the list must go
  // by the state of the sprite itself.
  plot->SetEnabled(false);
  Step();
  EXPECT_TRUE(Listed().empty()) << Listed().size();
  plot->SetEnabled(true);
  Step();
  EXPECT_TRUE(SameItems(Listed(), UidsOf({plot}))) << Listed().size();
}

TEST_F(WindStationRenderers, ARangeMeshLiesUnderTheFootprintAndAPlotFootprintDrawsItsValue) {
  Step();
  const Mesh& mesh = station->Owner()->FindComponent<BuildGridForIsometric>()->Mesh()->Read();
  // Stops the test before the vertices are read by index.
  ASSERT_GE(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[0].position, (Vec3{-4, 1, 0})) << "left";

  const auto plot = AddBound<IBuildMultipleGridBaseForIsometric>(
      "DRWindStationBindPlantingUidList", {{"dataProvider", binding::Given(Vector2Int::New(Vec2i{3, 1}))},
                                           {"gridSize", Vec2{1, 0.5f}},
                                           {"size", Vec2i{1, 1}}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", As<Component>(plot)}});
  Step(2);
  const Mesh& drawn = As<Component>(plot)->Owner()->FindComponent<BuildGridForIsometric>()->Mesh()->Read();
  // The value, not the size, sets what is drawn: three steps of (1, 0.5) along one side end at (3,
  // 1.5). Size() still gives 1 by 1, so the drawing does not alter the footprint.
  EXPECT_EQ(drawn.vertices[2].position, (Vec3{3, 1.5f, 0})) << "right, of 3 by 1";
  EXPECT_EQ(plot->Size(), (Vec2i{1, 1}));
}

TEST_F(WindStationRenderers, AMissingStorageOrFootprintIsNamed) {
  // Silences the fixture's station, so that the errors come from the unbound one.
  station->SetEnabled(false);
  const auto lost = AddBound<DataRenderer>("DRBuildWindStationGrid", {});
  Step();
  const std::vector<std::string> errors = TakeErrors();
  // The texts say that no sprite object is set and that the storage must not be empty. Both come
  // up in the frame, without a call to Do().
  EXPECT_TRUE(std::ranges::any_of(errors, [](const std::string& e) { return e.starts_with("未设置精灵对象"); }));
  EXPECT_TRUE(std::ranges::any_of(errors, [](const std::string& e) { return e.starts_with("暂存器不允许为空"); }));
  // The missing buildingGrid is reported when the renderer is executed. The earlier errors have
  // been taken, so this one has to be new.
  lost->Do();
  EXPECT_TRUE(
      std::ranges::any_of(TakeErrors(), [](const std::string& e) { return e.starts_with("buildingGrid不允许为空"); }));
}

}  // namespace
}  // namespace project
