/*
 * Checks the decorators that turn a tid or a resource into an icon, a name or a list filtered by
 * type. The tables and the resources are made by hand, so no inventory is logged in and
 * ResourceManager isn't started. The icon tests cover table lookups and the change to a broken
 * icon when a tool ball's durability runs out. The list tests pair the decorator with a storage
 * provider, into which it writes one flag for each resource shown.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

class ResourceDecorators : public BindingTest {
 protected:
  static constexpr Tid kWood = 10, kBall = 30, kSeed = 40, kTool = 5;

  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  10  name=1010 icon="wood" type=[5]
  30  name=1030 icon="ball" type=[5]
  40  name=1040 icon="seed"
table ToolBallInfoTable
  30  broken_icon="broken")");
    Start<TransactionManager, BindingDriver>();
  }
  // With no durability given, the extra is left out altogether, which is a different state from a
  // stored 0.
  static Ref<Resource> Ball(std::optional<int64_t> durability) {
    Ref<Resource> ball = Resource::New(1, kBall, 1);
    if (durability) ball->ExtraMap()->SetItem(ResourcePropertyCode::DURABILITY, Int64::New(*durability));
    return ball;
  }
  static std::string Icon(Any source) {
    return ToText(AddBound("Project.Tarnwick.DataDecorator.DDResourceIcon", {{"dataProvider", source}})->Value());
  }
};

// An unknown tid and a source that is neither number nor resource both give an empty icon, and an
// unknown name gives 0. A ball without a durability entry counts as broken, just like one at 0.
TEST_F(ResourceDecorators, IconsAndNamesComeFromTheTables) {
  EXPECT_EQ(Icon(Given(Int64::New(kWood))), "wood");
  EXPECT_EQ(Icon(Given(Int64::New(99))), "");
  EXPECT_EQ(Icon(Given(Resource::New(1, kSeed, 2))), "seed");
  EXPECT_EQ(Icon(Given(Ball(3))), "ball");
  EXPECT_EQ(Icon(Given(Ball(0))), "broken");
  EXPECT_EQ(Icon(Given(Ball(std::nullopt))), "broken");
  EXPECT_EQ(Icon(Given(String::New("x"))), "");
  for (const auto& [tid, name] : {std::pair{kWood, 1010}, {99, 0}}) {
    EXPECT_EQ(Shown<Int64>(AddBound("Project.Tarnwick.DataDecorator.DDResourceName",
                                    {{"dataProvider", Given(Int64::New(tid))}})),
              name);
  }
}

TEST_F(ResourceDecorators, AToolBallsIconFollowsItsDurability) {
  const Ref<Resource> ball = Ball(3);
  const Ptr<DataProvider> icon =
      AddBound("Project.Tarnwick.DataDecorator.DDResourceIcon", {{"dataProvider", Given(ball)}});
  // This is the very object inside the ball's extra map. Setting it changes neither the stack nor
  // the map, so the icon has to listen to the durability object itself.
  const Ref<Int64> durability = Cast<Int64>(ball->GetExtra(ResourcePropertyCode::DURABILITY));
  durability->SetValue(0);
  Step();
  EXPECT_EQ(ToText(icon->Value()), "broken");
  durability->SetValue(1);
  Step();
  EXPECT_EQ(ToText(icon->Value()), "ball");
}

TEST_F(ResourceDecorators, AListByTypeKeepsOrdersAndFlagsTheSourcesOwnResources) {
  const Ref<Resource> a = Resource::New(1, kWood, 1), b = Resource::New(2, kSeed, 1), c = Resource::New(3, kBall, 1);
  const Ref<List<Resource>> source = List<Resource>::New();
  for (const auto& resource : {a, b, c}) source->AddItem(resource);
  // Each row gives order, reserveUnmatchedItems, the expected resources and the expected flags.
  // Wood a and ball c have type 5, seed b has none. Ordering puts matches first and keeps their
  // source order: a, b, c becomes a, c, b. Without reserveUnmatchedItems, b is dropped along with
  // its flag.
  const std::tuple<bool, bool, std::vector<Ref<Resource>>, std::string> cases[] = {
      {true, true, {a, c, b}, "[True, True, False]"},
      {true, false, {a, c}, "[True, True]"},
      {false, true, {a, b, c}, "[True, False, True]"},
  };
  for (const auto& [order, reserve, expected, flags] : cases) {
    // The storage is added first because the decorator receives it as a field. Its typeName makes
    // it hold a list of Boolean.
    const Ptr<DPStorageForList> storage = AddBound<DPStorageForList>(
        "Tarnwick.DataProvider.DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Boolean>>().FullName()}});
    const Ptr<DataProvider> list = AddBound("Project.Tarnwick.DataDecorator.DDResourceListByCustomResourceType",
                                            {{"dataProvider", Given(source)},
                                             {"resourceType", kTool},
                                             {"order", order},
                                             {"reserveUnmatchedItems", reserve},
                                             {"isCustomTypeList", storage}});
    const auto shown = Cast<List<Resource>>(list->Value())->Value();
    ASSERT_EQ(shown.size(), expected.size());
    // The list must hold the source's own objects and not equal copies, so identity is compared.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(Same(shown[i], expected[i])) << i;
    EXPECT_EQ(Dump(storage->Value()), flags);
  }
}

TEST_F(ResourceDecorators, AListByTypeRebuiltByASourceChangeFlagsOnlyTheNewList) {
  const Ref<List<Resource>> source = List<Resource>::New();
  source->AddItem(Resource::New(1, kWood, 1));
  source->AddItem(Resource::New(2, kSeed, 1));
  const Ptr<DPStorageForList> storage = AddBound<DPStorageForList>(
      "Tarnwick.DataProvider.DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Boolean>>().FullName()}});
  // order is left unset here, and the seed keeps its place between wood and ball.
  const Ptr<DataProvider> list =
      AddBound("Project.Tarnwick.DataDecorator.DDResourceListByCustomResourceType", {{"dataProvider", Given(source)},
                                                                                     {"resourceType", kTool},
                                                                                     {"reserveUnmatchedItems", true},
                                                                                     {"isCustomTypeList", storage}});
  ASSERT_EQ(Cast<List<Resource>>(list->Value())->Count(), 2);
  ASSERT_EQ(Dump(storage->Value()), "[True, False]");
  source->AddItem(Resource::New(3, kBall, 1));
  Step();
  EXPECT_EQ(Cast<List<Resource>>(list->Value())->Count(), 3);
  // Flags appended to the earlier ones would give five entries for three resources; a rebuild has
  // to start the flag list afresh.
  EXPECT_EQ(Dump(storage->Value()), "[True, False, True]") << "the flags stay one for each resource shown";
}
}  // namespace
}  // namespace project
