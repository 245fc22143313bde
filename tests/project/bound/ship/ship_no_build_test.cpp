/*
 * Checks the Boolean that DPShipNoBuild gives for a part: true while no decoration names the
 * part's uid and the part's own entity list is empty, false otherwise. The fixture puts one flag
 * into the decoration container. The tests then point that flag at different uids through Place,
 * on the worker, and read the provider once the change has settled and a step has run.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

constexpr int64_t kStandsOn = logic::ResourcePropertyCode::DECORATION_ENTITY_UID;

/// A ship part, and a flag in the decorations that stands on nothing yet.
class ShipNoBuild : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  ResourceContainerCode.DECORATION  base_capacity=10
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Flag = 11
entity Hut = 200
)");
    LogIn();
    part = AddEntity("Subject");
    flag = Inventory().Create(Id("Flag"), 1).front();
    CommitOnWorker([&] {
      Inventory()
          .GetResourceContainer(ResourceContainerCode::DECORATION)
          ->AddResource(ResourceContainerCode::DECORATION, flag);
    });
    Settle();
  }
  /// Places the flag on that entity, as the worker does.
  void Place(Uid entity) {
    CommitOnWorker([&] { flag->SetExtra(kStandsOn, entity); });
    Settle();
    Step();
  }

  Ref<Entity> part;
  Ref<Resource> flag;
};

TEST_F(ShipNoBuild, APartIsFreeUntilADecorationOrAnEntityStandsOnIt) {
  const Ptr<DataProvider> free = AddBound("DPShipNoBuild", {{"dataProvider", Given(part)}});
  EXPECT_TRUE(Shown<Boolean>(free));
  // The extra is absent at first and turns up some steps later, so the test waits for it; the cast
  // below needs it to be there.
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(flag->GetExtra(kStandsOn)); }));
  EXPECT_EQ(Cast<Int64>(flag->GetExtra(kStandsOn))->Value(), 0) << "a decoration that stands on nothing says so";

  Place(part->Uid());
  EXPECT_FALSE(Shown<Boolean>(free));
  // The flag still stands on something here, so it is the comparison with the part's own uid that
  // frees the part.
  Place(part->Uid() + 1);
  EXPECT_TRUE(Shown<Boolean>(free)) << "moved elsewhere";

  // The flag stands elsewhere by now, so the false below comes from the entity list alone.
  const Uid hut = AddEntity("Hut")->Uid();
  OnWorker([&] { part->Entities()->AddItem(Int64::New(hut)); });
  Settle();
  Step();
  EXPECT_FALSE(Shown<Boolean>(free));
}

TEST_F(ShipNoBuild, APartThatChangesStartsItAfreshAndADecorationInPlace) {
  const Ptr<DataProvider> free = AddBound("DPShipNoBuild", {{"dataProvider", Given(part)}});
  EXPECT_TRUE(Shown<Boolean>(free));
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(flag->GetExtra(kStandsOn)); }));
  const Ptr<Object> first = free->Value();
  Place(part->Uid());
  EXPECT_FALSE(Shown<Boolean>(free));
  EXPECT_TRUE(Same(first, free->Value())) << "a decoration moved is told in place";

  // The flag is left where it is: the answer stays false, but a new object holds it.
  CommitOnWorker([&] {
    EntityData data = part->Value();
    data.Owner = Int64::New(7);
    part->SetValue(data);
  });
  Settle();
  Step();
  EXPECT_FALSE(Shown<Boolean>(free));
  EXPECT_FALSE(Same(first, free->Value())) << "the part changing starts it afresh";
}

}  // namespace
}  // namespace project
