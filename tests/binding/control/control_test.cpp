/*
 * Checks control components by the values they leave in storages. Every test builds a scene from
 * JSON text in which Flag, From and To always exist, then changes a storage, clicks, drags or
 * switches a node on or off, and reads the storages back. Components find their storages by path,
 * so a node name in the text has to match the path that refers to it.
 */
#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "support/binding/screen_test.h"

namespace binding {
namespace {

class Controls : public ScreenTest {
 protected:
  // The text ahead of `children` ends in a comma, so `children` has to add at least one more named
  // node.
  void ShowWithStorages(const std::string& children) {
    Show(R"("Flag": {"components": {"DPStorageForBool": {}}}, "From": {"components": {"DPStorageForInt64": {}}},
            "To": {"components": {"DPStorageForInt64": {}}}, )" +
         children);
  }
  void Enable(std::string_view path) {
    Node(path)->SetActive(true);
    Step();
    Settle();
  }
};

TEST_F(Controls, EveryClickIsARiseThatAnotherControlCanActOn) {
  ShowWithStorages(R"("Button": {"components": {"Image": {}, "DCStoreStateByClick": {"targetDataProvider": "/Flag"},
      "DCStoreValueByStatus": {"dataProvider": "/Flag", "sourceDataProvider": "/From", "targetDataProvider": "/To"}}})");
  for (int64_t value : {4, 7}) {
    Store("From", value);
    // Storing the value alone must not copy it. In the second round To still holds 4 while From is
    // 7, so a flag left up by the first click would fail the check after the second.
    EXPECT_NE(Stored<Int64>("To"), value);
    Click(Node("Button"));
    EXPECT_EQ(Stored<Int64>("To"), value);
  }
}

TEST_F(Controls, EnablingWaitsForItsStorageAndDisablingDoesNot) {
  // Late starts inactive, so when Page is enabled there is no active storage to write to, and the
  // write has to wait for `Enable`.
  ShowWithStorages(R"("Late": {"active": false, "components": {"DPStorageForBool": {}}},
      "Page": {"components": {"DCStoreStateByEnable": {"targetDataProvider": "/Late"},
        "DCStoreValueByDisable": {"sourceDataProvider": "/From", "targetDataProvider": "/To"}}})");
  Enable("Late");
  EXPECT_TRUE(Stored<Boolean>("Late"));

  Store("Late", false);
  Store("From", 3);
  Node("Page")->SetActive(false);
  // Nothing steps between the switch and this check: the copy is made during the disabling itself.
  EXPECT_EQ(Stored<Int64>("To"), 3);
  Node("Page")->SetActive(true);
  EXPECT_TRUE(Stored<Boolean>("Late"));
}

TEST_F(Controls, MapEntriesAreSetDeletedAndCleared) {
  ShowWithStorages(R"("Drop": {"components": {"DPStorageForBool": {}}},
      "Map": {"components": {"DPStorageForDictionary": {}}},
      "Page": {"components": {
        "DCMapSetByStatus": {"dataProvider": "/Flag", "targetDataProvider": "/Map", "keyDataProvider": "/From",
                             "valueDataProvider": "/To"},
        "DCMapDeleteByStatus": {"dataProvider": "/Drop", "targetDataProvider": "/Map", "keyDataProvider": "/From"},
        "DCMapClearByDisable": {"targetDataProvider": "/Map"}}})");
  const auto map = Cast<ICollectionDictionary>(Part<DataProvider>("Map").Value());
  for (int key : {1, 2, 1}) {
    Store("From", key);
    Store("Flag", true);
    // Lowering the flag makes the next `true` a rise again. Keys 1, 2 and 1 are set in turn, and
    // the repeated 1 overwrites its entry, which leaves two.
    Store("Flag", false);
  }
  EXPECT_EQ(map->Count(), 2);
  // From still holds 1 from the last round, so that is the key deleted.
  Store("Drop", true);
  EXPECT_TRUE(map->Count() == 1 && map->Value().ContainsKey(int64_t{2}));
  Node("Page")->SetActive(false);
  EXPECT_EQ(map->Count(), 0);
}

TEST_F(Controls, LimitsOnlyEverPullTheNumberIn) {
  ShowWithStorages(R"("Page": {"components": {"DCStorageInt64MaxLimit": {"storage": "/To", "dataProvider": "/From"},
      "DCStorageInt64MinLimitCustom": {"storage": "/To", "targetValue": -2}}})");
  // Each step gives a storage, the value put there and what To must then hold. Raising the limit
  // from 10 to 20 leaves To at 10, while lowering it to 4 pulls To down; the fixed minimum turns
  // -9 into -2.
  const std::tuple<const char*, int, int> steps[] = {
      {"From", 10, 0}, {"To", 11, 10}, {"From", 20, 10}, {"From", 4, 4}, {"To", -9, -2}};
  for (const auto& [storage, value, expected] : steps) {
    Store(storage, value);
    EXPECT_EQ(Stored<Int64>("To"), expected) << storage << " = " << value;
  }
}

TEST_F(Controls, AFlagIsLoweredTwoFramesLaterUnlessItIsRaisedAgainThen) {
  ShowWithStorages(R"("Page": {"components": {"DCStorageBooleanAutoReset": {"storage": "/Flag"}}})");
  Store("Flag", true);
  Step();
  EXPECT_TRUE(Stored<Boolean>("Flag"));
  // The flag falls and rises within one frame, so the reset due at the next step is dropped and a
  // later one takes its place.
  Part<DPStorage>("Flag").SetValue(false);
  Store("Flag", true);
  Step();
  EXPECT_TRUE(Stored<Boolean>("Flag"));
  Step();
  EXPECT_FALSE(Stored<Boolean>("Flag"));

  Part<DPStorage>("Flag").SetValue(true);
  // The control goes away with a reset still due, and the flag must not stay up because of that.
  DestroyNow(Node("Page"));
  Step(3);
  EXPECT_FALSE(Stored<Boolean>("Flag"));
}

TEST_F(Controls, TheOldValueIsOneChangeOldEvenAfterAPause) {
  ShowWithStorages(R"("Copy": {"components": {"DPStorageForInt64": {}}},
      "Page": {"components": {"DCStoreOldValue": {"sourceDataProvider": "/From", "targetDataProvider": "/To"},
        "DCSynchronizer": {"fromDataProvider": "/From", "toDataProvider": "/Copy"}}})");
  const auto both = [&] { return std::pair<int, int>(Stored<Int64>("To"), Stored<Int64>("Copy")); };
  // Two changes in a row, to 2 and then 3, so the old value must be 2 and not the one before both.
  Part<DPStorage>("From").SetValue(2);
  Store("From", 3);
  EXPECT_EQ(both(), std::pair(2, 3));

  Node("Page")->SetActive(false);
  Store("From", 4);
  Enable("Page");
  EXPECT_EQ(both(), std::pair(3, 4));

  Node("Page")->SetActive(false);
  Enable("Page");
  EXPECT_EQ(both(), std::pair(3, 4)) << "a pause with no change in it stores nothing";
}

TEST_F(Controls, ADragRaisesItsFlagsInTurn) {
  ShowWithStorages(R"("Ended": {"components": {"DPStorageForBool": {}}},
      "Dropped": {"components": {"DPStorageForBool": {}}},
      "Tile": {"components": {"Image": {}, "DragSelf": {"delay": 0},
        "DCStoreStateByDrag": {"targetDataProvider": "/Dropped"},
        "DCDragStatusChange": {"targetDragger": ".", "m_DragStartStatus": "/Flag", "m_DragEndStatus": "/Ended"}}})");
  const auto flags = [&] {
    return std::array{Stored<Boolean>("Flag"), Stored<Boolean>("Ended"), Stored<Boolean>("Dropped")};
  };
  PressAt({640, 360});
  MoveTo({700, 360});
  // Only the start flag is up while the drag lasts; the release lowers it and raises the other
  // two.
  EXPECT_EQ(flags(), (std::array{true, false, false}));
  ReleaseAt({700, 360});
  EXPECT_EQ(flags(), (std::array{false, true, true}));
}

}  // namespace
}  // namespace binding
