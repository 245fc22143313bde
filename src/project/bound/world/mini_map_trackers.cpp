// The minimap's marks: the open trackers of the current scene.
#include "binding/base/data_provider_of.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_marks/mini_map_tracker.h"
#include "rules/structure/records/player.h"

namespace project {

/// A mark for each kind of sprite whose tracker in the current scene is open, with the current island. A tracker
/// closed and opened again moves to the end.
class DPMiniMapTrackerList : public RebuiltProvider<List<DSTracker>> {
  REFLECTED(DPMiniMapTrackerList);

  Input<Int64> islandDataProvider;

  Ref<Object> Initialize() override {
    Watch(islandDataProvider);
    const Ref<List<DSTracker>> marks = List<DSTracker>::New();
    for (const Weak<IMiniMapTracker>& tracker : MiniMapTrackerManager::MiniMapTrackerSet()) {
      if (tracker) Follow(*marks, tracker.Get());
    }
    Listen(MiniMapTrackerManager::OnMiniMapTrackerAdded,
           [this](Ptr<IMiniMapTracker> tracker) { Follow(*Result(), tracker); });
    Listen(MiniMapTrackerManager::OnMiniMapTrackerRemoved, &Self::OnRemoved);
    return marks;
  }
  /// Only the marks still listed are its own to give back: one taken out may be held by whoever showed it.
  void Dispose() override { RecycleElements(Result()); }

  static Ptr<SpriteAlive> SpriteOf(Ptr<IMiniMapTracker> tracker) { return As<SpriteAlive>(tracker->SelfSprite()); }
  static int IndexOf(const List<DSTracker>& marks, int64_t spriteId) {
    return marks.GetItemIndexWhere(
        [&](const Ref<DSTracker>& mark) { return ValueOf(mark->Members().SpriteId) == spriteId; });
  }
  Ref<DSTracker> InitTracker(int64_t spriteId, int64_t mapType) {
    const Ref<DSTracker> mark = DSTracker::New();
    mark->Members().SpriteId->SetValue(spriteId);
    mark->Members().Type->SetValue(mapType);
    mark->Members().Island->SetValue(islandDataProvider.Or(0));
    return mark;
  }

  /// Hears a tracker of the current scene whose kind has no mark yet, and marks it if it is open.
  void Follow(List<DSTracker>& marks, Ptr<IMiniMapTracker> tracker) {
    const Ptr<SpriteAlive> sprite = SpriteOf(tracker);
    if (!sprite || IndexOf(marks, sprite->spriteId) >= 0 || !tracker->InCurrentScene()) return;
    Listen(tracker->OnOpenStateChanged(), &Self::OnOpenStateChanged);
    if (tracker->IsOpen()) marks.AddItem(InitTracker(sprite->spriteId, tracker->MapType()));
  }
  void OnRemoved(Ptr<IMiniMapTracker> tracker) {
    const Ptr<SpriteAlive> sprite = SpriteOf(tracker);
    const int index = sprite ? IndexOf(*Result(), sprite->spriteId) : -1;
    if (index < 0) return;
    StopListening(tracker->OnOpenStateChanged());
    Result()->DelItem(index);
  }
  void OnOpenStateChanged(Ptr<IMiniMapTracker> tracker, bool open) {
    const Ptr<SpriteAlive> sprite = SpriteOf(tracker);
    if (!sprite) return;
    if (open) return Result()->AddItem(InitTracker(sprite->spriteId, tracker->MapType()));
    const int index = IndexOf(*Result(), sprite->spriteId);
    if (index >= 0) Result()->DelItem(index);
  }
};

DESCRIBE(DPMiniMapTrackerList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 小地图/小地图-当前岛屿追踪器列表")
    .Relied(FIELD(islandDataProvider), "当前岛屿");

}  // namespace project
