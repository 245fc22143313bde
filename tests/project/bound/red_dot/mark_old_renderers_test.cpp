#include "project/bound/red_dot/bag.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/social.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using MarkOldRenderers = BindingTest;

constexpr Tid kTid = 7;

/// A renderer, the data name of its input (none for those that pass nothing), and the set it writes: each mark
/// of a seen set records the tid; each of a new set, or a clear, lets it go.
struct MarkCase {
  const char* renderer;
  const char* input;
  bool (*recorded)(int64_t);
  void (*record)(int64_t);
  bool seen;
};

template <class Leaf>
constexpr MarkCase Case(const char* renderer, const char* input, bool seen) {
  return {renderer, input, &Leaf::IsRecorded, [](int64_t id) { Leaf::AddToRecord(id); }, seen};
}

TEST_F(MarkOldRenderers, EachTellsItsSetWhatWasSeenAndNothingWithoutAValue) {
  const MarkCase cases[] = {
      Case<RedDotCapsuleFormulaIsNew>("DRMarkCapsuleFormulasOld", "dpFormulaTid", true),
      Case<RedDotFacilityIsNew>("DRMarkFacilityOld", "dpUnlockTaskTid", false),
      Case<RedDotSeedIsNew>("DRMarkSeedOld", "dpSeedResTid", true),
      Case<RedDotSodaFormulaIsNew>("DRMarkSodaFormulaOld", "sodaFormulaTid", false),
      Case<RedDotCultivateGearIsNew>("DRMarkAllCultivateGearOld", nullptr, false),
      Case<RedDotSkinIsNew>("DRMarkAllSkinOld", nullptr, false),
      Case<RedDotSodaFormulaIsNew>("DRMarkAllSodaFormulaOld", nullptr, false),
      Case<RedDotShipIsNew>("DRMarkShipOld", nullptr, false),
      Case<RedDotWorldBookIsNew>("DRMarkWorldBooksOld", nullptr, false),
  };
  for (const MarkCase& each : cases) {
    SCOPED_TRACE(each.renderer);
    if (!each.seen) each.record(kTid);
    const auto mark = each.input ? AddBound<DataRenderer>(each.renderer, {{each.input, Given(Int64::New(kTid))}})
                                 : AddBound<DataRenderer>(each.renderer);
    const auto empty = each.input ? AddBound<DataRenderer>(each.renderer) : nullptr;
    Step();
    if (empty) empty->Do();
    EXPECT_NE(each.recorded(kTid), each.seen) << "before";
    mark->Do();
    EXPECT_EQ(each.recorded(kTid), each.seen);
  }
}

TEST_F(MarkOldRenderers, TheBillboardEntriesAreSeenOnce) {
  AddBound<DataRenderer>("DRMarkBillboardLevelOld")->Do();
  EXPECT_TRUE(RedDotForBillboardLevelEntry::IsRecorded(0));
  EXPECT_FALSE(RedDotForBillboardSellEntry::IsRecorded(0));
  AddBound<DataRenderer>("DRMarkBillboardSellOld")->Do();
  EXPECT_TRUE(RedDotForBillboardSellEntry::IsRecorded(0));
}

}  // namespace
}  // namespace project
