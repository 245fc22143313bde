/*
 * Checks the decorators that turn numbers into other numbers, text or change flags. Stateless
 * results go through a table of cases built by the small helpers, each of which creates a node and
 * reads its value at once as text. The remaining tests keep hold of a source number, change it and
 * look at what the node does in response, by value after a Step or by listening to the flag it
 * raises.
 */
#include "project/bound/general/number_changed.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "toolkit/text/number_format.h"

namespace project {
namespace {

using NumberDecorators = BindingTest;

Any I(int64_t value) { return Given(Int64::New(value)); }
Any D(double value) { return Given(Double::New(value)); }

// Reads the node as soon as it is made, without a Step. A node without a value comes out as an
// empty string, which is what the failing cases expect.
std::string Outcome(std::string_view type, FieldValues fields) {
  return ToText(AddBound("Project.Tarnwick.DataDecorator." + std::string(type), fields)->Value());
}
std::string Bits(std::string_view type, std::vector<Any> operands) {
  return Outcome(type, {{"dataProviders", operands}});
}

TEST_F(NumberDecorators, Compute) {
  // On the bits 1101 and 0111, and gives 0101 = 5, or gives 1111 = 15 and xor gives 1010 = 10.
  // With no operands each fold returns its neutral start value: -1, all bits set, for and, and 0
  // for the other two. One null operand leaves the whole fold without a value, as does formatting
  // a string that merely looks like a number. The plus-minus format marks positive numbers with a
  // sign, while 0 stays bare.
  const std::pair<std::string, std::string> cases[] = {
      {Bits("DDBitAnd", {I(0b1101), I(0b0111)}), "5"},
      {Bits("DDBitOr", {I(0b1101), I(0b0111)}), "15"},
      {Bits("DDBitXor", {I(0b1101), I(0b0111)}), "10"},
      {Bits("DDBitAnd", {}), "-1"},
      {Bits("DDBitOr", {}), "0"},
      {Bits("DDBitXor", {}), "0"},
      {Bits("DDBitXor", {I(42)}), "42"},
      {Bits("DDBitOr", {I(1), nullptr}), ""},
      {Outcome("DDNumberFormat", {{"dataProvider", I(5)}, {"numberFormatType", NumberFormatType::NumPlusMinus}}), "+5"},
      {Outcome("DDNumberFormat", {{"dataProvider", I(-5)}, {"numberFormatType", NumberFormatType::NumPlusMinus}}),
       "-5"},
      {Outcome("DDNumberFormat", {{"dataProvider", I(0)}, {"numberFormatType", NumberFormatType::NumPlusMinus}}), "0"},
      {Outcome("DDNumberFormat",
               {{"dataProvider", I(1234567)}, {"numberFormatType", NumberFormatType::CoinsThousandths}}),
       "1,234,567"},
      {Outcome("DDNumberFormat", {{"dataProvider", I(1234567)}}), "1234567"},
      {Outcome("DDNumberFormatBySpecifiedFormat", {{"dataProvider", D(0.5)}}), "0.5"},
      {Outcome("DDNumberFormatBySpecifiedFormat", {{"dataProvider", I(-12)}}), "-12"},
      {Outcome("DDNumberFormatBySpecifiedFormat", {{"dataProvider", D(2.345)}, {"numberFormat", std::string("F1")}}),
       "2.3"},
      {Outcome("DDNumberFormatBySpecifiedFormat", {{"dataProvider", I(7)}, {"numberFormat", std::string("000")}}),
       "007"},
      {Outcome("DDNumberFormatBySpecifiedFormat", {{"dataProvider", Given(String::New("7"))}}), ""},
  };
  // The index in the message is needed to find a failing row, since the outcomes were computed
  // while the table was being built.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST_F(NumberDecorators, ABitFoldFollowsItsSources) {
  Ref<Int64> flags = Int64::New(0b0110);
  Ptr<DataProvider> both = AddBound("Project.Tarnwick.DataDecorator.DDBitAnd",
                                    {{"dataProviders", std::vector<Any>{Given(flags), I(0b0011)}}});
  EXPECT_EQ(ToText(both->Value()), "2");
  // The fold was 0110 & 0011 = 0010, that is 2. With 0001 it becomes 1, which shows that the node
  // works from the changed source and does not keep its first result.
  flags->SetValue(0b0001);
  Step();
  EXPECT_EQ(ToText(both->Value()), "1");
}

TEST_F(NumberDecorators, AChangePulsesOnceEachWhenItGoesTheWantedWay) {
  using Change = DDNumberChanged::ChangeType;
  // T is the flag going up and F its return. The number goes 5, 7, 3, one rise and one fall, so
  // All sees two pulses while Add and Sub see one each.
  const std::pair<Change, std::string> cases[] = {{Change::All, "TFTF"}, {Change::Add, "TF"}, {Change::Sub, "TF"}};
  for (const auto& [type, expected] : cases) {
    Ref<Int64> number = Int64::New(5);
    Ptr<DataProvider> changed =
        AddBound("Project.Tarnwick.DataDecorator.DDNumberChanged", {{"dpNumber", Given(number)}, {"changeType", type}});
    std::string seen;
    // A pulse is over by the time a frame has passed, so reading the flag after Step would always
    // find False. Listening to the flag object itself records both edges.
    changed->Value()->OnValueChanged.Add(
        [&](Ptr<Object>, const Reference&, const Reference& value) { seen += value.boolValue() ? "T" : "F"; });
    // Both changes happen before a single Step, yet All must still give two full pulses: changes
    // within a frame are not merged into one.
    number->SetValue(7);
    number->SetValue(3);
    Step();
    EXPECT_EQ(seen, expected) << "type " << static_cast<int>(type);
    // The flag rests at False after a pulse; otherwise the next change could not raise it again.
    EXPECT_EQ(ToText(changed->Value()), "False");
  }
}

}  // namespace
}  // namespace project
