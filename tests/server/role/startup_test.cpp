// A new role's start-up flows come from the content, which may ask for more than any container can hold.
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;

// Coins near the largest count, and saplings by the million: the flow fails at once, the role is made without what
// it would have given, and the log names the flow, the step and why.
TEST(Startup, AStockThatNoContainerCouldHoldFailsItsFlowAtOnceAndTheLogSaysWhy) {
  struct Case {
    std::string_view counts;
    std::string_view resource;
  };
  for (const Case& each : {Case{"count=[2, 9223372036854775807]", "resource 2002"},
                           Case{"count=[10000000, 10]", "10000000 of resource 2003 would make 1000000 stacks"}}) {
    // The packer refuses such a stock, and a new player's start that fails: written into the package after it, as
    // a package packed elsewhere might hold it, with containers large enough to take it. Only the server's own bound
    // then stands between it and a process that makes stacks without end.
    LocalServer server;
    EXPECT_EQ(server.Process().Stop(), 0);
    std::string counts(each.counts);
    std::erase(counts, ' ');
    ChangePackedTable(server.Package(), "ResourcePackageTable.txt", R"("count":[2,10])",
                      Format(R"("count":{0})", counts.substr(counts.find('['))));
    ChangePackedTable(server.Package(), "ResourceContainerTable.txt", R"("base_capacity":6,)",
                      R"("base_capacity":1000000,)");
    ChangePackedTable(server.Package(), "ResourceContainerTable.txt", R"("base_capacity":1000000})",
                      R"("base_capacity":9223372036854775807})");
    server.Start();
    const RoleState state = WireClient(server.Port()).LogIn("ann");
    EXPECT_EQ(state.logic.entity_map_size(), 0) << each.counts;
    const std::string log = server.Process().Output();
    EXPECT_THAT(log, HasSubstr("failed at CUResourceHandleOutput: ")) << each.counts;
    EXPECT_THAT(log, HasSubstr("初始化执行流程失败！[101]\n")) << each.counts;
    EXPECT_THAT(log, HasSubstr(each.resource));
  }
}

}  // namespace
}  // namespace server
