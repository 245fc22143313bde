/*
 * Checks how DPMiniMapTrackerList turns registered trackers into marks, and what a fresh start
 * does to the tracker registry. Test trackers are registered with MiniMapTrackerManager and then
 * opened, closed or unregistered; after a step the provider's list must have followed. The
 * registry and the current scene are static state, so the fixture resets both after a test.
 */
#include "base/system/fresh_start.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_marks/mini_map_tracker.h"
#include "project/scene/scene_manager.h"
#include "rules/structure/records/player.h"
#include "rules/table/settings.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "world_fixture.h"

namespace project {

/// A tracker whose openness the test sets.
class TrackerForTest : public Component, public IMiniMapTracker {
  REFLECTED(TrackerForTest);

 public:
  // Found on the tracker's own object, so a SpriteAlive has to stand beside this component.
  Ptr<SpriteBase> SelfSprite() const override { return Owner()->FindComponent<SpriteAlive>(); }
  Ptr<SpriteBase> TargetSprite() const override { return nullptr; }
  Vec3 TrackerVector() const override { return {}; }
  bool IsOpen() const override { return open; }
  int64_t MapType() const override { return 3; }
  Event<Ptr<IMiniMapTracker>, bool>& OnOpenStateChanged() override { return m_Open; }
  Event<Ptr<IMiniMapTracker>, Vec3>& OnPositionChanged() override { return m_Moved; }
  // The state is stored before the event is raised, so a listener that asks IsOpen gets the new
  // answer. Setting the field directly tells nobody, which suits the setup before registration.
  void SetOpen(bool state) {
    open = state;
    m_Open(this, state);
  }

  bool open = true;

 private:
  Event<Ptr<IMiniMapTracker>, bool> m_Open;
  Event<Ptr<IMiniMapTracker>, Vec3> m_Moved;
};

DESCRIBE(TrackerForTest, "Tests.World");

namespace {

class MiniMapTrackers : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table FightAttributeTypeTable
  3001009  base_value=1 calc=1
table FightConstantTable
  2  value=1
)");
    CompleteFightAttributeTypes();
    LogIn();
    Step();
  }
  void TearDown() override {
    MiniMapTrackerManager::Reset();
    SceneManager::SetCurrentScene(0);
    WorldTest::TearDown();
  }
  // Builds an object with a sprite and a tracker and registers it. The sprite id is set as the
  // component is added, and the object's scene is made current before registration, since only
  // trackers of the current scene are marked.
  static Ptr<TrackerForTest> AddTracker(int64_t spriteId, bool open) {
    const Ptr<SceneObject> object = SceneObject::Create(Format("Tracked{0}", spriteId));
    object->AddComponent<SpriteAlive>([&](SpriteAlive& sprite) { sprite.spriteId = spriteId; });
    const Ptr<TrackerForTest> tracker =
        object->AddComponent<TrackerForTest>([&](TrackerForTest& each) { each.open = open; });
    SceneManager::SetCurrentScene(object->GetScene()->Handle());
    MiniMapTrackerManager::RegisterTracker(tracker.Get());
    return tracker;
  }
  // Flattens the provider's marks into pairs of sprite id and island, in list order, so that a
  // test can compare them in one go.
  static std::vector<std::pair<int64_t, int64_t>> MarksOf(Ptr<DataProvider> provider) {
    std::vector<std::pair<int64_t, int64_t>> marks;
    for (const Ref<DSTracker>& mark : Cast<List<DSTracker>>(provider->Value())->Value()) {
      marks.emplace_back(ValueOf(mark->Members().SpriteId), ValueOf(mark->Members().Island));
    }
    return marks;
  }
};

TEST_F(MiniMapTrackers, OpenTrackersOfTheCurrentSceneAreMarkedOnceAKind) {
  using Expected = std::vector<std::pair<int64_t, int64_t>>;
  // Two open trackers with the same sprite id must give one mark between them.
  AddTracker(7, true);
  AddTracker(7, true);
  const Ptr<TrackerForTest> closed = AddTracker(8, false);
  const Ref<Int64> island = Int64::New(1);
  const auto marks = AddBound("DPMiniMapTrackerList", {{"islandDataProvider", Given(island)}});
  EXPECT_EQ(MarksOf(marks), (Expected{{7, 1}})) << "one mark a kind, none while closed";
  // One tracker opens after the provider was bound and another is registered late: both ways of
  // joining must reach the list.
  closed->SetOpen(true);
  const Ptr<TrackerForTest> late = AddTracker(9, true);
  Step();
  EXPECT_EQ(MarksOf(marks), (Expected{{7, 1}, {8, 1}, {9, 1}}));
  // The two ways of leaving, closing and unregistering, are taken together; only sprite 7 remains.
  closed->SetOpen(false);
  MiniMapTrackerManager::UnregisterTracker(late.Get());
  Step();
  EXPECT_EQ(MarksOf(marks), (Expected{{7, 1}}));
  island->SetValue(2);
  Step();
  EXPECT_EQ(MarksOf(marks), (Expected{{7, 2}})) << "made anew for the new island";
}

// A fresh start empties the registry and opens the filter again; whoever outlives it hears of both, once.
TEST_F(MiniMapTrackers, AFreshStartSaysWhichTrackersLeftAndThatTheFilterIsOpen) {
  const Ptr<TrackerForTest> first = AddTracker(7, true);
  const Ptr<TrackerForTest> second = AddTracker(8, true);
  // Moves the filter away from ALL, so that the fresh start has something to change and to report.
  MiniMapTrackerManager::SetSortType(3);
  std::vector<IMiniMapTracker*> removed;
  std::vector<int64_t> sorts;
  const Subscription r = MiniMapTrackerManager::OnMiniMapTrackerRemoved.Subscribe(
      [&](Ptr<IMiniMapTracker> each) { removed.push_back(each.Get()); });
  const Subscription s =
      MiniMapTrackerManager::OnMiniMapSortTypeChanged.Subscribe([&](int64_t each) { sorts.push_back(each); });
  base::FreshStart::Raise();
  EXPECT_TRUE(MiniMapTrackerManager::MiniMapTrackerSet().Empty());
  // The removals are reported in the order of registration.
  EXPECT_EQ(removed, (std::vector<IMiniMapTracker*>{first.Get(), second.Get()}));
  EXPECT_EQ(MiniMapTrackerManager::SortType(), MiniMapInfoTypeTableCode::ALL);
  EXPECT_EQ(sorts, (std::vector<int64_t>{MiniMapInfoTypeTableCode::ALL}));
  // With no trackers left and the filter at ALL, a second fresh start has nothing to report, so
  // both records keep their size.
  base::FreshStart::Raise();
  EXPECT_EQ(removed.size(), 2u) << "none left";
  EXPECT_EQ(sorts.size(), 1u) << "the filter was open already";
}

TEST_F(MiniMapTrackers, AMarkTakenOutStaysWholeForWhoeverHoldsIt) {
  const Ptr<TrackerForTest> closing = AddTracker(7, true);
  const Ptr<TrackerForTest> leaving = AddTracker(8, true);
  const auto marks = AddBound("DPMiniMapTrackerList", {{"islandDataProvider", Given(Int64::New(1))}});
  const auto list = Cast<List<DSTracker>>(marks->Value());
  // Hold both marks before they leave the list. One goes by closing and the other by
  // unregistering, so both ways out are checked.
  const Ref<DSTracker> closed = list->GetItem(0), left = list->GetItem(1);
  closing->SetOpen(false);
  MiniMapTrackerManager::UnregisterTracker(leaving.Get());
  Step();
  // The list fetched earlier is itself emptied: the provider changes it in place.
  EXPECT_EQ(list->Count(), 0);
  // Marks cleared for reuse would have lost their sprite id or island; both must still read 7 and
  // 8 on island 1.
  for (const auto& [mark, spriteId] : {std::pair{closed, 7}, std::pair{left, 8}}) {
    EXPECT_EQ(ValueOf(mark->Members().SpriteId), spriteId) << "not given back to the pool";
    EXPECT_EQ(ValueOf(mark->Members().Island), 1);
  }
}

}  // namespace
}  // namespace project
