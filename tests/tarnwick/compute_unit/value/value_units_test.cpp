/*
 * Runs value units as step text against test properties and compares what they leave with an
 * expected text, error id or output slot. Tables of cases go through one helper, which resets the
 * property, hands over the given values, runs the step and dumps the property. Other tests chain
 * steps through named results, pass client parameters, or register a small table host for the
 * units to query. Properties last from one run to the next within a test.
 */
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using Target = DynamicPropertyCode;
using Numbers = std::vector<int64_t>;
using Texts = std::vector<std::string>;
using Counts = OrderedMap<int64_t, int64_t>;

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
// NaN compares false with every number, itself included, so a limit tested with < or > alone does
// not stop it. The cases expect an add or deduct of it to leave 2 as it was, and a non-negative
// setting to give 0.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

Any N(int64_t number) { return number; }
Any MapOf(const Counts& counts) { return Dictionary<int64_t, Int64>::New(counts); }

struct StepCase {
  Tid property;
  Any before;
  // The rest of the unit's name and its arguments. Check puts its prefix directly in front, so
  // only the first step of a longer text would get it.
  std::string steps;
  /// The property afterwards, or "fails".
  std::string outcome;
  std::vector<Any> given;
};

class ValueUnits : public LogicTest {
 protected:
  void Check(std::string_view prefix, const std::vector<StepCase>& cases) {
    for (const StepCase& each : cases) {
      // Clears what the previous case left. Otherwise INT64_ADD VALUE=-3, which is expected to
      // leave none, would start from the 5 of the row above it.
      Set(each.property, Any());
      if (each.before.HasValue()) Set(each.property, each.before);
      Give(each.given);
      const bool succeeded = RunSteps(std::string(prefix) + each.steps);
      // A failed run is recorded as "fails" without looking at the property, so such a row says
      // nothing of what the property holds afterwards.
      EXPECT_EQ(succeeded ? Dump(Property(each.property)) : "fails", each.outcome) << each.steps;
    }
  }
};

TEST_F(ValueUnits, ChangeSingleValues) {
  // Plain and FOR_MEMORY forms differ on empty input: NON_NEG_INT64_ADD with VALUE=0 fails, while
  // its FOR_MEMORY form without a value succeeds and leaves 2. The maximum bounds the result, not
  // the amount: 10 + 5 under MAX_VALUE=8 ends at 8, below where it began. Deducting 5 from 2 gives
  // -3 for a plain integer but fails for a non-negative one.
  Check("HANDLE_VALUE_",
        {
            {Target::INTEGER, {}, "INT64_ADD VALUE=5", "5"},
            {Target::INTEGER, {}, "INT64_ADD VALUE=-3", "none"},
            {Target::INTEGER, N(1), "INT64_ADD", "fails"},
            {Target::INTEGER, N(2), "INT64_DEDUCT_FOR_MEMORY VALUE=given.1", "-3", {N(5)}},
            // At the limits they stop rather than wrap round.
            {Target::INTEGER, N(INT64_MIN), "INT64_DEDUCT_FOR_MEMORY VALUE=given.1", "-9223372036854775808", {N(5)}},
            {Target::INTEGER, N(INT64_MAX - 1), "INT64_ADD_FOR_MEMORY VALUE=given.1", "9223372036854775807", {N(5)}},
            {Target::INTEGER, N(2), "INT64_DELETE", "none"},
            {Target::FLOAT, 1.5, "DOUBLE_ADD VALUE=0.25", "1.75"},
            {Target::NON_NEG_INTEGER, {}, "NON_NEG_INT64_SETTING VALUE=-4", "0"},
            {Target::NON_NEG_INTEGER, N(10), "NON_NEG_INT64_ADD VALUE=5 MAX_VALUE=8", "8"},
            {Target::NON_NEG_INTEGER, N(2), "NON_NEG_INT64_ADD_FOR_MEMORY VALUE=given.1 MAX_VALUE=8", "8", {kMost}},
            {Target::NON_NEG_INTEGER, N(2), "NON_NEG_INT64_ADD VALUE=0", "fails"},
            {Target::NON_NEG_INTEGER, N(2), "NON_NEG_INT64_ADD_FOR_MEMORY", "2"},
            {Target::NON_NEG_INTEGER, N(2), "NON_NEG_INT64_DEDUCT VALUE=2", "0"},
            {Target::NON_NEG_FLOAT, 2.0, "NON_NEG_DOUBLE_DEDUCT_IGNORE_NOT_ENOUGH VALUE=5", "0"},
            {Target::NON_NEG_FLOAT, 2.0, "NON_NEG_DOUBLE_DEDUCT_FOR_MEMORY VALUE=given.1", "2", {kNoNumber}},
            {Target::NON_NEG_FLOAT, 2.0, "NON_NEG_DOUBLE_ADD_FOR_MEMORY VALUE=given.1 MAX_VALUE=8", "2", {kNoNumber}},
            {Target::NON_NEG_FLOAT, 2.0, "NON_NEG_DOUBLE_SETTING_FOR_MEMORY VALUE=given.1", "0", {kNoNumber}},
            {Target::FLOAT, 2.0, "DOUBLE_ADD_FOR_MEMORY VALUE=given.1", "2", {kNoNumber}},
            {Target::BOOLEAN, {}, "BOOLEAN_NOT", "True"},
            // A flag is written 1 or 0, or as the word in any case; any other word is no flag.
            {Target::BOOLEAN, {}, "BOOLEAN_SETTING VALUE=1", "True"},
            {Target::BOOLEAN, true, "BOOLEAN_SETTING VALUE=0", "False"},
            {Target::BOOLEAN, {}, R"(BOOLEAN_SETTING VALUE="TRUE")", "True"},
            {Target::BOOLEAN, {}, R"(BOOLEAN_SETTING VALUE="yes")", "fails"},
            {Target::STRING, "old", "STRING_SETTING_FOR_MEMORY", ""},
            {Target::VERTOR2_INT, {}, "VECTOR2_INT_SETTING_FOR_MEMORY VALUE=given.1", "(3, 4)", {Vec2i{3, 4}}},
            {Target::NON_NEG_INTEGER, N(2), "NON_NEG_INT64_DEDUCT VALUE=5", "fails"},
        });
  // Belongs to the failure of the last row, 5 taken from 2, so that row has to stay at the end of
  // the table.
  EXPECT_EQ(ErrorId(), 17345);
}

TEST_F(ValueUnits, ChangeListsAndMaps) {
  const Tid list = Target::INT64_ARRAY, map = Target::INTEGER_INTEGER_MAP;
  // The prefix ends in INT_, so a row that starts with INT_MAP names a HANDLE_VALUE_INT_INT_MAP
  // unit. Removal takes one match per number: 2 from [2, 1, 2] leaves [1, 2], and the list 2, 2, 5
  // leaves [1], the absent 5 being ignored. An index equal to the length appends, while 2^32
  // changes nothing; cut to 32 bits it would be 0 and overwrite the first item.
  Check(
      "HANDLE_VALUE_INT_",
      {
          {list, {}, "LIST_ADD VALUE=7", "[7]"},
          {list, Numbers{2}, "LIST_ADD_BY_LIST_NO_REPEAT_FOR_MEMORY VALUE=given.1", "[2, 1, 3]", {Numbers{1, 2, 2, 3}}},
          {list, Numbers{2}, "LIST_ADD_BY_LIST_FOR_MEMORY", "fails"},
          {list, Numbers{2, 1, 2}, "LIST_REMOVE VALUE=2", "[1, 2]"},
          {list, Numbers{2, 1, 2}, "LIST_REMOVE_BY_LIST_FOR_MEMORY VALUE=given.1", "[1]", {Numbers{2, 2, 5}}},
          {list, {}, "LIST_REMOVE VALUE=2", "[]"},
          {list, {}, "LIST_CLEAR", "none"},
          {list, {}, "LIST_SETTING INDEX=given.1", "none", {N(2)}},
          // Past the end of a list that has elements, the value is read before the index is judged.
          {list, Numbers{1, 2}, "LIST_SETTING INDEX=given.1", "fails", {N(3)}},
          {list, {}, "LIST_SETTING VALUE=9 INDEX=given.1", "[9]", {N(0)}},
          {list, Numbers{1, 2}, "LIST_SETTING VALUE=9 INDEX=given.1", "[1, 2, 9]", {N(2)}},
          {list, Numbers{1, 2}, "LIST_SETTING VALUE=9 INDEX=given.1", "[1, 2]", {N(int64_t{1} << 32)}},
          {list, Numbers{1, 2}, "LIST_SETTING_FOR_MEMORY VALUE=given.2 INDEX=given.1", "[1, 8]", {N(1), N(8)}},
          {map, {}, "INT_MAP_DEDUCT_FOR_MEMORY KEY=given.1 VALUE=given.2", "{4: -3}", {N(4), N(3)}},
          {map, MapOf({{4, 1}}), "INT_MAP_ADD_BY_MAP_FOR_MEMORY MAP=given.1", "{4: 3, 5: 1}", {Counts{{5, 1}, {4, 2}}}},
          {map, {}, "INT_MAP_ADD_BY_MAP_FOR_MEMORY", "none"},
          // As a single value, a map's number stops at the limits.
          {map,
           MapOf({{4, kMost - 1}}),
           "INT_MAP_ADD_FOR_MEMORY KEY=given.1 VALUE=given.2",
           "{4: 9223372036854775807}",
           {N(4), N(5)}},
          {map,
           MapOf({{4, INT64_MIN}}),
           "INT_MAP_DEDUCT_BY_MAP_FOR_MEMORY MAP=given.1",
           "{4: -9223372036854775808}",
           {Counts{{4, 1}}}},
          {map, MapOf({{4, 1}}), "INT_MAP_SETTING VALUE=6 KEY=given.1", "{4: 6}", {N(4)}},
          {map, MapOf({{4, 1}}), "INT_MAP_CLEAR", "{}"},
      });
}

// Traced for STRING: a and b are added, a is removed, and the extract without INDEX hands on the b
// that is left. It goes into the map under 4, is read back as kept and must equal given.2.
TEST_F(ValueUnits, CollectionsOfEveryTypeGiveBackWhatTheyWereGiven) {
  struct Case {
    const char* type;
    // They must differ, or the final comparison could not tell whether the remove took the right
    // item.
    Any first, second;
  };
  for (const Case& each : {Case{"BOOL", false, true}, Case{"DOUBLE", 0.5, 1.5}, Case{"STRING", "a", "b"}}) {
    // The third value is the map key and has to match the KEY=4 written out in the steps.
    Give({each.first, each.second, N(4)});
    ASSERT_TRUE(RunSteps(Format(R"(
      HANDLE_VALUE_{0}_LIST_ADD_FOR_MEMORY VALUE=given.1
      HANDLE_VALUE_{0}_LIST_ADD_FOR_MEMORY VALUE=given.2
      HANDLE_VALUE_{0}_LIST_REMOVE_FOR_MEMORY VALUE=given.1
      left = HANDLE_VALUE_{0}_LIST_EXTRACT
      HANDLE_VALUE_INT_{0}_MAP_SETTING_FOR_MEMORY KEY=given.3 VALUE=left
      ASSERT_VALUE_INT64_{0}_MAP_CONTAINS KEY=4
      kept = HANDLE_VALUE_INT_{0}_MAP_EXTRACT KEY=given.3
      ASSERT_VALUE_{0}{1}_BY_MEMORY_FOR_MEMORY VALUE=kept TARGET=given.2)",
                                each.type, each.first.Is<bool>() ? "" : "_EQUAL")))
        << each.type;
  }
}

// Each name on the left of = becomes an argument of the step below it: the index of 7 fetches key
// 7, the key fetches 70 from the map, and 70 is stored as the integer.
TEST_F(ValueUnits, HandWhatTheyReadToLaterSteps) {
  Set(Target::INT64_ARRAY, Numbers{3, 7, 7});
  Set(Target::INTEGER_INTEGER_MAP, MapOf({{7, 70}}));
  ASSERT_TRUE(RunSteps(R"(
    index = HANDLE_VALUE_INT_LIST_INDEX VALUE=7
    key = HANDLE_VALUE_INT_LIST_EXTRACT INDEX=index
    value = HANDLE_VALUE_INT_INT_MAP_EXTRACT KEY=key
    HANDLE_VALUE_INT64_SETTING_FOR_MEMORY VALUE=value)"));
  EXPECT_EQ(Get<Int64>(Target::INTEGER), 70);
}

// An index from content or the client is 64 bits wide: one past 2^32 must not wrap round to the second item.
TEST_F(ValueUnits, ReadingOutsideAListGivesNothing) {
  Set(Target::INT64_ARRAY, Numbers{3, 5, 7});
  // Pairs of an index and the value expected. Index 3 is one past the end, and 2^32 + 1 cut to 32
  // bits would be 1 and read the 5, a value that no row expects.
  const std::pair<int64_t, int64_t> cases[] = {{-1, 0}, {0, 3}, {2, 7}, {3, 0}, {(int64_t{1} << 32) + 1, 0}};
  for (const auto& [index, value] : cases) {
    Give({N(index)});
    ASSERT_TRUE(RunSteps("HANDLE_VALUE_INT_LIST_EXTRACT INDEX=given.1")) << index;
    // Slot 3 holds the item read. A 0 can stand for nothing here because the list itself has no 0.
    EXPECT_EQ(Output<int64_t>(ComputeUnitCode::HANDLE_VALUE_INT_LIST_EXTRACT, 3), value) << index;
  }
}

TEST_F(ValueUnits, AssertionsChangeNothing) {
  // On success the expected text repeats the starting value, which shows that the assertion left
  // it alone. Doubles count as equal when they differ by less than 1e-5f, about 0.00000999999975:
  // 1.000005 equals 1, but 1.00001 does not, and a difference of exactly that float is already too
  // much. CONTAINS_VALUE looks at the map's values, not its keys: in {5: 7} it finds 7 and not 5.
  Check("ASSERT_VALUE_",
        {
            {Target::INTEGER, {}, "INT64_EQUAL VALUE=0", "none"},
            {Target::INTEGER, {}, "INT64_GREATER VALUE=0", "fails"},
            {Target::INTEGER, N(-1), "INT64_LESS_FOR_MEMORY", "-1"},
            {Target::INTEGER,
             {},
             "INT64_GREATER_BY_MEMORY_FOR_MEMORY VALUE=given.1 TARGET=given.2",
             "none",
             {N(2), N(1)}},
            {Target::FLOAT, 1.000005, "DOUBLE_EQUAL VALUE=1", "1.000005"},
            {Target::FLOAT, 1.00001, "DOUBLE_EQUAL VALUE=1", "fails"},
            {Target::FLOAT, static_cast<double>(1e-5f), "DOUBLE_EQUAL VALUE=0", "fails"},  // the bound is not near
            {Target::FLOAT, {}, "DOUBLE_LESS_AND_EQUAL_BY_MEMORY VALUE=given.1 TARGET=1", "fails", {kNoNumber}},
            {Target::STRING, {}, "STRING_EQUAL_FOR_MEMORY", "fails"},
            {Target::STRING, "Corn", R"(STRING_EQUAL VALUE="corn")", "fails"},
            {Target::BOOLEAN, {}, "BOOL_FALSE", "none"},
            {Target::BOOLEAN, {}, "BOOL_TRUE_BY_MEMORY VALUE=given.1", "none", {true}},
            {Target::BOOLEAN, true, "BOOL VALUE=1", "True"},
            {Target::BOOLEAN, {}, R"(BOOL VALUE="yes")", "fails"},
            // Two empty inputs: numbers and flags are 0 and false, while a text that is absent equals nothing.
            {Target::INTEGER, {}, "INT64_EQUAL_BY_MEMORY_FOR_MEMORY", "none"},
            {Target::STRING, {}, "STRING_EQUAL_BY_MEMORY_FOR_MEMORY", "fails"},
            {Target::STRING, {}, R"(STRING_EQUAL_BY_MEMORY TARGET="")", "none"},
            {Target::INT64_ARRAY, Numbers{0}, "INT64_LIST_CONTAINS_FOR_MEMORY", "[0]"},
            {Target::STRING_ARRAY, Texts{""}, "STRING_LIST_CONTAINS_FOR_MEMORY", "fails"},
            {Target::STRING_ARRAY,
             {},
             R"(STRING_LIST_CONTAINS_BY_MEMORY VALUE="b" LIST=given.1)",
             "none",
             {Texts{"a", "b"}}},
            {Target::INT64_ARRAY, Numbers{1}, "INT64_LIST_EMPTY", "[1]"},
            {Target::INTEGER_INTEGER_MAP, MapOf({{5, 7}}), "INT64_INT64_MAP_CONTAINS KEY=5", "{5: 7}"},
            {Target::INTEGER_INTEGER_MAP, MapOf({{5, 7}}), "INT64_INT64_MAP_CONTAINS_VALUE VALUE=5", "fails"},
            {Target::INTEGER,
             {},
             "INT64_INT64_MAP_CONTAINS_VALUE_BY_MEMORY MAPVALUE=7 VALUE=given.1",
             "none",
             {Counts{{5, 7}}}},
            {Target::INTEGER,
             {},
             "INT64_INT64_MAP_CONTAINS_VALUE_BY_MEMORY MAPVALUE=5 VALUE=given.1",
             "fails",
             {Counts{{5, 7}}}},
            {Target::INTEGER, {}, "INT64_INT64_MAP_EMPTY VALUE=given.1", "fails", {Counts{{5, 7}}}},
        });
}

TEST_F(ValueUnits, EveryComparisonOfNumbersHoldsWhereItsNameSays) {
  const std::pair<const char*, std::vector<int64_t>> holdsFor[] = {
      {"EQUAL", {2}}, {"GREATER", {3}}, {"GREATER_AND_EQUAL", {2, 3}}, {"LESS", {1}}, {"LESS_AND_EQUAL", {1, 2}}};
  // The four forms take the tested number from the property or from given.1, and the 2 from the
  // text or from given.2.
  const char* const forms[] = {" VALUE=2", "_FOR_MEMORY VALUE=given.2", "_BY_MEMORY VALUE=given.1 TARGET=2",
                               "_BY_MEMORY_FOR_MEMORY VALUE=given.1 TARGET=given.2"};
  for (const bool isWhole : {true, false}) {
    const auto number = [&](int64_t value) { return isWhole ? N(value) : Any(static_cast<double>(value)); };
    for (const int64_t tested : {1, 2, 3}) {
      // The tested number goes into the property and into given.1 alike, so that every form
      // compares the same two numbers.
      Set(isWhole ? Target::INTEGER : Target::FLOAT, number(tested));
      Give({number(tested), number(2)});
      for (const auto& [test, values] : holdsFor) {
        for (const char* form : forms) {
          const std::string step = Format("ASSERT_VALUE_{0}_{1}{2}", isWhole ? "INT64" : "DOUBLE", test, form);
          EXPECT_EQ(RunSteps(step), std::ranges::count(values, tested) > 0) << step << " of " << tested;
        }
      }
    }
  }
}

TEST_F(ValueUnits, AClientParameterMustBeOfTheUnitsClass) {
  using Code = ComputeUnitCode;
  // The map of numbers and the four arrays leave theirs in slot 2; the others in slot 1.
  ASSERT_TRUE(
      RunSteps("CLIENT_PARAM_INT64_ARRAY\nCLIENT_PARAM_RESOURCE_TID_COUNT_MAP\nCLIENT_PARAM_INT64_INT64_MAP\n"
               "CLIENT_PARAM_BOOL_ARRAY\nCLIENT_PARAM_STRING_ARRAY\nCLIENT_PARAM_DOUBLE_ARRAY",
               {{Code::CLIENT_PARAM_INT64_ARRAY, Numbers{2, 1}},
                {Code::CLIENT_PARAM_RESOURCE_TID_COUNT_MAP, MapOf({{5, 7}})},
                {Code::CLIENT_PARAM_INT64_INT64_MAP, MapOf({{3, 4}})},
                {Code::CLIENT_PARAM_BOOL_ARRAY, std::vector<bool>{true, false}},
                {Code::CLIENT_PARAM_STRING_ARRAY, std::vector<std::string>{"a"}},
                {Code::CLIENT_PARAM_DOUBLE_ARRAY, std::vector<double>{0.5}}}));
  EXPECT_EQ(Output<Numbers>(Code::CLIENT_PARAM_INT64_ARRAY, 2), (Numbers{2, 1}));
  EXPECT_EQ(Output<Counts>(Code::CLIENT_PARAM_RESOURCE_TID_COUNT_MAP).At(5), 7);
  EXPECT_EQ(Output<Counts>(Code::CLIENT_PARAM_INT64_INT64_MAP, 2).At(3), 4);
  EXPECT_EQ(Output<std::vector<bool>>(Code::CLIENT_PARAM_BOOL_ARRAY, 2), (std::vector<bool>{true, false}));
  EXPECT_EQ(Output<std::vector<std::string>>(Code::CLIENT_PARAM_STRING_ARRAY, 2), std::vector<std::string>{"a"});
  EXPECT_EQ(Output<std::vector<double>>(Code::CLIENT_PARAM_DOUBLE_ARRAY, 2), std::vector<double>{0.5});

  // An integer is not converted for a unit that wants a double: the run fails instead of reading 1
  // as 1.0.
  EXPECT_FALSE(RunSteps("CLIENT_PARAM_DOUBLE", {{Code::CLIENT_PARAM_DOUBLE, N(1)}}));
  EXPECT_EQ(ErrorId(), 8321);
  EXPECT_FALSE(RunSteps("CLIENT_PARAM_INT64"));
  EXPECT_EQ(ErrorId(), 8257);
}

TEST_F(ValueUnits, TableValuesFollowAChainOfRows) {
  struct TwoTables : ITable {
    std::optional<Any> GetTableValue(Tid tid, std::string_view table, std::string_view field) override {
      if (table == "Seed" && field == "crop") return N(tid + 1);
      if (table == "Crop" && field == "name" && tid == 2) return "corn";
      return std::nullopt;
    }
  };
  RegisterExternalAction(std::make_shared<TwoTables>());
  // FIELDS alternates tables and fields, and each value found is the tid for the next pair: Seed 1
  // gives crop 2, and Crop 2 gives corn.
  ASSERT_TRUE(RunSteps(R"(TABLE_VALUE_STRING TID=1 FIELDS=["Seed", "crop", "Crop", "name"])"));
  EXPECT_EQ(Output<std::string>(ComputeUnitCode::TABLE_VALUE_STRING), "corn");
  EXPECT_FALSE(RunSteps(R"(TABLE_VALUE_STRING TID=5 FIELDS=["Seed", "crop", "Crop", "name"])"));
  EXPECT_FALSE(RunSteps(R"(TABLE_VALUE_INT64 TID=1 FIELDS=["Seed", "crop", "Crop"])"));
  // No TID is named. Seed would answer even for tid 0, with 1, so the failure comes from the
  // missing tid and not from the table.
  EXPECT_FALSE(RunSteps(R"(TABLE_VALUE_INT64_FOR_MEMORY FIELDS=["Seed", "crop"])"));
}

TEST_F(ValueUnits, TableValuesForMemoryTakeTheTidThatMemoryHolds) {
  struct OneRow : ITable {
    std::optional<Any> GetTableValue(Tid tid, std::string_view table, std::string_view field) override {
      // Only tid 3 of Row has values. The fields below are named after the type part of the unit
      // names, so one loop variable can fill both places in the step.
      if (tid != 3 || table != "Row") return std::nullopt;
      if (field == "BOOL") return true;
      if (field == "BOOL_ARRAY") return std::vector<bool>{true};
      if (field == "INT64") return N(7);
      if (field == "INT64_ARRAY") return Numbers{7};
      if (field == "DOUBLE") return 0.5;
      if (field == "DOUBLE_ARRAY") return std::vector<double>{0.5};
      if (field == "STRING") return std::string("corn");
      if (field == "STRING_ARRAY") return Texts{"corn"};
      return std::nullopt;
    }
  };
  RegisterExternalAction(std::make_shared<OneRow>());
  for (const char* type :
       {"BOOL", "BOOL_ARRAY", "INT64", "INT64_ARRAY", "DOUBLE", "DOUBLE_ARRAY", "STRING", "STRING_ARRAY"}) {
    const std::string steps = Format(R"(TABLE_VALUE_{0}_FOR_MEMORY TID=given.1 FIELDS=["Row", "{0}"])", type);
    Give({N(3)});
    EXPECT_TRUE(RunSteps(steps)) << type;
    // The step text stays the same and only the given value changes; a 0 counts as having no tid.
    Give({N(0)});
    EXPECT_FALSE(RunSteps(steps)) << type << ": no tid in memory";
  }
  // The loop checks only that the steps succeed, so the value itself is read back here for one
  // type.
  Give({N(3)});
  ASSERT_TRUE(RunSteps(R"(TABLE_VALUE_STRING_ARRAY_FOR_MEMORY TID=given.1 FIELDS=["Row", "STRING_ARRAY"])"));
  EXPECT_EQ(Output<Texts>(ComputeUnitCode::TABLE_VALUE_STRING_ARRAY_FOR_MEMORY), Texts{"corn"});
}

}  // namespace
}  // namespace tarnwick
