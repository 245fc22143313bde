/*
 * Tests the mini map: a static registry of trackers, and two kinds of view that show an icon for
 * each tracker of the active scene. A tracker gives its offset from the map's centre, and a view
 * turns the offset's length, band by band, into a map radius and an icon scale. Events of the
 * registry and of the trackers drive the icons. These are loaded from a template and arrive some
 * frames later, so the icon cases wait for them, and two of them interfere while a load is under
 * way.
 */
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_marks/sprite_show_in_minimap.h"
#include "project/map/mini_map_show.h"
#include "project/scene/scene_manager.h"
#include "rules/table/settings.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {

/// A tracker whose members a test sets.
class FixedTracker : public Component, public IMiniMapTracker {
  REFLECTED(FixedTracker);

 public:
  // An offset in scene units from the view's centre, not a place in the scene.
  Vec3 vector;
  bool open = true;
  int64_t type = MiniMapInfoTypeTableCode::NPC;

  Ptr<SpriteBase> SelfSprite() const override { return nullptr; }
  Ptr<SpriteBase> TargetSprite() const override { return nullptr; }
  Vec3 TrackerVector() const override { return vector; }
  bool IsOpen() const override { return open; }
  int64_t MapType() const override { return type; }
  // Tests raise this and the move event by hand after setting a field, since the field alone tells
  // a view nothing.
  Event<Ptr<IMiniMapTracker>, bool>& OnOpenStateChanged() override { return m_Open; }
  Event<Ptr<IMiniMapTracker>, Vec3>& OnPositionChanged() override { return m_Moved; }

 private:
  Event<Ptr<IMiniMapTracker>, bool> m_Open;
  Event<Ptr<IMiniMapTracker>, Vec3> m_Moved;
};
DESCRIBE(FixedTracker, "Tests.MiniMap");

namespace {

class MiniMap : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start<>(); }

  static Ptr<FixedTracker> Tracker(Vec3 vector) {
    // The tracker is not registered yet, and it gets an object of its own so that a test can move
    // it to another scene.
    return SceneObject::Create("Tracker")->AddComponent<FixedTracker>(
        [&](FixedTracker& tracker) { tracker.vector = vector; });
  }
};

TEST_F(MiniMap, TheRegistryTellsEachChangeOnceAndEverySortType) {
  const Ptr<FixedTracker> tracker = Tracker({});
  int added = 0, removed = 0;
  std::vector<int64_t> sorts;
  const Subscription a = MiniMapTrackerManager::OnMiniMapTrackerAdded.Subscribe([&](Ptr<IMiniMapTracker>) { ++added; });
  const Subscription r =
      MiniMapTrackerManager::OnMiniMapTrackerRemoved.Subscribe([&](Ptr<IMiniMapTracker>) { ++removed; });
  const Subscription s =
      MiniMapTrackerManager::OnMiniMapSortTypeChanged.Subscribe([&](int64_t type) { sorts.push_back(type); });

  // A null tracker is ignored: had it been announced, added would be 2 further on.
  MiniMapTrackerManager::RegisterTracker(nullptr);
  MiniMapTrackerManager::UnregisterTracker(tracker);
  EXPECT_EQ(removed, 0) << "it was not registered";
  // The second call of each kind changes nothing and raises no event, so a listener can pair one
  // addition with one removal.
  MiniMapTrackerManager::RegisterTracker(tracker);
  MiniMapTrackerManager::RegisterTracker(tracker);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(MiniMapTrackerManager::MiniMapTrackerSet().Size(), 1u);
  MiniMapTrackerManager::UnregisterTracker(tracker);
  MiniMapTrackerManager::UnregisterTracker(tracker);
  EXPECT_EQ(removed, 1);

  EXPECT_EQ(MiniMapTrackerManager::SortType(), MiniMapInfoTypeTableCode::ALL);
  // The sort type is already ALL, yet the event is raised: unlike the tracker events, this one is
  // not held back when nothing changes.
  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::ALL);
  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::TASK);
  EXPECT_EQ(sorts, (std::vector<int64_t>{MiniMapInfoTypeTableCode::ALL, MiniMapInfoTypeTableCode::TASK}));
  EXPECT_EQ(MiniMapTrackerManager::SortType(), MiniMapInfoTypeTableCode::TASK);

  // The arguments are whether the tracker is rendered, its type and the chosen sort type. ALL
  // admits a type that a different sort type would shut out, but a tracker that is not rendered
  // stays closed even then.
  EXPECT_FALSE(MiniMapTrackerManager::OpenRule(false, 2, MiniMapInfoTypeTableCode::ALL)) << "not rendered";
  EXPECT_TRUE(MiniMapTrackerManager::OpenRule(true, 2, MiniMapInfoTypeTableCode::ALL));
  EXPECT_TRUE(MiniMapTrackerManager::OpenRule(true, 2, 2));
  EXPECT_FALSE(MiniMapTrackerManager::OpenRule(true, 2, 3));
}

TEST_F(MiniMap, BandsCompressDistanceAndShrinkIcons) {
  const Ptr<SceneObject> centre = SceneObject::Create("Centre");
  centre->GetTransform()->SetPosition({10, 20, 0});
  const Ptr<MiniMapShow> view = SceneObject::Create("Map")->AddComponent<MiniMapShow>([&](MiniMapShow& show) {
    show.playerMapPos = centre->GetTransform();
    show.segmentSceneDistance = 100;
    show.mapSegmentScale = {1, 1, 2};
    show.mapIconScale = {0.8f, 0.6f, 0.4f};
    show.outOfRangeMapIconScale = 0.3f;
    show.outOfRangeMapRadius = 20;
  });
  view->CalcMapScale();
  // The shares 1, 1 and 2 divide a radius of 300, so one share is 300 / 4 = 75. The third band
  // puts 100 scene units on 150 map units, hence the scale of 1.5.
  EXPECT_EQ(view->MapSegmentDistance(), (std::vector<float>{75, 75, 150}));
  EXPECT_FLOAT_EQ(view->MapSegmentScale()[2], 1.5f);

  struct Case {
    Vec3 vector;
    float radius, scale;
  };
  // 250 is halfway through the third band: the radius is 75 + 75 + 150 / 2 = 225, and the icon
  // scale lies halfway from 0.6 to 0.4. In the first band the scale runs from 1 down to 0.8. 350
  // is past the last band, so the radius is 300 + 20 and the scale the fixed 0.3.
  for (const Case& each : std::initializer_list<Case>{{{0, 0, 0}, 0, 1},
                                                      {{0, 50, 0}, 37.5f, 0.9f},
                                                      {{150, 0, 0}, 112.5f, 0.7f},
                                                      {{0, -250, 0}, 225, 0.5f},
                                                      {{350, 0, 0}, 320, 0.3f}}) {
    float scale = 0;
    const Vec3 at = view->CalcTrackerInfo(*Tracker(each.vector), scale);
    // This is the squared length; the root is taken below. A zero offset has no direction, and the
    // one chosen here does not matter, as its radius is 0.
    const float length = each.vector.x * each.vector.x + each.vector.y * each.vector.y;
    const float dx = length > 0 ? each.vector.x / std::sqrt(length) : 1;
    const float dy = length > 0 ? each.vector.y / std::sqrt(length) : 0;
    EXPECT_NEAR(at.x, 10 + dx * each.radius, 1e-3f) << each.vector.x << "," << each.vector.y;
    EXPECT_NEAR(at.y, 20 + dy * each.radius, 1e-3f) << each.vector.x << "," << each.vector.y;
    EXPECT_NEAR(scale, each.scale, 1e-5f) << each.vector.x << "," << each.vector.y;
  }

  const Ptr<MiniMapSceneShow> two =
      SceneObject::Create("Scene map")->AddComponent<MiniMapSceneShow>([](MiniMapSceneShow& show) {
        show.segmentSceneDistance = 100;
        show.mapSegmentScale = {1};
      });
  float scale = 0;
  // The scene map has two bands and needs a share for each, so a single share throws.
  EXPECT_ANY_THROW(two->CalcMapScale()) << "a band short";
  TakeErrors();
  two->mapSegmentScale = {1, 1};
  two->mapIconScale = {0.5f, 0.25f};
  two->outOfRangeMapRadius = 5;
  two->CalcMapScale();
  // 250 is past the two bands of 100, so the radius is 300 + 5.
  EXPECT_FLOAT_EQ(two->CalcTrackerInfo(*Tracker({250, 0, 0}), scale).x, 305) << "two bands only";
}

TEST_F(MiniMap, AViewWithoutATemplateLogsAndShowsNothing) {
  const Ptr<FixedTracker> tracker = Tracker({10, 0, 0});
  // Registered before the view exists, so that enabling the view already asks for an icon.
  MiniMapTrackerManager::RegisterTracker(tracker);
  const Ptr<MiniMapShow> view = SceneObject::Create("Map")->AddComponent<MiniMapShow>([](MiniMapShow& show) {
    show.segmentSceneDistance = 100;
    show.mapSegmentScale = {1, 1, 1};
    show.mapIconScale = {1, 1, 1};
  });
  // Registering a tracker that is already in the set raises no event, so it has to be taken out
  // first to be announced anew.
  MiniMapTrackerManager::UnregisterTracker(tracker);
  MiniMapTrackerManager::RegisterTracker(tracker);
  EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"小地图条目预制体为空 Persistent/Map[3]",
                                                    "小地图条目预制体为空 Persistent/Map[3]"}))
      << "once on enabling, once for the new tracker";
  EXPECT_FALSE(view->Icons()) << "nothing loads";
}

class MiniMapIcons : public MiniMap {
 protected:
  void SetUp() override {
    Start<orvanta::AssetManager>();
    // This template has no helper, so its icons are scaled through their own transform.
    content.Write("icon.template", R"({"components": {}})");
  }
  // Three equal bands put 100 scene units on 100 map units, so distances stay as they are. The
  // icon scale falls from 1 to 0.5 over the first band, which gives 0.75 at 50.
  static Ptr<MiniMapShow> View() {
    return SceneObject::Create("Map")->AddComponent<MiniMapShow>([](MiniMapShow& show) {
      show.itemTemplate = "icon";
      show.segmentSceneDistance = 100;
      show.mapSegmentScale = {1, 1, 1};
      show.mapIconScale = {0.5f, 0.5f, 0.5f};
    });
  }
  // Gives null both before the first icon has arrived and when this tracker has none, so it can
  // serve as the condition of a wait.
  static Ptr<SceneObject> Icon(Ptr<MiniMapViewBase> view, Ptr<IMiniMapTracker> tracker) {
    const auto* icons = view->Icons();
    const auto* found = icons ? icons->Find(tracker) : nullptr;
    return found ? Ptr<SceneObject>(*found) : nullptr;
  }
  engine::TempContent content;
};

TEST_F(MiniMapIcons, IconsFollowTheirTrackersOfTheCurrentSceneOnly) {
  Scene::SetActive(Scene::Create("home"));
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  MiniMapTrackerManager::RegisterTracker(near);
  const Ptr<MiniMapShow> view = View();
  // Registered after the view was made, so this icon comes through the registry's event, while
  // that of near comes from enabling the view.
  const Ptr<FixedTracker> later = Tracker({-100, 0, 0});
  later->open = false;
  MiniMapTrackerManager::RegisterTracker(later);
  const Ptr<FixedTracker> away = Tracker({10, 0, 0});
  away->Owner()->MoveToScene(elsewhere);
  MiniMapTrackerManager::RegisterTracker(away);
  ASSERT_TRUE(StepUntil([&] { return Icon(view, near) && Icon(view, later); }));
  // More frames, so that an icon for the tracker elsewhere, were one on its way, would arrive
  // before the count.
  Step(3);
  EXPECT_EQ(view->Icons()->Size(), 2u) << "none for a tracker of another scene";

  const Weak<SceneObject> icon = Icon(view, near);  // weak: it is destroyed further on
  EXPECT_TRUE(Same(icon->Parent(), view->Owner()));
  EXPECT_NEAR(icon->GetTransform()->Position().y, 50, 1e-4f);
  EXPECT_TRUE(icon->ActiveSelf());
  EXPECT_FALSE(Icon(view, later)->ActiveSelf()) << "closed";

  near->open = false;
  near->OnOpenStateChanged()(near, false);
  EXPECT_FALSE(icon->ActiveSelf());
  near->vector = {100, 0, 0};
  // The event carries a zero vector, yet the icon goes to 100: the view asks the tracker for its
  // offset and does not use the argument.
  near->OnPositionChanged()(near, {});
  EXPECT_NEAR(icon->GetTransform()->Position().x, 100, 1e-3f);
  EXPECT_FLOAT_EQ(icon->GetTransform()->LocalScale().x, 0.5f) << "scaled through its own transform without a helper";

  MiniMapTrackerManager::UnregisterTracker(near);
  EXPECT_FALSE(Icon(view, near));
  EXPECT_TRUE(icon) << "destroyed with its tracker as the frame ends, not at once as on disabling";
  Step();
  EXPECT_FALSE(icon);
  const Weak<SceneObject> closed = Icon(view, later);
  view->SetEnabled(false);
  EXPECT_FALSE(view->Icons());
  EXPECT_FALSE(closed);
  MiniMapTrackerManager::UnregisterTracker(later);
  MiniMapTrackerManager::UnregisterTracker(away);
}

// The view goes while its icon loads, its object stays: the icon that comes is not left on it.
TEST_F(MiniMapIcons, AnIconThatComesAfterItsViewIsGoneIsNotKept) {
  Scene::SetActive(Scene::Create("home"));
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  MiniMapTrackerManager::RegisterTracker(near);
  const Ptr<MiniMapShow> view = View();
  const Ptr<SceneObject> map = view->Owner();
  // Only the component is destroyed, so its object could still take the icon as a child. No frame
  // has been stepped since the view was made.
  DestroyNow(view);
  Step(5);
  EXPECT_TRUE(map->Children().empty());
  MiniMapTrackerManager::UnregisterTracker(near);
}

TEST_F(MiniMapIcons, ASceneMapEnabledAgainShowsItsSceneAfresh) {
  Scene::SetActive(Scene::Create("home"));
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  MiniMapTrackerManager::RegisterTracker(near);
  const Ptr<MiniMapSceneShow> view =
      SceneObject::Create("Map")->AddComponent<MiniMapSceneShow>([](MiniMapSceneShow& show) {
        show.itemTemplate = "icon";
        show.segmentSceneDistance = 100;
        show.mapSegmentScale = {1, 1};
        show.mapIconScale = {0.5f, 0.25f};
      });
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, near)); }));
  // A radius of 300 over two even bands: 1.5 map units a scene unit in the first.
  EXPECT_NEAR(Icon(view, near)->GetTransform()->Position().y, 75, 1e-3f) << "it arrives where its tracker is";
  // Disabling drops the icons and the initialized state, so enabling has to load and place them
  // anew.
  view->SetEnabled(false);
  EXPECT_FALSE(view->Initialized());
  EXPECT_FALSE(view->Icons());
  view->SetEnabled(true);
  EXPECT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, near)); }));
  MiniMapTrackerManager::UnregisterTracker(near);
}

// A tracker that comes back while its first icon is still loading gets one icon, not two.
TEST_F(MiniMapIcons, ATrackerShownTwiceWhileItsIconLoadsKeepsOneIcon) {
  Scene::SetActive(Scene::Create("home"));
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  MiniMapTrackerManager::RegisterTracker(near);
  const Ptr<MiniMapShow> view = View();
  // No frame is stepped between making the view and this pair of calls, so the first load is still
  // open when the second is asked for.
  MiniMapTrackerManager::UnregisterTracker(near);
  MiniMapTrackerManager::RegisterTracker(near);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, near)); }));
  Step(3);
  // Both counts are needed: a second icon could take the first one's place in the map and leave
  // that one behind as a child.
  EXPECT_EQ(view->Icons()->Size(), 1u);
  EXPECT_EQ(view->Owner()->ChildCount(), 1);
  MiniMapTrackerManager::UnregisterTracker(near);
}

// On a change of scene the scene map drops the icons of the scene left and shows the trackers of the new one.
TEST_F(MiniMapIcons, ASceneMapRedrawsForTheNewSceneOnASceneChange) {
  Scene::SetActive(Scene::Create("home"));
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  const Ptr<FixedTracker> away = Tracker({10, 0, 0});
  away->Owner()->MoveToScene(elsewhere);
  MiniMapTrackerManager::RegisterTracker(near);
  MiniMapTrackerManager::RegisterTracker(away);
  const Ptr<MiniMapSceneShow> view =
      SceneObject::Create("Map")->AddComponent<MiniMapSceneShow>([](MiniMapSceneShow& show) {
        show.itemTemplate = "icon";
        show.segmentSceneDistance = 100;
        show.mapSegmentScale = {1, 1};
        show.mapIconScale = {0.5f, 0.25f};
      });
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, near)); }));
  const Weak<SceneObject> first = Icon(view, near);
  EXPECT_FALSE(Icon(view, away));

  // The active scene is switched before the change is announced, because the view then picks the
  // trackers that belong to the active scene.
  Scene::SetActive(elsewhere);
  SceneManager::SceneChange();
  EXPECT_FALSE(Icon(view, near));
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, away)); }));
  EXPECT_FALSE(first) << "the icon of the scene left is destroyed";
  EXPECT_EQ(view->Icons()->Size(), 1u);
  MiniMapTrackerManager::UnregisterTracker(near);
  MiniMapTrackerManager::UnregisterTracker(away);
}

// An icon whose template holds a helper is told its type and scale there, on arrival and as its tracker moves.
TEST_F(MiniMapIcons, AnIconWithAHelperIsToldItsTypeAndScaleThroughIt) {
  // Replaces the fixture's bare template, so it has to be written before a view loads it. The
  // helper's fields name the children that hold its storages.
  content.Write("icon.template", R"({"components": {"MiniMapItemHelper": {"mapItemTypeStorage": "Type",
      "spriteTidStorage": "Tid", "localScaleStorage": "Scale"}},
    "children": {"Type": {"components": {"DPStorageForInt64": {}}}, "Tid": {"components": {"DPStorageForInt64": {}}},
      "Scale": {"components": {"DPStorageForVector2": {}}}}})");
  Scene::SetActive(Scene::Create("home"));
  const Ptr<FixedTracker> near = Tracker({0, 50, 0});
  near->type = MiniMapInfoTypeTableCode::PORTAL;
  MiniMapTrackerManager::RegisterTracker(near);
  const auto told = [](Ptr<SceneObject> icon) {
    const Ptr<MiniMapItemHelper> helper = icon->FindComponent<MiniMapItemHelper>();
    const Ptr<DPStorageForInt64> type = helper->mapItemTypeStorage;
    const Ptr<DPStorageForVector2> scale = helper->localScaleStorage;
    return std::pair(Cast<Int64>(type->Value())->Value(), Cast<Vector2>(scale->Value())->Value().x);
  };

  const Ptr<MiniMapShow> banded = View();
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(banded, near)); }));
  // 50 is halfway through the first band, so the scale is halfway from 1 to 0.5. Being exact
  // floats, 0.75 and 0.5 can be compared with ==.
  EXPECT_EQ(told(Icon(banded, near)), std::pair(MiniMapInfoTypeTableCode::PORTAL, 0.75f));
  near->vector = {0, 100, 0};
  near->OnPositionChanged()(near, {});
  EXPECT_EQ(told(Icon(banded, near)).second, 0.5f);
  EXPECT_FLOAT_EQ(Icon(banded, near)->GetTransform()->LocalScale().x, 1) << "scaled through the helper instead";
  // Takes the first view's icons away before the scene map is tried with the same tracker.
  banded->SetEnabled(false);

  near->vector = {0, 50, 0};
  const Ptr<MiniMapSceneShow> view =
      SceneObject::Create("Map")->AddComponent<MiniMapSceneShow>([](MiniMapSceneShow& show) {
        show.itemTemplate = "icon";
        show.segmentSceneDistance = 100;
        show.mapSegmentScale = {1, 1};
        show.mapIconScale = {0.5f, 0.25f};
      });
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(Icon(view, near)); }));
  Step();
  // The scene map's first band also spans 100 scene units and ends at a scale of 0.5, hence 0.75
  // again, although its radius is stretched by 1.5.
  EXPECT_EQ(told(Icon(view, near)), std::pair(MiniMapInfoTypeTableCode::PORTAL, 0.75f));
  MiniMapTrackerManager::UnregisterTracker(near);
}

}  // namespace
}  // namespace project
