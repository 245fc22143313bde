// A new role's start-up flows come from the content, which may ask for more than any container can hold.
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;

// Coins near the largest count, and saplings by the million: the flow fails at once, the role is made without what
// it would have given, and the log names the flow, the package and why.
TEST(Startup, AStockThatNoContainerCouldHoldFailsItsFlowAtOnceAndTheLogSaysWhy) {
  struct Case {
    std::string_view counts;
    std::string_view resource;
  };
  for (const Case& each : {Case{"count=[2, 9223372036854775807]", "resource 2002"},
                           Case{"count=[10000000, 10]", "10000000 of resource 2003 would make 1000000 stacks"}}) {
    std::string game = SmallGame();
    game.replace(game.find("count=[2, 10]"), std::string_view("count=[2, 10]").size(), each.counts);
    // Containers large enough for the packer to let such a stock through, as a package packed elsewhere might: only
    // the server's own bound then stands between it and a process that makes stacks without end.
    const auto widen = [&game](std::string_view from, std::string_view to) {
      game.replace(game.find(from), from.size(), to);
    };
    widen("1  base_capacity=6 ", "1  base_capacity=1_000_000 ");
    widen("3  base_capacity=1_000_000 ", "3  base_capacity=9_223_372_036_854_775_807 ");
    LocalServer server(game);
    const RoleState state = WireClient(server.Port()).LogIn("ann");
    EXPECT_EQ(state.logic.entity_map_size(), 0) << each.counts;
    const std::string log = server.Process().Output();
    EXPECT_THAT(log, HasSubstr("初始化执行流程失败！[101] CUResourcePackageParse: Package 3001: ")) << each.counts;
    EXPECT_THAT(log, HasSubstr(each.resource));
  }
}

}  // namespace
}  // namespace server
