/*
 * Tests providers that tell what a camera sees, which entities a scene shows and where the landing
 * boat is bound. The fixture fills a small scripted world, logs in and steps a frame before a test
 * binds a provider. One test moves line renderers around the edge of the camera's view, and the
 * other reads entity lists and the boat's two scene ids. After an input changes, a Step() has to
 * pass before the provider is read again.
 */
#include "display/render/components/camera.h"
#include "display/render/components/line_renderer.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/player_control/landing_boat_manager.h"
#include "project/player_control/player_control_manager.h"
#include "world_fixture.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;

class SceneView : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
entity Hut = 301
entity Tree = 302
table SceneTable
  5
)",
                    {&TypeOf<PlayerControlManager>(), &TypeOf<LandingBoatManager>()});
    // For scene 5 only 11 and 12 qualify: 13 is there but hidden, and 14 is shown but in scene 6.
    for (const auto& [uid, kind, scene, shown] : std::vector<std::tuple<Uid, Tid, int64_t, bool>>{
             {11, 301, 5, true}, {12, 302, 5, true}, {13, 301, 5, false}, {14, 301, 6, true}}) {
      LoggedInEntity(uid, kind, {{Prop::SCENE_TID, Int64::New(scene)}, {Prop::SHOW_IN_SCENE, Boolean::New(shown)}});
    }
    // This entity has no SHOW_IN_SCENE at all, and the lists expected for scene 5 leave it out
    // just like a hidden one.
    LoggedInEntity(15, 301, {{Prop::SCENE_TID, Int64::New(5)}});
    LogIn();
    Step();
  }
  /// A line one unit long from x to the right, at height 0, in world space.
  static Ptr<LineRenderer> LineFrom(float x) {
    const Ptr<LineRenderer> line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPoints({{x, 0, 0}, {x + 1, 0, 0}});
    return line;
  }
  static std::vector<int64_t> Uids(Ptr<DataProvider> provider) {
    std::vector<int64_t> uids;
    for (const Ref<Entity>& entity : Cast<List<Entity>>(provider->Value())->Value()) uids.push_back(entity->Uid());
    return uids;
  }
};

TEST_F(SceneView, ARendererIsInViewWhileItsBoundsTouchTheCamerasScaledView) {
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  const Ptr<Camera> camera = view->AddComponent<Camera>();
  Step();
  const float halfWidth = camera->orthographicSize * camera->Aspect();
  const Ptr<LineRenderer> moving = LineFrom(halfWidth + 0.3f);
  const auto inView = AddBound("DPInViewForRenderer", {{"renderer", Ref<Component>(moving)}});
  // With rangeCamera at one half the edge moves in to halfWidth * 0.5, and this line starts 0.3
  // beyond it.
  const auto halved = AddBound("DPInViewForRenderer", {{"renderer", Ref<Component>(LineFrom(halfWidth * 0.5f + 0.3f))},
                                                       {"rangeCamera", Vec2{0.5f, 0.5f}}});
  // The line runs from halfWidth + 0.4 to halfWidth + 1.4. Doubled about its centre at halfWidth +
  // 0.9 it starts at halfWidth - 0.1, just inside the edge.
  const auto doubled = AddBound(
      "DPInViewForRenderer", {{"renderer", Ref<Component>(LineFrom(halfWidth + 0.4f))}, {"rangeRenderer", Vec2{2, 1}}});
  const auto none = AddBound("DPInViewForRenderer");
  EXPECT_FALSE(Shown<Boolean>(inView));
  EXPECT_FALSE(Shown<Boolean>(halved));
  EXPECT_TRUE(Shown<Boolean>(doubled)) << "twice as wide reaches back into view";
  EXPECT_TRUE(Shown<Boolean>(none));
  // Frames that change nothing assign nothing: each assignment, even of the same value, is announced.
  int assigned = 0;
  // The event covers Boolean objects in general, so the handler counts only those that are the
  // current value of one of the four providers.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool) {
    for (const auto& provider : {inView, halved, doubled, none}) assigned += Same(target, provider->Value());
  });
  Step();
  Step();
  EXPECT_EQ(assigned, 0);
  moving->SetPoints({{halfWidth - 0.3f, 0, 0}, {halfWidth + 0.7f, 0, 0}});
  Step();
  EXPECT_TRUE(Shown<Boolean>(inView));
  // In x the line is back at the middle of the view, so only its height of 20 can put it outside.
  moving->SetPoints({{0, 20, 0}, {1, 20, 0}});
  Step();
  EXPECT_FALSE(Shown<Boolean>(inView));
  DestroyNow(view);
  Step();
  EXPECT_TRUE(Shown<Boolean>(inView)) << "no camera";
}

TEST_F(SceneView, EntitiesShownInASceneAndTheLandingBoatsTrip) {
  const Ref<Int64> scene = Int64::New(5);
  // Kind 301 narrows the list to 11; without entityTid, 12 of kind 302 is listed too.
  const auto huts =
      AddBound("DPIsEntitiesShowInCurrentScene", {{"sceneTidProvider", Given(scene)}, {"entityTid", int64_t{301}}});
  const auto all = AddBound("DPIsEntitiesShowInCurrentScene", {{"sceneTidProvider", Given(scene)}});
  const auto unknown = AddBound("DPIsEntitiesShowInCurrentScene", {{"sceneTidProvider", Given(Int64::New(6))}});
  EXPECT_EQ(Uids(huts), (std::vector<int64_t>{11}));
  EXPECT_EQ(Uids(all), (std::vector<int64_t>{11, 12}));
  EXPECT_FALSE(unknown->Value()) << "a scene without a row";

  const auto target = AddBound("DPLandingBoatSceneId");
  const auto start = AddBound("DPLandingBoatStartSceneId");
  const Ptr<LandingBoatManager> boat = LandingBoatManager::Instance();
  ASSERT_TRUE(boat);
  EXPECT_EQ(Shown<Int64>(target), 0);
  // Start and target get different ids, so a provider that read the wrong one would fail below.
  boat->SetLandingStartSceneId(3);
  boat->SetLandingSceneId(4);
  boat->LandingSceneChanged();
  Step();
  EXPECT_EQ(Shown<Int64>(target), 4);
  EXPECT_EQ(Shown<Int64>(start), 3);
}

}  // namespace
}  // namespace project
