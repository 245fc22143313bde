/*
 * A provider's count of shown portals is followed while entity messages arrive. An entity counts
 * if it has the given tid and its SHOW_IN_SCENE flag is true.
 */
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using PortalCount = SingletonTest;

TEST_F(PortalCount, ShownPortalsAreCountedAsTheServerChangesThem) {
  constexpr Tid kPortal = 77;
  const auto shown = [](bool flag) {
    return Properties{{logic::DynamicPropertyCode::SHOW_IN_SCENE, Boolean::New(flag)}};
  };
  StartSingletons("");
  // Only entity 10 counts at first: 11 has the flag false, 12 has no flag, and 13 is of another
  // tid.
  LoggedInEntity(10, kPortal, shown(true));
  LoggedInEntity(11, kPortal, shown(false));
  LoggedInEntity(12, kPortal);
  LoggedInEntity(13, kPortal + 1, shown(true));
  LogIn();
  Step(2);
  const Ptr<DataProvider> count =
      AddBound("Project.Tarnwick.DataProvider.DPBuildPortalCount", {{"entityTid", kPortal}});
  EXPECT_EQ(Shown<Int64>(count), 1);

  PushEntity(EntityMessage(14, kPortal, shown(true)));
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 2);
  PushEntity(EntityMessage(12, kPortal, shown(true)));  // its flag appears
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 3);
  PushEntity(EntityMessage(10, kPortal, shown(false)));
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 2);

  // An unchanged number would not reveal a needless write, so assignments to the count's own Int64
  // are tallied.
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, count->Value()); });
  PushEntity(EntityMessage(15, kPortal + 1, shown(true)));
  Step(2);
  EXPECT_EQ(assigned, 0) << "entities of another tid leave the count alone";
  EXPECT_EQ(Shown<Int64>(count), 2);
}

}  // namespace
}  // namespace project
