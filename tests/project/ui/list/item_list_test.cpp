/*
 * Checks the list view and its controller against a source whose keys are moved by hand. The
 * source raises an event for each change, and the controller answers by showing, parking or
 * recycling item objects copied from a template. A parked item still belongs to its key and waits
 * for it; a recycled one is free for the next new key. The tests read the content's children, the
 * controller's counts and the items' own counters to tell reuse from a new copy.
 */
#include "project/ui/list/item_list.h"
#include "display/ui/canvas_group.h"
#include "project/common.h"
#include "project/ui/list/test_key_item.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

/// Keys that a test moves by hand.
class TestKeyList : public Component, public IItemListDataSourceOf<int64_t> {
  REFLECTED(TestKeyList);

 public:
  std::vector<int64_t> keys;
  int32_t initialized = 0;

  void Initialize() override { ++initialized; }
  void Dispose() override {}
  const std::vector<int64_t>& DataList() const override { return keys; }

  void Insert(int64_t key, int32_t index) {
    keys.insert(keys.begin() + index, key);
    OnItemAdd.Raise({key, index});
  }
  void Erase(int32_t index, bool destroyed) {
    // The key is read first, because the event needs it after it has left the list.
    const int64_t key = keys[index];
    keys.erase(keys.begin() + index);
    OnItemDel.Raise({key, index, destroyed});
  }
  void Rebuild(std::vector<int64_t> list) {
    keys = std::move(list);
    OnListRebuild.Raise(false);
  }
};

// Describing keys lets the shown text of a test fill the list.
DESCRIBE(TestKeyList, "Test").Field(FIELD(keys));

class ItemList : public ScreenTest {
 protected:
  // Doubled braces are literal ones for Format; {0} takes the keys and {1} further view fields,
  // which must start with a comma. The template begins inside Content, so the view has to move it
  // out before the children match the keys.
  void ShowList(std::string_view keys, std::string_view viewFields = "") {
    Show(Format(R"("List": {{"components": {{"TestKeyList": {{"keys": [{0}]}},
              "ItemListViewForInt64": {{"dataSource": ":TestKeyList", "content": "Content",
                 "suppressedItemContainer": "Suppressed", "controller": {{"itemTemplate": "Content/Item"}}{1}}}}},
            "children": {{"Content": {{"children": {{"Item": {{"components": {{"TestKeyItem": {{}}}}}}}}}},
                          "Suppressed": {{"components": {{"RectTransform": {{"sizeDelta": [50, 50]}}}}}}}}}})",
                keys, viewFields));
  }
  TestKeyList& Keys() const { return Part<TestKeyList>("List"); }
  ItemListViewForInt64& View() const { return Part<ItemListViewForInt64>("List"); }
  ItemListController<int64_t>& Controller() const { return View().controller; }
  TestKeyItem& ItemOf(int64_t key) const { return *Controller().ShownItem(key)->FindComponent<TestKeyItem>(); }
  /// The keys of the content's children, in order.
  std::vector<int64_t> Shown() const {
    std::vector<int64_t> keys;
    for (const auto& child : Node("List/Content")->Children())
      keys.push_back(child->FindComponent<TestKeyItem>()->data);
    return keys;
  }
  // Counts all copies, whether shown, parked or recycled, since the last two are kept under
  // Suppressed.
  int32_t ObjectCount() const {
    return Node("List/Content")->ChildCount() + Node("List/Suppressed")->ChildCount() - 1;  // less the template
  }
};

TEST_F(ItemList, ShowsTheKeysInOrderAndParksTheTemplate) {
  ShowList("5, 6, 7");
  EXPECT_EQ(Keys().initialized, 1);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{5, 6, 7}));
  EXPECT_EQ(ItemOf(7).index, 2);
  // The view has moved the template out of Content, and has masked Suppressed and shrunk it from
  // 50 by 50 to nothing, so what is kept there is not seen.
  EXPECT_TRUE(Node("List/Suppressed/Item"));
  EXPECT_TRUE(Node("List/Suppressed")->FindComponent<RectMask>());
  EXPECT_EQ(Part<RectTransform>("List/Suppressed").Size(), (Vec2{0, 0}));

  Controller().Initialize(View().DataSource(), &View());  // bound once
  EXPECT_EQ(Keys().initialized, 1);
}

TEST_F(ItemList, AnEmptyListMakesNothing) {
  ShowList("");
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(Node("List/Content")->ChildCount(), 0);
}

TEST_F(ItemList, ADeleteMovesOnlyTheLaterItemsUp) {
  ShowList("1, 2, 3, 4, 5");
  const int32_t firstChanges = ItemOf(1).indexChanges;
  // Key 3 goes, so 4 moves from index 3 to 2 and 5 from 4 to 3, while 1 is told nothing. Being
  // destroyed, its item is recycled and not parked.
  Keys().Erase(2, true);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1, 2, 4, 5}));
  EXPECT_EQ(ItemOf(4).index, 2);
  EXPECT_EQ(ItemOf(5).index, 3);
  EXPECT_EQ(ItemOf(1).indexChanges, firstChanges);
  EXPECT_EQ(Controller().RecycledCount(), 1);

  Keys().Insert(9, 0);  // takes the recycled item
  EXPECT_EQ(Shown(), (std::vector<int64_t>{9, 1, 2, 4, 5}));
  EXPECT_EQ(ItemOf(5).index, 4);
  EXPECT_EQ(Controller().RecycledCount(), 0);
  EXPECT_EQ(ObjectCount(), 5);
}

TEST_F(ItemList, AParkedKeyGetsItsOwnItemBackWithoutANewData) {
  ShowList("1, 2, 3");
  const Weak<SceneObject> item = Controller().ShownItem(2);
  // Not destroyed, so the item of key 2 is parked for its return.
  Keys().Erase(1, false);
  EXPECT_EQ(Controller().ParkedCount(), 1);
  EXPECT_TRUE(item->IsWithin(Node("List/Suppressed")));
  Keys().Insert(8, 1);  // a new key takes no parked item
  Keys().Insert(2, 0);
  EXPECT_TRUE(Same(Controller().ShownItem(2), item));
  // One write in all: the item kept its data while parked. Three first items and one new copy for
  // key 8 make four objects.
  EXPECT_EQ(item->FindComponent<TestKeyItem>()->dataWrites, 1);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{2, 1, 8, 3}));
  EXPECT_EQ(ObjectCount(), 4);
}

TEST_F(ItemList, ARebuildParksAndAForcedRefreshRecycles) {
  ShowList("1, 2, 3");
  Keys().Rebuild({3, 1});
  EXPECT_EQ(Shown(), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(Controller().ParkedCount(), 1);

  // Changed without an event, so only the forced refresh can notice. Key 1 leaves the view and is
  // recycled: one shown, one parked and one recycled make three.
  Keys().keys = {3};
  Controller().ForceUpdateView();
  EXPECT_EQ(Controller().ParkedCount(), 1);  // 2 stays parked: it was not shown
  EXPECT_EQ(Controller().RecycledCount(), 1);
  EXPECT_EQ(ObjectCount(), 3);
}

// Recycling a parked key frees its item for the next new key; hiding or recycling a key without an item changes
// nothing.
TEST_F(ItemList, ARecycledParkedItemGoesToTheNextNewKey) {
  ShowList("1, 2");
  const Weak<SceneObject> item = Controller().ShownItem(2);
  Keys().Erase(1, false);
  // Key 2 is already parked and 9 has no item, so these three calls must leave both counts alone.
  Controller().HideItem(2);
  Controller().HideItem(9);
  Controller().RecycleItem(9);
  EXPECT_EQ(Controller().ParkedCount(), 1);
  EXPECT_EQ(Controller().RecycledCount(), 0);
  Controller().RecycleItem(2);
  EXPECT_EQ(Controller().ParkedCount(), 0);
  EXPECT_EQ(Controller().RecycledCount(), 1);
  Keys().Insert(7, 1);
  EXPECT_TRUE(Same(Controller().ShownItem(7), item));
  EXPECT_EQ(item->FindComponent<TestKeyItem>()->data, 7);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1, 7}));
  EXPECT_EQ(ObjectCount(), 2);
}

TEST_F(ItemList, AfterDisposeTheSourceNoLongerDrivesTheList) {
  ShowList("1");
  Controller().Dispose();
  Keys().Insert(2, 1);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1}));
  // Initializing again after Dispose does not bind the list anew: key 3 does not appear either.
  Controller().Initialize(View().DataSource(), &View());
  Keys().Insert(3, 2);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1}));
}

TEST_F(ItemList, DisablingDestroysSurplusTenAFrameAndEnablingRefreshes) {
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += Format("{0}{1}", i == 0 ? "" : ", ", i);
  ShowList(keys);
  // The first key is taken each time: 0 to 11 are parked, 12 to 23 recycled, and 24 alone stays
  // shown.
  for (int i = 0; i < 12; ++i) Keys().Erase(0, false);
  for (int i = 0; i < 12; ++i) Keys().Erase(0, true);
  EXPECT_EQ(Controller().ParkedCount(), 12);
  EXPECT_EQ(Controller().RecycledCount(), 12);

  View().SetEnabled(false);
  // The first ten of each kind go as soon as the view is disabled, 12 - 10 = 2, and the rest in
  // the next step.
  EXPECT_EQ(Controller().ParkedCount(), 2);
  EXPECT_EQ(Controller().RecycledCount(), 2);
  Keys().Insert(30, 1);  // events still reach a disabled list
  EXPECT_EQ(Controller().ShownCount(), 2);
  Step();
  EXPECT_EQ(Controller().ParkedCount(), 0);
  EXPECT_EQ(Controller().RecycledCount(), 0);
  EXPECT_EQ(ObjectCount(), 2);

  View().SetEnabled(true);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{24, 30}));
  EXPECT_FALSE(Controller().StopDestroy());
}

TEST_F(ItemList, ParkedItemsAreAllDestroyedThoughNoneIsShown) {
  ShowList("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12");
  for (int i = 0; i < 12; ++i) Keys().Erase(0, false);
  ASSERT_EQ(Controller().ParkedCount(), 12);
  ASSERT_EQ(Controller().ShownCount(), 0);
  // Twelve items need two rounds of ten, and the second must come although nothing is shown.
  View().SetEnabled(false);
  Step(2);
  EXPECT_EQ(Controller().ParkedCount(), 0);
  EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(ItemList, WithShownItemsDestroyedTooEnablingCopiesTheTemplateAnew) {
  ShowList("1, 2, 3", R"(, "DestoryUsingItemWhenDisabled": true)");
  View().SetEnabled(false);
  Step();
  EXPECT_EQ(ObjectCount(), 0);
  View().SetEnabled(true);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1, 2, 3}));
  // A single write shows that the item is a new copy; one used before would have counted two.
  EXPECT_EQ(ItemOf(1).dataWrites, 1);
}

TEST_F(ItemList, ASourceOfAnotherKindIsACastError) {
  ShowList("1");
  // The item is a component but no source of keys, which shows only when DataSource casts it.
  View().dataSource = Node("List/Content/Item")->FindComponent<TestKeyItem>();
  EXPECT_THROW(View().DataSource(), CastError);
  // The right source is put back, so that nothing after the test meets the wrong one.
  View().dataSource = &Keys();
}

}  // namespace

// Stands outside the unnamed namespace because TestKeyItem is declared in project itself, by a
// header that other tests include.
DESCRIBE(TestKeyItem, "Test");

}  // namespace project
