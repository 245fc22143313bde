/*
 * Compiles short content texts and checks the rows, names, references, faults and errors that come
 * of them. The tests go two ways: InstallContent puts a compiled text where the tables' Get finds
 * it and hands back the numbers of its names, while CompileContent gives the raw result, or throws
 * a ContentError, without a table being read. A test that reads tables therefore installs its text
 * first. Numbers in the expected messages are line numbers within the text, so adding or moving a
 * line in a text changes them.
 */
#include "base/text/text.h"
#include "support/common.h"
#include "support/tarnwick/tables.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/logic_code.schema.h"
#include "tarnwick/table/unit_declaration.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;
using Unit = ComputeUnitCode;
using Property = DynamicPropertyCode;

// Declared afresh, so that these tests do not depend on what the units' own code needs.
const UnitDeclaration kUnits[] = {
    UnitDeclaration(Unit::UPGRADE, {false, {Property::LEVEL}}),
    UnitDeclaration(Unit::CLIENT_PARAM_INT64, {true}),
    UnitDeclaration(Unit::HANDLE_VALUE_INT64_ADD, {false, {Property::INTEGER}}),
    UnitDeclaration(Unit::HANDLE_VALUE_INT64_ADD_FOR_MEMORY, {false, {Property::INTEGER}}),
    UnitDeclaration(Unit::ASSERT_VALUE_INT64_GREATER, {false, {Property::INTEGER}}),
    UnitDeclaration(Unit::EXECUTE_FLOW),
    UnitDeclaration(Unit::NOW_TIME),
    UnitDeclaration(Unit::LOOP_BY_TIMES),
    UnitDeclaration(999'936, {false, {777}}),
};

// Gives the steps of the first variant in the first index group alone, and reads what Get returns
// without a check, so the flow must be in the installed content and have at least one variant.
TableArray<EntityFlowTable::ComputeUnit> StepsOf(int64_t flow) {
  return EntityFlowTable::Get(flow)->flows[0][0].computeUnits;
}

// Row 9 gives no flowTid and takes the column's default, LazyZ, which is defined only after the
// table: 40. Row 5 writes its column on a deeper line, and the underscore in -1_000 merely parts
// the digits. The rows come out as 9, 2, 5, as written and not sorted by tid.
TEST(ContentCompiler, RowsTakeNamesFromAnywhereAndKeepTheirOrder) {
  auto content = InstallContent(R"(
    table StartupTable flowTid=LazyZ   # a default
      9
      Alpha = 2  flowTid=BuffTypeCode.RESOURCE_INPUT
      5
        flowTid = -1_000
    const LazyZ = 40
  )");
  std::vector<std::pair<int64_t, int64_t>> rows;
  for (const StartupTable& row : StartupTable::Get()) rows.emplace_back(row.tid, row.flowTid);
  EXPECT_THAT(rows, ElementsAre(std::pair(9, 40), std::pair(2, 3), std::pair(5, -1000)));
  EXPECT_EQ(content["Alpha"], 2) << "a name may hold the letters at either end";
}

// The same braces give a record where the column holds one and a map where it holds a map, so the
// column's type decides and not the text. The two outer brackets are the index groups and the
// variants within a group, hence entities[0][0].
TEST(ContentCompiler, ARecordAndAMapAreBothWrittenWithBraces) {
  InstallContent("table EntityTable\n  4  entities=[[{tid: 7, dynamicPropertyMap: {1: 2, 3: 4}}]]\n");
  const EntityTable::Entity& variant = EntityTable::Get(4)->entities[0][0];
  EXPECT_EQ(variant.tid, 7);
  EXPECT_EQ(variant.dynamicPropertyMap[3], 4);
}

// Seven is defined after the row that uses it, and its number 7 becomes the text "7" because the
// column holds text. The quoted Mill is never looked up as a name.
TEST(ContentCompiler, ATextColumnTakesATextAsItIsAndANameAsItsNumber) {
  InstallContent("table EntityTable\n  4  name=Seven\n  5  name=\"Mill\"\nconst Seven = 7\n");
  EXPECT_EQ(EntityTable::Get(4)->name, "7");
  EXPECT_EQ(EntityTable::Get(5)->name, "Mill");
}

// Both StartupTable blocks feed one list, written as 6, 9, 7, 8. Moving 6 before 7 gives 9, 6, 7,
// 8, and moving 8 before 9 gives 8, 9, 6, 7. Last names row 7 from a later block, so moves can be
// settled only once all rows are known.
TEST(ContentCompiler, ARowMayGoBeforeAnotherWrittenAnywhere) {
  InstallContent(R"(
    table StartupTable
      6  before=Last
    table StartupTable
      9
      Last = 7
      8  before=9
  )");
  std::vector<int64_t> rows;
  for (const StartupTable& row : StartupTable::Get()) rows.push_back(row.tid);
  EXPECT_THAT(rows, ElementsAre(8, 9, 6, 7));
  EXPECT_THAT([] { InstallContent("table StartupTable\n  16  before=5\n"); },
              ThrowsMessage<ContentError>(HasSubstr(":2: StartupTable has no row 5 to go before")));
}

// Moves cannot simply be made one after another as written: 1 before 2 would give 3, 1, 2, and
// then 2 before 3 would give 2, 3, 1, with row 1 left behind its target. A row has to bring along
// those that go before it.
TEST(ContentCompiler, ARowMayGoBeforeOneThatGoesBeforeAnother) {
  InstallContent("table StartupTable\n  3\n  1  before=2\n  2  before=3\n");
  std::vector<int64_t> rows;
  for (const StartupTable& row : StartupTable::Get()) rows.push_back(row.tid);
  EXPECT_THAT(rows, ElementsAre(1, 2, 3));
  // Row 3 leads into the circle but is not part of it, so the message names only 1 and 2, with the
  // line of row 1.
  const ContentFile circle{"f", "table StartupTable\n  3  before=1\n  1  before=2\n  2  before=1\n"};
  EXPECT_THAT([&] { CompileContent({&circle, 1}); },
              ThrowsMessage<ContentError>(
                  HasSubstr("f:3: StartupTable's rows go before each other round in a circle: 1 > 2 > 1")));
}

// Rows that go before one row stand in the order of their moves, and one that another goes before is placed once,
// however many moves reach it.
TEST(ContentCompiler, ARowThatSeveralMovesReachIsPlacedOnce) {
  const ContentFile file{"f", "table StartupTable\n  5\n  1  before=5\n  2  before=5\n  3  before=1\n"};
  const std::string text = CompileContent({&file, 1}).entries.at(StartupTable::s_Table.EntryName());
  std::vector<std::string> keys;
  // Keeps what stands before the first colon of each line, which is the row's key. ElementsAre
  // also fixes the number of lines, so a row written twice would fail here even if the order were
  // right.
  for (const std::string& line : Split(text, '\n')) keys.push_back(line.substr(0, line.find(':')));
  EXPECT_THAT(keys, ElementsAre(HasSubstr("\"3\""), HasSubstr("\"1\""), HasSubstr("\"2\""), HasSubstr("\"5\"")))
      << text;
}

// Stars defines a new property with the number 500, while DURABILITY stands bare and keeps the
// number that its code already has. Both go to group 3 in the order written.
TEST(ContentCompiler, PropertiesGetRowsAndGroups) {
  InstallContent(R"(
    properties Shared = 3  target=Group
      Stars = 500  isMainKey
      DURABILITY
  )");
  EXPECT_EQ(DynamicPropertyGroupTable::Get(3)->target, DynamicPropertyGroupTable::StorageTarget::Group);
  EXPECT_THAT(DynamicPropertyGroupTable::Get(3)->dynamicProperties, ElementsAre(500, Property::DURABILITY));
  EXPECT_TRUE(DynamicPropertyTable::Get(500)->isMainKey);
  EXPECT_EQ(DynamicPropertyTable::Get(Property::DURABILITY)->groupId, 3);

  // LEVEL is in no properties block, yet it gets a row, is a main key and falls to a group whose
  // target is Entity.
  auto level = DynamicPropertyTable::Get(Property::LEVEL);
  EXPECT_TRUE(level->isMainKey);
  EXPECT_EQ(DynamicPropertyGroupTable::Get(level->groupId)->target, DynamicPropertyGroupTable::StorageTarget::Entity);
  EXPECT_THAT(DynamicPropertyGroupTable::Get(level->groupId)->dynamicProperties,
              testing::AllOf(testing::Contains(Property::LEVEL), testing::Not(testing::Contains(Property::DURABILITY))))
      << "the properties that no group names are the default group's";
  // The content says nothing of these units; their rows carry what the declarations give, the
  // request parameter of one and the LEVEL of the other.
  EXPECT_TRUE(ComputeUnitTable::Get(Unit::CLIENT_PARAM_INT64)->hasRequestParam);
  EXPECT_THAT(ComputeUnitTable::Get(Unit::UPGRADE)->dynamicProperties, ElementsAre(Property::LEVEL));
}

TEST(ContentCompiler, StepsAreWiredToMemoryAndProperties) {
  auto content = InstallContent(R"(
    properties Own = 1
      Water = 500
    entity Farm = 10
      static Rain = 4
    entity Plot = 20  parent=Farm
      flow Pour = 21  autoFlush taskTides=[8, 9]
        amount = CLIENT_PARAM_INT64
        if not ASSERT_VALUE_INT64_GREATER VALUE=100 on=Water
          HANDLE_VALUE_INT64_ADD_FOR_MEMORY VALUE=amount INTEGER=Water
          HANDLE_VALUE_INT64_ADD VALUE=parent.Rain
        else
          EXECUTE_FLOW ID=Spill  HANDLE_VALUE_INT64_ADD_FOR_MEMORY.VALUE=amount
        HANDLE_VALUE_INT64_ADD_FOR_MEMORY VALUE=amount
    extend Plot
      flow Spill = 22  allowClientExecute=false
        HANDLE_VALUE_INT64_ADD VALUE=100
  )");
  // Pour needs a request parameter because one of its steps is CLIENT_PARAM_INT64. Spill has no
  // such step, and being called by Pour does not give it the flag.
  auto pour = EntityFlowTable::Get(content["Plot.Pour"]);
  EXPECT_TRUE(pour->autoFlush && pour->hasRequestParam && pour->allowClientExecute);
  EXPECT_FALSE(EntityFlowTable::Get(22)->hasRequestParam || EntityFlowTable::Get(22)->allowClientExecute);
  EXPECT_EQ(pour->entityTid, 20);
  EXPECT_THAT(pour->flows[0][0].taskTides, ElementsAre(8, 9));
  EXPECT_THAT(EntityTable::Get(20)->flowIds, ElementsAre(21, 22));

  // A literal in a step is kept as a static property of the entity, and the step holds only that
  // property's number. The 100 in Pour and the 100 in Spill share one property, so the two steps
  // hold the same number.
  const auto& statics = EntityTable::Get(20)->entities[0][0].staticPropertyMap;
  const auto& check = StepsOf(21)[1];
  // The condition is true for `if not`, and the branches follow the check's own outcome: the steps
  // under `if not` are the failComputeUnits, those under `else` the successComputeUnits.
  EXPECT_TRUE(check.condition);
  EXPECT_EQ(check.dynamicPropertyMap[Property::INTEGER], 500);
  EXPECT_THAT(statics[check.staticPropertyMap[1]], ElementsAre("100"));
  EXPECT_EQ(StepsOf(22)[0].staticPropertyMap[1], check.staticPropertyMap[1]);

  // A result's key is its unit's code times 64 plus the output's number. The key depends on the
  // unit and not on the step, so a second step with the same unit writes over the first one's
  // result.
  const int64_t amountKey = Unit::CLIENT_PARAM_INT64 * 64 + 1;
  EXPECT_EQ(check.failComputeUnits[0].memoryPropertyMap[1], amountKey);
  EXPECT_EQ(StepsOf(21)[2].memoryPropertyMap[1], amountKey) << "a branch that leaves a result alone leaves it good";
  EXPECT_EQ(check.failComputeUnits[0].dynamicPropertyMap[Property::INTEGER], 500);
  // This is the number of the static property, not its value 4. Rain is Farm's first, so its
  // number is 1 and the step holds 256, which tells the parent's property from the entity's own
  // property 1.
  EXPECT_EQ(check.failComputeUnits[1].staticPropertyMap[1], content["Farm.Rain"] * 256);
  const auto& nested = check.successComputeUnits[0];
  EXPECT_THAT(statics[nested.staticPropertyMap[1]], ElementsAre("22"));
  // A slot written with a unit's name in front goes under that unit's code times 64 plus the
  // slot's number, not under the plain 1 of EXECUTE_FLOW's own slot.
  EXPECT_EQ(nested.memoryPropertyMap[Unit::HANDLE_VALUE_INT64_ADD_FOR_MEMORY * 64 + 1], amountKey);
}

// The packer looks up each row that the content names, in the table that it names it from.
TEST(ContentCompiler, TheRowsThatContentNamesAreHandedOnWithTheirTables) {
  const ContentFile file{"f", R"(table StartupTable
  1  flowTid=Farm.Spill
  2  flowTid=0
entity Farm = 10
  static Far = 22
  flow Spill = 22
    EXECUTE_FLOW ID=Spill
    EXECUTE_FLOW ID=[23, 0, Spill]
    EXECUTE_FLOW ID=Far
    EXECUTE_FLOW ID=0
    RESOURCE_EXTRACT_LIMIT_BY_TID RESOURCE_TID=5 ANYONE=1 CONTAINER=7
)"};
  std::vector<std::string> rows;
  for (const ContentReference& reference : CompileContent({&file, 1}).references) {
    // Leaves out references of other kinds and those from places outside this text.
    if (reference.kind == ContentReference::Kind::Row && reference.place.starts_with("f:")) {
      rows.push_back(Format("{0} {1}={2} in {3}", reference.place, reference.column, reference.value, reference.table));
    }
  }
  EXPECT_THAT(rows, ElementsAre("f:2 flowTid=22 in EntityFlowTable", "f:7 ID=22 in EntityFlowTable",
                                "f:8 ID=23 in EntityFlowTable", "f:8 ID=22 in EntityFlowTable",
                                "f:11 RESOURCE_TID=5 in ResourceTable"))
      << "a tid of 0 names no row, and an entity's static property is no row";
}

// With count=2 there are two index groups. The first variant gives no index and goes into both;
// the second gives index=2 and goes only into the second group, so the groups hold one and two
// variants.
TEST(ContentCompiler, VariantsFillTheGroupsOfTheirIndexes) {
  auto content = InstallContent(R"(
    entity Mill = 30  count=2
      static Speed = 1.5  buffs=[6]
      static Label = ["a \"b\"", "岛"]
      variant LEVEL=1
      variant LEVEL=2 index=2  Speed=3  childFlowIds=[Build] childCounts=[1]
      flow Build = 31
        UPGRADE
      flow Grind = 32
        when LEVEL=1
          NOW_TIME
        when LEVEL=2 taskTides=[5]
          HANDLE_VALUE_INT64_ADD VALUE=Speed
  )");
  const int64_t speed = content["Mill.Speed"];
  EXPECT_EQ(speed, 1) << "static properties are numbered from 1, as flows name them";
  EXPECT_EQ(content["Mill.Label"], 2);
  auto groups = EntityTable::Get(30)->entities;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].size(), 1u);
  EXPECT_THAT(groups[1][0].staticPropertyMap[speed], ElementsAre("1.5"));
  EXPECT_EQ(groups[1][0].staticPropertyStructureMap[speed], EntityTable::StructureType::Float);
  // A variant's own value replaces the entity's, yet the buffs given with the static property
  // still hold for it.
  EXPECT_THAT(groups[1][1].staticPropertyMap[speed], ElementsAre("3"));
  EXPECT_THAT(groups[1][1].staticPropertyMap[content["Mill.Label"]], ElementsAre("a \"b\"", "岛"));
  EXPECT_THAT(groups[1][1].staticPropertyBuffsMap[speed], ElementsAre(6));
  EXPECT_THAT(groups[1][1].childFlowIds, ElementsAre(31));

  // Build has no `when`, so it gets one variant for each of the entity's, group by group. Grind
  // writes its own, and both are found in the first group although the entity has only LEVEL=1
  // there.
  auto build = EntityFlowTable::Get(31)->flows;
  EXPECT_EQ(build[0].size(), 1u);
  EXPECT_EQ(build[1][1].dynamicPropertyMap[Property::LEVEL], 2);
  auto grind = EntityFlowTable::Get(32)->flows[0];
  EXPECT_THAT(grind[0].taskTides, IsEmpty());
  EXPECT_THAT(grind[1].taskTides, ElementsAre(5));
  EXPECT_EQ(grind[1].computeUnits[0].staticPropertyMap[1], speed);
}

// A step that leaves out a static value that its unit needs is a fault, told with its line; one that its unit does
// without may be left out or given.
TEST(ContentCompiler, AStepMayLeaveOutOnlyTheStaticValuesThatItsUnitDoesWithout) {
  const ContentFile file{"f", "entity E = 1\n flow F = 2\n  LOOP_BY_TIMES\n  LOOP_BY_TIMES TIMES=2\n  EXECUTE_FLOW\n"};
  // Such a fault is collected in the result and compiling goes on, unlike the mistakes of the next
  // test, which throw.
  EXPECT_THAT(CompileContent({&file, 1}).faults,
              ElementsAre("f:5: EXECUTE_FLOW needs its static value ID: write ID=value"));
}

TEST(ContentCompiler, MistakesAreRefusedWithTheirLine) {
  const std::string flow = "entity E = 1\n flow F = 2\n  ";
  std::string stairs;  // each line indented one more than the last
  // Only the first 66 lines matter: the text is refused at the line with 65 spaces, long before
  // its end.
  for (int line = 0; line < 200; ++line) stairs += std::string(line, ' ') + "x\n";
  const std::pair<std::string, std::string> cases[] = {
      {"table NoTable", "f:1: unknown table NoTable"},
      {"table StartupTable\n 1 flow=2", "f:2: StartupTable has no column flow"},
      {"table StartupTable\n 1 flowTid=NOTHING", "f:2: unknown name NOTHING"},
      {"table StartupTable\n 1 flowTid=DURABILITY", "f:2: DURABILITY could be ResourcePropertyCode.DURABILITY or"},
      {"table StartupTable\n 1 flowTid=1.5", "f:2: flowTid: expected a value of type int64"},
      {"const A = 1\ntable EntityTable\n 4 infinitely=A", "f:3: infinitely: expected a value of type bool"},
      {"table StartupTable\n 1\n  flowTid=[\n\"x\"]", "f:3: flowTid: expected a value of type int64"},
      {"table StartupTable\n 1 flowTid=99999999999999999999", "f:2: 99999999999999999999 is no number"},
      {"table StartupTable\n 1\n\n 01", "f:4: StartupTable already has the tid 1, from f:2"},
      {"table StartupTable\n  1\n 2", "f:3: this line's indentation matches no line above it"},
      {"const A = 1\nconst A = 2", "f:2: A is already defined at f:1"},
      {"const A = [1,\n2", "f:1: ] is missing"},
      {"const A = 1\nconst Caf\xE9 = 2", "f:2: the line is not UTF-8"},
      {"const A = " + std::string(10'000, '['), "f:1: this is nested too deeply"},
      {stairs, "f:66: this is nested too deeply"},
      {"properties 1 target=Nowhere", "f:1: target: expected a value of type DynamicPropertyGroupTable.StorageTarget"},
      {"entity E = 1\n variant BOOLEAN=1", "f:2: BOOLEAN is no main key"},
      {"entity E = 1 parent=5", "f:1: the parent is no entity"},
      {flow + "FLY", "f:3: no compute unit named FLY"},
      {flow + "HANDLE_VALUE_INT64_AD",
       "f:3: no compute unit named HANDLE_VALUE_INT64_AD; the nearest: HANDLE_VALUE_INT64_ADD"},
      {flow + "LEVEL", "f:3: LEVEL is no compute unit"},
      {flow + "EXECUTE_FLOW IDS=1", "f:3: EXECUTE_FLOW has no slot IDS; it has ID, UID_LIST"},
      // A dynamic property's name is a slot only of a unit that uses that property.
      {flow + "EXECUTE_FLOW LEVEL=Water", "f:3: EXECUTE_FLOW has no slot LEVEL; it has ID, UID_LIST"},
      // A unit's slots are numbered from 1 to 63, so that one unit's slot is never another's.
      {flow + "EXECUTE_FLOW static.0=1", "f:3: no compute unit named static"},
      {flow + "EXECUTE_FLOW static.64=1", "f:3: no compute unit named static"},
      {flow + "EXECUTE_FLOW UID_LIST=[1]", "f:3: expected the name of an earlier step's result"},
      {flow + "HANDLE_VALUE_INT64_ADD on=5", "f:3: the dynamic property 5 is in no properties block"},
      {flow + "999936", "f:3: the dynamic property 777 is in no properties block"},
      {flow + "a = NOW_TIME\n  HANDLE_VALUE_INT64_ADD VALUE=a", "f:4: VALUE of HANDLE_VALUE_INT64_ADD is static"},
      {flow + "a = NOW_TIME\n  if UPGRADE\n  else\n   NOW_TIME\n  HANDLE_VALUE_INT64_ADD_FOR_MEMORY VALUE=a",
       "f:7: a may have been overwritten on line 6"},
      {flow + "if UPGRADE\n   b = NOW_TIME\n  else\n   b = CLIENT_PARAM_INT64\n  HANDLE_VALUE_INT64_ADD_FOR_MEMORY "
              "VALUE=b",
       "f:7: b may have been overwritten on line 3"},
      // A result of one output is read by its bare name; a slot named after it must be that output.
      {flow + "a = NOW_TIME\n  HANDLE_VALUE_INT64_ADD_FOR_MEMORY VALUE=a.LATER",
       "f:4: write a.OUTPUT; the outputs of NOW_TIME are"},
      {"entity E = 1 count=0", "f:1: count goes from 1 to 1000"},
      {"entity E = 1 count=1001", "f:1: count goes from 1 to 1000"},
  };
  for (const auto& [text, message] : cases) {
    const ContentFile file{"f", text};
    EXPECT_THAT([&] { CompileContent({&file, 1}); }, ThrowsMessage<ContentError>(HasSubstr(message)));
  }
  // The limits themselves are allowed; 0 and 1001, just outside them, are among the refused texts
  // above.
  for (const char* bound : {"entity E = 1 count=1", "entity E = 1 count=1000"}) {
    const ContentFile file{"f", bound};
    EXPECT_NO_THROW(CompileContent({&file, 1})) << bound;
  }
}

// A name that a list holds twice, as two assets of one name with different endings, is offered once, among the nearest
// three.
TEST(NearestNames, OffersEachNameOnceNearestFirst) {
  const std::vector<std::string_view> names{"Word", "Wood", "Stone", "Wood", "Wool"};
  // Wood and Word are each one letter away from Wod, and Wood comes first although the list begins
  // with Word. Wool, two changes away, is not offered even though there is room for a third.
  EXPECT_EQ(NearestNames("Wod", names), "; the nearest: Wood, Word");
  // With nothing near, the result is empty, so it can be put at the end of a message as it is.
  EXPECT_EQ(NearestNames("Granite", names), "");
}

}  // namespace
}  // namespace tarnwick
