/*
 * Raises the island events in turn and checks the states of two island nodes, then that of the
 * area node above them.
 */
#include "project/singletons/island.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using State = IRedDot::State;

class IslandDots : public RuntimeTest {
 protected:
  void SetUp() override {
    InstallGameContent(R"(
table IslandTable
  1
  2
table IslandAreaTable
  9  islands=[2, 1, 7]
)");
    Start<RedDotDataManager>();
  }
};

TEST_F(IslandDots, AnIslandIsNewFromItsOpeningUntilItIsVisitedOrClosed) {
  const Ptr<RedDotAreaAnyIslandNew> area = RedDotAreaAnyIslandNew::Get(9);
  ASSERT_TRUE(area);
  // Area 9 lists islands 2, 1 and 7, but only 1 and 2 have rows, which gives two children.
  EXPECT_EQ(area->ChdNodes().size(), 2u) << "an island without a row has no node";
  EXPECT_FALSE(RedDotAreaAnyIslandNew::Get(8));
  const Ptr<RedDotIslandIsNew> first = RedDotIslandIsNew::Get(1), second = RedDotIslandIsNew::Get(2);

  const struct {
    // A reference, since the steps must raise the static events of Island themselves and not
    // copies of them.
    Event<Tid>& event;
    Tid island;
    State first, second;
  } steps[] = {
      {Island::OnVisitedIslandAdded, 1, State::None, State::None},  // not new yet
      {Island::OnIslandOpened, 1, State::Weak, State::None},
      {Island::OnIslandOpened, 2, State::Weak, State::Weak},
      {Island::OnVisitedIslandAdded, 1, State::None, State::Weak},
      {Island::OnIslandOpened, 1, State::None, State::Weak},  // old for good
      {Island::OnIslandClosed, 2, State::None, State::None},
  };
  // The steps share the same two nodes. A visit to island 1 before its opening leaves it free to
  // become new; a visit afterwards makes it old, and a second opening changes nothing.
  for (const auto& step : steps) {
    step.event.Raise(step.island);
    EXPECT_EQ(first->RedDotState(), step.first);
    EXPECT_EQ(second->RedDotState(), step.second);
  }
  EXPECT_EQ(area->RedDotState(), State::None);
}

}  // namespace
}  // namespace project
