/*
 * Exercises the controls that derive a list of ids from other lists and a search text, and one
 * that shows a panel when its item is known. ShowWith lays out the shared storages and adds the
 * control under test; Fill replaces a source list and steps, after which the control has rewritten
 * its target for Found to read. The localized texts and the global variable are set up before the
 * controls that read them become active.
 */
#include "base/text/text.h"
#include "binding/provider/provider_test.h"
#include "display/animation/animator.h"
#include "display/ui/canvas.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

class Search : public ScreenTest {
 protected:
  /// A screen that can show localized names.
  void SetUp() override {
    // The template has to be written before InstantiateAsset asks for it by name.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, LocalizationManager>();
  }
  // The children are joined on before $LIST is replaced, so they may use the placeholder too. It
  // becomes the full name of a list of Int64, which gives the storages lists of that element type.
  void ShowWith(const std::string& children) {
    Show(Replace(R"("Found": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Source": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "More": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Text": {"components": {"DPStorageForString": {}}}, "ByName": {"components": {"DPStorageForBool": {}}},
        "Done": {"components": {"DPStorageForBool": {}}}, )" +
                     children,
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  }
  // Swaps in a whole new list rather than editing the old one, then steps so that the controls can
  // follow.
  void Fill(std::string_view path, const Numbers& numbers) {
    Part<DPStorage>(path).SetContent<orvanta::List<Int64>>(numbers);
    Step();
  }
  Numbers Found() { return NumbersIn(Part<DataProvider>("Found").Value()); }
};

TEST_F(Search, TheIdsOfBothListsAreMergedOnceEachAndAscending) {
  ShowWith(R"("Merge": {"components": {"DCTableTickSearchEditor": {"dpStorageList": "/Found", "dpOriginList": "/Source",
      "dpAddictionList": "/More", "dpStr": "/Text", "dpsSearchDone": "/Done"}}})");
  // Of 5, 3, 0, 5 and -1, 2 the zero and the negative id are left out and 5 is kept once, which
  // gives 2, 3, 5.
  Fill("Source", {5, 3, 0, 5});
  Fill("More", {-1, 2});
  EXPECT_EQ(Found(), (Numbers{2, 3, 5}));
  // Keeps hold of the element 5 at index 2. The next merge is one shorter, so this place falls
  // away, and the held object must still read 5.
  const Ref<Int64> left = Cast<orvanta::List<Int64>>(Part<DataProvider>("Found").Value())->GetItem(2);
  Fill("More", {});
  EXPECT_EQ(Found(), (Numbers{3, 5}));
  Step();
  EXPECT_EQ(left->Value(), 5) << "an element left over is taken out, not recycled";
  // Reset by hand so that finding it true below shows that the change of text ended a search anew.
  // The text filters nothing here.
  Store("Done", false);
  Store("Text", std::string("x"));
  EXPECT_EQ(Found(), (Numbers{3, 5}));
  EXPECT_TRUE(Stored<Boolean>("Done"));

  // Deactivating the control empties its target, though the source still holds ids.
  Node("Merge")->SetActive(false);
  EXPECT_EQ(Found(), Numbers{});
}

TEST_F(Search, ATargetOfAnyListClassIsFilledAndEmptied) {
  // Plain names no list type, unlike the other storages, so the control has to fill whatever list
  // class the storage makes by default.
  ShowWith(R"("Plain": {"components": {"DPStorageForList": {}}},
      "Merge": {"components": {"DCTableTickSearchEditor": {"dpStorageList": "/Plain", "dpOriginList": "/Source",
      "dpAddictionList": "/More", "dpStr": "/Text"}}})");
  Fill("Source", {4, 1});
  Fill("More", {});
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Plain").Value()), (Numbers{1, 4}));
  Fill("Source", {4});
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Plain").Value()), Numbers{4});
  Node("Merge")->SetActive(false);
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Plain").Value()), Numbers{});
}

TEST_F(Search, ResourcesAreFoundByTheirNameCaseAndAll) {
  InstallGameContent(R"(
table ResourceTable
  1  name=901
  2  name=902
  3  name=903)");
  LocalizationManager::Instance()->AddRawString(901, "Red apple");
  LocalizationManager::Instance()->AddRawString(902, "Pear");
  LocalizationManager::Instance()->AddRawString(903, "Green apple");
  ShowWith(R"("Find": {"components": {"DCResourceNameSearch": {"dpStorageList": "/Found", "dpOriginList": "/Source",
      "dpStr": "/Text", "dpSearchResName": "/ByName"}}})");
  // The id 7 has no row and is dropped. Order and repeats survive, unlike in the merge above: 3,
  // 7, 1, 2, 1 becomes 3, 1, 2, 1.
  Fill("Source", {3, 7, 1, 2, 1});
  EXPECT_EQ(Found(), (Numbers{3, 1, 2, 1}));
  // ByName is not yet true, so the names are not matched and nothing is found.
  Store("Text", std::string("apple"));
  EXPECT_EQ(Found(), Numbers{});
  // Now the names of 1 and 3 contain the text, and 1 is found twice because the source lists it
  // twice.
  Store("ByName", true);
  EXPECT_EQ(Found(), (Numbers{3, 1, 1}));
  Store("Text", std::string("Apple"));
  EXPECT_EQ(Found(), Numbers{});
}

TEST_F(Search, APanelShowsOnceItsItemIsKnownAndAFirstShowingIsRecorded) {
  content.Write("pop.controller", R"({"parameters": {"go": "Trigger"}, "layers": {"Base": {"states": {"Idle": {}}}}})");
  ShowWith(R"("Vars": {"components": {"GlobalVariable": {}}}, "Item": {"components": {"DPStorageForInt64": {}}},
      "Pop": {"components": {"Animator": {"controller": "pop"}}},
      "Panel": {"active": false, "components": {"Canvas": {},
        "DCShowStateRecord": {"recordValueProvider": "/Item", "globalVariableId": 40, "animator": "/Pop",
          "animParamName": "go"}}})");
  // Idle has no transition that would use up the trigger, so once set it stays readable as a bool
  // until it is reset.
  const auto fired = [&] { return Part<Animator>("Pop").GetBool("go"); };
  GlobalVariable::Declare(40, orvanta::List<Int64>::New(Numbers{2, 9}));
  const auto seen = [] { return NumbersIn(GlobalVariable::GetVariable(40)); };
  const auto shown = [&] { return Node("Panel")->FindComponent<Canvas>()->Enabled(); };
  Node("Panel")->SetActive(true);
  Step(2);
  // Item has no value yet, so the canvas stays disabled although the panel's object is active.
  EXPECT_FALSE(shown());
  Store("Item", int64_t{5});
  Step();
  EXPECT_TRUE(shown());
  EXPECT_TRUE(fired());
  // The 5 is inserted between 2 and 9, so the record stays ascending.
  EXPECT_EQ(seen(), (Numbers{2, 5, 9}));

  // Without this the trigger of the first showing would still be set and the last check could not
  // tell the two apart.
  Part<Animator>("Pop").ResetTrigger("go");
  Node("Panel")->SetActive(false);
  // The text names what a failure would mean: the control must stay initialized while its panel is
  // inactive.
  EXPECT_TRUE(Node("Panel")->FindComponent<DataControl>()->Initialized()) << "torn down on disabling";
  Node("Panel")->SetActive(true);
  Step();
  EXPECT_TRUE(shown());
  EXPECT_FALSE(fired()) << "a second showing plays nothing";
  EXPECT_EQ(seen(), (Numbers{2, 5, 9}));
}

}  // namespace
}  // namespace project
