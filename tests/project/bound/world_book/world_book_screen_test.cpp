/*
 * Drives one open form through a run of events and checks what a player would see on it. SetUp
 * stages the tables, logs in and opens the form; then the test pushes task states or raises item
 * arrivals and, after each, reads the drawn rows, the active state of child objects and the dumped
 * list values. All cases share one form and one login, so progress adds up and their order
 * matters.
 */
#include "orvanta/resource/resource.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// The world book on a screen, as a template wires it: the shelf of story books, a row each, and the collection books
/// in their three piles, with the pages of one of them. Story book 1002 unlocks with task 1 and stands first on the
/// shelf; collection books 2001 (items 901 and 902) and 2002 (item 903) unlock with their first item.
class WorldBookScreen : public SingletonTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    // Values after a table's name are defaults that a row may override, as 2001 does with its
    // unlock type. Book 1001 has condition 0 and so is on the shelf from the start.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
table WorldBookTable  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK
  1001  condition=0 pages=[11, 12]
  1002  condition=1 pages=[13]
  2001  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION pages=[21, 22]
  2002  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION pages=[23]
table WorldBookSortTable
  1002  sorting=-1
table CollectionBookAdditionalInfoTable
  2001
  2002
table CollectionBookPageAdditionalInfoTable
  21  collection_item=901
  22  collection_item=902
  23  collection_item=903
table WorldBookPageTable
  11  condition=0
  12  condition=2
  13  condition=0
)",
                    {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    LogIn();
    // In these paths a leading colon names a component of the same object, by the name after its #
    // if it has one; "..:" looks on the parent and a slash starts from the form's root. So
    // ":locked" is the DDNot beside it, which turns the unlock state round: the chain is active
    // while book 1002 is not unlocked.
    screen = OpenForm(content, "book", R"(
      "Shelf": {"components": {"RectTransform": {}, "DPShowWorldBookList#books": {},
          "DRList": {"dataProvider": ":books", "root": ".", "element": "Book"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Book": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:books"}}}}},
      "Harbour": {"components": {"DPDefaultForInt64": {"value": 1002}}},
      "Lock": {"components": {"DPWorldBookUnlockState": {"bookTidProvider": "/Harbour"},
        "DDNot#locked": {"dataProvider": ":DPWorldBookUnlockState"},
        "DRSceneObjectActive": {"dataProvider": ":locked", "engineObject": "Chain", "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Chain": {"active": false}}},
      "Collecting": {"components": {"DPCollectionBooksCollecting": {}}},
      "Complete": {"components": {"DPCollectionBooksComplete": {}}},
      "Locking": {"components": {"DPCollectionBooksLocking": {}}},
      "Album": {"components": {"DPDefaultForInt64": {"value": 2001}}},
      "Pages": {"components": {"DPCollectedPageList": {"dpBookTid": "/Album"}}},
      "Last": {"components": {"DPDefaultForInt64": {"value": 22}}},
      "Tick": {"components": {"DPIsWorldBookCollePageCollected": {"dpPageTid": "/Last"},
        "DRSceneObjectActive": {"dataProvider": ":DPIsWorldBookCollePageCollected", "engineObject": "Mark",
          "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Mark": {"active": false}}}
    )");
    Step(3);
  }

  /// An item arrives in the collection book's container.
  void Arrive(Tid item) {
    // The item number serves as both the resource's own id and its tid, so each item should arrive
    // once. The helper puts nothing into a container itself; the event alone carries the item.
    TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::COLLECTION_BOOK,
                                                   Resource::New(item, item, 1));
    Step(2);
  }
  // A path that finds no object counts as not shown. Both paths used below are expected true in at
  // least one case, so a wrong path cannot go unnoticed.
  bool Shows(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node && node->IsActive();
  }
  // The object and its provider are used unchecked, so the path must lead to an object that has a
  // data provider.
  std::string Seen(std::string_view path) const {
    return Dump(screen->FindChild(path)->FindComponent<DataProvider>()->Value());
  }
  /// The books of the rows shown, in their order.
  std::vector<int64_t> Shelf() const { return ShownRows(screen->FindChild("Shelf")); }

  TempContent content;
  // Weak, so the fixture does not keep the form alive.
  Weak<SceneObject> screen;
};

TEST_F(WorldBookScreen, TheShelfAndThePilesFollowTasksAndArrivingItems) {
  struct Case {
    const char* what;
    Tid task;  // that the server sets over, or an item that arrives
    Tid item;
    std::vector<int64_t> shelf;
    bool locked;
    // Lists as Dump writes them, so their order counts too; the pages are those of book 2001,
    // which Album holds.
    const char *collecting, *complete, *locking, *pages;
    // Tells whether page 22, held by Last, is collected, which takes item 902.
    bool ticked;
  };
  // One book throughout: each case goes on from the one before.
  const Case cases[] = {
      {"nothing yet", 0, 0, {1001}, true, "[]", "[]", "[2001, 2002]", "[]", false},
      {"a task of no book", 2, 0, {1001}, true, "[]", "[]", "[2001, 2002]", "[]", false},
      {"the harbour book's task: first on the shelf",
       1,
       0,
       {1002, 1001},
       false,
       "[]",
       "[]",
       "[2001, 2002]",
       "[]",
       false},
      {"a first item opens its book", 0, 901, {1002, 1001}, false, "[2001]", "[]", "[2002]", "[21]", false},
      {"a book of one page is complete at once", 0, 903, {1002, 1001}, false, "[2001]", "[2002]", "[]", "[21]", false},
      {"an item of no page", 0, 904, {1002, 1001}, false, "[2001]", "[2002]", "[]", "[21]", false},
      {"the last page", 0, 902, {1002, 1001}, false, "[]", "[2001, 2002]", "[]", "[21, 22]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Zero means that the case sends no such event; the first case sends neither and checks the
    // starting state.
    if (c.task) Push(c.task, kOver);
    if (c.item) Arrive(c.item);
    EXPECT_EQ(Shelf(), c.shelf);
    EXPECT_EQ(Shows("Lock/Chain"), c.locked);
    EXPECT_EQ(Seen("Collecting"), c.collecting);
    EXPECT_EQ(Seen("Complete"), c.complete);
    EXPECT_EQ(Seen("Locking"), c.locking);
    EXPECT_EQ(Seen("Pages"), c.pages);
    EXPECT_EQ(Shows("Tick/Mark"), c.ticked);
  }
}

}  // namespace
}  // namespace project
