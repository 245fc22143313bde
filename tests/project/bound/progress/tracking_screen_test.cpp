/*
 * Runs the tracking providers inside a whole screen and checks what a player would see: the rows,
 * the type beside each and a star. Stored entries are loaded at login, the screen is opened from a
 * JSON template, and additions and removals then go through TrackingList. The target list and the
 * list of types are separate and joined by index alone, so a row shows a wrong type as soon as the
 * two fall out of step.
 */
#include "binding/provider/storage/storage.h"
#include "engine/device/preferences.h"
#include "project/common.h"
#include "project/singletons/tracking/tracking_list.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// A tracking panel as a template wires it: a row for each target tracked under types 1 and 5, showing the target and
/// the type that the parallel list holds at its own index, and a star on the chosen target while it is tracked under 1.
/// What changes it is the tracking list's additions and removals.
class TrackingScreen : public SingletonTest {
 protected:
  void SetUp() override {
    // The entries must be stored before the login below loads them. The one of type 2 is outside
    // the panel's types 1 and 5, so 99 must not appear in a row.
    Preferences::SetString(TrackingList::kDataListPrefsKey,
                           R"([{"Type":1,"Value":7},{"Type":2,"Value":99},{"Type":5,"Value":7},{"Type":5,"Value":8}])");
    binding::PrepareForms(content);
    StartSingletons(R"(
table TargetTrackingTable
  1
  2
  5
)",
                    {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    LogIn();
    Step(2);
    // Row is an inactive pattern from which the list makes its rows. In a row, the index of its
    // own element picks the entry of /Types, so that index has to move when an earlier row goes.
    screen = binding::OpenForm(content, "tracking", R"(
      "Types": {"components": {"DPStorageForList": {}}},
      "Chosen": {"components": {"DPStorageForInt64": {}}},
      "Rows": {"components": {"RectTransform": {},
          "DPTrackingListByType#tids": {"trackingTypeList": [1, 5], "dpTypeList": "/Types"},
          "DRList": {"dataProvider": ":tids", "root": ".", "element": "Row"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Row": {"active": false,
          "components": {"RectTransform": {}, "DPListElementForInt64#tid": {"dataProvider": "..:tids"},
            "DPListElementIndex#index": {"dataProvider": ":tid"}},
          "children": {"Type": {"components": {"DPListElementByCustomIndexForDataProviderForInt64": {
            "dataProvider": "/Types", "indexDataProvider": "..:index"}}}}}}},
      "Mark": {"components": {"DPIsTargetTracking": {"targetTrackingType": 1, "dpData": "/Chosen"},
          "DRSceneObjectActive": {"dataProvider": ":DPIsTargetTracking", "engineObject": "Star", "hideOnDefault": true},
          "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Star": {"active": false}}})");
    // Target 7 is tracked under type 1, so the star is lit before the first case.
    Choose(7);
  }

  void Choose(int64_t target) {
    screen->FindChild("Chosen")->FindComponent<DPStorage>()->SetValue(target);
    Step(2);
  }
  /// Each row as "target:type", in their order.
  std::string Rows() const {
    std::string shown;
    const Ptr<SceneObject> rows = screen->FindChild("Rows");
    for (int i = 0; i < rows->ChildCount(); ++i) {
      const Ptr<SceneObject> row = rows->Child(i);
      // The Row pattern is itself a child of Rows and stays inactive, so it must not be read as a
      // row.
      if (!row->IsActive()) continue;
      const auto type = Shown<Int64>(row->FindChild("Type")->FindComponent<DataProvider>());
      shown += Format("{0}{1}:{2}", shown.empty() ? "" : " ", Shown<Int64>(row->FindComponent<DataProvider>()), type);
    }
    return shown;
  }
  bool Starred() const { return screen->FindChild("Mark/Star")->IsActive(); }

  TempContent content;
  // Held weakly, so the fixture does not keep the screen alive by itself.
  Weak<SceneObject> screen;
};

TEST_F(TrackingScreen, TheRowsAndTheStarFollowWhatIsTrackedAndWhichTargetIsChosen) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* rows;
    bool starred;
  };
  const auto add = [&](int64_t type, int64_t target) {
    // The change is returned to be run later, when the parameters are gone, so type and target are
    // captured by copy.
    return [=, this] {
      TrackingList::AddTracking(type, target, true);
      Step(2);
    };
  };
  const auto remove = [&](int64_t type, int64_t target) {
    return [=, this] {
      TrackingList::RemoveTracking(type, target, true);
      Step(2);
    };
  };
  // One screen throughout: each change goes on from the one before.
  const Case cases[] = {
      {"a target of a type not listed", add(2, 4), "7:1 7:5 8:5", true},
      {"one more of a listed type comes last", add(1, 3), "7:1 7:5 8:5 3:1", true},
      {"the chosen target untracked under 1: its entry under 5 stays", remove(1, 7), "7:5 8:5 3:1", false},
      {"another target chosen, tracked under 1", [&] { Choose(3); }, "7:5 8:5 3:1", true},
      {"a row in the middle goes: the types stay in step", remove(5, 8), "7:5 3:1", true},
      {"the chosen one removed", remove(1, 3), "7:5", false},
      {"a target tracked under another type only", [&] { Choose(7); }, "7:5", false},
      {"tracked under 1 again", add(1, 7), "7:5 7:1", true},
      {"nothing tracked",
       [&] {
         // Calling remove only builds the change; the second pair of parentheses runs it. Both
         // entries must go before the rows are checked.
         remove(5, 7)();
         remove(1, 7)();
       },
       "", false},
  };
  EXPECT_EQ(Rows(), "7:1 7:5 8:5") << "in the stored order";
  EXPECT_TRUE(Starred());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases depend on their order. For example, removing 8 under type 5 turns "7:5 8:5 3:1"
    // into "7:5 3:1": target 3 moves from index 2 to 1, and its type must move with it.
    c.change();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Starred(), c.starred);
  }
}

}  // namespace
}  // namespace project
