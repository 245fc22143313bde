/*
 * Types names into an input field and reads back both the text its check lets stand and three
 * stored flags. The fixture shows a small screen with the field, the flags and a blocked-word
 * list. Type steps once before it reads the field, so States called after it gives the flags for
 * that text.
 */
#include "base/text/text.h"
#include "display/ui/widgets/input_field.h"
#include "engine/scene/scene_object.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class RoleName : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    content.Write("words.txt", "bad\n");
    Show(R"("Filter": {"components": {"SensitiveWord": {"textAsset": "words"}}},
        "Valid": {"components": {"DPStorageForBool": {}}}, "Short": {"components": {"DPStorageForBool": {}}},
        "Blocked": {"components": {"DPStorageForBool": {}}},
        "Name": {"components": {"Image": {}, "InputField": {}, "RoleNameCheck": {"dataProvider": "/Valid",
          "lengthDataProvider": "/Short", "sensitiveDataProvider": "/Blocked", "inputField": ".",
          "minCharCount": 2, "maxCharCount": 6}}})");
    Step(3);
  }
  std::string Type(std::string_view text) {
    Part<InputField>("Name").SetText(text);
    Step();
    return Part<InputField>("Name").Text();
  }
  std::array<bool, 3> States() {
    return {Stored<Boolean>("Valid"), Stored<Boolean>("Short"), Stored<Boolean>("Blocked")};
  }
};

// With a maximum of 6, six letters fit but only four ideographs, so an ideograph weighs more than
// a letter.
TEST_F(RoleName, OnlyIdeographsLettersAndDigitsStayWithinTheWeight) {
  const std::pair<const char*, const char*> cases[] = {
      {"abcdefgh", "abcdef"},
      {"一二三四五六", "一二三四"},
      {"ab#cd", "abcd"},
      {"a b_c\xF0\x9F\x98\x80"
       "d\xC3\xA9"
       "1",
       "abcd1"},
      {"\xE9\xBE\xA6"
       "a\xE9\xBE\xA5",
       "a\xE9\xBE\xA5"},           // U+9FA6 is past the range, U+9FA5 is the last in it
      {"`az{@AZ[/09:", "azAZ09"},  // the ends of each range stay, their neighbours go
      {"\xE4\xB7\xBF"
       "\xE4\xB8\x80",
       "\xE4\xB8\x80"},  // U+4DFF is before the range, U+4E00 the first in it
  };
  for (const auto& [typed, kept] : cases) {
    // Emptying the field first keeps the text of the previous case from counting as already
    // accepted.
    EXPECT_EQ(Type(""), "");
    EXPECT_EQ(Type(typed), kept) << typed;
  }
}

// The flags come in the order Valid, Short, Blocked, and no case raises more than one. "abad"
// contains "bad", so it is blocked and not valid. "#" is filtered to nothing and ends like the
// empty text, which is not reported as short.
TEST_F(RoleName, TheStatesFollowLengthAndBlockedWords) {
  const std::tuple<const char*, std::array<bool, 3>> cases[] = {
      {"a", {false, true, false}},    {"一", {false, true, false}}, {"ab", {true, false, false}},
      {"abad", {false, false, true}}, {"ba", {true, false, false}}, {"", {false, false, false}},
      {"#", {false, false, false}},
  };
  for (const auto& [typed, states] : cases) {
    Type(typed);
    EXPECT_EQ(States(), states) << typed;
  }
}

TEST_F(RoleName, EditingKeepsWhatWasAcceptedAndRechecksTheWhole) {
  Type("abc");
  EXPECT_EQ(Type("abc!d"), "abcd");
  EXPECT_EQ(Type("abxd"), "abxd");
  // The six letters use up the whole maximum, so the ideograph after them is dropped.
  EXPECT_EQ(Type("abxdef一"), "abxdef");
}

TEST_F(RoleName, ItBringsItsFieldAndIsAloneOnItsObject) {
  const TypeInfo& check = *TypeRegistry::Find("Project.Tarnwick.DataRenderer.RoleNameCheck");
  const Ptr<SceneObject> object = SceneObject::Create("Bare");
  object->AddComponent(check);
  EXPECT_TRUE(object->FindComponent<InputField>());
  // The first add brought the input field along; a second check on the same object throws.
  EXPECT_THROW(object->AddComponent(check), Error);
}

}  // namespace
}  // namespace project
