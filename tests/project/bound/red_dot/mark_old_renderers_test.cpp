/*
 * Runs the renderers that mark things as seen and checks the record sets they write. Some sets
 * hold what was seen, so a mark adds an id; others hold what is new, so a mark removes it. The
 * first tests bind a renderer with a fixed tid or with no input, call Do, and read the set through
 * IsRecorded. Those of MarkHeldOld fill an inventory first, as their renderers work on held
 * stacks, some recorded by tid and some by uid.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/red_dot/bag.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/social.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using MarkOldRenderers = BindingTest;

// The first test uses it without installing table rows; the second gives it a row in both tables.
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

// Puts the static functions of one leaf class into a row, so that a single loop can test them all.
// The lambda gives AddToRecord the plain pointer type of the field, whatever it returns.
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
    // A new set must hold the tid first, or its removal would prove nothing. Recording it for each
    // case also lets RedDotSodaFormulaIsNew appear twice, as its earlier case has taken the tid
    // out.
    if (!each.seen) each.record(kTid);
    const auto mark = each.input ? AddBound<DataRenderer>(each.renderer, {{each.input, Given(Int64::New(kTid))}})
                                 : AddBound<DataRenderer>(each.renderer);
    // The same renderer without its input; those that take none have no such case.
    const auto empty = each.input ? AddBound<DataRenderer>(each.renderer) : nullptr;
    Step();
    if (empty) empty->Do();
    // Checked after the empty renderer has run, which must have changed nothing. For a seen set,
    // recorded goes from false here to true after the mark; for a new set, from true to false.
    EXPECT_NE(each.recorded(kTid), each.seen) << "before";
    mark->Do();
    EXPECT_EQ(each.recorded(kTid), each.seen);
  }
}

// These look the tid up first: one that the tables lack is left as it was.
TEST_F(MarkOldRenderers, ThoseThatCheckMarkOnlyATidOfTheirTable) {
  InstallGameContent(R"(
table ResourceTable
  7
table WorldBookTable
  7)");
  const MarkCase cases[] = {
      Case<RedDotBagResIsNew>("DRMarkResourceAcquired", "dpResourceTid", true),
      Case<RedDotWorldBookIsNew>("DRMarkWorldBookOld", "dpBookTid", false),
  };
  // Has no row in either table.
  constexpr Tid kUnlisted = 8;
  for (const MarkCase& each : cases) {
    SCOPED_TRACE(each.renderer);
    if (!each.seen) each.record(kTid), each.record(kUnlisted);
    const auto listed = AddBound<DataRenderer>(each.renderer, {{each.input, Given(Int64::New(kTid))}});
    const auto unlisted = AddBound<DataRenderer>(each.renderer, {{each.input, Given(Int64::New(kUnlisted))}});
    Step();
    // The unlisted tid must leave its set alone: 8 stays out of the seen set and stays in the new
    // one.
    unlisted->Do();
    EXPECT_NE(each.recorded(kUnlisted), each.seen);
    listed->Do();
    EXPECT_EQ(each.recorded(kTid), each.seen);
  }
}

TEST_F(MarkOldRenderers, TheBillboardEntriesAreSeenOnce) {
  AddBound<DataRenderer>("DRMarkBillboardLevelOld")->Do();
  // These entries keep their one mark under id 0. Marking the level entry must leave the sell
  // entry unmarked.
  EXPECT_TRUE(RedDotForBillboardLevelEntry::IsRecorded(0));
  EXPECT_FALSE(RedDotForBillboardSellEntry::IsRecorded(0));
  AddBound<DataRenderer>("DRMarkBillboardSellOld")->Do();
  EXPECT_TRUE(RedDotForBillboardSellEntry::IsRecorded(0));
}

// The tids of the rows in SetUp. That kBoth is 16 has nothing to do with db_type 16, which sends
// the insect of tid 13 to container 2004.
constexpr Tid kEgg = 10, kSeed = 11, kBagInsect = 12, kCaseInsect = 13, kPlain = 14, kCapsule = 15, kBoth = 16;

/// A backpack with one stack of each kind, and an insect container beside it with one insect.
class MarkHeldOld : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  2004  base_capacity=4
table ResourceDBTypeTable
  16  container=2004 repeat_num=1
table ResourceTable  db_type=3
  10  db_type=2 type=[ResourceTypeCode.CULTIVATE_ANIMAL]
  11  db_type=2 type=[ResourceTypeCode.SEED]
  12  type=[ResourceTypeCode.INSECT]
  13  db_type=16 type=[ResourceTypeCode.INSECT]
  14  db_type=2 type=[4]
  15  type=[ResourceTypeCode.CAPSULE]
  16  type=[ResourceTypeCode.DECORATION, ResourceTypeCode.CAPSULE]
)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([&] {
      LogInInventory(
          {{kEgg, 1}, {kSeed, 1}, {kBagInsect, 1}, {kCaseInsect, 1}, {kPlain, 1}, {kCapsule, 1}, {kBoth, 1}});
    });
    Settle();
  }
  /// The one stack of a tid in a container.
  static Ref<Resource> Stack(Tid container, Tid tid) {
    // Gives null when the container holds no such stack, which UidOf uses to tell the two homes
    // apart.
    for (const Ref<Resource>& stack : ResourceManager::Instance()->GetResourceContainer(container)->Resources()) {
      if (stack->Tid() == tid) return stack;
    }
    return nullptr;
  }
  static int64_t UidOf(Tid tid) {
    const Ref<Resource> stack = Stack(ResourceContainerCode::BACKPACK, tid);
    // Of the tids here, kCaseInsect is the one kept outside the backpack. The tid must be held in
    // one of the two containers, as the second result is used directly.
    return stack ? stack->Uid() : Stack(ResourceContainerCode::INSECT, tid)->Uid();
  }
  /// The ids, of those given, that the set has recorded.
  template <class Leaf>
  static std::vector<int64_t> Recorded(std::initializer_list<int64_t> ids) {
    // Keeps the order of the ids given, which the ElementsAre checks rely on.
    std::vector<int64_t> recorded;
    for (const int64_t id : ids) {
      if (Leaf::IsRecorded(id)) recorded.push_back(id);
    }
    return recorded;
  }

  std::shared_ptr<ResourceImplement> m_Rules;
};

// Each marks the tids, or for insects the uids, of the held stacks of its type only, and insects in both homes.
TEST_F(MarkHeldOld, EachMarksTheHeldStacksOfItsTypeOnly) {
  // All seven tids are asked about, so a renderer that also marked a stack of another type would
  // show in the result.
  const std::initializer_list<int64_t> tids{kEgg, kSeed, kBagInsect, kCaseInsect, kPlain, kCapsule, kBoth};
  AddBound<DataRenderer>("DRMarkAllCultivateEggOld")->Do();
  EXPECT_THAT(Recorded<RedDotCultivateEggIsNew>(tids), testing::ElementsAre(kEgg));

  AddBound<DataRenderer>("DRMarkAllSeedOld", {{"resourceType", int64_t{ResourceTypeCode::SEED}}})->Do();
  EXPECT_THAT(Recorded<RedDotSeedIsNew>(tids), testing::ElementsAre(kSeed));

  // Insects are recorded by uid, so the seven uids are asked about here instead of the tids.
  AddBound<DataRenderer>("DRMarkAllInsectOld")->Do();
  const std::initializer_list<int64_t> uids{UidOf(kEgg),   UidOf(kSeed),    UidOf(kBagInsect), UidOf(kCaseInsect),
                                            UidOf(kPlain), UidOf(kCapsule), UidOf(kBoth)};
  EXPECT_THAT(Recorded<RedDotInsectIsNew>(uids), testing::ElementsAre(UidOf(kBagInsect), UidOf(kCaseInsect)));
}

// The provided stack is marked by its uid in the set of each of its types; one of neither, or none, marks nothing.
TEST_F(MarkHeldOld, AStackIsMarkedAsACapsuleADecorationOrBoth) {
  const int64_t capsule = UidOf(kCapsule), both = UidOf(kBoth), plain = UidOf(kPlain);
  const auto mark = [&](Ref<Resource> stack) {
    // A null stack gives a renderer with no input at all.
    const auto renderer =
        stack ? AddBound<DataRenderer>("DRMarkCapsuleOrDecorationOld", {{"dpResourceTid", Given(stack)}})
              : AddBound<DataRenderer>("DRMarkCapsuleOrDecorationOld");
    // A frame passes between binding the provided stack and calling Do.
    Step();
    renderer->Do();
  };
  mark(nullptr);
  mark(Stack(ResourceContainerCode::BACKPACK, kPlain));
  EXPECT_THAT(Recorded<RedDotCapsuleIsNew>({capsule, both, plain}), testing::IsEmpty());
  EXPECT_THAT(Recorded<RedDotDecorationIsNew>({capsule, both, plain}), testing::IsEmpty());
  // The sets keep what earlier calls recorded: kCapsule enters the capsule set alone, and after
  // kBoth that set holds two uids while the decoration set holds one.
  mark(Stack(ResourceContainerCode::BACKPACK, kCapsule));
  EXPECT_THAT(Recorded<RedDotCapsuleIsNew>({capsule, both, plain}), testing::ElementsAre(capsule));
  EXPECT_THAT(Recorded<RedDotDecorationIsNew>({capsule, both, plain}), testing::IsEmpty());
  mark(Stack(ResourceContainerCode::BACKPACK, kBoth));
  EXPECT_THAT(Recorded<RedDotCapsuleIsNew>({capsule, both, plain}), testing::ElementsAre(capsule, both));
  EXPECT_THAT(Recorded<RedDotDecorationIsNew>({capsule, both, plain}), testing::ElementsAre(both));
}

}  // namespace
}  // namespace project
