/*
 * Checks the tracking flag and the tracking list as single providers, without a screen. Entries
 * are stored as JSON, read into TrackingList at login and then changed through its static calls,
 * whose events the bound providers follow. Starting the singletons and logging in are separate
 * steps, so a provider can be bound on either side of the load.
 */
#include "binding/provider/storage/storage.h"
#include "engine/device/preferences.h"
#include "project/common.h"
#include "project/singletons/tracking/tracking_list.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

class TrackingProviders : public SingletonTest {
 protected:
  /// Types 1 and 5 keep any entry; 2 is the running chapter task's.
  void StartTracking(std::string_view stored) {
    // Stored before the singletons start, so the entries are in place when the login reads them.
    Preferences::SetString(TrackingList::kDataListPrefsKey, stored);
    StartSingletons(R"(
table TargetTrackingTable
  1
  2
  5
)");
  }
  void Load() {
    LogIn();
    Step(2);
  }
  Ptr<DataProvider> ListOf(std::vector<int64_t> types) {
    // Each call makes a new storage for the types and replaces types_, so Types() reads the one
    // that belongs to the latest list.
    types_ = AddBound<DPStorageForList>("DPStorageForList");
    return AddBound("DPTrackingListByType", {{"trackingTypeList", types}, {"dpTypeList", Ptr<DataProvider>(types_)}});
  }
  std::vector<int64_t> Types() const { return NumbersOf(types_); }

  Ptr<DPStorageForList> types_;
};

TEST_F(TrackingProviders, ATargetIsTrackedOnlyUnderItsOwnTypeAndFollowsItsTid) {
  StartTracking(R"([{"Type":1,"Value":7},{"Type":5,"Value":8}])");
  Load();
  // Both flags share this one number object, so changing its value later moves both to another
  // target at once.
  const Ref<Int64> tid = Int64::New(7);
  const auto tracked = AddBound("DPIsTargetTracking", {{"targetTrackingType", int64_t{1}}, {"dpData", Given(tid)}});
  const auto other = AddBound("DPIsTargetTracking", {{"targetTrackingType", int64_t{5}}, {"dpData", Given(tid)}});
  EXPECT_TRUE(Shown<Boolean>(tracked));
  EXPECT_FALSE(Shown<Boolean>(other));

  TrackingList::RemoveTracking(1, 7, true);
  Step();
  EXPECT_FALSE(Shown<Boolean>(tracked));
  TrackingList::AddTracking(5, 7, true);
  Step();
  EXPECT_TRUE(Shown<Boolean>(other));

  // Target 8 was stored under type 5 and is not tracked under 1, so the two flags must now differ
  // without any tracking event.
  tid->SetValue(8);
  Step();
  EXPECT_FALSE(Shown<Boolean>(tracked));
  EXPECT_TRUE(Shown<Boolean>(other));
}

// An entry announced again, as a new load announces every stored one, leaves a flag that already says so unwritten.
TEST_F(TrackingProviders, AFlagIsWrittenOnlyWhenItsEntryComesOrGoes) {
  StartTracking(R"([{"Type":1,"Value":7}])");
  Load();
  const auto tracked =
      AddBound("DPIsTargetTracking", {{"targetTrackingType", int64_t{1}}, {"dpData", Given(Int64::New(7))}});
  const auto other =
      AddBound("DPIsTargetTracking", {{"targetTrackingType", int64_t{5}}, {"dpData", Given(Int64::New(7))}});
  ASSERT_TRUE(Shown<Boolean>(tracked));
  ASSERT_FALSE(Shown<Boolean>(other));
  int written = 0;
  // The event is raised for any Boolean that is set, so the handler counts just the values of the
  // two flags under test.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool) {
    written += Same(target, tracked->Value()) || Same(target, other->Value());
  });
  // Neither call changes what is tracked: 7 is already under type 1 and was not under 5. The
  // events are raised directly, to reach the providers without altering the list.
  TrackingList::OnTrackingAdded.Raise(1, 7);
  TrackingList::OnTrackingRemoved.Raise(5, 7);
  Step(2);
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(Shown<Boolean>(tracked));
  EXPECT_FALSE(Shown<Boolean>(other));

  // A real removal writes once: the flag for type 1 turns false, and the one for type 5 is not
  // touched.
  TrackingList::RemoveTracking(1, 7, true);
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(tracked));
  EXPECT_EQ(written, 1);
}

TEST_F(TrackingProviders, TheListKeepsItsTypesInStepAndRemovesTheEntryOfTheRightType) {
  StartTracking(R"([{"Type":1,"Value":7},{"Type":2,"Value":99},{"Type":5,"Value":7},{"Type":5,"Value":8}])");
  Load();
  const auto list = ListOf({1, 5});
  EXPECT_THAT(NumbersOf(list), ElementsAre(7, 7, 8));
  EXPECT_THAT(Types(), ElementsAre(1, 5, 5));

  // Tid 7 is tracked under both types: the type decides which entry goes.
  TrackingList::RemoveTracking(1, 7, true);
  Step();
  EXPECT_THAT(NumbersOf(list), ElementsAre(7, 8));
  EXPECT_THAT(Types(), ElementsAre(5, 5));

  // Three changes fall into one step. The targets go from 7, 8 to 7, 8, 3, 3 and then to 8, 3, 3,
  // while the types go from 5, 5 to 5, 1, 5. New entries join at the end, whatever their type.
  TrackingList::AddTracking(1, 3, true);
  TrackingList::AddTracking(5, 3, true);
  TrackingList::RemoveTracking(5, 7, true);
  Step();
  EXPECT_THAT(NumbersOf(list), ElementsAre(8, 3, 3));
  EXPECT_THAT(Types(), ElementsAre(5, 1, 5));
}

TEST_F(TrackingProviders, AnEntryTakenOffTakesItsOwnElementAndLeavesTheOthersWhole) {
  StartTracking(R"([{"Type":1,"Value":7},{"Type":5,"Value":8}])");
  Load();
  const auto list = ListOf({1, 5});
  // The element of 8 is held while it stands at index 1. Comparing identity afterwards shows that
  // it moved to index 0, and was not overwritten with a copied value.
  const Ref<Int64> eight = Cast<List<Int64>>(list->Value())->GetItem(1);

  TrackingList::RemoveTracking(1, 7, true);
  Step();
  EXPECT_THAT(NumbersOf(list), ElementsAre(8));
  EXPECT_TRUE(Same(Cast<List<Int64>>(list->Value())->GetItem(0), eight)) << "the element at the index is deleted";
}

TEST_F(TrackingProviders, ADestroyedListTakesItsTypesWithIt) {
  StartTracking(R"([{"Type":1,"Value":7},{"Type":5,"Value":8}])");
  Load();
  const auto list = ListOf({1, 5});
  EXPECT_THAT(NumbersOf(list), ElementsAre(7, 8));
  EXPECT_THAT(Types(), ElementsAre(1, 5));
  // The storage of the types has an owner of its own and survives the list, so the list must take
  // its entries out when it is destroyed.
  Destroy(list->Owner());
  Step();
  EXPECT_THAT(Types(), IsEmpty());
}

TEST_F(TrackingProviders, ProvidersStartedBeforeTheLoadHearTheStoredEntries) {
  StartTracking(R"([{"Type":5,"Value":4},{"Type":1,"Value":6}])");
  // Bound before the login, the list is empty and the flag false. The load must announce the
  // stored entries, or both would stay that way.
  const auto list = ListOf({5});
  const auto tracked =
      AddBound("DPIsTargetTracking", {{"targetTrackingType", int64_t{1}}, {"dpData", Given(Int64::New(6))}});
  EXPECT_THAT(NumbersOf(list), IsEmpty());
  EXPECT_FALSE(Shown<Boolean>(tracked));
  Load();
  EXPECT_THAT(NumbersOf(list), ElementsAre(4));
  EXPECT_THAT(Types(), ElementsAre(5));
  EXPECT_TRUE(Shown<Boolean>(tracked));
}

}  // namespace
}  // namespace project
