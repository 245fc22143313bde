/*
 * Checks two renderers that share one history of trackers through a global variable: DRMiniMapLock
 * adds a locked sprite to it, and DRMiniMapHistoryFlush brings the island of a tracked sprite up
 * to date. The fixture keeps the same list and prints it as sprite@island, oldest first.
 */
#include "project/base/global_variable.h"
#include "project/common.h"
#include "rules/structure/records/player.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class MiniMapRenderers : public logic::FeatureTest {
 protected:
  static constexpr int64_t kHistory = 990001, kLocked = 990002;

  void SetUp() override {
    StartFeature("", "");
    GlobalVariable::Declare(kHistory, List<DSTracker>::New());
    GlobalVariable::Declare(kLocked, Int64::New(0));
    history = Cast<List<DSTracker>>(GlobalVariable::GetVariable(kHistory));
    // Start from an empty list, whatever the variable held before.
    history->ClearAndRecycle();
  }
  // Each call binds a new renderer, so the history can only carry over through the global
  // variables.
  void Lock(int64_t sprite, int64_t island) {
    const auto lock = AddBound<DataRenderer>("DRMiniMapLock", {{"spriteIdDataProvider", Given(Int64::New(sprite))},
                                                               {"mapTypeDataProvider", Given(Int64::New(2))},
                                                               {"islandDataProvider", Given(Int64::New(island))},
                                                               {"variableId", kHistory},
                                                               {"variableIdForLockSprite", kLocked}});
    Settle();
    lock->Do();
  }
  std::string History() const {
    std::string text;
    for (const Ref<DSTracker>& each : *history) {
      text += Format("{0}@{1} ", each->Members().SpriteId->Value(), each->Members().Island->Value());
    }
    return text;
  }

  Ref<List<DSTracker>> history;
};

TEST_F(MiniMapRenderers, TheHistoryKeepsTheThreeLastLockedSpritesMostRecentLast) {
  // Four locks for three places: sprite 1, the oldest, drops out.
  for (const int64_t sprite : {1, 2, 3, 4}) Lock(sprite, 10);
  EXPECT_EQ(History(), "2@10 3@10 4@10 ");
  // Sprite 2 is already in the list, so it goes to the end with its new island, 11, and pushes
  // nobody out.
  Lock(2, 11);
  EXPECT_EQ(History(), "3@10 4@10 2@11 ") << "moved, not added";
  EXPECT_EQ(Cast<Int64>(GlobalVariable::GetVariable(kLocked))->Value(), 2);

  const Ref<List<DSTracker>> tracked = List<DSTracker>::New();
  const Ref<DSTracker> shown = DSTracker::New();
  shown->Members().SpriteId->SetValue(4);
  tracked->AddItem(shown);
  const Ref<Int64> island = Int64::New(12);
  AddListening("DRMiniMapHistoryFlush", {{"islandTidDataProvider", Given(island)},
                                         {"trackerListDataProvider", Given(tracked)},
                                         {"variableId", kHistory}});
  Settle();
  // Sprite 4 takes island 12 but keeps its place in the middle; 3 and 2 aren't tracked and keep
  // their islands.
  EXPECT_EQ(History(), "3@10 4@12 2@11 ") << "only the tracked sprite";
}

}  // namespace
}  // namespace project
