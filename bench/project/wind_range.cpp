/*
 * Times the range checks of 20 wind stations with 5,000 unrelated sprites in the scene and with
 * 500, and gives the ratio. A farm is built for a measurement, stepped through two frames, checked
 * to have found some plots, and then has its stations' checks run 50 times under the clock. The
 * fixture that installs the tables is made first and outlives the farms. Stations and plots are
 * laid out alike at both sizes, so only the other sprites differ.
 */
#include "binding/provider/storage/storage.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "project/bound/building/build_grid_renderers.h"
#include "project/bound/building/wind_station_renderers.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

// The stations are told to look for the first kind, so the two must differ, or the other sprites
// would be listed as plots.
constexpr int64_t kPlot = 5, kOther = 6;

struct WindRuntime : BindingTest {
  // The fixture is an ordinary local object here, so its constructor and destructor call the
  // set-up and the tear-down themselves.
  WindRuntime() {
    SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  }
  ~WindRuntime() override { TearDown(); }
  void TestBody() override {}
};

Ptr<SceneObject> Building(int64_t kind, Vec3 at) {
  const Ptr<SceneObject> object = SceneObject::Create("Building");
  object->GetTransform()->SetPosition(at);
  object->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& each) {
    each.gridSize = {1, 0.5f};
    each.size = {1, 1};
  });
  object->AddComponent<SpriteBuilding>([&](SpriteBuilding& each) { each.spriteId = kind; });
  return object;
}

/// 20 stations in a row, 50 plots about them, and `others` sprites of another kind among them; nothing moves.
class Farm {
 public:
  explicit Farm(int others) {
    for (int i = 0; i < 20; ++i) {
      const Ptr<SceneObject> object = m_Objects.emplace_back(SceneObject::Create("Station"));
      object->GetTransform()->SetPosition({static_cast<float>(i) * 10, 0, 0});
      const auto footprint = binding::AddBound<Component>("DRBuildMultipleGridForIsometric",
                                                          {{"gridSize", Vec2{1, 0.5f}}, {"size", Vec2i{2, 2}}}, object);
      const auto storage =
          binding::AddBound<Component>("DPStorageForList", {{"typeName", std::string("Int64")}}, object);
      const Ptr<Component> sprite = object->AddComponent<SpriteBuilding>();
      // Configured before it wakes, as a scene file is.
      const Ptr<SceneObject> range = SceneObject::Create("Range", object);
      range->SetActive(false);
      m_Stations.push_back(binding::AddBound<Component>("DRBuildWindStationGrid",
                                                        {{"buildingGrid", footprint},
                                                         {"spriteWindStation", sprite},
                                                         {"radius", int32_t{3}},
                                                         {"spriteTid", kPlot},
                                                         {"inRadiusSpriteStorage", storage}},
                                                        range));
      range->SetActive(true);
    }
    for (int i = 0; i < 50; ++i) {
      // The plots go round the stations in turn, shifted by -1, 0 and then 1: plot 5 lies at x =
      // 49, plot 25 at 50 and plot 45 at 51. The last round stops after ten, so the first ten
      // stations have three plots placed about them and the rest two.
      m_Objects.push_back(Building(kPlot, {static_cast<float>(i % 20) * 10 + static_cast<float>(i / 20 - 1), 0.5f, 0}));
    }
    for (int i = 0; i < others; ++i) {
      // Rows of 100, two units apart: 500 sprites reach up to y = 8 and 5,000 up to y = 98. The
      // first five rows are the same at both sizes, so the additional sprites lie farther from the
      // stations, which stand at y = 0.
      m_Objects.push_back(Building(kOther, {static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 0}));
    }
    Frame::Step();
    Frame::Step();
  }
  ~Farm() {
    // Several farms are made in one process, so what this one placed must be gone before the next
    // is measured, or its sprites would add to that one's count.
    for (const Ptr<SceneObject>& object : m_Objects) DestroyNow(object);
    Frame::Step();
  }
  /// What the stations do in a frame.
  void Check() {
    for (const Ptr<Component>& station : m_Stations) CheckWindStationRange(station);
  }
  int Listed() const {
    int count = 0;
    for (const Ptr<Component>& station : m_Stations) {
      // The station component sits on the "Range" child, while its storage was added to the
      // "Station" object above it, hence the step to the parent.
      const auto storage = station->Owner()->Parent()->FindComponent<binding::DPStorageForList>();
      count += Cast<ICollectionList>(storage->Value())->Count();
    }
    return count;
  }

 private:
  std::vector<Ptr<SceneObject>> m_Objects;
  std::vector<Ptr<Component>> m_Stations;
};

double SecondsOfFrames(int others) {
  Farm farm(others);
  // Without this, stations that found nothing could still yield a plausible ratio. It tests the
  // total, so a single station left without plots goes unnoticed.
  if (farm.Listed() == 0) throw Error("no plot is in range");
  // The checks are called directly, without engine frames, so building, stepping and destroying
  // the farm are not timed. The result covers all 50 rounds, or 1,000 station checks, at either
  // size.
  return RunningSeconds([&] {
    for (int i = 0; i < 50; ++i) farm.Check();
  });
}

// A frame of 20 wind stations and 50 plots among 5,000 other sprites, over the same among 500.
FIGURE("wind.range", 2) {
  WindRuntime runtime;
  return RatioOfTimes([] { return SecondsOfFrames(5'000); }, [] { return SecondsOfFrames(500); });
}

}  // namespace
}  // namespace project
