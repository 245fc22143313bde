#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// Every registered node class, made by name in a game with no rows and evaluated, before the login, after it and
/// after a reconnect, then given back at the red-dot shutdown: nothing throws and nothing is logged.
TEST_F(SingletonTest, EveryRedDotNodeIsMadeByNameAndEvaluatesQuietly) {
  const std::vector<red_dot::NodeClass> types = red_dot::NodeClasses();
  ASSERT_FALSE(types.empty());
  ASSERT_TRUE(red_dot::FindNodeClass("RedDotMainEntryForBag"));
  EXPECT_FALSE(red_dot::FindNodeClass("RedDotMainEntryForBag")->keyed);
  EXPECT_TRUE(red_dot::FindNodeClass("RedDotTaskIsCompleteAndInputEnough")->keyed);
  EXPECT_FALSE(red_dot::FindNodeClass("RedDotNodeBase"));
  EXPECT_THROW(red_dot::RegisterNode(types.front()), Error) << "a name is one class";

  StartSingletons("table RedDotTable\n  1\n", {&TypeOf<RedDotDataManager>()});
  const auto sweep = [&](std::string_view when) {
    for (const red_dot::NodeClass& type : types) {
      for (const int64_t param : {0, 1, -1}) {
        SCOPED_TRACE(Format("{0}({1}) {2}", type.name, param, when));
        const Ptr<RedDotBase> node = type.Get(param);
        if (!node) continue;
        node->UpdateState();
        EXPECT_LE(node->RedDotState(), IRedDot::State::Strong);
        EXPECT_TRUE(Same(type.Get(param), node)) << "the pool keeps it";
        if (!type.keyed) break;
      }
    }
  };
  sweep("before the login");
  LogIn();
  Step(2);
  sweep("after the login");
  Reconnect();
  Step(2);
  sweep("after a reconnect");
  RedDotDataManager::OnShutdown.Raise();
  sweep("after a shutdown");
  Stop();
  EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace project
