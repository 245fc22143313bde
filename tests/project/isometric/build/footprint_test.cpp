/*
 * Exercises the static registry of footprints with a minimal component that holds just a cell size
 * and a footprint size. Footprints are registered by hand here, so the tests control the order of
 * the list, the add and remove events and what a search by cell returns. The registry is shared
 * state, and each test takes out what it put in.
 */
#include "project/isometric/build/footprint.h"
#include "project/common.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

class TestFootprint : public Component, public IBuildMultipleGridForIsometric {
  REFLECTED(TestFootprint);

 public:
  Vec2 GridSize() const override { return cell; }
  Vec2i Size() const override { return size; }
  void SetSize(Vec2i value) override { size = value; }

  Vec2 cell{1, 0.5f};
  Vec2i size{1, 1};
};

DESCRIBE(TestFootprint, "Test");

class FootprintRegistry : public EngineTest {};

TEST_F(FootprintRegistry, TheRegistryListsEachFootprintOnceAndTellsEveryRemoval) {
  const auto a = SceneObject::Create("A")->AddComponent<TestFootprint>();
  const auto b = SceneObject::Create("B")->AddComponent<TestFootprint>();
  std::vector<std::string> told;
  // The events hand over the interface, which is cast back to the component to reach the name of
  // its owner.
  auto name = [](Ptr<IBuildMultipleGridForIsometric> footprint) { return As<Component>(footprint)->Owner()->Name(); };
  const Subscription added =
      IBuildMultipleGridForIsometric::OnObjectAdd.Subscribe([&](auto each) { told.push_back("+" + name(each)); });
  const Subscription removed =
      IBuildMultipleGridForIsometric::OnObjectRemove.Subscribe([&](auto each) { told.push_back("-" + name(each)); });

  IBuildMultipleGridForIsometric::Register(a);
  IBuildMultipleGridForIsometric::Register(b);
  // A second Register of a neither lists it again nor tells an addition, and null is ignored by
  // both calls. UnRegister differs: it tells a removal even when a is no longer listed, hence the
  // two "-A" entries.
  IBuildMultipleGridForIsometric::Register(a);
  IBuildMultipleGridForIsometric::Register(nullptr);
  IBuildMultipleGridForIsometric::UnRegister(nullptr);
  ASSERT_EQ(IBuildMultipleGridForIsometric::ObjectList().size(), 2u);
  EXPECT_TRUE(Same(IBuildMultipleGridForIsometric::ObjectList()[0], a));
  a->Owner()->SetActive(false);
  EXPECT_EQ(IBuildMultipleGridForIsometric::ObjectList().size(), 2u) << "inactive ones stay";
  IBuildMultipleGridForIsometric::UnRegister(a);
  IBuildMultipleGridForIsometric::UnRegister(a);
  IBuildMultipleGridForIsometric::UnRegister(b);
  EXPECT_TRUE(IBuildMultipleGridForIsometric::ObjectList().empty());
  EXPECT_EQ(told, (std::vector<std::string>{"+A", "+B", "-A", "-A", "-B"}));
}

// The largest size widens every search: while one footprint of it is left, the search still reaches as far.
TEST_F(FootprintRegistry, ASearchStillReachesALargeFootprintWhenAnotherOfItsSizeGoes) {
  const auto large = [](const char* name) {
    const auto footprint = SceneObject::Create(name)->AddComponent<TestFootprint>();
    footprint->size = {5, 5};
    IBuildMultipleGridForIsometric::Register(footprint);
    return footprint;
  };
  const auto a = large("A");
  const auto b = large("B");
  const auto near = [] {
    // A cell of both blocks, four rows above the cell they stand on.
    std::vector<std::string> names;
    // A footprint at the origin starts at cell (0, 1), and its cell (i, j) is (i - j, 1 + i + j).
    // With i = j = 2 that is (0, 5), inside a 5x5 block but out of reach for a search that counts
    // on 1x1 footprints.
    for (const auto& listed : IBuildMultipleGridForIsometric::Near({1, 0.5f}, {0, 5}, {1, 1}))
      names.push_back(Ptr<Component>(listed.component)->Owner()->Name());
    return names;
  };
  EXPECT_THAT(near(), testing::ElementsAre("A", "B"));
  IBuildMultipleGridForIsometric::UnRegister(a);
  EXPECT_THAT(near(), testing::ElementsAre("B"));
  IBuildMultipleGridForIsometric::UnRegister(b);
}
}  // namespace
}  // namespace project
