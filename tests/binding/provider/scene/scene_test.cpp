/*
 * Checks providers that read the scene: trigger overlaps, object and camera positions, and the
 * directions a scroll view can still go. The tests read a provider's Value first, then move or
 * destroy objects or raise a scroll event, and look again after whatever physics or frame step is
 * due. Handlers on OnSetEvent count assignments, which shows that a value was left alone and not
 * merely rewritten with the same content.
 */
#include "binding/common.h"
#include "binding/provider/provider_test.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/render/components/camera.h"
#include "display/ui/widgets/scroll_rect.h"

namespace binding {
namespace {

using SceneProviders = BindingTest;

TEST_F(SceneProviders, ATriggerIsTrueUntilItsLastMatchLeaves) {
  auto circle = [](std::string tag) {
    auto object = SceneObject::Create(tag);
    object->SetTag(tag);
    object->AddComponent<PhysicsBody>();
    object->AddComponent<CircleCollider>()->SetTrigger(true);
    return object;
  };
  auto inside = AddBound("DPTriggerEnter2DForTag", {{"tag", "Player"}}, circle("Zone"));
  EXPECT_FALSE(Shown<Boolean>(inside));
  auto first = circle("Player"), second = circle("Player");
  // The dog overlaps the zone as well, so it would keep the trigger true after both players are
  // gone if tags were ignored.
  circle("Dog");
  Physics::Step(kFrameSeconds);
  int assigned = 0;
  // The event belongs to the class and not to one object, so the handler counts only assignments
  // to this provider's own value.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, inside->Value()); });
  DestroyNow(first);
  EXPECT_TRUE(Shown<Boolean>(inside));
  EXPECT_EQ(assigned, 0) << "while another match stays, the value is left as it is";
  second->GetTransform()->SetPosition({50, 0, 0});
  Physics::Step(kFrameSeconds);
  EXPECT_FALSE(Shown<Boolean>(inside));

  // Or a collider whose object has a component of that class, named after its module; a class that nobody knows, or
  // a name without the module, matches nothing.
  const auto near = [&](std::string_view typeName, std::string name) {
    return AddBound("DPTriggerEnter2DForComponent", {{"targetTypeName", std::string(typeName)}}, circle(name));
  };
  auto withCamera = near("engine|Engine.Camera", "Lens"), unknown = near("engine|Nothing", "Void"),
       bare = near("Engine.Camera", "Bare");
  EXPECT_FALSE(Shown<Boolean>(withCamera) || Shown<Boolean>(unknown) || Shown<Boolean>(bare));
  circle("Player")->AddComponent<Camera>();
  Physics::Step(kFrameSeconds);
  EXPECT_TRUE(Shown<Boolean>(withCamera));
  EXPECT_FALSE(Shown<Boolean>(unknown) || Shown<Boolean>(bare));
}

TEST_F(SceneProviders, PositionsFollowTheirObjectAndTheCamera) {
  auto camera = SceneObject::Create("Camera");
  camera->SetTag(std::string(Camera::kMainTag));
  camera->AddComponent<Camera>();
  auto child = SceneObject::Create("Child", camera);
  child->GetTransform()->SetLocalPosition({1, 0, 0});
  auto local = AddBound("DPLocalPosition", {}, child), world = AddBound("DPPosition", {}, child);
  auto following = AddBound("DPPositionForScreenCenter", {{"autoFlush", true}}),
       still = AddBound("DPPositionForScreenCenter");
  for (auto each : {local, world, following, still}) each->Value();

  // The child sits at (1, 0, 0) below the camera, so this move takes it to (3, 3, -10) in the
  // world while its local position stays. The centre takes the camera's x and y, with z at 0.
  camera->GetTransform()->SetPosition({2, 3, -10});
  Step();
  EXPECT_EQ(Shown<Vector3>(local), (Vec3{1, 0, 0}));
  EXPECT_EQ(Shown<Vector3>(world), (Vec3{3, 3, -10}));
  EXPECT_EQ(Shown<Vector3>(following), (Vec3{2, 3, 0}));
  // Without autoFlush the centre keeps what its first read gave, when the camera was at the
  // origin.
  EXPECT_EQ(Shown<Vector3>(still), Vec3());
}

TEST_F(SceneProviders, APositionTakesOnlyAMoveAboveTheLeastDistance) {
  auto object = SceneObject::Create("Object");
  auto world = AddBound("DPPosition", {}, object);
  world->Value();
  auto centre = AddBound("DPPositionForScreenCenter", {{"autoFlush", true}});
  centre->Value();
  int assigned = 0, centred = 0;
  const Subscription sets = Vector3::OnSetEvent.Subscribe([&](Ptr<ObjectOf<Vec3>> target, Vec3, Vec3) {
    assigned += Same(target, world->Value());
    centred += Same(target, centre->Value());
  });
  object->GetTransform()->SetPosition({0.000001f, 0, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(world).x, 0.0f) << "too small a move to be written";
  EXPECT_EQ(assigned, 0) << "nor assigned";
  EXPECT_EQ(centred, 0) << "without a main camera the centre is left as it is";
  object->GetTransform()->SetPosition({0.001f, 0, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(world).x, 0.001f);
  EXPECT_EQ(assigned, 1);
}

TEST_F(SceneProviders, AScrollViewSaysWhereItCanGo) {
  auto view = SceneObject::Create("View")->AddComponent<display::ScrollRect>();
  view->horizontal = false;
  auto directions = [&](Vec2 position) {
    std::vector<Ptr<DataProvider>> providers;
    for (std::string direction : {"Down", "Up", "Left", "Right"}) {
      providers.push_back(AddBound("DPScrollViewCanScrollTo" + direction, {{"scrollRect", view}}));
      providers.back()->Value();
    }
    view->OnValueChanged.Raise(position);
    std::string flags;
    for (auto provider : providers) flags += Shown<Boolean>(provider) ? 'y' : '-';
    return flags;
  };
  // Flags stand in the order down, up, left, right. At y = 0 the view is at its bottom and can
  // only go up; sideways is off although x = 0.5 is in the middle.
  EXPECT_EQ(directions({0.5f, 0}), "-y--");
  view->horizontal = true;
  // Even 0.0001 above the bottom frees the way down, and x = 1 is the right end, so only right is
  // closed.
  EXPECT_EQ(directions({1, 0.0001f}), "yyy-");
  EXPECT_EQ(directions({0, 1}), "y--y");
}

}  // namespace
}  // namespace binding
