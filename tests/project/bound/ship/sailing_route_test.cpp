#include "project/bound/ship/sailing_route.h"
#include "project/common.h"

#include "base/system/files.h"
#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/rect_transform.h"
#include "engine/assets/scenes.h"
#include "engine/device/device.h"
#include "forms/ui_extension/scroll_rect.h"
#include "forms/ui_extension/scroll_view_for_free.h"
#include "project/ui/holders/scene_holders.h"
#include "project/ui/widgets/lines.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::AddListening;
using binding::Given;

class SailingRoutes : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", "");
    line = SceneObject::Create("Line")->AddComponent<LineForDummy>();
  }
  /// An island's marker, 100 units square, centred at `at`.
  Ptr<SailingLineAcceptor> Marker(Vec2 at, Vec2i grid, int64_t island) {
    const Ptr<SceneObject> object = SceneObject::Create("Marker");
    const Ptr<RectTransform> rect = object->AddComponent<RectTransform>();
    rect->SetSizeDelta({100, 100});
    rect->SetPosition({at.x, at.y, 0});
    return object->AddComponent<SailingLineAcceptor>([&](SailingLineAcceptor& made) {
      made.targetLine = line;
      made.islandDataProvider = Given(Int64::New(island));
      made.islandPositionDataProvider = Given(Vector2Int::New(grid));
    });
  }

  Ptr<LineForDummy> line;
};

TEST_F(SailingRoutes, TheStoredRouteHasFourDecimalsAndABadOneReadsEmpty) {
  const std::string text = SailingRoute::Write({{12.5f, -3.25f}, {0, 1}});
  EXPECT_EQ(text, R"(["{\"x\": 12.5000, \"y\": -3.2500}","{\"x\": 0.0000, \"y\": 1.0000}"])");
  EXPECT_EQ(SailingRoute::Read(text), (std::vector<Vec2>{{12.5f, -3.25f}, {0, 1}}));
  for (const char* bad : {"", "not json", "[1, 2]", R"(["{\"x\": 1}"])", R"({"x": 1, "y": 2})"}) {
    EXPECT_TRUE(SailingRoute::Read(bad).empty()) << bad;
  }
}

TEST_F(SailingRoutes, TheTargetIsTheFirstRegisteredMarkerOverTheOriginButNeverTheOwnIsland) {
  const Ptr<SailingLineAcceptor> own = Marker({0, 0}, {1, 1}, 10);
  const Ptr<SailingLineAcceptor> first = Marker({10, 0}, {2, 2}, 20);
  Marker({-10, 0}, {3, 3}, 30);
  Marker({500, 0}, {4, 4}, 40);
  StepFrames(1);
  SailingLineAcceptor::Register(line, first);  // twice: it keeps its place
  SailingLineAcceptor::Register(nullptr, first);
  SailingLineAcceptor::Unregister(nullptr, first);
  EXPECT_EQ(SailingLineAcceptor::AcceptorsOf(line)->size(), 4u);
  EXPECT_TRUE(Same(SailingRoute::TargetOf(line, Vec2i{1, 1}), first));
  EXPECT_TRUE(Same(SailingRoute::TargetOf(line, std::nullopt), own));
  first->SetEnabled(false);
  EXPECT_EQ(SailingLineAcceptor::AcceptorsOf(line)->size(), 3u);
  EXPECT_EQ(SailingLineAcceptor::AcceptorsOf(line)->at(1)->islandDataProvider->Value()->ToString(), "30");
  const Ptr<LineForDummy> other = SceneObject::Create("Other")->AddComponent<LineForDummy>();
  EXPECT_FALSE(SailingLineAcceptor::AcceptorsOf(other));
  EXPECT_FALSE(SailingRoute::TargetOf(other, std::nullopt));
}

TEST_F(SailingRoutes, AFreshStartKeepsTheMarkersOfAMapLeftOpen) {
  // A sea map open through the return to the login screen plans on after the next login with the same markers.
  const Ptr<SailingLineAcceptor> kept = Marker({0, 0}, {1, 1}, 10);
  const Ptr<SailingLineAcceptor> gone = Marker({10, 0}, {2, 2}, 20);
  StepFrames(1);
  DestroyNow(gone->Owner());
  base::FreshStart::Raise();
  ASSERT_TRUE(SailingLineAcceptor::AcceptorsOf(line));
  EXPECT_EQ(SailingLineAcceptor::AcceptorsOf(line)->size(), 1u);
  EXPECT_TRUE(Same(SailingRoute::TargetOf(line, std::nullopt), kept));
}

TEST_F(SailingRoutes, AResetDrawsAStraightRouteToTheChosenIslandOrGoesBackToTheStart) {
  const auto position = AddBound<binding::DPStorageForVector2Int>("DPStorageForVector2Int");
  const auto island = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  const auto distance = AddBound<binding::DPStorageForDouble>("DPStorageForDouble");
  const auto points = AddBound<binding::DPStorageForList>(
      "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Vector2>>().FullName()}});
  for (const Ptr<DataProvider>& each :
       std::vector<Ptr<DataProvider>>{position.Get(), island.Get(), distance.Get(), points.Get()}) {
    each->Value();
  }
  const auto reset =
      AddBound<DataRenderer>("DRSailingLineReset", {{"targetLine", Ptr<Component>(line)},
                                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                                    {"targetPositionStorage", Ptr<Component>(position)},
                                                    {"targetIslandStorage", Ptr<Component>(island)},
                                                    {"targetDistanceStorage", Ptr<Component>(distance)},
                                                    {"pointsStorage", Ptr<Component>(points)},
                                                    {"positionScale", 2.f}});
  Settle();
  const std::vector<Vec2> start{{5, 5}, {9, 9}};
  line->ResetLine(&start);
  position->SetValue(Vec2i{4, 5});
  island->SetValue(7);
  reset->Do();
  EXPECT_EQ(line->Points(), (std::vector<Vec2>{{5, 5}, {11, 13}}));
  EXPECT_DOUBLE_EQ(binding::Shown<Double>(distance), 5);
  for (const int64_t none : {0, -1}) {  // no island chosen
    island->SetValue(7);
    reset->Do();
    island->SetValue(none);
    reset->Do();
    EXPECT_EQ(line->Points(), (std::vector<Vec2>{{5, 5}})) << none;
    EXPECT_DOUBLE_EQ(binding::Shown<Double>(distance), 0);
    EXPECT_EQ(Cast<ICollectionList>(points->Value())->Count(), 1);
  }
}

// The planner of the island the ship lies at, reopened: it shows the committed route again where the island now
// stands, or a straight one to the voyage's target when the stored one has no way in it.
// A stored route is written out in the background at once: a game that ends without closing still keeps it.
TEST_F(SailingRoutes, AStoredRouteReachesTheFileWithoutWaitingForTheEnd) {
  SailingRoute::Save({{123.5f, -7.25f}});
  const Path file = engine::Device::DataFolder() / "preferences.json";
  EXPECT_TRUE(WaitUntil([&] { return ReadFileIfExists(file).value_or("").find("123.5") != std::string::npos; }));
}

TEST_F(SailingRoutes, ThePlannerRestoresTheStoredRouteOrAStraightOneToTheTarget) {
  struct Case {
    std::vector<Vec2> stored;
    bool target;
    std::vector<Vec2> shown;  // relative to the island
  };
  for (const auto& [stored, target, shown] : {
           Case{{{1, 2}, {7, 9}}, true, {{1, 2}, {7, 9}}},
           Case{{{3, 3}}, true, {{0, 0}, {6, 8}}},  // (4, 5) from (1, 1), two line units to a grid unit
           Case{{}, true, {{0, 0}, {6, 8}}},        // or none
           Case{{{1, 2}, {7, 9}}, false, {}},       // with no voyage to go by, nothing
       }) {
    SCOPED_TRACE(testing::PrintToString(stored));
    SailingRoute::Save(stored);
    const auto points = AddBound<binding::DPStorageForList>(
        "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Vector2>>().FullName()}});
    const auto sailing = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    points->Value();
    sailing->Value();
    sailing->SetValue(true);
    const Ptr<SceneObject> island = SceneObject::Create("Island");
    island->GetTransform()->SetPosition({10, 20, 0});
    const auto planner = AddBound<DataRenderer>("DRSailingLine",
                                                {{"dataProvider", Given(Vector2Int::New(Vec2i{1, 1}))},
                                                 {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                                 {"targetLine", Ptr<Component>(line)},
                                                 {"targetStateStorage", Ptr<Component>(sailing)},
                                                 {"pointsStorage", Ptr<Component>(points)},
                                                 {"positionScale", 2.f}},
                                                island);
    if (target) binding::SetField(*planner, "targetPositionDataProvider", Given(Vector2Int::New(Vec2i{4, 5})));
    ASSERT_TRUE(StepUntil([&] { return planner->Initialized(); }));
    EXPECT_EQ(Cast<ICollectionList>(points->Value())->Count(), 0) << "the map is laid out only after its first frame";
    Settle();
    Step(2);
    std::vector<Vec2> restored;
    for (const Ref<Object>& each : *Cast<ICollectionList>(points->Value()))
      restored.push_back(Cast<Vector2>(each)->Value() - Vec2{10, 20});
    EXPECT_EQ(restored, shown);
    DestroyNow(island);
  }
}

/// The planner of the island at (1, 1), which the ship lies at, on a sea map with no items: a drag of the map by d
/// draws from -d.
class SeaMap : public SailingRoutes {
 protected:
  void SetUp() override {
    SailingRoutes::SetUp();
    content.Write("sea.scene", R"({"objects": {"Map": {"components": {"RectTransform": {"sizeDelta": [700, 300]},
        "Orvanta.UI.ScrollRect": {"content": "Content", "inertia": false, "movement": "Unrestricted"},
        "Orvanta.UI.ScrollView": {"m_Item": "Content/Item"}},
      "children": {"Content": {"components": {"RectTransform": {"sizeDelta": [700, 300]}},
                               "children": {"Item": {"components": {"RectTransform": {}}}}},
                   "Planner": {}}}}})");
    map = Scenes::Load("sea")->Roots().front();
    sailing = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    committed = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    sailing->Value();
    committed->Value();
    own = Given(Vector2Int::New(Vec2i{1, 1}));
    Marker({500, 0}, {4, 4}, 40);  // far from the middle of the view
  }
  void AddPlanner() {
    planner = AddBound<DataRenderer>("DRSailingLine",
                                     {{"dataProvider", own},
                                      {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                      {"targetLine", Ptr<Component>(line)},
                                      {"targetStateStorage", Ptr<Component>(sailing)},
                                      {"targetDoStateStorage", Ptr<Component>(committed)}},
                                     map->FindChild("Planner"));
    Settle();
  }
  /// The player drags the map, and the view reports it.
  void Drag(Vec2 by) {
    const Ptr<RectTransform> moved = RectTransform::Of(map->FindChild("Content"));
    moved->SetAnchoredPosition(moved->AnchoredPosition() + by);
    Step(2);
  }

  engine::TempContent content;
  Ptr<SceneObject> map;
  Ptr<binding::DPStorageForBool> sailing, committed;
  Ptr<DataProvider> own;
  Ptr<DataRenderer> planner;
};

TEST_F(SeaMap, ADragDrawsFromTheIslandOnlyWhenTheIslandIsOnTheMap) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    // The island's own marker gives its place by the planner's own provider.
    const Ptr<SailingLineAcceptor> marker = listed ? Marker({-500, 0}, {1, 1}, 10) : nullptr;
    if (marker) marker->islandPositionDataProvider = own;
    AddPlanner();
    Drag({-50, 0});
    EXPECT_EQ(line->Points(), (std::vector<Vec2>{listed ? Vec2{0, 0} : Vec2{50, 0}}));
    DestroyNow(planner);
    if (marker) DestroyNow(marker->Owner());
    Drag({50, 0});
    line->ResetLine(nullptr);
  }
}

// The ship's own island under the middle is no target: the plan names none, as over open water.
TEST_F(SeaMap, TheOwnIslandUnderTheMiddleIsNoTarget) {
  const Ptr<SailingLineAcceptor> marker = Marker({0, 0}, {1, 1}, 10);
  marker->islandPositionDataProvider = own;
  const auto island = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  island->SetValue(7);
  planner = AddBound<DataRenderer>("DRSailingLine",
                                   {{"dataProvider", own},
                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                    {"targetLine", Ptr<Component>(line)},
                                    {"targetIslandStorage", Ptr<Component>(island)},
                                    {"targetStateStorage", Ptr<Component>(sailing)},
                                    {"targetDoStateStorage", Ptr<Component>(committed)}},
                                   map->FindChild("Planner"));
  Settle();
  Drag({0.5f, 0});
  EXPECT_EQ(binding::Shown<Int64>(island), -1);
}

// A map shown again initialises its bindings over several frames, and the view may have reported where it stands before
// the planner listens: the planner takes the plan from the view as it stands, not the one kept from the last time the
// map was open. While a voyage runs, the plan is the voyage's.
TEST_F(SeaMap, APlannerThatBeginsAfterTheViewLastReportedTakesThePlanFromTheView) {
  // The markers of the ship's island and of another, one of them or neither under the middle of the view.
  constexpr Vec2 kMiddle{}, kAside{-500, 0}, kAbove{0, 500};
  struct Case {
    const char* under;
    Vec2 home, other;
    bool voyage;
    int64_t plan;
  };
  for (const auto& [under, homeAt, otherAt, voyage, plan] :
       {Case{"the ship's island", kMiddle, kAbove, false, -1}, Case{"another island", kAside, kMiddle, false, 30},
        Case{"open water", kAside, kAbove, false, -1}, Case{"the ship's island", kMiddle, kAbove, true, 7}}) {
    SCOPED_TRACE(under + std::string(voyage ? ", under way" : ""));
    const Ptr<SailingLineAcceptor> home = Marker(homeAt, {1, 1}, 10);
    home->islandPositionDataProvider = own;
    const Ptr<SailingLineAcceptor> other = Marker(otherAt, {3, 2}, 30);
    const auto island = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
    island->SetValue(7);  // the plan of the last time
    sailing->SetValue(voyage);
    committed->SetValue(voyage);
    Step(2);  // the view has reported, and does not move again
    planner = AddBound<DataRenderer>("DRSailingLine",
                                     {{"dataProvider", own},
                                      {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                      {"targetLine", Ptr<Component>(line)},
                                      {"targetIslandStorage", Ptr<Component>(island)},
                                      {"targetStateStorage", Ptr<Component>(sailing)},
                                      {"targetDoStateStorage", Ptr<Component>(committed)}},
                                     map->FindChild("Planner"));
    Settle();
    EXPECT_EQ(binding::Shown<Int64>(island), plan);
    DestroyNow(planner);
    DestroyNow(home->Owner());
    DestroyNow(other->Owner());
  }
}

// Reopened while a voyage that it committed runs, the planner keeps the route it drew; reopened with none under way,
// it lets the drawing go.
TEST_F(SeaMap, ReopenedDuringTheVoyageItKeepsTheRouteItDrew) {
  AddPlanner();
  for (const bool voyage : {true, false}) {
    SCOPED_TRACE(voyage);
    Drag({-50, 0});
    ASSERT_EQ(line->Points().size(), 1u);
    planner->SetEnabled(false);
    sailing->SetValue(voyage);
    committed->SetValue(true);
    planner->SetEnabled(true);
    Settle();
    EXPECT_EQ(line->Points().size(), voyage ? 1u : 0u);
    sailing->SetValue(false);
    Drag({50, 0});
  }
}

// The voyage's start commits the drawn route: it ends at the target's point, is kept for a later map, and says so.
TEST_F(SeaMap, StartingTheVoyageCommitsTheRouteToTheTarget) {
  Marker({0, 0}, {3, 2}, 30);  // under the middle of the view
  const Ref<Boolean> start = Boolean::New(false);
  const auto target = AddBound<binding::DPStorageForVector2Int>("DPStorageForVector2Int");
  target->Value();
  SailingRoute::Save({});
  planner = AddBound<DataRenderer>("DRSailingLine",
                                   {{"dataProvider", own},
                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                    {"startSailingDataProvider", Given(start)},
                                    {"targetLine", Ptr<Component>(line)},
                                    {"targetPositionStorage", Ptr<Component>(target)},
                                    {"targetStateStorage", Ptr<Component>(sailing)},
                                    {"targetDoStateStorage", Ptr<Component>(committed)}},
                                   map->FindChild("Planner"));
  planner->OpenEventListen();
  Settle();
  const std::vector<Vec2> drawn{{0, 0}, {10, 0}};
  line->ResetLine(&drawn);
  committed->SetValue(false);
  OnWorker([&] { start->SetValue(true); });
  Settle();
  EXPECT_EQ(binding::Shown<Vector2Int>(target), (Vec2i{3, 2}));
  EXPECT_EQ(line->Points(), (std::vector<Vec2>{{0, 0}, {10, 0}, {2, 1}}));  // (3, 2) from (1, 1)
  EXPECT_EQ(SailingRoute::Load().size(), 3u);
  EXPECT_TRUE(binding::Shown<Boolean>(committed));
  // Only the rise starts a voyage: taking the flag down commits nothing.
  committed->SetValue(false);
  OnWorker([&] { start->SetValue(false); });
  Settle();
  EXPECT_FALSE(binding::Shown<Boolean>(committed));
  EXPECT_EQ(line->Points(), (std::vector<Vec2>{{0, 0}, {10, 0}, {2, 1}}));
}

// A voyage started in the middle of a drag: the drawing ends as the ship sets off, and the committed route stays shown.
TEST_F(SeaMap, TheVoyageThatADragCommitsKeepsItsRouteAsItSetsOff) {
  Marker({0, 0}, {3, 2}, 30);  // under the middle of the view
  const Ref<Boolean> start = Boolean::New(false);
  const auto target = AddBound<binding::DPStorageForVector2Int>("DPStorageForVector2Int");
  const auto points = AddBound<binding::DPStorageForList>(
      "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Vector2>>().FullName()}});
  target->Value();
  points->Value();
  planner = AddBound<DataRenderer>("DRSailingLine",
                                   {{"dataProvider", own},
                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                    {"startSailingDataProvider", Given(start)},
                                    {"targetLine", Ptr<Component>(line)},
                                    {"targetPositionStorage", Ptr<Component>(target)},
                                    {"targetStateStorage", Ptr<Component>(sailing)},
                                    {"targetDoStateStorage", Ptr<Component>(committed)},
                                    {"pointsStorage", Ptr<Component>(points)}},
                                   map->FindChild("Planner"));
  planner->OpenEventListen();
  Settle();
  Drag({-50, 0});
  const std::vector<Vec2> drawn{{0, 0}, {10, 0}};
  line->ResetLine(&drawn);
  OnWorker([&] { start->SetValue(true); });
  Settle();
  ASSERT_EQ(Cast<ICollectionList>(points->Value())->Count(), 3) << "committed";
  sailing->SetValue(true);
  Settle();
  EXPECT_TRUE(line->Points().empty()) << "the drawing is over";
  EXPECT_EQ(Cast<ICollectionList>(points->Value())->Count(), 3);
}

/// A chart of 700 x 300 whose content the renderer under test fills the view with while `full` is true; the content is
/// held where it is put.
class SeaMapFullScreen : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    const Ptr<SceneObject> chart = SceneObject::Create("Chart");
    chart->AddComponent<RectTransform>()->SetSizeDelta({700, 300});
    scroll = chart->AddComponent<forms::ScrollRect>();
    content = SceneObject::Create("Content", chart)->AddComponent<RectTransform>();
    scroll->content = content;
    view = chart->AddComponent<forms::ScrollViewForFree>();
    full = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    renderer = AddListening("DRSailingScrollRectContentFullScreen", {{"isFullDataProvider", Ptr<DataProvider>(full)},
                                                                     {"scrollViewForFree", Ptr<Component>(view)}});
    Step(2);
    TakeErrors();               // a chart without items to lay out
    scroll->SetEnabled(false);  // holds the content where it is put
  }

  Ptr<forms::ScrollRect> scroll;
  Ptr<RectTransform> content;
  Ptr<forms::ScrollViewForFree> view;
  Ptr<binding::DPStorageForBool> full;
  Ptr<DataRenderer> renderer;
};

TEST_F(SeaMapFullScreen, TheChartFillsTheViewThroughLayoutsAndGoesBackWhereItWas) {
  content->SetAnchoredPosition({-300, -200});
  const Vec2 area = content->LocalRect().Size();
  ASSERT_GT(area.x * area.y, 0);

  full->SetValue(true);
  Step(2);
  const Vec3 filling{700 / area.x, 300 / area.y, 0};
  EXPECT_EQ(content->GetTransform()->LocalScale(), filling);
  EXPECT_EQ(content->AnchoredPosition(), (Vec2{1, 1}));
  view->ItemPositionChangedEvent.Raise();
  Step(2);
  EXPECT_EQ(content->GetTransform()->LocalScale(), filling) << "after a layout too";

  full->SetValue(false);
  Step(2);
  EXPECT_EQ(content->GetTransform()->LocalScale(), Vec3::One());
  EXPECT_EQ(content->AnchoredPosition(), (Vec2{-300, -200}));
}

TEST_F(SeaMapFullScreen, HiddenAndShownAgainWhileFullItStillGoesBackWhereItWas) {
  content->SetAnchoredPosition({-300, -200});
  full->SetValue(true);
  Step(2);
  ASSERT_EQ(content->AnchoredPosition(), (Vec2{1, 1}));

  // Switching it off keeps what it saved: it lets go of nothing until it is destroyed.
  renderer->SetEnabled(false);
  Step(2);
  renderer->SetEnabled(true);
  Step(2);
  full->SetValue(false);
  Step(2);
  EXPECT_EQ(content->GetTransform()->LocalScale(), Vec3::One());
  EXPECT_EQ(content->AnchoredPosition(), (Vec2{-300, -200}));
}

// A chart with no height has no scale to fill the view by: it is only moved to the corner.
TEST_F(SeaMapFullScreen, AChartWithNoHeightKeepsItsScale) {
  content->SetSizeDelta({500, 0});
  ASSERT_EQ(content->LocalRect().Size(), (Vec2{500, 0}));

  full->SetValue(true);
  Step(2);
  EXPECT_EQ(content->AnchoredPosition(), (Vec2{1, 1}));
  EXPECT_EQ(content->GetTransform()->LocalScale(), Vec3::One());
}

// The distance is the way drawn, plus the gap from its end to the target's point when that is over half a unit, and
// never less than the straight way between the islands.
TEST_F(SeaMap, TheDistanceAddsTheGapToTheTargetAndIsNeverBelowTheStraightWay) {
  Marker({0, 0}, {3, 2}, 30);  // under the middle of the view, (2, 1) from the ship's island
  const auto distance = AddBound<binding::DPStorageForDouble>("DPStorageForDouble");
  distance->Value();
  planner = AddBound<DataRenderer>("DRSailingLine",
                                   {{"dataProvider", own},
                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                    {"freeSailingDataProvider", Given(Boolean::New(true))},
                                    {"targetLine", Ptr<Component>(line)},
                                    {"targetDistanceStorage", Ptr<Component>(distance)},
                                    {"targetStateStorage", Ptr<Component>(sailing)},
                                    {"targetDoStateStorage", Ptr<Component>(committed)}},
                                   map->FindChild("Planner"));
  planner->OpenEventListen();
  Settle();
  Drag({-50, 0});
  EXPECT_NEAR(binding::Shown<Double>(distance), std::hypot(2.0, 1.0), 1e-4) << "nothing drawn: the straight way";
  Drag({-2.3f, -1});  // to 0.3 short of the target's point
  EXPECT_NEAR(binding::Shown<Double>(distance), std::hypot(2.3, 1.0), 1e-4) << "a gap of 0.3 adds nothing";
  Drag({-27.7f, 1});  // to (80, 0)
  EXPECT_NEAR(binding::Shown<Double>(distance), std::hypot(2.3, 1.0) + std::hypot(27.7, 1.0) + std::hypot(28.0, 1.0),
              1e-3);
}

// Sailing free drops the drawn route: the line and its distance start from nothing.
TEST_F(SeaMap, SailingFreeClearsTheRouteAndItsDistance) {
  Marker({0, 0}, {3, 2}, 30);  // under the middle of the view
  const Ref<Boolean> free = Boolean::New(false);
  const auto distance = AddBound<binding::DPStorageForDouble>("DPStorageForDouble");
  distance->Value();
  planner = AddBound<DataRenderer>("DRSailingLine",
                                   {{"dataProvider", own},
                                    {"currentIslandPosition", Given(Vector2Int::New(Vec2i{1, 1}))},
                                    {"freeSailingDataProvider", Given(free)},
                                    {"targetLine", Ptr<Component>(line)},
                                    {"targetDistanceStorage", Ptr<Component>(distance)},
                                    {"targetStateStorage", Ptr<Component>(sailing)},
                                    {"targetDoStateStorage", Ptr<Component>(committed)}},
                                   map->FindChild("Planner"));
  planner->OpenEventListen();
  Settle();
  Drag({-50, 0});
  ASSERT_EQ(line->Points().size(), 1u);
  ASSERT_GT(binding::Shown<Double>(distance), 0) << "the drag measured a way to the target";
  OnWorker([&] { free->SetValue(true); });
  Settle();
  EXPECT_TRUE(line->Points().empty());
  EXPECT_EQ(binding::Shown<Double>(distance), 0);
}

}  // namespace
}  // namespace project
