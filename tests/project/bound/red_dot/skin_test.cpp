#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using State = IRedDot::State;

// Each skin part holds the skins that its store sells; a part that no row names holds nothing and is no node.
TEST_F(SingletonTest, ASkinPartHoldsItsStoresSkinsAndAnUnknownPartIsNoNode) {
  StartSingletons(R"(
table SkinPartTable
  1
  2
table SkinStoreTable
  10  skin_part=1
  11  skin_part=1
  12  skin_part=2
)",
                  {&TypeOf<RedDotDataManager>()});
  LogIn();
  Step(2);
  ASSERT_TRUE(RedDotAnySkinPartNew::Get(1));
  EXPECT_EQ(RedDotAnySkinPartNew::Get(1)->ChdNodes().size(), 2u);
  EXPECT_EQ(RedDotAnySkinPartNew::Get(2)->ChdNodes().size(), 1u);
  EXPECT_FALSE(RedDotAnySkinPartNew::Get(3));
  EXPECT_EQ(RedDotAnySkinNew::Get()->ChdNodes().size(), 2u) << "one a part";
  RedDotSkinIsNew::MarkSkinNew(11);
  Step();
  EXPECT_NE(RedDotAnySkinPartNew::Get(1)->RedDotState(), State::None);
  EXPECT_EQ(RedDotAnySkinPartNew::Get(2)->RedDotState(), State::None);
}

}  // namespace
}  // namespace project
