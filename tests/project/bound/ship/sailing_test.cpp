/*
 * These tests check bound components by the storages they write: island ids sorted into portal,
 * sailable and locked lists, the first matching story island of a sea, and a slider's value. Each
 * test supplies input through lists, task states or pointer events, then reads the result back.
 * Changes to the sailing lists need a Step before they show in the output.
 */
#include "base/text/text.h"
#include "binding/provider/provider_test.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

class Sailing : public ScreenTest {
 protected:
  void SetUp() override {
    // Task 70 is only started at login, not over, so islands 4 and 9 with condition=70 count as
    // locked.
    InstallGameContent(std::string(kTaskContent) + R"(
table TaskTable  type=TaskTypeCode.MAIN
  70
table TaskInfoTable  sub_task=[]
  70
table IslandTable
  3  type=500101
  4  condition=70
  5
  7
  8
  9  condition=70)");
    InstallGameTasks();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager, TaskCounterManager, TaskManager>();
    OnWorker([&] { LogInTasks({Task::New(70, TaskState::Start)}); });
    std::string lists;
    for (const char* name : {"Islands", "Favourites", "Portals", "Sailable", "Locked"})
      lists += Format(R"("{0}": {{"components": {{"DPStorageForList": {{"typeName": "$LIST"}}}}}}, )", name);
    // Each generated entry ends in a comma, so "Map" has to come last for the JSON to stay valid.
    // $LIST passes through Format untouched and is replaced here for all five storages at once.
    Show(Replace(lists + R"("Map": {"components": {"DCSailingIslands": {"dataProvider": "/Islands",
        "favorDataProvider": "/Favourites", "portalDataProvider": "/Portals", "islandDataProvider": "/Sailable",
        "islandForUnlockDataProvider": "/Locked"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  }
  Ptr<DPStorageForList> List(std::string_view path) { return &Part<DPStorageForList>(path); }
  Numbers In(std::string_view path) { return NumbersIn(List(path)->Value()); }
};

TEST_F(Sailing, FavouritesFirstThenUnlockedIslandsAndPortalsApart) {
  // Island 3 goes to the portals by its type, and 66 has no table row and appears nowhere.
  // Favourite 9 leads although locked, then come the open 5, 7 and 8, with locked 4 last.
  for (int64_t tid : {5, 3, 9, 7, 4, 8, 66}) List("Islands")->Add(Int64::New(tid));
  List("Favourites")->Add(Int64::New(9));
  Step();
  EXPECT_EQ(In("Portals"), Numbers{3});
  EXPECT_EQ(In("Sailable"), (Numbers{9, 5, 7, 8, 4}));
  EXPECT_EQ(In("Locked"), (Numbers{9, 4}));

  List("Favourites")->Add(Int64::New(4));
  Step();
  // With both as favourites, 4 comes ahead of 9, although both input lists hold 9 first.
  EXPECT_EQ(In("Sailable"), (Numbers{4, 9, 5, 7, 8}));
  // Delete takes an index, so this drops island 5.
  List("Islands")->Delete(0);
  Step();
  EXPECT_EQ(In("Sailable"), (Numbers{4, 9, 7, 8}));
}

/// Area 1 opens with task 41: island 1 lies in another sea, 2 is not a story island, 3 and 4 are story islands here.
class UnlockedIsland : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  41
table IslandAreaTable
  1  unlock_task=41 islands=[1, 2, 3, 4]
table IslandTable  type=IslandTypeCode.STORY island_area=1
  1  sea_area=20
  2  sea_area=10 type=IslandTypeCode.RESOURCE
  3  sea_area=10
  4  sea_area=10
)");
    LogIn();
    Push(41, kStart);
  }
};

TEST_F(UnlockedIsland, TheFirstStoryIslandOfTheSeaIsStoredWhenItsAreasTaskEnds) {
  const Ptr<binding::DPStorageForInt64> stored = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  AddBound<Component>("DCStoreUnlockedIsland",
                      {{"storageProvider", Ptr<Component>(stored)}, {"dataProvider", Given(Int64::New(10))}});
  Settle();
  EXPECT_EQ(Shown<Int64>(stored), 0);
  Push(41, kOver);
  // Island 4 matches as well, but 3 comes first. No Settle follows the Push: the value must be
  // there once it returns.
  EXPECT_EQ(Shown<Int64>(stored), 3);
}

using SliderStore = binding::BindingTest;

TEST_F(SliderStore, TheSlidersValueIsStoredWhenTheFingerGoesDownAndWhenADragEndsOnly) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const auto stored = AddBound<binding::DPStorageForDouble>("DPStorageForDouble");
  AddBound<Component>("DCStoreSliderValue",
                      {{"targetSlider", Ptr<Component>(slider)}, {"storage", Ptr<Component>(stored)}});
  Settle();
  // Quarters and halves are exact in both float and double, which lets these checks use EXPECT_EQ.
  slider->PointDownEvent(0.25f);
  EXPECT_EQ(Shown<Double>(stored), 0.25);
  slider->DragBeginEvent(0.5f);
  EXPECT_EQ(Shown<Double>(stored), 0.25) << "not while it is dragged";
  slider->DragEndEvent(0.75f);
  EXPECT_EQ(Shown<Double>(stored), 0.75);
}

}  // namespace
}  // namespace project
