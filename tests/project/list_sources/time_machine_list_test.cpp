/*
 * Tests a list source that shows the unlocked resource ids of a chosen type. It begins with a
 * rebuild, takes in ids as PlayerResource raises its unlock event, keeps them sorted and writes
 * their count to a storage, while the fixture records the source's events for comparison.
 */
#include "project/singletons/player_resource.h"
#include "project/ui/list/item_list.h"
#include "support/project/tables.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;

class TimeMachineList : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallGameContent(R"(
table ResourceTable
  20  type=[5]
  30  type=[6]
  40  type=[5, 6]
)");
  }
  void ShowList(int64_t filter) {
    Show(R"("Type": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "List": {"components": {"TimeMachineResTidListDataSource": {"dpResTypeFilter": "../Type", "dpsResTidCount": "../Count"}}})");
    // The filter and both handlers have to be in place before Initialize, which raises the first
    // rebuild.
    Store("Type", filter);
    Source().OnItemAdd.Add([this](IItemListDataSourceOf<int64_t>::ItemAddInfo info) {
      events.push_back(Format("add {0} at {1}", info.Data, info.Index));
    });
    Source().OnListRebuild.Add([this] { events.push_back("rebuild"); });
    Source().Initialize();
  }
  IItemListDataSourceOf<int64_t>& Source() const { return Part<IItemListDataSourceOf<int64_t>>("List"); }

  std::vector<std::string> events;
};

TEST_F(TimeMachineList, UnlockedTidsOfTheTypeComeInOrderOneByOne) {
  ShowList(5);
  EXPECT_TRUE(Source().DataList().empty()) << "nothing is unlocked yet";
  EXPECT_EQ(Stored<Int64>("Count"), 0);
  EXPECT_THAT(events, ElementsAre("rebuild"));

  // 40 arrives first at 0, and 20 is then sorted in before it, also at 0. 30 has the wrong type
  // and 99 has no row in the table, so neither passes the filter.
  for (const Tid tid : {40, 30, 20, 99}) PlayerResource::OnUnlockResTidAdd.Raise(tid);
  EXPECT_THAT(Source().DataList(), ElementsAre(20, 40));
  EXPECT_THAT(events, ElementsAre("rebuild", "add 40 at 0", "add 20 at 0"));
  EXPECT_EQ(Stored<Int64>("Count"), 2);
}

TEST_F(TimeMachineList, WithoutAFilterEveryUnlockedTidIsListed) {
  // Zero turns the type check off, so 99 is listed although the table has no row for it.
  ShowList(0);
  for (const Tid tid : {40, 99, 20}) PlayerResource::OnUnlockResTidAdd.Raise(tid);
  EXPECT_THAT(Source().DataList(), ElementsAre(20, 40, 99));
}

}  // namespace
}  // namespace project
