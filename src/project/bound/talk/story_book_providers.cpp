// The story book's values: the record completed last, and how many of a sea area's records are completed or under
// way.
#include "base/system/fresh_start.h"
#include "binding/base/data_provider_of.h"
#include "project/singletons/task_books/books.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/table/story.schema.h"

namespace project {
namespace {

/// Chapter to the first story record of it, in table order, and the rows that it was built from.
struct ChapterStories {
  const StoryBookStoryTable* first = nullptr;
  size_t count = 0;
  OrderedMap<Tid, Tid> map;
};
std::optional<ChapterStories> s_ChapterStories;
ON_FRESH_START(StoryBookChapterStories) { s_ChapterStories.reset(); }

}  // namespace

/// The story record completed last; 0 until one is.
class DPStoryBookNewUnlockedStoryTid : public DataProviderOf<Int64> {
  REFLECTED(DPStoryBookNewUnlockedStoryTid);

  Ref<Object> Initialize() override {
    Listen(StoryBook::OnStoryCompleted, &Self::OnStoryCompleted);
    return Int64::New(0);
  }
  void OnStoryCompleted(Tid storyTid) { Publish(storyTid); }
};

DESCRIBE(DPStoryBookNewUnlockedStoryTid, "Project.Tarnwick.DataProvider");

/// How many of a sea area's records a list of completed records holds; a record listed twice counts twice. An added
/// record of the area counts one more, and deletions are not followed.
class DPStoryBookSeaAreaCompletedStoryCount : public DataProviderOf<Int64> {
  REFLECTED(DPStoryBookSeaAreaCompletedStoryCount);

  Input<Int64> dpSeaAreaTid;
  Input<List<Int64>> dpCompletedStoryList;

  Ref<Object> Initialize() override {
    WatchItems(dpCompletedStoryList.Provider());
    Watch(dpSeaAreaTid);
    return Int64::New(Count());
  }
  int64_t Count() const {
    const RowPtr<StoryBookSeaAreaInfoTable> area = StoryBookSeaAreaInfoTable::Get(*dpSeaAreaTid);
    if (!area) return 0;
    const Ptr<List<Int64>> completed = dpCompletedStoryList.Value();
    return std::ranges::count_if(area->stories,
                                 [&](int64_t story) { return completed->GetItemIndexByValue(story) >= 0; });
  }
  void OnValueChange() override { Publish(Count()); }
  void OnEachItemAdd(const ItemEvent& item) override {
    const RowPtr<StoryBookSeaAreaInfoTable> area = StoryBookSeaAreaInfoTable::Get(*dpSeaAreaTid);
    if (area && Result() && area->stories.IndexOf(ValueOf(item.Element<Int64>())) >= 0) Publish(Result()->Value() + 1);
  }
};

DESCRIBE(DPStoryBookSeaAreaCompletedStoryCount, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpSeaAreaTid))
    .Relied(FIELD(dpCompletedStoryList));

/// How many records of a sea area, or of all areas for none or 0, belong to a chapter that runs.
class DPStoryBookSeaAreaStartedStoryCount : public DataProviderOf<Int64> {
  REFLECTED(DPStoryBookSeaAreaStartedStoryCount);

 public:
  /// Chapter to the first story record of it, in table order; built again when the table is.
  static const OrderedMap<Tid, Tid>& ChapterStoryMap() {
    const auto rows = StoryBookStoryTable::Get();
    const StoryBookStoryTable* first = rows.empty() ? nullptr : &*rows.begin();
    if (!s_ChapterStories || s_ChapterStories->first != first || s_ChapterStories->count != rows.size()) {
      s_ChapterStories.emplace(first, rows.size());
      for (const StoryBookStoryTable& story : rows) {
        if (!s_ChapterStories->map.Contains(story.chapter)) s_ChapterStories->map.Set(story.chapter, story.tid);
      }
    }
    return s_ChapterStories->map;
  }

 private:
  Input<Int64> dpSeaAreaTid;

  Ref<Object> Initialize() override {
    Follow(dpSeaAreaTid.Provider());
    Watch(dpSeaAreaTid);
    Listen(ChapterTask::OnChapterStarted, [this](Tid chapter) { Step(chapter, 1); });
    Listen(ChapterTask::OnChapterCompleted, [this](Tid chapter) { Step(chapter, -1); });
    return Int64::New(Count());
  }
  void OnValueChange() override { Publish(Count()); }
  // The area's provider rebuilding gives a new value to count with and watch; this one keeps its own.
  void OnFollowedChange() override {
    Watch(dpSeaAreaTid);
    Publish(Count());
  }

  int64_t SeaArea() const { return dpSeaAreaTid.Or(0); }
  /// Whether the chapter's record is counted.
  bool Counts(Tid chapter) const {
    const Tid* story = ChapterStoryMap().Find(chapter);
    const RowPtr<StoryBookStoryTable> row = story ? StoryBookStoryTable::Get(*story) : nullptr;
    return row && (SeaArea() == 0 || SeaArea() == row->see_area);
  }
  int64_t Count() const {
    return std::ranges::count_if(ChapterTask::GetRunningChapterTides(), [this](Tid c) { return Counts(c); });
  }
  void Step(Tid chapter, int64_t by) {
    if (Result() && Counts(chapter)) Publish(Result()->Value() + by);
  }
};

DESCRIBE(DPStoryBookSeaAreaStartedStoryCount, "Project.Tarnwick.DataProvider").Field(FIELD(dpSeaAreaTid));

}  // namespace project
