// The world book's screens: the answer book's unlocked pages and page types, the collection books by state and their
// collected pages, the books on the shelf, the memoir entries that favor has opened, the collection page of an item,
// the unlocked pages of a book and whether a book is unlocked.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/singletons/task_books/books.h"
#include "rules/table/books.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/favor.schema.h"

namespace project {
namespace {

bool IsCollectionBook(Tid book) { return static_cast<bool>(CollectionBookAdditionalInfoTable::Get(book)); }
bool IsCollectionPage(Tid page) { return static_cast<bool>(CollectionBookPageAdditionalInfoTable::Get(page)); }
/// Of an answer-book page; 0 without a row.
int64_t PageType(Tid page) {
  const RowPtr<AnswerBookPageAdditionalInfoTable> row = AnswerBookPageAdditionalInfoTable::Get(page);
  return row ? row->type : 0;
}
template <class List>
bool Holds(const List& list, Tid tid) {
  return std::ranges::find(list, tid) != list.end();
}
std::vector<int64_t> Ascending(std::vector<int64_t> tids) {
  std::ranges::stable_sort(tids);
  return tids;
}
/// Appends the tid and sorts the list ascending: the elements move, none is written to.
void AppendAscending(Ptr<List<Int64>> list, Tid tid) {
  if (!list) return;
  list->AddItem(Int64::New(tid));
  list->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return ValueOf(a) <=> ValueOf(b); });
}

/// The shelf's order: by `sorting` (0 for a book without a row), then by tid.
std::strong_ordering BookOrder(Tid a, Tid b) {
  const auto sorting = [](Tid book) {
    const RowPtr<WorldBookSortTable> row = WorldBookSortTable::Get(book);
    return row ? row->sorting : 0;
  };
  return std::pair(sorting(a), a) <=> std::pair(sorting(b), b);
}
std::vector<int64_t> InBookOrder(std::vector<int64_t> books) {
  std::ranges::stable_sort(books, [](Tid a, Tid b) { return BookOrder(a, b) < 0; });
  return books;
}

/// Which books a book list holds, and which of the world book's events can change that.
struct BookListKind {
  bool (*holds)(Tid book);
  bool followsUnlocks;
  bool followsCompletions;
};

bool AnyCollectionBook(Tid book) { return IsCollectionBook(book); }
bool CollectingBook(Tid book) {
  return IsCollectionBook(book) && Holds(WorldBookManager::UnlockedBookTidList(), book) &&
         !Holds(WorldBookManager::CompletedColleBookTidList(), book);
}
bool CompleteBook(Tid book) {
  return IsCollectionBook(book) && Holds(WorldBookManager::CompletedColleBookTidList(), book);
}
bool LockedBook(Tid book) { return IsCollectionBook(book) && !Holds(WorldBookManager::UnlockedBookTidList(), book); }
bool ShelfBook(Tid book) { return !IsCollectionBook(book) && Holds(WorldBookManager::UnlockedBookTidList(), book); }

constexpr BookListKind kAllCollectionBooks{&AnyCollectionBook, false, false};
constexpr BookListKind kCollectingBooks{&CollectingBook, true, true};
constexpr BookListKind kCompleteBooks{&CompleteBook, false, true};
constexpr BookListKind kLockedBooks{&LockedBook, true, false};
constexpr BookListKind kShelfBooks{&ShelfBook, true, false};

}  // namespace

/// The world books of a kind, in shelf order.
template <const BookListKind& kKind>
class DPBookListOf : public ComputedProvider<List<Int64>> {
  REFLECTED(DPBookListOf);

  bool OwnsElements() const override { return true; }

  void Subscribe() override {
    if (kKind.followsUnlocks) Listen(WorldBookManager::OnBookUnlocked, &Self::OnColleBookUnlocked);
    if (kKind.followsCompletions) Listen(WorldBookManager::OnColleBookCompleted, &Self::OnColleBookCompleted);
  }
  // A book's unlocking or completion moves it into the list: it is appended and the list sorted in book order. A
  // locked book that unlocks and a book that is complete leave the lists of such books by themselves.
  void OnColleBookUnlocked(Tid book) {
    if (&kKind == &kLockedBooks) return Remove(book);
    if (&kKind == &kCollectingBooks && IsCollectionBook(book) &&
        !Holds(WorldBookManager::CompletedColleBookTidList(), book))
      return Append(book);
    if (&kKind == &kShelfBooks && !IsCollectionBook(book)) Append(book);
  }
  void OnColleBookCompleted(Tid book) {
    if (&kKind == &kCollectingBooks) return Remove(book);
    Append(book);
  }
  /// The elements move in the sort; none is written to.
  void Append(Tid book) {
    const Ptr<List<Int64>> books = Result();
    if (!books) return;
    books->AddItem(Int64::New(book));
    books->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return BookOrder(ValueOf(a), ValueOf(b)); });
  }
  /// Its element goes, and back to the pool at the end of the frame; the others keep their objects.
  void Remove(Tid book) {
    const Ptr<List<Int64>> books = Result();
    if (!books || !IsCollectionBook(book)) return;
    for (int index = 0; index < books->Count(); ++index) {
      if (ValueOf(books->GetItem(index)) == book) DataProvider::Recycle(books->DelItem(index));
    }
  }
  std::vector<int64_t> Compute() override {
    std::vector<int64_t> books;
    for (const WorldBookTable& book : WorldBookTable::Get()) {
      if (kKind.holds(book.tid)) books.push_back(book.tid);
    }
    return InBookOrder(std::move(books));
  }
};

ON_LOAD(WorldBookLists) {
  DescribeAs<DPBookListOf<kAllCollectionBooks>>("Project.Tarnwick.DataProvider.DPCollectionBooks");
  DescribeAs<DPBookListOf<kCollectingBooks>>("Project.Tarnwick.DataProvider.DPCollectionBooksCollecting");
  DescribeAs<DPBookListOf<kCompleteBooks>>("Project.Tarnwick.DataProvider.DPCollectionBooksComplete");
  DescribeAs<DPBookListOf<kLockedBooks>>("Project.Tarnwick.DataProvider.DPCollectionBooksLocking");
  DescribeAs<DPBookListOf<kShelfBooks>>("Project.Tarnwick.DataProvider.DPShowWorldBookList");
}

/// The unlocked answer-book pages of one page type, in ascending order.
class DPUnlockedAnswerBookPageList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPUnlockedAnswerBookPageList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dpPageTypeTid;

  void Subscribe() override { Listen(AnswerBook::OnPageUnlocked, &Self::OnPageUnlocked); }
  void OnPageUnlocked(Tid page) {
    if (PageType(page) == *dpPageTypeTid) AppendAscending(Result(), page);
  }
  std::vector<int64_t> Compute() override {
    std::vector<int64_t> pages;
    for (const Tid page : AnswerBook::UnlockedPageTidList()) {
      if (PageType(page) == *dpPageTypeTid) pages.push_back(page);
    }
    return Ascending(std::move(pages));
  }
  /// Another page type starts it afresh; a page unlocked is sorted into the same list.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPUnlockedAnswerBookPageList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpPageTypeTid));

/// The page types that have an unlocked answer-book page, type 0 left out, each once and in ascending order.
class DPUnlockedAnswerBookPageTypeList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPUnlockedAnswerBookPageTypeList);

  bool OwnsElements() const override { return true; }

  void Subscribe() override { Listen(AnswerBook::OnPageUnlocked, &Self::OnPageUnlocked); }
  void OnPageUnlocked(Tid page) {
    const int64_t type = PageType(page);
    const Ptr<List<Int64>> types = Result();
    if (type != 0 && types && types->IndexOfValue(type) < 0) AppendAscending(types, type);
  }
  std::vector<int64_t> Compute() override {
    std::vector<int64_t> types;
    for (const Tid page : AnswerBook::UnlockedPageTidList()) {
      const int64_t type = PageType(page);
      if (type != 0 && !Holds(types, type)) types.push_back(type);
    }
    return Ascending(std::move(types));
  }
};

DESCRIBE(DPUnlockedAnswerBookPageTypeList, "Project.Tarnwick.DataProvider");

/// The collected pages of one book, in ascending order.
class DPCollectedPageList : public WithSourceType<ComputedProvider<List<Int64>>, Int64> {
  REFLECTED(DPCollectedPageList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dpBookTid;

  void Subscribe() override { Listen(WorldBookManager::OnCollePageCollected, &Self::OnCollePageCollected); }
  void OnCollePageCollected(Tid page) {
    const RowPtr<WorldBookTable> book = WorldBookTable::Get(*dpBookTid);
    if (book && book->pages.IndexOf(page) >= 0) AppendAscending(Result(), page);
  }
  std::vector<int64_t> Compute() override {
    std::vector<int64_t> pages;
    const RowPtr<WorldBookTable> book = WorldBookTable::Get(*dpBookTid);
    if (!book) return pages;
    for (const Tid page : WorldBookManager::CollectedPageTidList()) {
      if (book->pages.IndexOf(page) >= 0) pages.push_back(page);
    }
    return Ascending(std::move(pages));
  }
  /// Another book starts it afresh; a page collected is sorted into the same list.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPCollectedPageList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpBookTid));

/// Whether a collection page is collected; no value for a page that is none.
class DPIsWorldBookCollePageCollected : public WithSourceType<RebuiltProvider<Boolean>, Int64> {
  REFLECTED(DPIsWorldBookCollePageCollected);

  Input<Int64> dpPageTid;

  Ref<Object> Initialize() override {
    Watch(dpPageTid);
    const Tid page = *dpPageTid;
    if (!IsCollectionPage(page)) return nullptr;
    Listen(WorldBookManager::OnCollePageCollected, &Self::OnCollePageCollected);
    return Boolean::New(Holds(WorldBookManager::CollectedPageTidList(), page));
  }
  void OnCollePageCollected(Tid page) {
    if (page == *dpPageTid) Publish(true);
  }
};

DESCRIBE(DPIsWorldBookCollePageCollected, "Project.Tarnwick.DataProvider").Relied(FIELD(dpPageTid));

/// The memoir entries of a character that its favor value has reached, in the list's order.
class DPMemoirUnlockedList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPMemoirUnlockedList);

  bool OwnsElements() const override { return true; }

  Input<List<Int64>> dataProvider;
  Input<Double> favorValueDataProvider;

  std::vector<int64_t> Compute() override {
    const double favor = *favorValueDataProvider;
    std::vector<int64_t> unlocked;
    for (const Ref<Int64>& memoir : *Track(dataProvider.Value())) {
      const RowPtr<NPCMemoirTable> row = NPCMemoirTable::Get(ValueOf(memoir));
      if (row && static_cast<double>(row->condition_favor) <= favor) unlocked.push_back(ValueOf(memoir));
    }
    return unlocked;
  }
  /// Every change of the favor or of the list starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPMemoirUnlockedList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(favorValueDataProvider));

/// The collection page that owning an item collects: the first in table order; 0 for none.
class DPWorldBookPageByResource : public WithSourceType<ComputedProvider<Int64>, Int64> {
  REFLECTED(DPWorldBookPageByResource);

  Input<Int64> resourceTidProvider;

  int64_t Compute() override {
    const Tid resource = *resourceTidProvider;
    if (resource == 0) return 0;
    for (const CollectionBookPageAdditionalInfoTable& page : CollectionBookPageAdditionalInfoTable::Get()) {
      if (page.collection_item == resource) return page.tid;
    }
    return 0;
  }
};

DESCRIBE(DPWorldBookPageByResource, "Project.Tarnwick.DataProvider").Relied(FIELD(resourceTidProvider));

/// The unlocked pages of a book, in its order: by their condition task, or by the items that collect them. It reads
/// them once; no value for a book without a row or with an unknown way of unlocking.
class DPWorldBookUnlockPages : public WithSourceType<RebuiltProvider<List<Int64>>, Int64> {
  REFLECTED(DPWorldBookUnlockPages);

  void Dispose() override { RecycleElements(Result()); }

  Input<Int64> bookTidProvider;

  Ref<Object> Initialize() override {
    Watch(bookTidProvider);
    const RowPtr<WorldBookTable> book = WorldBookTable::Get(*bookTidProvider);
    if (!book) return nullptr;
    if (book->unlock_type != WorldBookUnlockTypeCode::UNLOCK_BY_TASK &&
        book->unlock_type != WorldBookUnlockTypeCode::UNLOCK_BY_COLLECTION) {
      Log::Error("书本{0}的解锁方式{1}不正确", book->tid, book->unlock_type);
      return nullptr;
    }
    Ref<List<Int64>> pages = List<Int64>::New();
    for (const Tid page : book->pages) {
      if (IsUnlocked(*book, page)) pages->AddItem(Int64::New(page));
    }
    return pages;
  }
  static bool IsUnlocked(const WorldBookTable& book, Tid page) {
    if (book.unlock_type == WorldBookUnlockTypeCode::UNLOCK_BY_TASK) {
      const RowPtr<WorldBookPageTable> row = WorldBookPageTable::Get(page);
      const Ptr<TaskManager> tasks = TaskManager::Instance();
      return row && (row->condition == 0 || (tasks && tasks->IsOver(row->condition)));
    }
    const RowPtr<CollectionBookPageAdditionalInfoTable> row = CollectionBookPageAdditionalInfoTable::Get(page);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    return row && resources && resources->HasResource(row->collection_item);
  }
};

DESCRIBE(DPWorldBookUnlockPages, "Project.Tarnwick.DataProvider").Relied(FIELD(bookTidProvider));

/// Whether a book is unlocked. It asks again when the collected items change.
class DPWorldBookUnlockState : public ComputedProvider<Boolean> {
  REFLECTED(DPWorldBookUnlockState);

  Input<Int64> bookTidProvider;

  void Subscribe() override { Listen(WorldBookManager::OnBookUnlocked, &Self::OnBookUnlocked); }
  bool Compute() override {
    const Ref<ResourceContainer> container = FindResourceContainer(ResourceContainerCode::COLLECTION_BOOK);
    if (container) Track(Ptr<List<Resource>>(container->Resources()));
    return WorldBookManager::IsBookUnlock(*bookTidProvider);
  }
  void OnBookUnlocked(Tid book) {
    if (book == *bookTidProvider) Publish(true);
  }
};

DESCRIBE(DPWorldBookUnlockState, "Project.Tarnwick.DataProvider").Relied(FIELD(bookTidProvider));

}  // namespace project
