/*
 * Checks that running DRSystemCopyBuffer puts its provider's value on the display clipboard as
 * text, for an Int64 (42 becomes "42") and for a String.
 */
#include "display/input/input.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

class Clipboard : public BindingTest {};

TEST_F(Clipboard, ACopyTakesTextsAndNumbers) {
  const auto copy = [](Ref<Object> value) {
    AddBound<DataRenderer>("Project.Tarnwick.DataProvider.DRSystemCopyBuffer", {{"dataProvider", Given(value)}})->Do();
    return display::Input::Clipboard();
  };
  EXPECT_EQ(copy(Int64::New(42)), "42");
  EXPECT_EQ(copy(String::New("code")), "code");
}

}  // namespace
}  // namespace project
