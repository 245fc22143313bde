/*
 * Checks the providers behind a weapon maker's screens: quality chances, buff list and icons, and
 * the lists and counts of formulas. SetUp installs a small set of rule tables, makes a weapon
 * maker the subject and binds a provider that finds it by uid, which the chance and buff list
 * tests pass on as their entity source. A test then changes a source, such as a buff, a level or a
 * bound number, lets frames pass, and compares what the bound provider shows. Errors logged on the
 * way are taken and compared too, so an expected error has to be taken before the next check of
 * the log.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/singletons/crafting/formulas.h"
#include "rules/table/entities.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Formulas with the weights of each quality; 61 and 63 are basic. Buffs of the maker's four types and one other.
class WeaponMaker : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Attributes on a table's header line serve as defaults for its rows, so the buffs share life,
    // style and group. Buff values count in hundredths: 300 adds three times the base and -50
    // takes half away. Formula 65 has two weights where the others have three.
    Install(R"(
      table WeaponFormulaTable
        61  weight=[50, 30, 20] is_basic
        62  weight=[1, 1, 1]
        63  weight=[1, 0, 7] is_basic
        64  weight=[0, 0, 0]
        65  weight=[5, 5]
      table TwBuffTable  life=60 style=PER_HUNDRED group=BuffGroupCode.NORMAL
        Fine = 54  type=BuffTypeCode.HIGH_QUALITY value=300
        Sturdy = 53  type=WEAPON_MAKER_DURABILITY value=50
        Sturdier = 55  type=WEAPON_MAKER_DURABILITY value=80
        Cheap = 52  type=CURRENCY_INPUT value=-50
        Good = 56  type=BuffTypeCode.MIDDLE_QUALITY value=10
        Other = 57  type=BuffTypeCode.RESOURCE_OUTPUT value=10
      table CounterTypeTable
        CounterTypeCode.MAKE_WEAPON_FORMULA_TIMES
      table CounterTable
        Made61 = 7300  type=CounterTypeCode.MAKE_WEAPON_FORMULA_TIMES link=["61"]
    )");
    Step(3);
    SetSubject(AddEntity(EntityCodeCode::WEAPON_MAKER));
    machine = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(Subject()->Uid()))}});
  }
  void PutBuff(Named buff) {
    // The buff is committed on the worker, so the commit has to settle and frames have to pass
    // before a caller reads a bound value.
    CommitOnWorker([&] { Subject()->BuffList()->AddItem(Buff::New(Id(buff), Time::NowMillisecond(), 60'000)); });
    Settle();
    Step(2);
  }
  Ptr<DataProvider> Chances(int64_t formula) {
    return AddBound("DPWeaponMakerProbArray",
                    {{"entityDataProvider", machine}, {"formulaDataProvider", Given(Int64::New(formula))}});
  }

  Ptr<DataProvider> machine;
};

TEST_F(WeaponMaker, QualityChancesRoundHalvesAwayFromZeroAndShareWhatBuffsLeave) {
  const struct {
    int64_t formula;
    // The chances run from low to high quality. Formula 63 has weights 1, 0 and 7 of 8, that is
    // 0.125 and 0.875, which become 0.13 and 0.88; rounded chances therefore need not add up to 1.
    // A total of 0 gives an empty list, not a division by zero.
    std::string chances;
  } cases[] = {{61, "[0.5, 0.3, 0.2]"}, {62, "[0.33, 0.33, 0.33]"}, {63, "[0.13, 0, 0.88]"}, {64, "[]"}};
  for (const auto& c : cases) EXPECT_EQ(Dump(Chances(c.formula)->Value()), c.chances) << c.formula;
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "a zero total is not logged";
  // Formula 65 stays out of the table above because it logs an error, and the check before this
  // line wants an empty log.
  EXPECT_EQ(Dump(Chances(65)->Value()), "[]");
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("配置不允许"));

  const auto chances = Chances(61);
  // The reference keeps the first chance at hand after its list is replaced; a changed life number
  // then shows that the object was recycled.
  const Ref<Object> low = Cast<ICollectionList>(chances->Value())->GetItem(0);
  const int32_t lowLife = low->Life();
  PutBuff("Fine");
  // The buff of 300 lifts the high chance from 0.2 to 0.2 * (1 + 3) = 0.8. With the middle's 0.3
  // that makes 1.1, more than the whole, so nothing is left for the low one and the two are
  // scaled: 0.3 / 1.1 = 0.27 and 0.8 / 1.1 = 0.73.
  EXPECT_EQ(Dump(chances->Value()), "[0, 0.27, 0.73]") << "high 0.8 and middle 0.3 share the whole";
  EXPECT_NE(low->Life(), lowLife) << "the chances of the old list are recycled with it";
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("配置不允许")) << "65 started afresh with the buff";
}

TEST_F(WeaponMaker, TheBuffListPutsTheActiveFirstAndTellsTheStorage) {
  const Ref<Boolean> stamina = Boolean::New(false);
  // The list provider writes its statuses into this storage, one for each listed type and at the
  // same index, so the two lists have to be read side by side.
  const auto statuses =
      AddBound<DPStorageForList>("DPStorageForList", {{"typeName", "orvanta|" + TypeOf<List<Boolean>>().FullName()}});
  const auto buffs = AddBound(
      "DPWeaponMakerBuffList",
      {{"entityDataProvider", machine}, {"staminaUpDataProvider", Given(stamina)}, {"statusStorage", statuses}});
  // With nothing active the types stand in their base order, with 0 for stamina at the end.
  EXPECT_EQ(Dump(buffs->Value()), "[4227, 4228, 4229, 0]");
  EXPECT_EQ(Dump(statuses->Value()), "[False, False, False, False]");
  stamina->SetValue(true);
  PutBuff("Other");
  PutBuff("Sturdy");
  PutBuff("Sturdier");
  PutBuff("Good");
  // Stamina and durability are active and move to the front, yet stamina, last in the base order,
  // now leads. The two durability buffs share the entry 4227, and the resource output buff gets
  // none.
  EXPECT_EQ(Dump(buffs->Value()), "[0, 4227, 4228, 4229]") << "one entry a type; middle quality is not listed";
  EXPECT_EQ(Dump(statuses->Value()), "[True, True, False, False]");
}

TEST_F(WeaponMaker, IconsLevelsFormulasAndCounts) {
  const struct {
    int64_t type;
    // Types 4228 and 4230 share the quality icon. A type outside this table, such as 77 below,
    // leaves the provider without a value.
    std::string icon;
  } icons[] = {{4227, "dur"}, {4228, "qual"}, {4230, "qual"}, {4229, "cur"}, {0, "sta"}};
  const auto iconOf = [&](int64_t type) {
    return AddBound("DPWeaponMakerBuffIcon", {{"buffTypeDataProvider", Given(Int64::New(type))},
                                              {"assetDurability", std::string("dur")},
                                              {"assetCurrency", std::string("cur")},
                                              {"assetQuality", std::string("qual")},
                                              {"assetStaminaMax", std::string("sta")}});
  };
  for (const auto& c : icons) EXPECT_EQ(Shown<String>(iconOf(c.type)), c.icon) << c.type;
  EXPECT_FALSE(iconOf(77)->Value());

  const Ref<List<Int64>> formulas = List<Int64>::New(std::vector<int64_t>{61, 62, 63});
  const auto basic = AddBound("DPWeaponMakerBasicFormulaList", {{"sourceDataProvider", Given(formulas)}});
  EXPECT_EQ(Dump(basic->Value()), "[61, 63]");
  EXPECT_TRUE(Same(Cast<List<Int64>>(basic->Value())->GetItem(0), formulas->GetItem(0))) << "the source's own";
  // The filtered list holds the source's own elements, so this write changes the source in place.
  // The second formula now counts as basic and appears at its source position, next to the equal
  // 61.
  formulas->GetItem(1)->SetValue(61);
  Step();
  EXPECT_EQ(Dump(basic->Value()), "[61, 61, 63]");

  const Ref<List<Int64>> levelBuffs = List<Int64>::New(std::vector<int64_t>{0, 54, 56, 57, 52});
  // The entry 0 is kept although it names no buff row. The middle quality buff 56 and the resource
  // output buff 57 drop out, and the rest keep their order.
  EXPECT_EQ(Dump(AddBound("DPWeaponMakerBuffListByLevel", {{"sourceDataProvider", Given(levelBuffs)}})->Value()),
            "[0, 54, 52]");
  EXPECT_EQ(Shown<Int64>(AddBound("DPWeaponMakerLevelCount")), 1) << "no entity row";

  LogIn({}, {}, {{"Made61", 4}});
  const Ref<Int64> formula = Int64::New(61);
  const auto times = AddBound("DPWeaponMakerFormulaProduceTimes", {{"dataProvider", Given(formula)}});
  // The count comes from the counter whose link names formula 61.
  EXPECT_EQ(Shown<Int64>(times), 4);
  formula->SetValue(62);
  Step();
  EXPECT_EQ(Shown<Int64>(times), 0);
  TakeErrors();  // the counters say that 62 has none

  const Ref<Int64> marked = Int64::New(61);
  const auto isNew = AddBound("DPWeaponMakerFormulaIsNew", {{"dataProvider", Given(marked)}});
  EXPECT_FALSE(Shown<Boolean>(isNew));
  int assigned = 0;
  // The event is raised for Booleans in general, so the handler counts just the writes to this
  // provider's own value. The formula ends on 61, where it began, so the final value alone could
  // not tell whether both changes were handled.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, isNew->Value()); });
  marked->SetValue(62);
  marked->SetValue(61);
  Step();
  EXPECT_EQ(assigned, 2) << "each change of the formula writes its mark, also two in one frame";
}

}  // namespace
}  // namespace project
