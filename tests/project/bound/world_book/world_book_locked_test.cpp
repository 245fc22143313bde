/*
 * Tests how finished tasks unlock world books and their pages. The fixture logs in five tasks, of
 * which only 5 is over, and binds one control for books and one for pages to Int64 storages that
 * receive the announced ids. Tests end tasks through Finish() or raise the task events by hand,
 * and let things settle before they read a storage. Which books have been shown is kept apart from
 * the storages, behind static functions of DCWorldBookLocked, and the last test follows it through
 * the renderer that opens books.
 */
#include "project/bound/world_book/world_book_locked.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

class WorldBookLocks : public BindingTest {
 protected:
  void SetUp() override {
    // Book 2 is the only one without show. Pages 13 and 14 name book 0, which has no row and does
    // not hold a page back, while pages 11 and 12 depend on books 3 and 1.
    InstallGameContent(std::string(kInventoryContent) + std::string(kTaskContent) + R"(
table TaskTable  type=TaskTypeCode.MAIN
  5
  6
  7
  8  type=TaskTypeCode.CONDITION  counter=[Catches]  counter_value=[3]
  10
table TaskInfoTable  sub_task=[]
  5
  6
  7
  10
table WorldBookTable
  1  condition=5  show
  2  condition=6
  3  condition=6  show
  4  condition=6  show
  9  condition=8  show
table WorldBookPageTable
  11  book=3  condition=7  show_image  show_unlock
  12  book=1  condition=7  show_image
  13  book=0  condition=7  show_unlock
  14  book=0  condition=10  show_unlock)");
    InstallGameResources();
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, BindingDriver>();
    OnWorker([&] {
      LogInInventory();
      LogInTasks({Task::New(5, TaskState::Over), Task::New(6, TaskState::Start), Task::New(7, TaskState::Start),
                  Task::New(8, TaskState::Start), Task::New(10, TaskState::Start)});
    });
    Ptr<SceneObject> object = SceneObject::Create("book");
    book = object->AddComponent<DPStorageForInt64>();
    image = object->AddComponent<DPStorageForInt64>();
    unlock = object->AddComponent<DPStorageForInt64>();
    // Value() is called for its effect and not its result, and a frame passes before the controls
    // are given the storages.
    for (const auto& storage : {book, image, unlock}) storage->Value();
    Step();
    AddBound<Component>("Project.Tarnwick.DataControl.DCWorldBookLocked",
                        {{"storageProvider", Weak<DPStorageForInt64>(book)}});
    AddBound<Component>("Project.Tarnwick.DataControl.DCWorldBookPageLocked",
                        {{"showImageStorageProvider", Weak<DPStorageForInt64>(image)},
                         {"showUnlockStorageProvider", Weak<DPStorageForInt64>(unlock)}});
    Settle();
  }
  // Ends a task through the manager on the worker, where the tests otherwise raise events
  // themselves. The task must be one that was logged in, since Over() is expected to succeed.
  void Finish(Tid task) {
    OnWorker([&] { EXPECT_TRUE(TaskManager::Instance()->Over(task)); });
    Settle();
  }
  static int64_t Held(Ptr<DPStorageForInt64> storage) { return Cast<Int64>(storage->Value())->Value(); }

  // Weak handles, since the storages are components of the scene object and not owned by the
  // fixture.
  Weak<DPStorageForInt64> book, image, unlock;
};

TEST_F(WorldBookLocks, ABookIsAnnouncedOnceItsTaskIsOverAndShownOldestFirst) {
  Finish(5);
  EXPECT_EQ(Held(book), 0);  // over before the control began
  // Task 8 is a condition, so being complete is enough to announce book 9 without the task being
  // over.
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(Task::New(8, TaskState::Complete));
  Settle();
  EXPECT_EQ(Held(book), 9);
  // Books 2, 3 and 4 all wait on task 6, but only 3 is announced: 2 lacks show, and 4 comes after
  // 3 in the table.
  Finish(6);
  EXPECT_EQ(Held(book), 3);

  // Book 9 was announced before 3 and so comes first. Marking it shown moves on to 3, and marking
  // 3 leaves 0, which means none is waiting.
  EXPECT_EQ(DCWorldBookLocked::GetWorldBookShowedState(), 9);
  DCWorldBookLocked::SetWorldBookShowedState(9);
  EXPECT_EQ(DCWorldBookLocked::GetWorldBookShowedState(), 3);
  DCWorldBookLocked::SetWorldBookShowedState(3);
  EXPECT_EQ(DCWorldBookLocked::GetWorldBookShowedState(), 0);

  // The condition task met earlier is now over: its book is announced again, but stays shown.
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(Task::New(8, TaskState::Over), TaskState::Complete,
                                                     TaskState::Over);
  Settle();
  EXPECT_EQ(Held(book), 9);
  EXPECT_EQ(DCWorldBookLocked::GetWorldBookShowedState(), 0);
}

TEST_F(WorldBookLocks, APageOfALockedBookWaitsAndAnImageComesFirst) {
  Finish(7);
  EXPECT_EQ(Held(image), 12);  // page 11's book is locked still
  // Page 13 also waits on task 7 and has no book to wait for, but page 12 shows an image and is
  // preferred, so nothing is announced here.
  EXPECT_EQ(Held(unlock), 0);

  // Once its book unlocks, a page that both shows an image and announces itself goes to the image alone.
  Finish(6);
  // Task 7 ended earlier, so its change of state is raised by hand to have the pages looked at
  // again. Book 3 is unlocked by now, and page 11 comes before 12 in the table.
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(Task::New(7, TaskState::Over), TaskState::Complete,
                                                     TaskState::Over);
  Settle();
  EXPECT_EQ(Held(image), 11);
  EXPECT_EQ(Held(unlock), 0);
}

TEST_F(WorldBookLocks, APageThatOnlyAnnouncesItselfGoesToTheUnlockStorage) {
  // Page 14 is the only one that waits on task 10, and it has no image to compete with its
  // announcement.
  Finish(10);
  EXPECT_EQ(Held(unlock), 14);
  EXPECT_EQ(Held(image), 0);
}

// The show renderer opens the next book not yet shown, and marks it shown.
TEST_F(WorldBookLocks, TheShowRendererOpensTheNextBookAndMarksItShown) {
  Finish(6);
  ASSERT_EQ(DCWorldBookLocked::GetWorldBookShowedState(), 3);
  const Ptr<SceneObject> object = SceneObject::Create("show");
  const Ptr<DPStorageForInt64> target = object->AddComponent<DPStorageForInt64>();
  target->Value();
  const auto show = AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRWorldBookShow",
                                           {{"targetTid", Weak<DPStorageForInt64>(target)}}, object);
  Step();
  // Do() writes the next waiting id, 3, into targetTid and marks that book as shown, so the same
  // book does not come up a second time.
  show->Do();
  Settle();
  EXPECT_EQ(Held(target), 3);
  EXPECT_NE(DCWorldBookLocked::GetWorldBookShowedState(), 3);
}

}  // namespace
}  // namespace project
