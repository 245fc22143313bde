/*
 * Checks how a weapon maker's buffs are turned into shown numbers and on/off states. The renderer
 * reads the buffs of a bound entity and writes to eight storages, a number and a state for
 * stamina, durability, quality and currency. The test adds and removes buffs on the worker,
 * settles, and reads the storages. A state tells whether a line is shown, while its number may be
 * old or 0.
 */
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "rules/logic/buffs.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"
#include "tarnwick/data_structure/buff.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class WeaponMakers : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // Worn and Sturdy share a type but differ in style, so that one can replace the other below.
    StartFeature("", R"(
table TwBuffTable  life=100
  Worn = 51  type=BuffTypeCode.WEAPON_MAKER_DURABILITY style=BuffStyleCode.PER_MILLION value=999
  Fine = 52  type=BuffTypeCode.HIGH_QUALITY style=BuffStyleCode.PER_TEN_THOUSAND value=999
  Cheap = 53  type=BuffTypeCode.CURRENCY_INPUT style=BuffStyleCode.FIXED_VALUE_INT value=20
  Sturdy = 54  type=BuffTypeCode.WEAPON_MAKER_DURABILITY style=BuffStyleCode.FIXED_VALUE_FLOAT value=12.7
)");
  }
};

TEST_F(WeaponMakers, BuffsShowAsWholePercentOrFlooredAndCurrencyAsAReduction) {
  const Ref<Entity> maker = AddEntity("Subject");
  // The entity is bound by uid, and the renderer takes its buffs from this provider.
  const auto entity = AddBound<binding::DPEntityBase>(
      "DPEntityByUid", {{"dataProvider", Given(Int64::New(maker->Uid()))}, {"entityTid", maker->Tid()}});
  const auto storage = [](std::string_view type) { return AddBound<binding::DPStorage>(type); };
  std::map<std::string, Ptr<binding::DPStorage>> shown;
  // Eight storages are made, for example Stamina for the number and StaminaState for the flag.
  for (const char* name : {"Stamina", "Durability", "Quality", "Currency"}) {
    shown[name] = storage("DPStorageForDouble");
    shown[std::string(name) + "State"] = storage("DPStorageForBool");
  }
  AddListening("DRWeaponMakerBuffInfo", {{"entityDataProvider", Ptr<Component>(entity)},
                                         {"staminaUpDataProvider", Given(Int64::New(0))},
                                         {"dpStorageForStamina", Ptr<Component>(shown["Stamina"])},
                                         {"dpStorageForDurability", Ptr<Component>(shown["Durability"])},
                                         {"dpStorageForQuality", Ptr<Component>(shown["Quality"])},
                                         {"dpStorageForCurrency", Ptr<Component>(shown["Currency"])},
                                         {"dpStorageForStaminaState", Ptr<Component>(shown["StaminaState"])},
                                         {"dpStorageForDurabilityState", Ptr<Component>(shown["DurabilityState"])},
                                         {"dpStorageForQualityState", Ptr<Component>(shown["QualityState"])},
                                         {"dpStorageForCurrencyState", Ptr<Component>(shown["CurrencyState"])}});
  // The renderer is settled first with no buffs, so what follows tests buffs that arrive later.
  Settle();
  OnWorker([&] {
    maker->BuffList()->AddItems(
        {Buff::New(Id("Worn"), 0, 100), Buff::New(Id("Fine"), 0, 100), Buff::New(Id("Cheap"), 0, 100)});
  });
  Settle();
  // 999 per million is 0.0999 percent, which floors to 0.
  EXPECT_EQ(Shown<Double>(shown["Durability"]), 0) << "999 per million floored to whole percent";
  // 999 per ten thousand is 9.99 percent, which is floored to 9 and not rounded to 10.
  EXPECT_EQ(Shown<Double>(shown["Quality"]), 9);
  // The fixed value 20 is shown with its sign turned, as it lowers the cost.
  EXPECT_EQ(Shown<Double>(shown["Currency"]), -20);
  EXPECT_EQ(Shown<Double>(shown["Stamina"]), 0);
  EXPECT_FALSE(Shown<Boolean>(shown["StaminaState"])) << "no bonus";
  // Durability belongs here although its number is 0: the state follows the presence of a buff,
  // not its value.
  for (const char* state : {"DurabilityState", "QualityState", "CurrencyState"}) {
    EXPECT_TRUE(Shown<Boolean>(shown[state])) << state << ": each buff shows its line";
  }
  OnWorker([&] { maker->BuffList()->AddItem(Buff::New(Id("Sturdy"), 0, 100)); });
  Settle();
  // Sturdy's 12.7 is floored to 12. It replaces the value of Worn, which is still in the list.
  EXPECT_EQ(Shown<Double>(shown["Durability"]), 12) << "the later buff of a type wins";
  OnWorker([&] {
    while (maker->BuffList()->Count() > 0) maker->BuffList()->DelItem(0);
  });
  Settle();
  EXPECT_FALSE(Shown<Boolean>(shown["DurabilityState"])) << "a buff that left hides its value";
  // Removing the buffs leaves the number untouched, so a reader has to look at the state before
  // using it.
  EXPECT_EQ(Shown<Double>(shown["Durability"]), 12) << "which stays as it was";
}

}  // namespace
}  // namespace project
