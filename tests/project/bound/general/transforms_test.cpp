/*
 * Feeds single values and lists through providers that compute something from them: an angle, a
 * text's length or character, the start of a day, a table entry, a sorted list. Most tests change
 * a held source and step before reading again. The sorting tests also check identity, because the
 * sorted list must follow its source without taking over or disturbing the source's elements.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;

using ValueTransforms = BindingTest;

TEST_F(ValueTransforms, ProgressTurnsIntoAnAngle) {
  // Clockwise gives 1 minus 360 times the progress, so 0.5 gives 1 - 180 = -179. The other way it
  // is simply 360 times the progress.
  const std::tuple<bool, double, float> cases[] = {
      {true, 0, 1}, {true, 0.5, -179}, {true, 1, -359}, {false, 0, 0}, {false, 0.5, 180}, {false, 1, 360},
  };
  for (const auto& [clockwise, progress, z] : cases) {
    const Ptr<DataProvider> angle =
        Bound("DDProgressToAngle", {{"dataProvider", Given(Double::New(progress))}, {"clockwise", clockwise}});
    EXPECT_EQ(Shown<Vector3>(angle), (Vec3{0, 0, z})) << clockwise << " " << progress;
  }
}

TEST_F(ValueTransforms, TextsAreMeasuredInUtf16AndIndexedByIt) {
  const Ref<String> text = String::New("a😀é");
  const Ref<Int64> index = Int64::New(0);
  const Ptr<DataProvider> length = Bound("DDStringLength", {{"dataProvider", Given(text)}});
  const Ptr<DataProvider> character =
      Bound("DPCharByStringIndex", {{"dpString", Given(text)}, {"dpIndex", Given(index)}});
  // The emoji takes two UTF-16 units and the other two characters one each, which makes 4.
  EXPECT_EQ(Shown<Int64>(length), 4);
  // Indexes 1 and 2 fall on the two halves of the emoji and both give it whole. An index before
  // the start or past the end gives an empty text.
  const std::pair<int64_t, const char*> cases[] = {{-1, ""}, {0, "a"}, {1, "😀"}, {2, "😀"}, {3, "é"}, {4, ""}};
  for (const auto& [at, expected] : cases) {
    index->SetValue(at);
    Step();
    EXPECT_EQ(Shown<String>(character), expected) << at;
  }
  text->SetValue("");
  Step();
  EXPECT_EQ(Shown<Int64>(length), 0);
}

TEST_F(ValueTransforms, ADayStartsAtMidnightInUtcPlusEight) {
  constexpr int64_t kMidnight = 1'704'038'400;  // 2024-01-01 00:00 UTC+8, in seconds
  // Stamps are in milliseconds and results in seconds. The last millisecond of a day still belongs
  // to it. Stamp 0 is 08:00 in UTC+8, so its day began 8 * 3600 = 28800 seconds earlier.
  const std::pair<int64_t, int64_t> cases[] = {
      {kMidnight * 1000 + 1, kMidnight}, {(kMidnight + 86400) * 1000 - 1, kMidnight}, {0, -28800}};
  for (const auto& [stamp, start] : cases) {
    EXPECT_EQ(Shown<Int64>(Bound("DDTimeDayZeroTime", {{"dataProvider", Given(Int64::New(stamp))}})), start) << stamp;
  }

  const Ref<Int64> stamp = Int64::New(0);
  const Ptr<DataProvider> day = Bound("DDTimeDayZeroTime", {{"dataProvider", Given(stamp)}});
  EXPECT_EQ(Shown<Int64>(day), -28800);
  std::vector<int64_t> written;
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
    if (Same(target, day->Value())) written.push_back(value);
  });
  stamp->SetValue(kMidnight * 1000 + 1);
  // Exactly midnight already belongs to the new day. Both stamps are set within one frame, and the
  // first must not be lost to the second.
  stamp->SetValue((kMidnight + 86400) * 1000);
  Step();
  EXPECT_THAT(written, ElementsAre(kMidnight, kMidnight + 86400)) << "each stamp of the frame in turn";
}

TEST_F(ValueTransforms, ATaskGivesItsDescriptionOrNothing) {
  InstallGameContent(R"(
table TaskTable
  5  desc=900)");
  EXPECT_EQ(Shown<Int64>(Bound("DDTaskDescription", {{"dataProvider", Given(Int64::New(5))}})), 900);
  // An id without a row gives 0 instead of failing.
  EXPECT_EQ(Shown<Int64>(Bound("DDTaskDescription", {{"dataProvider", Given(Int64::New(6))}})), 0);
}

TEST_F(ValueTransforms, TheDescendingListFollowsItsSourceAndLeavesItsElementsAlone) {
  const Ref<List<Int64>> source = List<Int64>::New(std::vector<int64_t>{3, 9, 1});
  // Held by the test so that its value can still be read after it leaves the source.
  const Ref<Int64> three = source->GetItem(0);
  const Ptr<DataProvider> sorted = Bound("DPListByDescendingSort", {{"listDataProvider", Given(source)}});
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(9, 3, 1));

  // A number that changes reorders the list it is in; a change of the source list makes a new one.
  const Ref<Object> first = sorted->Value();
  source->GetItem(2)->SetValue(10);
  Step();
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(10, 9, 3));
  EXPECT_TRUE(Same(sorted->Value(), first));
  source->AddItem(Int64::New(5));
  Step();
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(10, 9, 5, 3));
  EXPECT_FALSE(Same(sorted->Value(), first));
  // Takes out the 3, the source's first element, though it stands last in the sorted list.
  source->DelItem(0);
  Step();
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(10, 9, 5));

  // Its elements are its own: the source's keep their values when it goes.
  Destroy(sorted->Owner());
  Step();
  // The 3 left the source earlier and the sorted list is gone too, yet the object is intact: the
  // provider did not recycle what belonged to the source.
  EXPECT_EQ(three->Value(), 3);
  // The source still has its own order, 9, 10, 5, so sorting did not move anything in it.
  EXPECT_THAT(source->Value(), ElementsAre(testing::Truly([](const Ref<Int64>& n) { return n->Value() == 9; }),
                                           testing::Truly([](const Ref<Int64>& n) { return n->Value() == 10; }),
                                           testing::Truly([](const Ref<Int64>& n) { return n->Value() == 5; })));
}

TEST_F(ValueTransforms, TheDescendingListHoldsAnElementAsOftenAsItsSourceDoes) {
  const Ref<List<Int64>> source = List<Int64>::New();
  // The same object goes in twice, so one change to it has to move two places of the sorted list.
  const Ref<Int64> three = Int64::New(3);
  source->AddItem(three);
  source->AddItem(Int64::New(9));
  source->AddItem(three);
  const Ptr<DataProvider> sorted = Bound("DPListByDescendingSort", {{"listDataProvider", Given(source)}});
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(9, 3, 3));
  three->SetValue(10);
  Step();
  // The source now reads 10, 9, 10, and both tens move to the front.
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(10, 10, 9));
  three->SetValue(2);
  Step();
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(9, 2, 2)) << "heard again after a reordering";
  // Removes one of the two places that hold the object; the other must stay in the sorted list.
  source->DelItem(0);
  Step();
  EXPECT_THAT(Elements<Int64>(sorted), ElementsAre(9, 2));
}

}  // namespace
}  // namespace project
