/*
 * Drives the controls that change stored lists and maps, and the one that keeps a global variable
 * within a list of offers. The first fixture lays out shared storages, which each test joins to
 * its own controls by path; clicks, status changes or switching a node on and off then set the
 * controls going. The second fixture declares its variable before its control starts and counts
 * frames, because the check runs a little after the change that asks for it. Steps between a
 * change and its check are therefore part of what is tested.
 */
#include "base/text/text.h"
#include "binding/provider/provider_test.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

/// The storage's name for a list of numbers.
std::string WithNumberLists(std::string children) {
  // The full name is asked of the type itself, so the screen text does not have to spell it out.
  return Replace(children, "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName());
}

/// A button that no other covers.
std::string At(int x) { return Format(R"("RectTransform": {{"anchoredPosition": [{0}, 0]}}, "Image": {{}})", x); }

// Every test gets the storages Flag, Value, Times, List and Map, and adds its own nodes after
// them. The shared text ends in a comma, so the children passed in must not be empty.
class StorageControls : public ScreenTest {
 protected:
  void ShowWith(const std::string& children) {
    Show(WithNumberLists(
        R"("Flag": {"components": {"DPStorageForBool": {}}}, "Value": {"components": {"DPStorageForInt64": {}}},
            "Times": {"components": {"DPStorageForInt64": {}}},
            "List": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
            "Map": {"components": {"DPStorageForDictionary": {}}}, )" +
        children));
  }
  Ptr<ICollectionList> List() { return Cast<ICollectionList>(Part<DataProvider>("List").Value()); }
  Ptr<ICollectionDictionary> Map() { return Cast<ICollectionDictionary>(Part<DataProvider>("Map").Value()); }
  // The step lets the controls take in the new content before the test goes on.
  void Fill(const Numbers& numbers) {
    Part<DPStorage>("List").SetContent<orvanta::List<Int64>>(numbers);
    Step();
  }
};

TEST_F(StorageControls, ClicksAddCopiesOrTheSameObjectAndDeleteInRange) {
  ShowWith(R"("Add": {"components": {)" + At(-450) + R"(, "DCStorageListAddByClick": {"sourceDataProvider": "/Value",
                 "targetDataProvider": "/List"}}},
      "Plural": {"components": {)" +
           At(-150) + R"(, "DCStorageListAddPluralByClick": {"sourceDataProvider": "/Value",
                 "timesDataProvider": "/Times", "targetDataProvider": "/List"}}},
      "Delete": {"components": {)" +
           At(150) + R"(, "DCSodaMakerStorageListDeleteByClick": {"sourceDataProvider": "/Times",
                 "targetDataProvider": "/List"}}},
      "Clear": {"components": {)" +
           At(450) + R"(, "DCStorageListClearByClick": {"targetDataProvider": "/List"}}})");
  Store("Value", 42);
  Click(Node("Add"));
  Click(Node("Add"));
  ASSERT_EQ(List()->Count(), 2);
  // Add puts in one and the same object at each click, so the list holds it twice.
  EXPECT_TRUE(Same(List()->Value()[0], List()->Value()[1]));

  // A count of zero or less adds nothing.
  for (int64_t times : {0, -1}) {
    Store("Times", times);
    Click(Node("Plural"));
    EXPECT_EQ(List()->Count(), 2) << times;
  }
  Store("Times", 3);
  Click(Node("Plural"));
  EXPECT_EQ(NumbersIn(List()), (Numbers{42, 42, 42, 42, 42}));
  // The plural control makes a separate object for each place, unlike the single add.
  EXPECT_FALSE(Same(List()->Value()[2], List()->Value()[3]));

  // Delete reads Times as an index. With five elements, 5 lies just past the end and removes
  // nothing, while 4 removes the last.
  Store("Times", 5);
  Click(Node("Delete"));
  EXPECT_EQ(List()->Count(), 5);
  Store("Times", 4);
  Click(Node("Delete"));
  EXPECT_EQ(List()->Count(), 4);

  Part<DataControl>("Clear").SetEnabled(false);
  Click(Node("Clear"));
  EXPECT_EQ(List()->Count(), 4);
  Part<DataControl>("Clear").SetEnabled(true);
  // The control needs a frame and settled work after it is enabled before a click counts.
  Step();
  Settle();
  Click(Node("Clear"));
  EXPECT_EQ(List()->Count(), 0);
}

TEST_F(StorageControls, AStatusClearsOrRefillsOnceForEachRise) {
  ShowWith(R"("Source": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "Later": {"components": {"DPStorageForBool": {}}},
      "Page": {"components": {
        "DCStorageListSetRangeByStatus": {"dataProvider": "/Flag", "targetDataProvider": "/List",
                                          "dpSourceList": "/Source"},
        "DCStorageListClearByStatus": {"dataProvider": "/Later", "targetDataProvider": "/List",
                                       "doByInitialize": false}}})");
  Part<DPStorage>("Source").SetContent<orvanta::List<Int64>>(Numbers{1, 2, 3});
  Fill({9});
  Store("Flag", true);
  EXPECT_EQ(NumbersIn(List()), (Numbers{1, 2, 3}));
  // The refill shares the source's elements instead of copying them, so a change to one shows in
  // both lists.
  EXPECT_TRUE(Same(List()->Value()[0], Cast<ICollectionList>(Part<DataProvider>("Source").Value())->Value()[0]));

  Fill({9});
  // The status rises twice within one frame, with no step between, and the list must still end up
  // empty.
  Part<DPStorage>("Later").SetValue(true);
  Part<DPStorage>("Later").SetValue(false);
  Part<DPStorage>("Later").SetValue(true);
  Step();
  EXPECT_EQ(List()->Count(), 0);
}

TEST_F(StorageControls, AStatusThatIsTrueAtTheStartActsOnlyIfAskedTo) {
  // Both nodes start inactive, so that the flag is already true when their controls first run.
  // Page leaves doByInitialize out and still acts, which makes acting the default.
  ShowWith(R"("Page": {"active": false, "components": {
        "DCStorageListClearByStatus": {"dataProvider": "/Flag", "targetDataProvider": "/List"}}},
      "Other": {"active": false, "components": {
        "DCStorageListClearByStatus": {"dataProvider": "/Flag", "targetDataProvider": "/List",
                                       "doByInitialize": false}}})");
  Store("Flag", true);
  Fill({1});
  // Other comes first: had Page emptied the list already, nothing would show whether Other had
  // left it alone.
  Node("Other")->SetActive(true);
  Step();
  Settle();
  EXPECT_EQ(List()->Count(), 1);
  Node("Page")->SetActive(true);
  Step();
  Settle();
  EXPECT_EQ(List()->Count(), 0);
}

TEST_F(StorageControls, DisablingClearsAndEnablingSetsAPairOnceItsKeyHasAValue) {
  // Key is inactive at first, so the control that sets a pair on enabling has no key yet and must
  // wait for one.
  ShowWith(R"("Key": {"active": false, "components": {"DPStorageForInt64": {}}},
      "Page": {"components": {
        "DCStorageListClearByDisable": {"targetDataProvider": "/List"},
        "DCStorageMapSetByEnable": {"keyDataProvider": "/Key", "valueDataProvider": "/Value",
                                    "targetDataProvider": "/Map"}}},
      "Pick": {"components": {)" +
           At(-300) + R"(, "DCStorageMapSetByClick": {"keyDataProvider": "/Times",
                              "valueDataProvider": "/Value", "targetDataProvider": "/Map"}}},
      "Drop": {"components": {)" +
           At(300) + R"(,
                 "DCStorageMapDeleteByClick": {"keyDataProvider": "/Times", "targetDataProvider": "/Map"}}})");
  EXPECT_EQ(Map()->Count(), 0);
  Node("Key")->SetActive(true);
  Store("Key", 7);
  Step();
  // The pair stands under 0, the value the key storage came up with, although 7 was stored before
  // this step.
  EXPECT_TRUE(Map()->Value().ContainsKey(int64_t{0}));

  Store("Times", 5);
  Click(Node("Pick"));
  EXPECT_TRUE(Map()->Value().ContainsKey(int64_t{5}));
  Click(Node("Drop"));
  EXPECT_FALSE(Map()->Value().ContainsKey(int64_t{5}));

  Fill({1, 2});
  // No step follows, so the clearing has to happen within the call that disables the node.
  Node("Page")->SetActive(false);
  EXPECT_EQ(List()->Count(), 0);
}

class ListLimit : public ScreenTest {
 protected:
  // The same number stands as variableId in the screen text below; the two must change together.
  static constexpr int64_t kPick = 70;
  // Page stays inactive until the variable is declared, so its control finds the variable when it
  // starts.
  void SetUp() override {
    ScreenTest::SetUp();
    Show(WithNumberLists(R"("Vars": {"components": {"GlobalVariable": {}}},
        "Options": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Page": {"active": false, "components": {
          "DCGlobalVariableLimitForList": {"dataProvider": "/Options", "variableId": 70}}})"));
    GlobalVariable::Declare(kPick, Int64::New(3));
    Node("Page")->SetActive(true);
    Step();
    Settle();
  }
  int64_t Pick() const { return Cast<Int64>(GlobalVariable::GetVariable(kPick))->Value(); }
  void Offer(const Numbers& numbers) { Part<DPStorage>("Options").SetContent<orvanta::List<Int64>>(numbers); }
};

TEST_F(ListLimit, TheVariableStaysWithinTheOffersTwoFramesAfterAChange) {
  // Each case gives the offers, the value before and the value after. A value on offer stays; 4 is
  // not among 1, 2, 3 and becomes the first offer, 1; with no offers the variable falls to 0.
  const std::tuple<Numbers, int64_t, int64_t> cases[] = {{{1, 2, 3}, 3, 3}, {{1, 2, 3}, 4, 1}, {{}, 2, 0}, {{5}, 5, 5}};
  for (const auto& [offers, before, after] : cases) {
    Cast<Int64>(GlobalVariable::GetVariable(kPick))->SetValue(before);
    Offer(offers);
    Step();
    // One frame after the change the value still stands, even where it is not on offer.
    EXPECT_EQ(Pick(), before);
    Step(3);
    EXPECT_EQ(Pick(), after) << before;
  }
}

TEST_F(ListLimit, AnUnknownVariableIsLeftAloneWhateverTheListOffers) {
  Show(WithNumberLists(R"("Offers": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "Other": {"components": {"DCGlobalVariableLimitForList": {"dataProvider": "/Offers", "variableId": 71}}})"));
  for (const Numbers& offers : {Numbers{1, 2}, Numbers{}}) {
    Part<DPStorage>("Offers").SetContent<orvanta::List<Int64>>(offers);
    Step(3);
  }
  // The control neither creates the missing variable nor reports an error, with offers or without.
  EXPECT_FALSE(GlobalVariable::GetVariable(71));
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(ListLimit, ANewerRequestPutsTheCheckOff) {
  Offer({1, 2});
  // Lets the check for this first offer pass; otherwise it could fall into the loop and change the
  // 9.
  Step(4);
  Cast<Int64>(GlobalVariable::GetVariable(kPick))->SetValue(9);
  for (int frame = 0; frame < 6; ++frame) {
    // The lists alternate so that each frame brings a real change, and each new request comes
    // before the last one's wait is over.
    Offer(frame % 2 ? Numbers{2, 1} : Numbers{2, 1, 3});
    Step();
    EXPECT_EQ(Pick(), 9) << frame;
  }
  Step(3);
  // Once the offers stop, the check runs at last; 9 is not on offer, so the first offer, 2, takes
  // its place.
  EXPECT_EQ(Pick(), 2);
}

TEST_F(ListLimit, ACheckAskedForBeforeTheControlWentStillActs) {
  Offer({1, 2});
  Step(4);
  // No new offer follows, so writing 8 is itself what asks for the check. The step below leaves it
  // pending when the control is destroyed.
  Cast<Int64>(GlobalVariable::GetVariable(kPick))->SetValue(8);
  Step();
  DestroyNow(Node("Page"));
  Step(3);
  EXPECT_EQ(Pick(), 1);
}

}  // namespace
}  // namespace project
