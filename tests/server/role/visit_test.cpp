// A visited role's uids move into a range of their own, which no role's own uid reaches.
#include "server/role/visit.h"

namespace server {
namespace {

TEST(Visits, AUidMovesIntoItsRolesRangeOnlyWhenItIsARolesOwn) {
  constexpr Uid kRole = 6, kRange = Uid{1} << 40;
  struct Case {
    Uid uid, shown;
  };
  for (const Case& each : {
           Case{1, kRole * kRange + 1},
           Case{kRange - 1, kRole * kRange + kRange - 1},
           // None, and what no role counts to, such as a uid moved already: neither may land in a range.
           Case{0, 0},
           Case{-1, -1},
           Case{kRange, kRange},
           Case{kRole * kRange + 1, kRole * kRange + 1},
       }) {
    EXPECT_EQ(VisitedUid(kRole, each.uid), each.shown) << each.uid;
  }
}

}  // namespace
}  // namespace server
