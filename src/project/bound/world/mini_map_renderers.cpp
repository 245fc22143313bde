// Renderers of the mini map: the sprite it locks onto and the short history of locked sprites, the islands of that
// history, and the order of its trackers.
#include "binding/base/attributes.h"
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite_marks/mini_map_tracker.h"
#include "rules/structure/records/player.h"

namespace project {

namespace {

// Null when the variable is missing or holds something other than a tracker list, so callers test
// the result before using it.
Ptr<List<DSTracker>> HistoryOf(int64_t variableId) {
  return As<List<DSTracker>>(GlobalVariable::GetVariable(variableId));
}

// An entry without an id reads as 0, the same value a lock request gets when its sprite input
// gives nothing.
int64_t SpriteOf(const DSTracker& tracker) {
  const Ref<Int64>& sprite = tracker.Members().SpriteId;
  return sprite ? sprite->Value() : 0;
}

}  // namespace

/// Locks the mini map onto a sprite: the sprite goes to the end of the history, which keeps three, and its id into
/// the lock variable.
class DRMiniMapLock : public DataRenderer {
  REFLECTED(DRMiniMapLock);

 public:
  static constexpr int kHistoryLength = 3;

  Input<Int64> spriteIdDataProvider;
  Input<Int64> mapTypeDataProvider;
  Input<Int64> islandDataProvider;
  // Must name a global variable that holds a list of trackers; Execute changes that list in place.
  int64_t variableId = 0;
  // Must name a global variable that holds an Int64.
  int64_t variableIdForLockSprite = 0;

 protected:
  void Execute() override {
    const Ptr<List<DSTracker>> history = HistoryOf(variableId);
    if (!history)
      return Log::Error("There is no variable {0} of the mini map's history ({1})", variableId, Owner()->Name());
    const int64_t sprite = spriteIdDataProvider.Or(0), island = islandDataProvider.Or(0);
    // A sprite is looked up first so that it appears in the history only once: locking it again
    // moves its entry instead of adding a second.
    const int found = history->GetItemIndexWhere([&](const Ref<DSTracker>& each) { return SpriteOf(*each) == sprite; });
    Ref<DSTracker> entry;
    if (found < 0) {
      // Index 0 is the entry locked longest ago, since each lock appends. With 11, 12, 13 stored,
      // locking 14 leaves 12, 13, 14; locking 12 after that gives 13, 14, 12.
      if (history->Count() >= kHistoryLength) history->DelItem(0);
      entry = DSTracker::New();
      entry->Members().SpriteId->SetValue(sprite);
      entry->Members().Type->SetValue(mapTypeDataProvider.Or(0));
      entry->Members().Island->SetValue(island);
      history->AddItem(entry);
    } else {
      // The entry is held here before it is taken out of the list, so the same object goes back in
      // at the end. Its island is refreshed, while its type stays as first stored.
      entry = history->GetItem(found);
      entry->Members().Island->SetValue(island);
      history->DelItem(found);
      history->AddItem(entry);
    }
    const Ptr<Int64> locked = As<Int64>(GlobalVariable::GetVariable(variableIdForLockSprite));
    if (!locked)
      return Log::Error("There is no variable {0} of the mini map's locked sprite ({1})", variableIdForLockSprite,
                        Owner()->Name());
    // Written after the history, so the locked sprite's entry is already last in the list when
    // this value changes.
    locked->SetValue(SpriteOf(*entry));
  }
};

DESCRIBE(DRMiniMapLock, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(spriteIdDataProvider), "精灵编号")
    .Field(FIELD(mapTypeDataProvider), "地图类型")
    .Field(FIELD(islandDataProvider), "岛屿")
    .Field(FIELD(variableId), "历史变量", GlobalVariableIdAttribute{})
    .Field(FIELD(variableIdForLockSprite), "锁定变量", GlobalVariableIdAttribute{});

/// Gives the history's entries whose sprites are tracked now the island.
class DRMiniMapHistoryFlush : public DataRenderer {
  REFLECTED(DRMiniMapHistoryFlush);

 public:
  Input<Int64> islandTidDataProvider;
  Input<List<DSTracker>> trackerListDataProvider;
  int64_t variableId = 0;

 protected:
  // The island is what is watched here; the tracker list is read afresh on each run.
  void Initialize() override { Watch(islandTidDataProvider); }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    const Ptr<List<DSTracker>> history = HistoryOf(variableId);
    const Ptr<List<DSTracker>> tracked = trackerListDataProvider.Value();
    if (!history || !tracked) return;
    const int64_t island = islandTidDataProvider.Or(0);
    for (const Ref<DSTracker>& entry : *history) {
      const int64_t sprite = SpriteOf(*entry);
      const bool shown =
          tracked->GetItemIndexWhere([&](const Ref<DSTracker>& each) { return SpriteOf(*each) == sprite; }) >= 0;
      // Entries not tracked now keep their island. With history 11, 12 and trackers 12, 13, only
      // 12 gets the new one.
      if (shown) entry->Members().Island->SetValue(island);
    }
  }
};

DESCRIBE(DRMiniMapHistoryFlush, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(islandTidDataProvider), "岛屿编号")
    .Relied(FIELD(trackerListDataProvider), "追踪列表")
    .Field(FIELD(variableId), "历史变量", GlobalVariableIdAttribute{});

/// Sets how the mini map orders its trackers.
class DRMiniMapSort : public DataRenderer {
  REFLECTED(DRMiniMapSort);

  int64_t sortType = 0;

  // The order is set on the manager class, not kept in this renderer.
  void Execute() override { MiniMapTrackerManager::SetSortType(sortType); }
};

DESCRIBE(DRMiniMapSort, "Project.Tarnwick.DataRenderer").Field(FIELD(sortType), "排序类型");

}  // namespace project
