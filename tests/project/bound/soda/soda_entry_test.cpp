/*
 * Fires two enter-way renderers one after the other and checks that the static EnterWay holds the
 * way of the later one.
 */
#include "project/common.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using SodaEntry = GameLogicTest;

TEST_F(SodaEntry, TheLastEnterWayFiredIsReported) {
  const Ptr<DataRenderer> detail =
      AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRSodaEnterWay", {{"way", SodaEventReporter::Way::Detail}});
  const Ptr<DataRenderer> sell =
      AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRSodaEnterWay", {{"way", SodaEventReporter::Way::Sell}});
  Settle();
  detail->Do();
  sell->Do();
  EXPECT_EQ(SodaEventReporter::EnterWay, SodaEventReporter::Way::Sell);
  // EnterWay is static and outlives the test, so it is set to Main for whatever runs next.
  SodaEventReporter::EnterWay = SodaEventReporter::Way::Main;
}

}  // namespace
}  // namespace project
