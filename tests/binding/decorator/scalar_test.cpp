/*
 * Builds decorators by type name from a set of fields, reads their values and compares these,
 * mostly as text, with what is expected. The one-letter helpers wrap a plain value in a provider,
 * and the helpers after them fill in the field names that a family of decorators shares, so the
 * large table reads as operands and result. The tests on AND, on the pulse and on optional sources
 * keep hold of their operands and change them once the decorator exists; an operand changed in
 * place is followed by Step before the result is looked at.
 */
#include "binding/common.h"
#include "binding/decorator/assert_number.h"
#include "support/binding/binding_test.h"

namespace binding {
namespace {

using Compare = DDAssertNumber::CompareType;
using ScalarDecorators = BindingTest;

constexpr int64_t kLeast = std::numeric_limits<int64_t>::min(), kMost = std::numeric_limits<int64_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Any I(int64_t value) { return Given(Int64::New(value)); }
Any D(double value) { return Given(Double::New(value)); }
Any B(bool value) { return Given(Boolean::New(value)); }
Any S(const std::string& value) { return Given(String::New(value)); }

// The decorator is read once and its value turned into text. One that has no value gives the empty
// text, which the table below writes as "".
std::string Outcome(std::string_view type, FieldValues fields) { return ToText(AddBound(type, fields)->Value()); }
std::string Unary(std::string_view type, Any operand) { return Outcome(type, {{"dataProvider", operand}}); }
std::string Binary(std::string_view type, Any source, Any target) {
  return Outcome(type, {{"sourceDataProvider", source}, {"targetDataProvider", target}});
}
std::string Many(std::string_view type, std::vector<Any> operands) {
  return Outcome(type, {{"dataProviders", operands}});
}
// The field called divisor takes the part and the one called dividend the whole: Progress(I(3),
// I(4)) is 3 / 4 and gives 0.75. Swapping them to suit their names would turn the fraction over.
std::string Progress(Any part, Any whole) {
  return Outcome("DDCalcProgress", {{"divisorDataProvider", part}, {"dividendDataProvider", whole}});
}
// A comparison with a single bound reads the right one, so the left may be nullptr or a filler.
// With two bounds the left belongs to the greater-than half and the right to the less-than half,
// and a missing left bound then gives no value rather than False.
std::string Compared(Compare compare, Any value, Any left, Any right) {
  return Outcome("DDAssertNumber", {{"compareType", compare},
                                    {"sourceDataProvider", value},
                                    {"targetLeftDataProvider", left},
                                    {"targetRightDataProvider", right}});
}

// Integer arithmetic has a result even at its edges: kMost + 1 wraps to kLeast, kLeast / -1 stays
// kLeast with remainder 0, and 7 / 0 gives 0, while the double division -1 / 0 gives minus
// infinity. Quotients drop their fraction, so -7 / 2 is -3, and the remainder of -7 by 3 is -1.
// DDRound sends a tie to the even neighbour: 2.5 to 2, -3.5 to -4.
TEST_F(ScalarDecorators, Calculate) {
  // Blanks around "True" or "-7" are dropped, yet " 1 " is not true although "1" is. In a double,
  // commas before the point are skipped, so "-2,5e1" reads as -25e1 = -250, while the comma after
  // the point in "1.5,5" fails the whole text and gives 0. The Int64 comparisons use kMost and
  // kMost - 1, which become the same double, so they hold only when compared as integers.
  // DDAssertNull with no provider has no value, unlike one whose provider holds nothing.
  const std::pair<std::string, std::string> cases[] = {
      {Binary("DDCalcDoubleAddition", I(3), D(0.25)), "3.25"},
      {Binary("DDCalcDoubleSubtraction", S("text"), D(1)), "-1"},
      {Binary("DDCalcDoubleDivision", D(-1), I(0)), ToText(-kInfinity)},
      {Binary("DDCalcInt64Addition", I(kMost), I(1)), ToText(kLeast)},
      {Binary("DDCalcInt64Division", I(-7), I(2)), "-3"},
      {Binary("DDCalcInt64Division", I(7), I(0)), "0"},
      {Binary("DDCalcInt64Division", I(kLeast), I(-1)), ToText(kLeast)},
      {Binary("DDCalcInt64Mod", I(-7), I(3)), "-1"},
      {Binary("DDCalcInt64Mod", I(kLeast), I(-1)), "0"},
      {Outcome("DDCalcInt64MultiplicationForCustom", {{"sourceDataProvider", I(6)}, {"targetValue", int64_t{7}}}),
       "42"},
      {Unary("DDAbsInt64", I(kLeast)), ToText(kLeast)},
      {Unary("DDRound", D(2.5)), "2"},
      {Unary("DDRound", D(-3.5)), "-4"},
      // Adding a half and taking the floor would round both of these up.
      {Unary("DDRound", D(0.49999999999999994)), "0"},
      {Unary("DDRound", D(4503599627370497.0)), "4503599627370497"},
      {Unary("DDCeiling", D(1e30)), ToText(kMost)},
      {Unary("DDFloor", D(kInfinity)), ToText(kLeast)},
      {Unary("DDFloor", D(NAN)), "0"},
      {Many("DDMaxForDouble", {D(1), D(NAN), D(2)}), "NaN"},
      {Many("DDMaxForInt64", {I(-4), I(-2)}), "-2"},
      {Many("DDMinForInt64", {}), ToText(kMost)},
      {Progress(I(3), I(4)), "0.75"},
      {Progress(I(5), D(4)), "1"},
      {Progress(I(-1), I(-4)), "1"},
      {Progress(I(0), I(-4)), "0"},
      {Progress(I(-1), I(0)), "0"},
      {Progress(I(3), I(0)), "0"},
      {Unary("DDParseStringToBoolean", S(" True ")), "True"},
      {Unary("DDParseStringToBoolean", S("2")), "False"},
      {Unary("DDParseStringToBoolean", S("1")), "True"},
      {Unary("DDParseStringToBoolean", S(" 1 ")), "False"},
      {Unary("DDParseStringToInt64", S(" -7 ")), "-7"},
      {Unary("DDParseStringToInt64", S("3.5")), "0"},
      {Unary("DDParseStringToDouble", S("abc")), "0"},
      {Unary("DDParseStringToDouble", S("1.5,5")), "0"},
      {Unary("DDParseStringToDouble", S("-2,5e1")), "-250"},
      {Unary("DDParseStringToDouble", S("1,000.5")), "1000.5"},
      {Unary("DDParseStringToInt64", S("9223372036854775808")), "0"},
      {Compared(Compare::Equal, D(0.1 + 0.2), nullptr, D(0.3)), "True"},
      {Compared(Compare::NotEqual, D(1), nullptr, D(1.00002)), "True"},
      {Compared(Compare::Equal, D(1e-5f), nullptr, D(0)), "False"},  // exactly the tolerance apart
      {Compared(Compare::NotEqual, D(1e-5f), nullptr, D(0)), "True"},
      {Compared(Compare::GreaterThanOrLessThan, I(4), I(5), I(3)), "False"},
      {Compared(Compare::GreaterThanAndLessThan, I(4), nullptr, I(5)), ""},
      {Outcome("DDAssertNumberByCustomInt64", {{"dataProvider", I(kMost)}, {"targetRightValue", kMost - 1}}), "True"},
      {Outcome("DDAssertNumberByCustomInt64",
               {{"dataProvider", I(kMost)}, {"targetRightValue", kMost - 1}, {"compareType", Compare::NotEqual}}),
       "True"},
      {Many("DDAnd", {}), "True"},
      {Many("DDOr", {B(false), B(true)}), "True"},
      {Many("DDOr", {B(false), B(false)}), "False"},
      {Many("DDOr", {B(true), nullptr}), ""},
      {Outcome("DDNot", {{"dataProvider", Given(nullptr)}, {"ignoreNull", true}}), "False"},
      {Outcome("DDAssertObject", {{"allowNull", true}}), "True"},
      {Unary("DDAssertNull", nullptr), ""},
  };
  // The rows were worked out while the array was built, so an exception in one ends the test
  // before the first comparison. They have no names, hence the position in the message, counted
  // from 0.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

// The values 2 to 6 against the bounds: T where the comparison holds.
TEST_F(ScalarDecorators, EveryComparisonHoldsUpToItsBoundsAndNoFurther) {
  // A kind with a single bound gets 0 on the left, below all five values: were it read in place of
  // the right bound, GreaterThan would give TTTTT and not FFFFT. The either-or kinds have 5 on the
  // left and 3 on the right, which leaves a gap between the bounds where they fail.
  const struct {
    Compare compare;
    int64_t left, right;
    std::string truths;
  } cases[] = {
      {Compare::GreaterThan, 0, 5, "FFFFT"},
      {Compare::GreaterThanOrEqual, 0, 5, "FFFTT"},
      {Compare::Equal, 0, 5, "FFFTF"},
      {Compare::NotEqual, 0, 5, "TTTFT"},
      {Compare::LessThanOrEqual, 0, 5, "TTTTF"},
      {Compare::LessThan, 0, 5, "TTTFF"},
      {Compare::GreaterThanAndLessThan, 3, 5, "FFTFF"},
      {Compare::GreaterThanOrEqualAndLessThan, 3, 5, "FTTFF"},
      {Compare::GreaterThanOrEqualAndLessThanOrEqual, 3, 5, "FTTTF"},
      {Compare::GreaterThanAndLessThanOrEqual, 3, 5, "FFTTF"},
      {Compare::GreaterThanOrLessThan, 5, 3, "TFFFT"},
      {Compare::GreaterThanOrEqualOrLessThan, 5, 3, "TFFTT"},
      {Compare::GreaterThanOrEqualOrLessThanOrEqual, 5, 3, "TTFTT"},
      {Compare::GreaterThanOrLessThanOrEqual, 5, 3, "TTFFT"},
  };
  for (const auto& [compare, left, right, truths] : cases) {
    std::string held;
    for (int64_t value = 2; value <= 6; ++value) {
      // An outcome without a value counts as F as well, so this test cannot tell it from False.
      held += Compared(compare, I(value), I(left), I(right)) == "True" ? 'T' : 'F';
    }
    EXPECT_EQ(held, truths) << static_cast<int>(compare);
  }
}

// Ignoring an operand without a value, AND is false at first, and afterwards reckons with the operands it heard of;
// an operand given twice is heard of once.
TEST_F(ScalarDecorators, AnAndThatIgnoresAnEmptyOperandReckonsWithTheOthersOnceOneChanges) {
  const Ref<Boolean> first = Boolean::New(true), second = Boolean::New(true);
  Ptr<DataProvider> both = AddBound(
      "DDAnd", {{"dataProviders", std::vector<Any>{Given(first), Given(nullptr), Given(second), Given(second)}},
                {"ignoreNull", true}});
  EXPECT_EQ(ToText(both->Value()), "False");
  // It already holds true, so it goes to false and back to bring about a change. Both operands
  // that have a value are then true, and the result can only stay False if the empty one still
  // counts.
  first->SetValue(false);
  Step();
  first->SetValue(true);
  Step();
  EXPECT_EQ(ToText(both->Value()), "True") << "the empty operand stays out of it";
  second->SetValue(false);
  Step();
  EXPECT_EQ(ToText(both->Value()), "False");
}

TEST_F(ScalarDecorators, APulseSurvivesLogic) {
  Ref<Int64> watched = Int64::New();
  Ptr<DataProvider> pulse = AddBound("DDValueChangeState", {{"dataProvider", Given(watched)}});
  Ptr<DataProvider> inverse = AddBound("DDNot", {{"dataProvider", pulse}});
  std::string seen;
  // The listener sits on the object that Value() returns, so this read has to come before the
  // changes. It logs the third argument of each call: the expected text means two calls, although
  // the number is set twice before the single Step.
  inverse->Value()->OnValueChanged.Add(
      [&](Ptr<Object>, const Reference&, const Reference& value) { seen += ToText(value); });
  watched->SetValue(1);
  watched->SetValue(2);
  Step();
  EXPECT_EQ(seen, "TrueFalse");
}

TEST_F(ScalarDecorators, ACollectionOfAnyElementTakesACollectionOfParticularOnes) {
  // Holds only if the very object that was given comes back, not an equal one.
  const auto passes = [](const TypeInfo& wanted, Ref<Object> value) {
    return Same(
        AddBound("DDAnyToTargetType", {{"dataProvider", Given(value)}, {"typeName", "orvanta|" + wanted.FullName()}})
            ->Value(),
        value);
  };
  EXPECT_TRUE(passes(TypeOf<List<Object>>(), List<Int64>::New()));
  // The element alone is widened to Object here; the key is int64_t on both sides.
  EXPECT_TRUE(passes(TypeOf<Dictionary<int64_t, Object>>(), Dictionary<int64_t, String>::New()));
  EXPECT_FALSE(passes(TypeOf<List<Int64>>(), List<String>::New()));
  EXPECT_FALSE(passes(TypeOf<List<Object>>(), Dictionary<int64_t, Object>::New()));
}

TEST_F(ScalarDecorators, AValueOfAnotherClassGivesADefaultOnlyOfABasicClassThatAsksForIt) {
  const auto shown = [](const std::string& typeName, bool baseTypeNotNull) {
    return AddBound("DDAnyToTargetType", {{"dataProvider", Given(String::New("5"))},
                                          {"typeName", typeName},
                                          {"baseTypeNotNull", baseTypeNotNull}})
        ->Value();
  };
  const std::string number = "Orvanta|Orvanta.DataStructure.Int64";
  // The text 5 is not parsed: 0 is the default of the class asked for, given because a String is
  // no Int64.
  EXPECT_EQ(Format("{0}", shown(number, true)), "0");
  EXPECT_FALSE(shown(number, false));
  EXPECT_FALSE(
      AddBound("DDAnyToTargetType", {{"dataProvider", Given(String::New("5"))}, {"typeName", number}})->Value())
      << "content that leaves the flag out asks for no default";
  EXPECT_FALSE(shown("orvanta|" + TypeOf<List<Int64>>().FullName(), true)) << "a list has no such value";
}

TEST_F(ScalarDecorators, OptionalSourcesAreFollowedAcrossRebuilds) {
  Ptr<GivenProvider> source = Given(nullptr);
  Ptr<DataProvider> isNull = AddBound("DDAssertNull", {{"dataProvider", source}});
  Ptr<DataProvider> isFive = AddBound("DDAssertObject", {{"sourceDataProvider", source}, {"targetDataProvider", I(5)}});
  Ptr<DataProvider> number = AddBound(
      "DDAnyToTargetType",
      {{"dataProvider", source}, {"typeName", "Orvanta|Orvanta.DataStructure.Int64"}, {"baseTypeNotNull", true}});
  const auto all = [&] { return Format("{0} {1} {2}", isNull->Value(), isFive->Value(), number->Value()); };
  EXPECT_EQ(all(), "True False 0");

  Ref<Int64> value = Int64::New(4);
  // Give swaps the object behind the source, and the next read sees it without a Step. SetValue
  // further down changes that object in place, and there the test steps before it reads.
  source->Give(value);
  EXPECT_EQ(all(), "False False 4");
  value->SetValue(5);
  Step();
  EXPECT_EQ(all(), "False True 5");
  // A String that reads 5 is not the Int64 5, so the comparison turns False, and the number falls
  // back to its default 0 instead of keeping the 5 it showed before.
  source->Give(String::New("5"));
  EXPECT_EQ(all(), "False False 0");
  source->Give(nullptr);
  EXPECT_EQ(all(), "True False 0");
}

}  // namespace
}  // namespace binding
