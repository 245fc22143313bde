#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

class SodaSellList : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2
        Cola = 11  type=[ResourceTypeCode.SODA]
        Lemonade = 12  type=[ResourceTypeCode.SODA]
    )");
    Step(3);
  }
  void Put(Tid container, Uid uid, Tid soda) {
    CommitOnWorker(
        [&] { Inventory().GetResourceContainer(container)->Resources()->AddItem(Resource::New(uid, soda, 1)); });
    Settle();
    Step();
  }
};

// The list follows its own container only: a soda that comes into the warehouse is not for sale from the backpack.
TEST_F(SodaSellList, ASodaJoinsTheListWhenItComesIntoTheListsContainer) {
  LogIn({{"Cola", 1}});
  const auto sodas = AddBound("DPSodaSellSodaList", {{"containerTid", int64_t{1}}});
  EXPECT_EQ(Dump(sodas->Value()), "[11]");
  Put(2, 20, 12);
  EXPECT_EQ(Dump(sodas->Value()), "[11]") << "into the warehouse";
  Put(1, 21, 12);
  EXPECT_EQ(Dump(sodas->Value()), "[11, 12]");
  Put(1, 22, 12);
  EXPECT_EQ(Dump(sodas->Value()), "[11, 12]") << "a second stack, one entry";
}

}  // namespace
}  // namespace project
