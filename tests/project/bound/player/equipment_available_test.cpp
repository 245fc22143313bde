#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/singletons/crafting/equipment.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using EquipmentAvailable = BindingTest;

// Without a resource tid the control answers once, and then leaves its storages to whoever else writes them, until a
// tid arrives.
TEST_F(EquipmentAvailable, WithoutAResourceTidTheLastAnswerStands) {
  const Ptr<GivenProvider> tid = Given(nullptr);
  const auto available = AddBound<DPStorageForBool>("DPStorageForBool");
  const auto level = AddBound<DPStorageForInt64>("DPStorageForInt64");
  AddBound<Component>("DCCalcEquipmentAvailable", {{"dpResTid", Ptr<Component>(tid)},
                                                   {"dpsAvailable", Ptr<Component>(available)},
                                                   {"dpsCurrentLevel", Ptr<Component>(level)}});
  Settle();
  const auto answer = [&] { return std::pair(Shown<Boolean>(available), Shown<Int64>(level)); };
  EXPECT_EQ(answer(), std::pair(false, int64_t{0}));
  const auto overwrite = [&] {
    available->SetValue(true);
    level->SetValue(int64_t{7});
  };

  overwrite();
  Equipment::OnAvailableLevelChanged();
  Settle();
  EXPECT_EQ(answer(), std::pair(true, int64_t{7})) << "a change of levels without a tid";

  tid->Give(Int64::New(404));  // no such resource
  Settle();
  EXPECT_EQ(answer(), std::pair(false, int64_t{0}));

  overwrite();
  tid->Give(nullptr);
  Settle();
  EXPECT_EQ(answer(), std::pair(true, int64_t{7})) << "the tid has gone";
}

}  // namespace
}  // namespace project
