/*
 * Checks objects that fly to a receptor chosen by key and end on arrival, either back in their
 * pool or destroyed. In each frame an object covers a fraction f of the distance left: velocity
 * times the time flown, over that distance; at 1 or more it has arrived. Tests that check a
 * position step the clock by 0.25 seconds to make f exact. Receptors may stand in the world or in
 * the interface, where the main camera decides the point.
 */
#include "project/ui/object_fly_effect.h"
#include "display/render/components/camera.h"
#include "engine/scene/transform.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class ObjectFlyEffectTest : public RuntimeTest {};

TEST_F(ObjectFlyEffectTest, AFlyObjectSpeedsUpAndGoesBackToItsPoolToBeTakenAgain) {
  Start<AssetManager>();
  TempContent content;
  content.Write("coin.template", R"({"components": {"Project.Effect.ObjectFlyEffect": {"m_Template": "bag",
      "m_FlyVelocity": 4}}})");
  const Ptr<SceneObject> bag = SceneObject::Create("Bag");
  bag->AddComponent<ObjectFlyEffectReceptor>([](ObjectFlyEffectReceptor& each) { each.templates = {"bag"}; });
  bag->GetTransform()->SetPosition({2, 0, 0});

  std::vector<Ptr<SceneObject>> taken;
  // Take hands its object to a callback, which may run some frames later while the template loads,
  // so the tests wait on taken and not on the call.
  auto take = [&] { ObjectFlyEffect::Take("coin", [&](Ptr<SceneObject> object) { taken.push_back(object); }); };
  ObjectFlyEffect::Take("", [&](Ptr<SceneObject> object) { taken.push_back(object); });
  take();
  ASSERT_TRUE(StepUntil([&] { return !taken.empty(); }));
  const Ptr<SceneObject> coin = taken[0];
  // Enabled as it arrived; from here on the clock is steered in steps of 250 ms.
  coin->SetActive(false);
  // Moved while inactive: enabling starts the flight afresh, so the time counts from zero and the
  // distance is exactly 2.
  coin->GetTransform()->SetPosition({0, 0, 0});
  coin->SetActive(true);
  StepFrames(1, 0.25);  // f = 4 x 0.25 / 2 = 0.5: half of the way
  EXPECT_NEAR(coin->GetTransform()->Position().x, 1, 1e-4);
  StepFrames(1, 0.25);  // f = 4 x 0.5 / 1 = 2: arrived
  EXPECT_FALSE(coin->ActiveSelf());
  EXPECT_EQ(ObjectFlyEffect::PooledCount("coin"), 1u);

  take();
  // Checked without a step, as a pooled object is handed over within the call.
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_TRUE(Same(taken[1], coin)) << "from the pool, at once";
  EXPECT_TRUE(coin->ActiveSelf());
  // The pool is empty again while the coin is out, so this call has to make a second object.
  take();
  ASSERT_TRUE(StepUntil([&] { return taken.size() == 3; }));
  EXPECT_FALSE(Same(taken[2], coin));
}

TEST_F(ObjectFlyEffectTest, AFlyObjectNotTakenFromAPoolIsDestroyedOnArrival) {
  SceneObject::Create("Bag")->AddComponent<ObjectFlyEffectReceptor>(
      [](ObjectFlyEffectReceptor& each) { each.templates = {"bag"}; });
  // A weak handle turns false once the object is destroyed, which is what the checks read. The
  // coin was built by hand and not by Take, so no pool waits for it.
  const Weak<SceneObject> coin = SceneObject::Create("Coin");
  coin->AddComponent<ObjectFlyEffect>([](ObjectFlyEffect& each) { each.receptorKey = "bag"; });
  StepFrames(1);  // at the receptor already: a zero distance ends the flight
  EXPECT_FALSE(coin);
}

TEST_F(ObjectFlyEffectTest, AFlyObjectGoesToTheReceptorOfItsKeyAlone) {
  const Ptr<SceneObject> chest = SceneObject::Create("Chest");
  chest->AddComponent<ObjectFlyEffectReceptor>([](ObjectFlyEffectReceptor& each) { each.templates = {"chest"}; });
  // The chest is created first and lies 5 away, so a coin that took any receptor would still be
  // under way after the frame.
  chest->GetTransform()->SetPosition({5, 0, 0});
  SceneObject::Create("Bag")->AddComponent<ObjectFlyEffectReceptor>(
      [](ObjectFlyEffectReceptor& each) { each.templates = {"bag"}; });
  const Weak<SceneObject> coin = SceneObject::Create("Coin");
  coin->AddComponent<ObjectFlyEffect>([](ObjectFlyEffect& each) { each.receptorKey = "bag"; });
  StepFrames(1);
  EXPECT_FALSE(coin) << "it was at the bag, and the chest does not take it";
}

// A receptor in the interface is placed in the design's pixels about the middle: the object flies to the world point
// that the main camera shows there. Without a design size the receptor's own place counts.
TEST_F(ObjectFlyEffectTest, AReceptorInTheInterfaceIsReachedWhereTheCameraShowsIt) {
  // Both sizes are static and shared with other tests, so they are kept here and put back at the
  // end.
  const Vec2 resolution = FormManager::Resolution, screen = FormManager::ScreenResolution;
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  // The tag makes this the main camera, the one that places the receptor.
  view->SetTag(std::string(Camera::kMainTag));
  view->GetTransform()->SetPosition({10, 0, 0});
  const Ptr<Camera> camera = view->AddComponent<Camera>();
  SceneObject::Create("Bag")->AddComponent<ObjectFlyEffectReceptor>([](ObjectFlyEffectReceptor& each) {
    each.templates = {"bag"};
    each.isUICoordinates = true;
  });
  // Starts a coin at the origin and gives it one frame; the returned handle is false if it has
  // already arrived.
  const auto fly = [] {
    const Weak<SceneObject> coin = SceneObject::Create("Coin");
    coin->AddComponent<ObjectFlyEffect>([](ObjectFlyEffect& each) {
      each.receptorKey = "bag";
      each.flyVelocity = 4;
    });
    StepFrames(1, 0.25);
    return coin;
  };
  // With both sizes equal to the camera's, a design pixel is a camera pixel. The bag, at the
  // design's middle, then stands for the world point at x = 10.
  FormManager::Resolution = FormManager::ScreenResolution = camera->PixelSize();
  const Weak<SceneObject> coin = fly();
  ASSERT_TRUE(coin) << "the middle of the design is the camera's, 10 away";
  EXPECT_NEAR(coin->GetTransform()->Position().x, 1, 1e-3);  // f = 4 x 0.25 / 10
  DestroyNow(coin.Lock());

  // Now the bag's own place at the origin counts, where the coin starts, so the zero distance ends
  // the flight in its first frame.
  FormManager::Resolution = {};
  EXPECT_FALSE(fly()) << "at the receptor's own place already";
  FormManager::Resolution = resolution, FormManager::ScreenResolution = screen;
}

}  // namespace
}  // namespace project
