/*
 * Files display requests with the top bar and reads back which currencies and controls it shows.
 * File fills a DisplayInfo and hands it to the static TopDisplay::Add; the bar writes the merged
 * currencies to the list storage and each control to its bool storage, where the tests read them.
 * An added request shows at once here, while a removed one stays until the next frame, so a Step
 * follows Remove.
 */
#include "project/ui/top_display.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;
using Info = TopDisplay::DisplayInfo;

class TopBar : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Currencies 3 and 4 share sorting 2, so that a test can tell whether equal ones keep the
    // order of their request.
    InstallGameContent(R"(
table CurrencyUIStyleTable
  1  sorting=3
  2  sorting=1
  3  sorting=2
  4  sorting=2
)");
    Show(R"("Currencies": {"components": {"DPStorageForList": {}}},
      "Soda": {"components": {"DPStorageForBool": {}}}, "Comfort": {"components": {"DPStorageForBool": {}}},
      "Bar": {"components": {"TopDisplay": {"parent": ".", "dpsDisplayCurrencyList": "../Currencies",
        "controlItems": [{"code": "SodaCount", "storage": "../Soda"}, {"code": "ComfortValue", "storage": "../Comfort"}]}}})");
  }
  Ref<Info> File(Info::MergeType type, std::vector<Tid> currencies,
                 std::vector<TopDisplay::ControlCode> controls = {}) {
    Ref<Info> info = Info::New();
    info->mergeType = type;
    info->currencyList = std::move(currencies);
    info->controlList = std::move(controls);
    // The fields are filled before this call, since adding may calculate the bar at once.
    TopDisplay::Add(info);
    return info;
  }
  // Reads the storage and not the bar, so it still works once the bar is destroyed.
  std::vector<int64_t> Shown() const {
    std::vector<int64_t> tids;
    for (const Ref<Object>& each : Cast<ICollectionList>(Part<DPStorageForList>("Currencies").Value())->Value())
      tids.push_back(Cast<Int64>(each)->Value());
    return tids;
  }
  bool BarShown() const { return Node("Bar")->ActiveSelf(); }

  static constexpr auto kMerge = Info::MergeType::Merge;
  static constexpr auto kOverride = Info::MergeType::Override;
};

TEST_F(TopBar, RequestsAddUpInTheOrderOfTheirSorting) {
  File(kMerge, {1, 2});
  // Currency 2 is asked for twice and shown once.
  File(kMerge, {2, 4, 3});
  EXPECT_THAT(Shown(), ElementsAre(2, 4, 3, 1)) << "4 and 3 sort alike and keep their order";
  EXPECT_TRUE(BarShown());
}

TEST_F(TopBar, AnOverrideHidesTheOlderRequestsUntilItIsRemoved) {
  File(kMerge, {1});
  const Ref<Info> over = File(kOverride, {2});
  EXPECT_THAT(Shown(), ElementsAre(2));
  // A merge newer than the override joins it: 2 sorts at 1 and 3 at 2. Currency 1 was asked for
  // earlier and stays hidden.
  File(kMerge, {3});
  TopDisplay::MarkDirty();
  Step();
  EXPECT_THAT(Shown(), ElementsAre(2, 3));

  TopDisplay::Remove(over);
  EXPECT_THAT(Shown(), ElementsAre(2, 3)) << "until the next frame";
  Step();
  EXPECT_THAT(Shown(), ElementsAre(3, 1));
}

TEST_F(TopBar, ChangesOfOneFrameAreCalculatedOnce) {
  std::vector<Ref<Info>> infos;
  for (const Tid tid : {1, 2, 3}) infos.push_back(File(kMerge, {tid}));
  const int64_t before = TopDisplay::CalcCount();
  for (const auto& info : infos) TopDisplay::Remove(info);
  // The second frame has no changes, so calculating on it again would give before + 2.
  Step(2);
  EXPECT_EQ(TopDisplay::CalcCount(), before + 1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(BarShown());
}

TEST_F(TopBar, ControlsShowTheBarOnTheirOwn) {
  const Ref<Info> soda = File(kOverride, {}, {TopDisplay::ControlCode::SodaCount});
  EXPECT_EQ(Stored<Boolean>("Soda"), true);
  EXPECT_EQ(Stored<Boolean>("Comfort"), false);
  EXPECT_TRUE(BarShown());
  // An override that asks for nothing still hides the older control, and the bar goes with it.
  File(kOverride, {});
  EXPECT_EQ(Stored<Boolean>("Soda"), false);
  EXPECT_FALSE(BarShown());
}

TEST_F(TopBar, AShorterListIsRewrittenInPlace) {
  const Ref<Info> four = File(kMerge, {2, 3, 4, 1});
  const auto list = Cast<ICollectionList>(Part<DPStorageForList>("Currencies").Value());
  // Holds 2 at this point. The shorter list begins with 3, and the same object must then carry
  // that value.
  const Ref<Object> first = list->GetItem(0);
  TopDisplay::Remove(four);
  File(kMerge, {1, 3});
  Step();
  EXPECT_THAT(Shown(), ElementsAre(3, 1));
  EXPECT_TRUE(Same(list->GetItem(0), first));
}

// A bar that goes takes its shown currencies with it, and the requests made meanwhile show nothing.
TEST_F(TopBar, ABarThatGoesEmptiesItsListAndHearsNoMore) {
  File(kMerge, {1, 2});
  ASSERT_THAT(Shown(), ElementsAre(2, 1));
  DestroyNow(Node("Bar"));
  EXPECT_TRUE(Shown().empty());
  File(kMerge, {3});
  EXPECT_TRUE(Shown().empty());
}

TEST_F(TopBar, ARequestRecycledTwiceIsReportedAndPooledOnce) {
  const Ref<Info> info = Info::New();
  info->Recycle();
  info->Recycle();
  EXPECT_THAT(TakeErrors(), ElementsAre("重复回收的[DisplayInfo]实例！"));
  // Had the second Recycle pooled it again, both calls of New would return one object and two
  // requests would share it.
  EXPECT_TRUE(Same(Info::New(), info));
  EXPECT_FALSE(Same(Info::New(), info));
}

}  // namespace
}  // namespace project
