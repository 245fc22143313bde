/*
 * Tests the steps that create, level up, remove, own, wear down and list entities, and those that
 * read properties. The fixture installs a small world whose entity kinds have numbers, count
 * limits, level variants and flows. A test creates an entity by naming a flow, or runs bare steps
 * on the subject, and then reads the entity, the step's output or the last error. Uids count up
 * from 1 in order of creation, so literal uids in the expectations depend on the order in which a
 * test makes its entities. A flow with a Wait stays suspended until the test moves the clock and
 * runs it again.
 */
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Unit = ComputeUnitCode;
using Errors = ComputeUnitCode::ErrorCode;
using Numbers = std::vector<int64_t>;
constexpr Tid kLevel = DynamicPropertyCode::LEVEL;

class EntityUnits : public LogicTest {
 protected:
  void SetUp() override {
    StartLogic();
    // A number in childCounts is the total to be reached for that kind of child, not an addition:
    // a farm that has one plot from level 1 gets one more at level 2, where the count is 2. The
    // second Plot.Create of level 2 has no count beside it and adds no plot. Stock stands in a
    // group with targetLevel=2, through which a step that runs on a plot reaches the property of
    // its parent.
    Install(R"(
      properties OnParent = 1  targetLevel=2
        Stock = 900
      entity Farm = 10  count=2
        static Size = 0
        variant LEVEL=0
        variant LEVEL=1  Size=4 childFlowIds=[Plot.Create] childCounts=[1]
        variant LEVEL=2  Size=9 childFlowIds=[Plot.Create, Plot.Create] childCounts=[2]
        flow Upgrade = 11
          UPGRADE
          DURABILITY_INITIALIZE VALUE=Size
        flow Build = 12
          UPGRADE
          Wait static.1=1000
        flow Use = 13
          NOW_TIME
        flow Remove = 14
          DESTROY
          Wait static.1=1000
      entity Plot = 20  parent=Farm count=2
        flow Create = 21
          UPGRADE
        flow CreateFromStock = 22
          UPGRADE
          DURABILITY_REDUCE VALUE=1 on=Stock
      entity Stone = 30  infinitely
        flow Create = 31
          UPGRADE
      entity Barn = 40
        variant LEVEL=0
        variant LEVEL=1  childFlowIds=[Shed.Create, Shed.Create] childCounts=[1, 2]
        flow Build = 41
          UPGRADE
      entity Shed = 50  parent=Barn count=2
        flow Create = 51
          UPGRADE
    )");
  }
};

TEST_F(EntityUnits, UpgradeCreatesRaisesAndStopsAtTheLastLevel) {
  const Ref<Entity> farm = Create("Farm.Upgrade");
  ASSERT_TRUE(farm);
  EXPECT_EQ(Get<Int64>(farm, kLevel), 1);
  EXPECT_EQ(Get<Int64>(farm, DynamicPropertyCode::DURABILITY), 4) << "later steps see the new level's values";
  // The farm took uid 1, so its first plot is 2, and the plot that level 2 adds below is 3.
  EXPECT_THAT(ToPlain(farm->Children()), ElementsAre(2));

  ASSERT_TRUE(Run(farm, "Farm.Upgrade"));
  EXPECT_EQ(Get<Int64>(farm, kLevel), 2);
  EXPECT_EQ(Get<Int64>(farm, DynamicPropertyCode::DURABILITY), 9);
  EXPECT_THAT(ToPlain(farm->Children()), ElementsAre(2, 3));
  EXPECT_EQ(Manager().GetEntity(3)->Parent(), farm->Uid());
  EXPECT_EQ(Manager().GetEntity(3)->Index(), 2);

  // Level 2 is the last variant, so a third run is refused. The error carries the kind of the
  // entity as its first parameter, and the level stays as it was.
  EXPECT_FALSE(Run(farm, "Farm.Upgrade"));
  EXPECT_EQ(ErrorId(), Errors::UPGRADE_ENTITY_LEVEL_LIMIT);
  EXPECT_EQ(error->params.at(0).Get<int64_t>(), Id("Farm"));
  EXPECT_EQ(Get<Int64>(farm, kLevel), 2);
}

TEST_F(EntityUnits, ChildrenMadeForOneEntryCountTowardsTheNextOfTheirKind) {
  // The first entry asks for 1 shed and the second for 2. The shed from the first entry counts for
  // the second, which therefore adds one: 1 + 1 = 2, just the limit of Shed. If each entry were
  // counted by itself, a third shed would be refused and the barn would fail with it.
  const Ref<Entity> barn = Create("Barn.Build");
  ASSERT_TRUE(barn) << "three sheds would be one too many";
  EXPECT_EQ(barn->Children()->Count(), 2);
}

TEST_F(EntityUnits, AKindHasSoManyUnlessItIsInfinite) {
  EXPECT_TRUE(Create("Farm.Upgrade") && Create("Farm.Upgrade"));
  EXPECT_FALSE(Create("Farm.Upgrade"));
  EXPECT_EQ(ErrorId(), Errors::UPGRADE_ENTITY_COUNT_LIMIT);
  // The farms take uids 1 and 3 and their plots 2 and 4, so entity 4 is the first plot of the
  // second farm and its index starts again at 1.
  EXPECT_EQ(Manager().GetEntity(4)->Index(), 1) << "children are counted under their own parent";

  for (int index = 1; index <= 3; ++index) EXPECT_EQ(Create("Stone.Create")->Index(), index);
}

TEST_F(EntityUnits, AChildNeedsItsParentFromTheClient) {
  // The client sends the parent's uid under the code of UPGRADE. A text has the wrong type and 7
  // belongs to no entity; each case has its own error.
  EXPECT_FALSE(Create("Plot.Create", {{Unit::UPGRADE, "seven"}}));
  EXPECT_EQ(ErrorId(), Errors::UPGRADE_CLIENT_PARAM_PARENT_ENTITY_UID_NOT_INT64);
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("CUUpgrade lacks a client parameter")));
  EXPECT_FALSE(Create("Plot.Create", {{Unit::UPGRADE, 7}}));
  EXPECT_EQ(ErrorId(), Errors::UPGRADE_CLIENT_PARAM_PARENT_ENTITY_UID_NOT_EXIST);
}

TEST_F(EntityUnits, ACreatingFlowReachesItsParentsPropertiesAndFailsWhole) {
  // A stock of 1 pays for exactly one plot, so the same flow succeeds once and then fails.
  const Ref<Entity> farm = AddEntity("Farm", {{"Stock", 1}});
  EXPECT_TRUE(Create("Plot.CreateFromStock", {{Unit::UPGRADE, farm->Uid()}}));
  EXPECT_EQ(Dump(Property(farm, "Stock")), "0");

  // UPGRADE comes before DURABILITY_REDUCE, so the second plot is already in the making when the
  // stock of 0 turns out too low. The equal dumps show that nothing of it is left, and index 2 for
  // the next plot shows that the failed one used up no number.
  const std::string before = Dump(Manager().GetEntities());
  EXPECT_FALSE(Create("Plot.CreateFromStock", {{Unit::UPGRADE, farm->Uid()}}));
  EXPECT_EQ(Dump(Manager().GetEntities()), before);
  EXPECT_EQ(Create("Plot.Create", {{Unit::UPGRADE, farm->Uid()}})->Index(), 2);
}

TEST_F(EntityUnits, LevelAndExistenceChangeOnlyWhenTheFlowFinishes) {
  // Build raises the level in its first step and then waits. The new level and its plot must not
  // show before the wait is over, so the level still reads 0.
  const Ref<Entity> farm = Create("Farm.Build");
  EXPECT_EQ(Get<Int64>(farm, kLevel), 0);
  // Until the creating flow has ended, the entity refuses its other flows. The 13 in the message
  // is the id of Farm.Use.
  EXPECT_FALSE(Run(farm, "Farm.Use"));
  EXPECT_THAT(TakeErrors(), ElementsAre("对象未创建完成，不能执行其它流程！[13, 5504]"));
  // No time has passed yet, so the flow finds its wait unfinished and stays suspended. That counts
  // as success, not as an error.
  EXPECT_TRUE(Run(farm, "Farm.Build"));
  EXPECT_EQ(Get<Int64>(farm, kLevel), 0);

  Clock::AdvanceMilliseconds(1000);
  EXPECT_TRUE(Run(farm, "Farm.Build"));
  EXPECT_EQ(Get<Int64>(farm, kLevel), 1);
  EXPECT_EQ(farm->Children()->Count(), 1);

  EXPECT_TRUE(Run(farm, "Farm.Remove"));
  // DESTROY has already run here, but the entity can still be found until the wait behind it is
  // over.
  EXPECT_TRUE(Manager().GetEntity(farm->Uid()));
  Clock::AdvanceMilliseconds(1000);
  EXPECT_TRUE(Run(farm, "Farm.Remove"));
  EXPECT_FALSE(Manager().GetEntity(farm->Uid()));
}

TEST_F(EntityUnits, OwnershipIsKeptOnBothSides) {
  const Ref<Entity> first = AddEntity("Stone"), second = AddEntity("Stone");
  EXPECT_TRUE(RunSteps("OWNERSHIP_TRANSFER", {{Unit::OWNERSHIP_TRANSFER, first->Uid()}}));
  EXPECT_EQ(Output<Uid>(Unit::OWNERSHIP_TRANSFER), first->Uid());
  // A transfer to the owner that the subject already has succeeds and must not enter it a second
  // time in the owner's list.
  EXPECT_TRUE(RunAgain({{Unit::OWNERSHIP_TRANSFER, first->Uid()}}));
  EXPECT_THAT(ToPlain(first->Entities()), ElementsAre(Subject()->Uid()));
  EXPECT_FALSE(RunAgain({{Unit::OWNERSHIP_TRANSFER, 99}}));
  EXPECT_EQ(ErrorId(), Errors::OWNERSHIP_TRANSFER_CLIENT_PARAM_ENTITY_UID_NOT_EXIST);

  Give({second->Uid()});
  EXPECT_TRUE(RunSteps("OWNERSHIP_TRANSFER_FOR_MEMORY OWNER=given.1"));
  EXPECT_EQ(Subject()->Owner()->Value(), second->Uid());
  // The stones have uids 1 and 2 and the subject 3. Moving it has to clear the old owner's list as
  // well as fill the new one's, or the subject would appear to belong to both.
  EXPECT_EQ(Dump(first->Entities()) + Dump(second->Entities()), "[][3]");

  EXPECT_TRUE(RunSteps("OWNERSHIP_REMOVE"));
  // An owner of 0 means that nobody owns the entity.
  EXPECT_EQ(Subject()->Owner()->Value(), 0);
  EXPECT_EQ(second->Entities()->Count(), 0);
}

TEST_F(EntityUnits, Durability) {
  // An increase needs a durability that exists; it does not start one from zero.
  EXPECT_FALSE(RunSteps("DURABILITY_INCREASE VALUE=1"));
  EXPECT_EQ(ErrorId(), Errors::DURABILITY_INCREASE_ENTITY_NOT_EXIST_DURABILITY_DYNAMIC_PROPERTY);
  // Without any durability there is nothing to lower either, which is the same shortfall.
  EXPECT_FALSE(RunSteps("DURABILITY_REDUCE VALUE=1"));
  EXPECT_EQ(ErrorId(), Errors::DURABILITY_REDUCE_ENTITY_DURABILITY_DEFICIENCY);
  // 3 + 2 - 5 leaves exactly 0, which is allowed. A reduction is refused when it would go below
  // zero, as the next one does.
  EXPECT_TRUE(RunSteps("DURABILITY_INITIALIZE VALUE=3\nDURABILITY_INCREASE VALUE=2\nDURABILITY_REDUCE VALUE=5"));
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::DURABILITY)), "0");
  EXPECT_FALSE(RunSteps("DURABILITY_REDUCE VALUE=1"));
  EXPECT_EQ(ErrorId(), Errors::DURABILITY_REDUCE_ENTITY_DURABILITY_DEFICIENCY);
}

TEST_F(EntityUnits, PropertyReadersGivePlainCopies) {
  Set(DynamicPropertyCode::INT64_ARRAY, Numbers{4, 5});
  Set(DynamicPropertyCode::INTEGER_BOOL_MAP, Dictionary<int64_t, Boolean>::New(std::map<int64_t, bool>{{2, true}}));
  // The steps for a string and a resource name no property, to show what a reader gives when it
  // has nothing to read: an empty text and a null reference instead of a failure.
  ASSERT_TRUE(RunSteps(R"(
    DYNAMIC_PROPERTY_FOR_INT64_ARRAY on=INT64_ARRAY
    DYNAMIC_PROPERTY_FOR_INT64_BOOL_MAP on=INTEGER_BOOL_MAP
    DYNAMIC_PROPERTY_FOR_STRING
    DYNAMIC_PROPERTY_FOR_RESOURCE
    STATIC_PROPERTY_FOR_BOOL BOOL="TRUE"
    STATIC_PROPERTY_FOR_INT64_ARRAY INT64_ARRAY=["7", "x"]
    STATIC_PROPERTY_FOR_DOUBLE DOUBLE=0.5
  )"));
  EXPECT_THAT(Output<Numbers>(Unit::DYNAMIC_PROPERTY_FOR_INT64_ARRAY), ElementsAre(4, 5));
  // The extra parentheses are needed because the macro would otherwise split its argument at the
  // comma in the template's parameters.
  EXPECT_TRUE((Output<OrderedMap<int64_t, bool>>(Unit::DYNAMIC_PROPERTY_FOR_INT64_BOOL_MAP).At(2)));
  EXPECT_EQ(Output<std::string>(Unit::DYNAMIC_PROPERTY_FOR_STRING), "");
  EXPECT_FALSE(Output<Ref<Resource>>(Unit::DYNAMIC_PROPERTY_FOR_RESOURCE));
  EXPECT_TRUE(Output<bool>(Unit::STATIC_PROPERTY_FOR_BOOL));
  // An item that is no number becomes 0 and keeps its place, so the list stays as long as it was
  // written.
  EXPECT_THAT(Output<Numbers>(Unit::STATIC_PROPERTY_FOR_INT64_ARRAY), ElementsAre(7, 0));
  EXPECT_EQ(Output<double>(Unit::STATIC_PROPERTY_FOR_DOUBLE), 0.5);

  // A flag has to be a known spelling. "yes" makes the step fail instead of counting as false.
  EXPECT_FALSE(RunSteps(R"(STATIC_PROPERTY_FOR_BOOL BOOL="yes")"));
  // Authors write flags as digits too.
  ASSERT_TRUE(RunSteps(R"(STATIC_PROPERTY_FOR_BOOL BOOL="0")"));
  EXPECT_FALSE(Output<bool>(Unit::STATIC_PROPERTY_FOR_BOOL));
  // The property holds a list, not a flag, so the reader fails on the type and the logged error
  // names the unit.
  EXPECT_FALSE(RunSteps("DYNAMIC_PROPERTY_FOR_BOOL on=INT64_ARRAY"));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("failed at CUDynamicPropertyForBool")));
}

TEST_F(EntityUnits, UidLists) {
  // The uids are 1 for the parent, 2 for the subject, and 3 and 4 for its children.
  const Ref<Entity> parent = AddEntity("Stone");
  SetSubject(AddEntity("Subject", {}, parent));
  AddEntity("Stone", {}, Subject());
  AddEntity("Stone", {}, Subject());
  // Removing 4 through the manager leaves the subject's own list of children as it was. That list
  // still gives 3 and 4, while the lists of everything and of one kind no longer contain 4.
  OnWorker([] { Manager().RemoveEntity(4); });
  Give({Id("Stone")});
  ASSERT_TRUE(RunSteps(R"(
    ENTITY_UID_LIST_FOR_SELF
    ENTITY_UID_LIST_FOR_PARENT
    ENTITY_UID_LIST_FOR_CHILDREN
    ENTITY_UID_LIST_FOR_ALL
    ENTITY_UID_LIST_FOR_ENTITY ENTITY_TID=given.1
    ENTITY_UID_LIST_FOR_MEMORY_UID
    ENTITY_UID_LIST_FOR_EMPTY
  )"));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_SELF), ElementsAre(2));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_PARENT), ElementsAre(1));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_CHILDREN), ElementsAre(3, 4));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_ALL), ElementsAre(1, 2, 3));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_ENTITY), ElementsAre(1, 3));
  // With no uid given, this list holds a single 0, unlike the empty list of the next step.
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_MEMORY_UID, 2), ElementsAre(0));
  EXPECT_THAT(Output<Numbers>(Unit::ENTITY_UID_LIST_FOR_EMPTY), IsEmpty());
}

// Without an inventory, the resources' units find none; a loop that nothing ends stops at the fixture's limit.
TEST_F(LogicTest, EveryUnitSurvivesABlankFlow) {
  ExpectEveryUnitSurvivesABlankFlow({"An absent orvanta::ResourceManager was used", "loops without end"});
}

}  // namespace
}  // namespace tarnwick
