/*
 * Checks DCCalcEquipmentAvailable, which compares a resource's required level with the player's
 * levels and writes its answer into two storages, a flag and a level. The first test overwrites
 * those storages by hand to learn when the control writes again. The second logs in a player
 * entity and raises its levels through a transaction, so the control has real levels to compare. A
 * level of 0 goes with both an available resource and an unknown one, so the pair has to be read
 * together.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/equipment.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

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
  // Marks the storages with values that differ from the control's answer in both parts, so that a
  // fresh write cannot go unnoticed.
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

  // Marked again because the answer for 404 is what the storages now hold; without it, a control
  // that wrote the same answer once more would look like one that kept still.
  overwrite();
  tid->Give(nullptr);
  Settle();
  EXPECT_EQ(answer(), std::pair(true, int64_t{7})) << "the tid has gone";
}

using EquipmentLevels = SingletonTest;

// The first levelled type that falls short names its level, however high a later one is; a raise of the player's
// levels answers again for the same tid.
TEST_F(EquipmentLevels, TheFirstShortTypeBlocksUntilTheLevelsRise) {
  StartSingletons(R"(
entity PlayerBase = 5505
table ResourceTable
  900  type=[2, 5] level=3
)");
  LoggedInEntity(2, EntityCodeCode::GLOBAL_PLAYER_BASE_OPERATE);
  LogIn();
  Step();
  // Puts a new dictionary in place of the former one, so a call has to list the types that are to
  // keep their level as well as those that rise.
  const auto raise = [this](OrderedMap<int64_t, int64_t> levels) {
    OnWorker([&] {
      TransactionScope transaction;
      const auto additional = Dictionary<int64_t, Int64>::New();
      for (const auto& [type, level] : levels) additional->SetItem(type, level);
      TarnwickManager::Instance()->GetEntity(2)->DynamicPropertyMap()->SetItem(
          logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, additional);
      transaction.Commit(false);
    });
  };
  // Resource 900 needs level 3 in types 2 and 5. Type 2 stands at 1 and falls short, so 1 is the
  // level shown, and the 9 of type 5 does not make up for it.
  raise({{2, 1}, {5, 9}});
  Digest();
  const auto available = AddBound<DPStorageForBool>("DPStorageForBool");
  const auto level = AddBound<DPStorageForInt64>("DPStorageForInt64");
  AddBound<Component>("DCCalcEquipmentAvailable", {{"dpResTid", Ptr<Component>(Given(Int64::New(900)))},
                                                   {"dpsAvailable", Ptr<Component>(available)},
                                                   {"dpsCurrentLevel", Ptr<Component>(level)}});
  Settle();
  EXPECT_EQ(std::pair(Shown<Boolean>(available), Shown<Int64>(level)), std::pair(false, int64_t{1}));

  // Exactly the required 3 is enough. The control is not bound again, so the new answer comes from
  // the change of levels alone.
  raise({{2, 3}, {5, 9}});
  Digest();
  Settle();
  EXPECT_EQ(std::pair(Shown<Boolean>(available), Shown<Int64>(level)), std::pair(true, int64_t{0}));
}

}  // namespace
}  // namespace project
