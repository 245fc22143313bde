/*
 * Checks the host services that flows rely on, mostly reached through GetExternalAction: the
 * codec, buffs, error texts, linked resources, table values and formulas. Most tests install a few
 * table rows as text, fetch a service and compare its answers with the rows. Missing rows and
 * omitted columns mostly yield a default, but bytes that do not decode, and the keys of a formula
 * that cannot be composed, throw.
 */
#include "orvanta/localization/localization_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/common.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using LogicServices = GameLogicTest;

TEST_F(LogicServices, AFlowReachesTheCodecTheInventoryAndTheCounters) {
  Install("table ResourceTable\n  Wood = 7  db_type=2");
  LogIn({{"Wood", 12}}, {}, {{"CarpCatches", 2}});
  // Runs as the Script step of the flow below, so the counter and the inventory are used from
  // inside a flow. Wood goes from 12 to 9, and Catches rises by 4 while CarpCatches stays at 2.
  script = [&](ComputeUnitParam&) {
    TaskCounterManager::Instance()->Add(kCatchType, 4);
    return Inventory().Change(0, {.subTidMap = {{Id("Wood"), 3}}}) ? ComputeUnit::Success : ComputeUnit::Fail();
  };
  EXPECT_TRUE(RunSteps("CLIENT_PARAM_INT64\nScript", {{ComputeUnitCode::CLIENT_PARAM_INT64, 5}}));
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::CLIENT_PARAM_INT64), 5);
  EXPECT_EQ(Owned("Wood"), 9);
  EXPECT_EQ(Counted("Catches"), 4);
  EXPECT_EQ(Counted("CarpCatches"), 2);
}

TEST_F(LogicServices, TheCodecKeepsAValuesClassAndNothingIsNoBytes) {
  ICodec& codec = *GetExternalAction<ICodec>();
  EXPECT_EQ(codec.EncodeServer(nullptr), "");
  EXPECT_FALSE(codec.DecodeServer(""));
  // Zero must not encode to nothing, because empty bytes decode to null.
  EXPECT_EQ(Cast<Int64>(codec.DecodeServer(codec.EncodeServer(Int64::New(0))))->Value(), 0);
  const auto list = List<String>::New(std::vector<std::string>{"a", ""});
  EXPECT_THAT(ToPlain(Cast<List<String>>(codec.DecodeServer(codec.EncodeServer(list)))), ElementsAre("a", ""));
  EXPECT_THROW(codec.DecodeServer("\xff\xff"), Error);
}

TEST_F(LogicServices, BuffsAreReadInMillisecondsWithDefaultsForUnknownCodes) {
  // Life is in seconds in the table: 30 becomes 30'000, and 9e18 times 1000 would overflow, so it
  // is capped at the int64 maximum. Style 6 reads as FixedInt and omitted decimals as Round. Buff
  // 3 has no row and gives a life of 0.
  Install(R"(
    table TwBuffTable
      1  life=30 style=PER_TEN_THOUSAND decimals=CEIL value=2.5 group=4225 type=3 condition=9
      2  life=9_000_000_000_000_000_000 style=6
  )");
  IBuff& catalogue = *GetExternalAction<IBuff>();
  EXPECT_EQ(catalogue.GetBuffLife(1), 30'000);
  EXPECT_EQ(catalogue.GetBuffStyle(1), IBuff::BuffStyle::PerTenThousand);
  EXPECT_EQ(catalogue.GetBuffDecimal(1), IBuff::BuffDecimal::Ceil);
  EXPECT_EQ(catalogue.GetBuffValue(1), 2.5);
  EXPECT_EQ(catalogue.GetBuffLife(2), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(catalogue.GetBuffStyle(2), IBuff::BuffStyle::FixedInt);
  EXPECT_EQ(catalogue.GetBuffDecimal(2), IBuff::BuffDecimal::Round);
  EXPECT_EQ(catalogue.GetBuffLife(3), 0);
}

TEST_F(LogicServices, ErrorTextsFollowTheLanguageAndReachTheDialogOnTheMainThread) {
  // The header's flow=5 error=65 holds for rows that do not say otherwise, so rows 1 and 2 share a
  // key. Only text 12 gets a string, so row 2 has to supply the answer.
  Install("table TwErrorTable  flow=5 error=65\n  1  text=11\n  2  text=12\n  3  text=13 error=66");
  IErrorHandler& handler = *GetExternalAction<IErrorHandler>();
  // Swapping the string between lookups shows that the handler does not hold on to an old text.
  for (const char* text : {"No room", "没有空间"}) {
    LocalizationManager::Instance()->RemoveAllRawStrings();
    LocalizationManager::Instance()->AddRawString(12, text);
    EXPECT_EQ(handler.GetText(5, 65), text);
  }
  EXPECT_EQ(handler.GetText(5, 66), "");
  EXPECT_EQ(handler.GetText(6, 65), "");

  OnWorker([&] { handler.ShowText("No room"); });
  // ShowText on the worker does not set the dialog's text itself; it appears once the main thread
  // settles.
  EXPECT_EQ(PendingTexts::error, "");
  Settle();
  EXPECT_EQ(PendingTexts::error, "No room");
}

TEST_F(LogicServices, LinkedResourcesAndTableValuesComeFromTheTables) {
  Install(R"(
    table ResourceTable
      Energy = 7  type=[MATERIAL, LINKED_DYNAMIC_PROPERTY] price=1.5
      Stone = 8
    table ResourceDynamicPropertyTable
      Energy  dynamic_property=900
  )");
  IResource& links = *GetExternalAction<IResource>();
  EXPECT_TRUE(links.IsLinkedDynamicProperty(7));
  EXPECT_FALSE(links.IsLinkedDynamicProperty(8) || links.IsLinkedDynamicProperty(9));
  EXPECT_EQ(links.GetLinkedDynamicProperty(7), 900);
  EXPECT_EQ(links.GetLinkedDynamicProperty(8), 0);
  EXPECT_THAT(links.GetLinkedDynamicProperties(), ElementsAre(900));
  EXPECT_EQ(GetExternalAction<ITable>()->GetTableValue(7, "ResourceTable", "price")->Get<double>(), 1.5);
  EXPECT_FALSE(GetExternalAction<ITable>()->GetTableValue(7, "ResourceTable", "weight of soul"));
}

TEST_F(LogicServices, AFormulasInputIsChosenByTheHighestThresholdReached) {
  // When no threshold is reached, the first input is used: ByLevel at level 0 gives 10. Equal
  // thresholds favour the later entry: ByProperty at 4 gives 30. Short has four thresholds for
  // three inputs and falls back to the first input. Empty has no input and gives 0.
  Install(R"(
    table TwResourceComposeStaticTable  input=[10, 20, 30]
      Plain = 1
      ByLevel = 2  entity_index=[1, 3, 5]
      ByProperty = 3  property_id=[900, 900, 900] property_value=[-5, 4, 4]
      ByBoth = 4  entity_index=[1, 9, 2] property_id=[900, 900, 900] property_value=[0, 8, 4]
      Short = 5  entity_index=[1, 2, 3, 4]
      ByCount = 6  count=[5, 10, 7]
      Empty = 7  input=[]
  )");
  IFormulaCatalogue& formulas = *GetExternalAction<IResourceComposeStatic>();
  struct Case {
    const char* formula;
    int64_t level, property, input;
  };
  for (const auto [formula, level, property, input] : std::initializer_list<Case>{
           {"Plain", 9, 9, 10},
           {"ByLevel", 0, 0, 10},
           {"ByLevel", 4, 0, 20},
           {"ByLevel", 9, 0, 30},
           {"ByProperty", 1, 3, 10},
           {"ByProperty", 1, 4, 30},
           {"ByBoth", 2, 5, 30},
           {"ByBoth", 2, 8, 10},  // the second entry raises the best value although its level is not reached
           {"ByBoth", 9, 8, 20},
           {"Short", 4, 0, 10},
           {"Empty", 1, 0, 0},
       }) {
    const Ref<Entity> entity = Entity::New(1, 1, level, 0);
    entity->DynamicPropertyMap()->SetItem(900, property);
    EXPECT_EQ(formulas.GetInputByEntity(entity, Id(formula)), input) << formula << " " << level << " " << property;
  }
  // The thresholds 5, 10, 7 are not ascending: a count of 10 reaches them all and must pick the
  // input of the highest, 20, not that of the last, 30.
  for (const auto [count, input] : {std::pair(3, 10), {7, 30}, {10, 20}}) {
    EXPECT_EQ(formulas.GetInputByCount(count, Id("ByCount")), input) << count;
  }
  EXPECT_EQ(formulas.GetInputByCount(7, 99) + formulas.GetInput(99) + formulas.GetInput(Id("Empty")), 0);
}

TEST_F(LogicServices, FormulasAreListedByEntityInTheOrderOfTheirTable) {
  Install(R"(
    table TwResourceConversionTable
      5  entities=[2, 7] output=50
      4  entities=[7]
      3
    table TwResourceComposeDynamicTable
      60  entity=7 ingredient=[1, 2] min=[1, 0] max=[3, 4] key=[9]
      62  entity=8
    table TwResourceDecomposeTable
      61  ingredient=[1] count=[2]
  )");
  IResourceConversion& conversions = *GetExternalAction<IResourceConversion>();
  EXPECT_THAT(conversions.GetFormulaTidesByEntity(7), ElementsAre(5, 4));
  // Row 3 names no entity and must not turn up under entity 0.
  EXPECT_THAT(conversions.GetFormulaTidesByEntity(0), IsEmpty());
  EXPECT_EQ(conversions.GetOutput(5), 50);

  IResourceComposeDynamic& compositions = *GetExternalAction<IResourceComposeDynamic>();
  EXPECT_THAT(compositions.GetResourceTidesByEntity(7), ElementsAre(60));
  EXPECT_THAT(compositions.GetIngredientInput(60)->ingredientMaxes, ElementsAre(3, 4));
  EXPECT_THAT(compositions.GetIngredientOutput(61)->ingredientCounts, ElementsAre(2));
  // The two kinds come from separate tables: 60 has only an input and 61 only an output.
  EXPECT_FALSE(compositions.GetIngredientInput(61) || compositions.GetIngredientOutput(60));
  EXPECT_THAT(compositions.GetKeys(60), testing::Optional(ElementsAre(9)));
  EXPECT_FALSE(compositions.GetKeys(62));
  EXPECT_THROW(compositions.GetKeys(61), AbsentError);  // it may be taken apart, but not composed
}

}  // namespace
}  // namespace rules
