/*
 * Binds providers to lists, texts and vectors that the test holds, changes those sources in place
 * and reads the result after a step. Besides the values, the tests watch which objects live on,
 * which writes happen and in what order, since listeners elsewhere depend on the objects
 * themselves and not just on the final text or number.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"

namespace project {
namespace {

using testing::ElementsAre;

using ListsAndTexts = BindingTest;

TEST_F(ListsAndTexts, TwoListsCountWhatTheyShare) {
  const Ref<List<Int64>> first = List<Int64>::New(std::vector<int64_t>{1, 2, 3});
  const Ref<List<Int64>> second = List<Int64>::New(std::vector<int64_t>{2, 3, 4});
  const Ptr<DataProvider> shared =
      Bound("DPListIntersectCount", {{"list1DataProvider", Given(first)}, {"list2DataProvider", Given(second)}});
  EXPECT_EQ(Shown<Int64>(shared), 2);
  first->AddItem(Int64::New(4));
  Step();
  EXPECT_EQ(Shown<Int64>(shared), 3);
  // Removes the 2, which leaves 3 and 4 to be shared.
  second->DelItem(0);
  Step();
  EXPECT_EQ(Shown<Int64>(shared), 2);

  std::vector<int64_t> written;
  // The event reports writes to every number, so the handler keeps just those to the result. This
  // shows values that are overwritten again within the frame.
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
    if (Same(target, shared->Value())) written.push_back(value);
  });
  first->AddItem(Int64::New(2));
  second->AddItem(Int64::New(1));
  Step();
  // The count is redone for each change in turn and written even when it comes out the same: 2
  // after the first change, 3 after the second.
  EXPECT_THAT(written, ElementsAre(2, 3)) << "the list 2 lacks the 2 that list 1 gains; then a 1 to match";

  const Ptr<DataProvider> repeated =
      Bound("DPListIntersectCount", {{"list1DataProvider", Given(List<Int64>::New(std::vector<int64_t>{1, 1}))},
                                     {"list2DataProvider", Given(List<Int64>::New(std::vector<int64_t>{1}))}});
  // What is counted is the elements of list 1 that occur in list 2, so a repeated 1 counts twice
  // against a single one.
  EXPECT_EQ(Shown<Int64>(repeated), 2);
}

TEST_F(ListsAndTexts, ListsAreJoinedIntoTexts) {
  const Ref<List<Int64>> numbers = List<Int64>::New(std::vector<int64_t>{1, 2, 3});
  const Ptr<DataProvider> joined =
      Bound("DPStringByList", {{"dpSeparateText", Given(String::New(","))}, {"dpList", Given(numbers)}});
  EXPECT_EQ(Shown<String>(joined), "1,2,3");
  numbers->SetValue(std::vector<int64_t>{7});
  Step();
  EXPECT_EQ(Shown<String>(joined), "7");
  numbers->Clear();
  Step();
  // An empty list gives an empty text, not a null.
  EXPECT_EQ(Shown<String>(joined), "");

  const Ref<List<Object>> mixed = List<Object>::New();
  // The number among the texts is passed over without a gap or an error.
  for (const Ref<Object>& element : {Ref<Object>(String::New("a")), Ref<Object>(Int64::New(5)),
                                     Ref<Object>(String::New("b")), Ref<Object>(String::New("c"))})
    mixed->AddItem(element);
  EXPECT_EQ(Shown<String>(Bound("DPStringListToString", {{"dpStrList", Given(mixed)}})), "abc");
}

TEST_F(ListsAndTexts, ATextSplitsIntoCharactersThatAreKeptInPlace) {
  const Ref<String> text = String::New("hello");
  const Ptr<DataProvider> split = Bound("DPStringToStringList", {{"dpString", Given(text)}});
  EXPECT_THAT(Elements<String>(split), ElementsAre("h", "e", "l", "l", "o"));
  const Ref<Object> first = Cast<List<String>>(split->Value())->GetItem(0);
  const Ref<Object> fifth = Cast<List<String>>(split->Value())->GetItem(4);
  // The life changes when an object is recycled, which a reference still held would not reveal by
  // itself.
  const int32_t fifthLife = fifth->Life();
  text->SetValue("cafe\xCC\x81");  // an e with a combining accent is one character
  Step();
  EXPECT_THAT(Elements<String>(split), ElementsAre("c", "a", "f", "e\xCC\x81"));
  // The place keeps its object and only the text in it is rewritten, so listeners on a character
  // stay attached.
  EXPECT_TRUE(Same(Cast<List<String>>(split->Value())->GetItem(0), first));
  EXPECT_NE(fifth->Life(), fifthLife) << "the character left over is recycled";
  const int32_t firstLife = first->Life();
  Destroy(split->Owner());
  Step(2);
  EXPECT_NE(first->Life(), firstLife) << "and the rest go with the list";
}

// A shorter text is written over the first characters before the rest go, each from the first place past the text.
TEST_F(ListsAndTexts, AShorterTextWritesItsCharactersThenDropsTheRestFromTheFirstPlacePastIt) {
  const Ref<String> text = String::New("hello");
  const Ptr<DataProvider> split = Bound("DPStringToStringList", {{"dpString", Given(text)}});
  const Ptr<List<String>> list = Cast<List<String>>(split->Value());
  std::string heard;
  // Listens to the first character alone, which is why the change from e to b is not in the
  // record.
  const Subscription rewriting = list->GetItem(0)->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const std::string& old, const std::string& value) { heard += Format("{0}>{1} ", old, value); });
  const Subscription deleting = list->OnItemDeleted.Subscribe(
      [&](Ptr<Object>, const Reference& key, const Reference&) { heard += Format("-{0} ", key); });
  text->SetValue("ab");
  Step();
  // The places from 2 on are dropped one by one. Each removal moves the rest down, so l, l and o
  // all leave from place 2.
  EXPECT_EQ(heard, "h>a -2 -2 -2 ");
  EXPECT_THAT(Elements<String>(split), ElementsAre("a", "b"));
}

TEST_F(ListsAndTexts, AnEmptyTextLeavesNoCharacters) {
  const Ref<String> text = String::New("ab");
  const Ptr<DataProvider> split = Bound("DPStringToStringList", {{"dpString", Given(text)}});
  text->SetValue("");
  Step();
  // An empty text gives an empty list, not a list with one empty text in it.
  EXPECT_THAT(Elements<String>(split), ElementsAre());
}

TEST_F(ListsAndTexts, AVectorIsWrittenWithAnX) {
  const Ref<Vector2Int> size = Vector2Int::New(Vec2i{1920, 1080});
  const Ptr<DataProvider> text = Bound("DPVector2ToString", {{"dataProvider", Given(size)}});
  EXPECT_EQ(Shown<String>(text), "1920x1080");
  size->SetValue(Vec2i{0, -3});
  Step();
  // The sign follows the x directly, with no brackets or padding.
  EXPECT_EQ(Shown<String>(text), "0x-3");
}

}  // namespace
}  // namespace project
