/*
 * Binds formula providers by type name and compares what they show with catalogues whose answers
 * are simple arithmetic on the formula's number. The fixture registers a conversion catalogue
 * owned by the subject and binds an entity provider that the others read. A test then changes the
 * research list, the tasks, the counts or the held stacks, lets the change through with Settle or
 * Step, and reads the provider again. Results are compared as text or numbers, so the order of the
 * formulas counts as well as their choice.
 */
#include "binding/common.h"
#include "binding/provider/resource_provider_test.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace binding {
namespace {

/// Formulas 1 to 4 are the subject's; all but 1 need research (2 the least there is), and 3 also a task. Formula N
/// takes package N, or package 2 once it has been made.
struct TestConversions : IResourceConversion {
  std::vector<Tid> GetFormulaTidesByEntity(Tid) override { return {1, 2, 3, 4}; }
  std::vector<Tid> GetEntities(Tid formula) override { return {formula <= 4 ? owner : 0}; }
  // The vector takes a count and a value: formula 3 gets one condition, task 77, since true
  // converts to 1, and another formula gets an empty vector.
  std::vector<Tid> GetConditions(Tid formula) override { return std::vector<Tid>(formula == 3, 77); }
  std::vector<Tid> GetKeys(Tid) override { return {}; }
  Tid GetStudy(Tid formula) override { return std::min<Tid>(formula - 1, 2); }
  Tid GetInput(Tid formula) override { return formula; }
  // A fixed 3 differs from the 1 or 2 that GetInputByCount gives for formula 1, so a test can tell
  // which of the two ways a provider took.
  Tid GetInputByEntity(Ptr<Entity>, Tid) override { return 3; }
  Tid GetInputByCount(int32_t count, Tid formula) override { return count > 0 ? 2 : formula; }
  Tid GetOutput(Tid) override { return 1; }
  float GetStudyProbability(Tid, int64_t) override { return 1; }

  Tid owner = 0;
};

/// Formulas 1 and 2 are made on the owner, and 2 needs research; formula 5 is another entity's.
struct TestCompositions : IResourceComposeStatic {
  std::vector<Tid> GetFormulaTidesByEntity(Tid) override { return {1, 2}; }
  std::vector<Tid> GetConditions(Tid) override { return {}; }
  std::vector<Tid> GetKeys(Tid) override { return {}; }
  Tid GetStudy(Tid formula) override { return formula == 1 ? 0 : 1; }
  Tid GetInput(Tid) override { return 0; }
  Tid GetInputByEntity(Ptr<Entity>, Tid) override { return 0; }
  Tid GetInputByCount(int32_t, Tid) override { return 0; }
  float GetStudyProbability(Tid, int64_t) override { return 1; }
  Tid GetEntity(Tid formula) override { return formula <= 2 ? owner : owner + 1; }
  Tid GetResource(Tid) override { return 0; }

  Tid owner = 0;
};

// Leaves the composition catalogue unregistered: one test relies on its absence, and another
// registers its own before it binds the list.
class FormulaProviders : public ResourceProviders {
 protected:
  // The base goes first, since the catalogue's owner and the entity provider both take the
  // subject's Tid.
  void SetUp() override {
    ResourceProviders::SetUp();
    const auto catalogue = std::make_shared<TestConversions>();
    catalogue->owner = Subject()->Tid();
    RegisterExternalAction(catalogue);
    machine = AddBound("DPEntity", {{"entityTid", Subject()->Tid()}});
  }

  Weak<DataProvider> machine;
};

TEST_F(FormulaProviders, ListsGrowWithResearch) {
  Install("properties Lore = 50\n  Researched = 900032\n");
  const FieldValues fields = {{"dataProvider", machine}, {"propertyTid", Id("Researched")}};
  const Ptr<DataProvider> all = AddBound("DPResourceConversionAllFormulas", fields),
                          usable = AddBound("DPResourceConversionFormulasByCondition", fields);
  const auto both = [&] {
    Settle();
    Step();
    return Dump(all->Value()) + Dump(usable->Value());
  };
  // The property is installed but not yet set; formula 1 shows all the same, as its study is 0.
  EXPECT_EQ(both(), "[1][1]");
  Set("Researched", std::vector<int64_t>{4});
  EXPECT_EQ(both(), "[1, 4][1, 4]");

  const auto researched = Cast<List<Int64>>(Property("Researched"));
  // The list then reads 4, 3, 2, 2, 1, 9 and loses the 4 at its head. The second 2 gives no second
  // entry, and neither does the 1. GetEntities answers 0 for 9, so that one is not the subject's.
  for (int formula : {3, 2, 2, 1, 9}) researched->AddItem(Int64::New(formula));  // 1 needs no research
  researched->DelItem(0)->Recycle();
  // Formula 1 leads, then the order of research holds, 3 before 2. The usable list lacks 3,
  // because task 77 is not done here.
  EXPECT_EQ(both(), "[1, 3, 2][1, 2]");
  EXPECT_EQ(Dump(AddBound("DPResourceComposeStaticAllFormulas", fields)->Value()), "[]") << "it has no catalogue";
}

TEST_F(FormulaProviders, AListFollowsAResearchListThatIsReplacedOrDeleted) {
  Install("properties Lore = 50\n  Researched = 900032\n");
  Set("Researched", std::vector<int64_t>{4});
  const Ptr<DataProvider> all =
      AddBound("DPResourceConversionAllFormulas", {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  const auto shown = [&] {
    Settle();
    Step();
    return Dump(all->Value());
  };
  EXPECT_EQ(shown(), "[1, 4]");
  Set("Researched", List<Int64>::New(std::vector<Tid>{2}));
  EXPECT_EQ(shown(), "[1, 2]");
  OnWorker([&] { Subject()->DynamicPropertyMap()->DelItem(Id("Researched")); });
  EXPECT_EQ(shown(), "[1]");
}

TEST_F(FormulaProviders, AResearchedFormulaJoinsOnlyTheListOfTheEntityThatMakesIt) {
  const auto catalogue = std::make_shared<TestCompositions>();
  catalogue->owner = Subject()->Tid();
  RegisterExternalAction(catalogue);
  Install("properties Lore = 50\n  Researched = 900032\n");
  // The research list exists but is empty before the provider is bound, so the later additions are
  // changes to a list it already follows.
  Set("Researched", std::vector<int64_t>{});
  const Ptr<DataProvider> made =
      AddBound("DPResourceComposeStaticAllFormulas", {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  Settle();
  Step();
  EXPECT_EQ(Dump(made->Value()), "[1]");
  const auto researched = Cast<List<Int64>>(Property("Researched"));
  for (int formula : {5, 2}) researched->AddItem(Int64::New(formula));
  Settle();
  Step();
  EXPECT_EQ(Dump(made->Value()), "[1, 2]");
}

TEST_F(FormulaProviders, AResearchListKeptForEverybodyIsReadThere) {
  // The property is kept for the target Group here, yet the provider is given the same entity as
  // before and has to find the list by itself.
  Install("properties Lore = 50  target=Group\n  Researched = 900032\n");
  Set("Researched", std::vector<int64_t>{4});
  const Ptr<DataProvider> all =
      AddBound("DPResourceConversionAllFormulas", {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  Settle();
  Step();
  EXPECT_EQ(Dump(all->Value()), "[1, 4]");
}

TEST_F(FormulaProviders, AFormulaWithATaskIsUsableOnceTheTaskIsDone) {
  Install("properties Lore = 50\n  Researched = 900032\n");
  taskRules->rows[77] = {};
  LogIn({});
  OnWorker([&] { taskRules->Login({MakeTask(77, TaskState::Complete)}); });
  Settle();
  Set("Researched", std::vector<int64_t>{3});
  const Ptr<DataProvider> usable = AddBound("DPResourceConversionFormulasByCondition",
                                            {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  Settle();
  Step();
  EXPECT_EQ(Dump(usable->Value()), "[1, 3]");
}

TEST_F(FormulaProviders, AnInputFollowsTheCountsOnceThereAreAny) {
  chosen->SetValue(1);
  const Ptr<GivenProvider> counts = Given(nullptr);
  const auto add = [&](std::string_view type, Ref<Int64> source, int limitType) {
    const Ptr<DataProvider> provider = AddBound(
        type, {{"dataProvider", Given(source)}, {"entityDataProvider", machine}, {"countMapDataProvider", counts}});
    // limitType is written through the type information before the provider is first read. With 1
    // the package comes by entity and is 3; with 2 it comes by count.
    const FieldInfo& field = *provider->GetTypeInfo().FindField("limitType");
    field.Type().SetInteger(field.In(*provider), limitType);
    return provider;
  };
  const Ptr<DataProvider> input = add("DPResourceConversionInput", chosen, 2),
                          forStone = add("DPResourceConversionFormulaByResourceTid", Int64::New(Goods::kStone), 2);
  EXPECT_EQ(Shown<Int64>(add("DPResourceConversionInputPackage", chosen, 1)), 3);
  EXPECT_EQ(Stacks(input), "109x30 101x12");
  EXPECT_EQ(Shown<Int64>(forStone), 2);

  const auto made = Dictionary<int64_t, Int64>::New();
  counts->Give(made);
  // An entry of 0 comes first, then the same key goes to 1. GetInputByCount answers package 2 for
  // a count above 0, so the second pass makes the switch.
  for (int times : {0, 1}) {
    made->SetItem(1, times);
    Step();
  }
  EXPECT_EQ(Stacks(input), "102x1 101x2");
  // Formula 1 now takes package 2, just as formula 2 does, and the one that comes first in the
  // catalogue is found.
  EXPECT_EQ(Shown<Int64>(forStone), 1);
  // The output is package 1, as the input was at first, but its 10 and 2 of 101 stay two stacks
  // where the input showed one of 12.
  EXPECT_EQ(Stacks(AddBound("DPResourceConversionOutput", {{"dataProvider", Given(chosen)}})), "109x30 101x10 101x2");
}

TEST_F(FormulaProviders, AnInputPackageAnswersEachCountEntryAndEveryCount) {
  chosen->SetValue(1);
  const auto made = Dictionary<int64_t, Int64>::New();
  const Ptr<DataProvider> package = AddBound("DPResourceConversionInputPackage",
                                             {{"dataProvider", Given(chosen)}, {"countMapDataProvider", Given(made)}});
  const FieldInfo& field = *package->GetTypeInfo().FindField("limitType");
  field.Type().SetInteger(field.In(*package), 2);
  package->Value();
  Settle();
  // Counts writes to the package's own number, not changes of it: formula 1 has no entry in the
  // map, so the answer stays 1 while the tally grows.
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, package->Value()); });
  made->SetItem(5, 0);
  made->SetItem(6, 0);
  Step();
  EXPECT_EQ(assigned, 2) << "each entry the map gains, also two in one frame";
  made->GetItem(5)->SetValue(3);
  Step();
  EXPECT_EQ(assigned, 3) << "a count of another formula is heard too";
  made->DelItem(6);
  Step();
  EXPECT_EQ(assigned, 4) << "an entry the map loses";
}

TEST_F(FormulaProviders, AHeldStackFindsTheFormulaThatTakesIt) {
  LogIn({});
  // The stack has uid 7 and holds 3 stones. In this test chosen carries a uid, not a formula as in
  // the tests above.
  Change({.addList = {Resource::New(7, Goods::kStone, 3)}});
  const Ptr<DataProvider> formula = AddBound("DPResourceConversionFormulaByResourceUid",
                                             {{"dataProvider", Given(chosen)}, {"entityDataProvider", machine}});
  EXPECT_EQ(Shown<Int64>(formula), 0);
  Put(chosen, 7);
  EXPECT_EQ(Shown<Int64>(formula), 2);
}

}  // namespace
}  // namespace binding
