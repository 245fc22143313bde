/*
 * Checks the wind station components directly, with their fields set in code and no data binding
 * on the station itself. A station takes its footprint, grows it by the radius and enters itself
 * in a static list, through which overlays and plantings find it. Overlays and plantings then
 * write their findings into storages that the tests supply. Work is done frame by frame, so a
 * Step() stands between a change and its check, except for the list, which follows the enabling of
 * a station at once.
 */
#include "project/bound/building/wind_station.h"
#include "binding/provider/storage/storage.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/building_display.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using testing::ElementsAre;

// Every test makes its own stations, since what is listed and what overlaps depends on all of them
// together.
class WindStations : public binding::BindingTest {
 protected:
  // The edit state is set through a static call and shared by the displays, so it is put in place
  // before a test makes any object.
  void SetUp() override {
    BindingTest::SetUp();
    BuildDisplayForIsometric::SetEditState(Boolean::New(true));
  }
  // The footprint sits on the outer object and the station on a child, so the returned component's
  // Owner() is the child. Moving or switching that owner leaves the footprint as it is.
  static Ptr<BuildWindStationGrid> AddStation(Vec3 at, int32_t radius) {
    const Ptr<SceneObject> object = SceneObject::Create("Station");
    object->GetTransform()->SetPosition(at);
    const auto footprint = object->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
      each.gridSize = {1, 0.5f};
      each.size = {2, 2};
    });
    const Ptr<SceneObject> area = SceneObject::Create("Area", object);
    return area->AddComponent<BuildWindStationGrid>([&](BuildWindStationGrid& station) {
      station.buildMultipleGridForIsometric = footprint;
      station.radius = radius;
    });
  }
  // Reads the finding an overlay has written. The test must have given it a statusStorage that
  // holds a Boolean.
  static bool Status(const BuildGridIllegalAreaBase& overlay) {
    return Cast<Boolean>(overlay.statusStorage->Value())->Value();
  }
};

TEST_F(WindStations, TheAreaIsTheFootprintGrownByTheRadiusAroundTheSameCentre) {
  // The 2 by 2 footprint has its centre at (0, 1). A radius of 2 makes it 4 by 4 in all, one cell
  // more on each side, so the corners lie 4 across and 2 up or down from that centre.
  const auto area = IBuildMultipleGridForWindStation::AreaOf({1, 0.5f}, {2, 2}, 2);
  EXPECT_EQ(area.left, (Vec3{-4, 1, 0}));
  EXPECT_EQ(area.right, (Vec3{4, 1, 0}));
  EXPECT_EQ(area.top, (Vec3{0, 3, 0}));
  EXPECT_EQ(area.bottom, (Vec3{0, -1, 0}));

  const auto station = AddStation({}, 2);
  EXPECT_EQ(station->Size(), (Vec2i{4, 4}));
  // The station is listed as soon as it is made, before any frame, and is taken off again below as
  // soon as it is disabled.
  EXPECT_EQ(IBuildMultipleGridForWindStation::WindStationGridList().size(), 1u);
  Step();
  const Mesh& mesh = station->Owner()->FindComponent<BuildGridForIsometric>()->Mesh()->Read();
  EXPECT_EQ(mesh.vertices[0].position, (Vec3{-4, 1, 0})) << "the area, not the grid's one cell";
  station->SetEnabled(false);
  EXPECT_TRUE(IBuildMultipleGridForWindStation::WindStationGridList().empty());
}

TEST_F(WindStations, AStationListsTheBuildingsOfItsKindWhollyInsideItsArea) {
  // What a sprite's fight needs.
  tarnwick::InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  tarnwick::InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  const auto storage = binding::AddBound<binding::DPStorageForList>(
      "DPStorageForList", {{"typeName", "orvanta|" + TypeOf<List<Int64>>().FullName()}});
  // The remaining fields are set after the station is made but before its first frame, which is
  // when they are first needed.
  const auto station = AddStation({}, 2);
  station->spriteTid = 5;
  station->inRadiusUidListStorage = storage;
  // Gives each building a uid of its own, so the result can be checked by value.
  const auto building = [](int64_t kind, Uid uid, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Building");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
      each.gridSize = {1, 0.5f};
      each.size = {1, 1};
    });
    const Ptr<SpriteBuilding> building =
        object->AddComponent<SpriteBuilding>([&](SpriteBuilding& each) { each.spriteId = kind; });
    building->EntityUid()->SetValue(uid);
    return building;
  };
  building(5, 41, {0, 0, 0});
  building(6, 42, {0, 0.5f, 0});  // another kind
  building(5, 43, {20, 0, 0});    // far out
  Step(2);
  std::vector<int64_t> listed;
  for (const Ref<Object>& each : *Cast<ICollectionList>(storage->Value())) listed.push_back(Cast<Int64>(each)->Value());
  // Each of the other two fails on one count only: 42 lies inside but is of another kind, and 43
  // has the right kind but lies far out.
  EXPECT_THAT(listed, ElementsAre(41));
}

// The footprint is changed after the station was made, so the values expected below can only have
// been read in the first frame.
TEST_F(WindStations, TheFirstFrameTakesTheFootprintsGridAndDrawsJustBelowIt) {
  const auto station = AddStation({}, 1);
  const auto footprint = Cast<BuildMultipleGridForIsometric>(station->BuildMultipleGridForIsometric());
  footprint->gridSize = {2, 1};
  footprint->sortingLayer = 3;
  // Uses the renderer the footprint already has, if there is one, and adds one otherwise.
  const Ptr<MeshRenderer> under = footprint->Owner()->FindComponent<MeshRenderer>()
                                      ? footprint->Owner()->FindComponent<MeshRenderer>()
                                      : footprint->Owner()->AddComponent<MeshRenderer>();
  under->sortingOrder = 7;
  Step();
  const Ptr<BuildGridForIsometric> grid = station->Owner()->FindComponent<BuildGridForIsometric>();
  EXPECT_EQ(grid->gridSize, (Vec2{2, 1}));
  EXPECT_EQ(grid->sortingLayer, 3);
  // One below the footprint's 7, which puts the range under it.
  EXPECT_EQ(station->Owner()->FindComponent<MeshRenderer>()->sortingOrder, 6);

  // A footprint that has lost its renderer still lends its grid; the station's order stays.
  const auto alone = AddStation({}, 1);
  const auto bare = Cast<BuildMultipleGridForIsometric>(alone->BuildMultipleGridForIsometric());
  bare->gridSize = {4, 2};
  // Removed before the station's first frame, so there is no order to draw below when the grid is
  // taken over.
  DestroyNow(bare->Owner()->FindComponent<MeshRenderer>());
  const Ptr<MeshRenderer> own = alone->Owner()->FindComponent<MeshRenderer>();
  own->sortingOrder = 2;
  Step();
  EXPECT_EQ(alone->Owner()->FindComponent<BuildGridForIsometric>()->gridSize, (Vec2{4, 2}));
  EXPECT_EQ(own->sortingOrder, 2);
}

// The second station is offset by (3, 1.5), three cells along one side. Both areas are four cells
// wide, so they share a strip one cell wide and four long.
TEST_F(WindStations, OverlaysPaintCellsInsideAStationAndAreasThatOverlap) {
  const auto first = AddStation({}, 2), second = AddStation({3, 1.5f, 0}, 2);
  const auto overlap =
      first->Owner()->AddComponent<BuildWindStationGridIllegalArea>([](BuildWindStationGridIllegalArea& each) {
        each.statusStorage = binding::AddBound<binding::DPStorage>("DPStorageForBool");
      });
  const Ptr<SceneObject> planting = SceneObject::Create("Planting");
  // Far outside both areas, so the overlay has to start out unset.
  planting->GetTransform()->SetPosition({20, 0, 0});
  planting->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
    each.gridSize = {1, 0.5f};
    each.size = {1, 1};
  });
  const auto inside = planting->AddComponent<BuildGridAreaForWindStation>([](BuildGridAreaForWindStation& each) {
    each.statusStorage = binding::AddBound<binding::DPStorage>("DPStorageForBool");
  });
  Step(2);
  EXPECT_TRUE(Status(*overlap)) << "the two areas share cells";
  EXPECT_FALSE(Status(*inside));
  planting->GetTransform()->SetPosition({0, 0, 0});
  Step();
  EXPECT_TRUE(Status(*inside));
  // The owner is the child with the station on it, so switching it off takes that station off the
  // static list.
  second->Owner()->SetActive(false);
  // The shift is far smaller than a cell and could not end the overlap by itself; the change has
  // to come from the neighbour that left.
  first->Owner()->GetTransform()->SetPosition({0.0001f, 0, 0});
  Step();
  EXPECT_FALSE(Status(*overlap)) << "its neighbour left the list";
}

TEST_F(WindStations, APlantingWithoutItsStorageSaysSoAndOneOutsideEveryAreaStoresNothing) {
  const Ptr<SceneObject> planting = SceneObject::Create("Planting");
  planting->AddComponent<BuildMultipleGridForIsometric>();
  planting->AddComponent<BuildWindPlantingCheckStation>();
  Step();
  // The text says that the storage must not be empty. Just one error is allowed, so the planting
  // may complain only once in its first frame.
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("暂存器不允许为空")));

  AddStation({}, 2);
  const auto storage = binding::AddBound<binding::DPStorage>("DPStorageForInt64");
  // Starts at 5 so that the 0 below is known to have been written and is not merely what an
  // untouched storage holds.
  storage->SetValue(int64_t{5});
  // It stands at the origin, in reach of the station just made. That station has no building set,
  // so there is no uid to store and the planting counts as bound to none.
  const Ptr<SceneObject> other = SceneObject::Create("Other");
  other->AddComponent<BuildMultipleGridForIsometric>();
  other->AddComponent<BuildWindPlantingCheckStation>(
      [&](BuildWindPlantingCheckStation& check) { check.storageForBindStation = storage; });
  Step();
  EXPECT_EQ(Cast<Int64>(storage->Value())->Value(), 0) << "the station in reach names no building";
}

}  // namespace
}  // namespace project
