/*
 * Checks how DRShipConnectionShow sets the sprite and the collider of the connection points under
 * a root, from a map of connected tids and a build mode flag. Outside build mode a point missing
 * from the map has its collider on and alpha 0, and a point in the map the reverse. In build mode
 * the free point is drawn but takes no taps.
 */
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class ShipConnections : public binding::BindingTest {};

TEST_F(ShipConnections, FreePointsTakeTapsUnseenOutsideBuildModeAndUsedOnesAreDrawn) {
  const Ptr<SceneObject> root = SceneObject::Create("Ship");
  const auto point = [&](int64_t tid) {
    const Ptr<SceneObject> object = SceneObject::Create("Point", root);
    const Ptr<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    const Ptr<Collider> collider = object->AddComponent<BoxCollider>();
    // The renderer and the collider are made first because this component refers to both.
    object->AddComponent<ShipConnectionInfo>([&](ShipConnectionInfo& made) {
      made.tid = tid;
      made.renderer = renderer;
      made.collider = collider;
    });
    return std::pair{renderer, collider};
  };
  const auto [freeLook, freeTap] = point(1);
  const auto [usedLook, usedTap] = point(2);
  const Ref<Dictionary<int64_t, Int64>> connected = Dictionary<int64_t, Int64>::New();
  connected->SetItem(int64_t{2}, Int64::New(7));
  const Ref<Boolean> building = Boolean::New(false);
  AddListening(
      "DRShipConnectionShow",
      {{"dataProvider", Given(connected)}, {"inBuildDataProvider", Given(building)}, {"root", root->GetTransform()}});
  Settle();
  EXPECT_TRUE(freeTap->Enabled());
  EXPECT_EQ(freeLook->color.a, 0);
  EXPECT_FALSE(usedTap->Enabled()) << "in the map, though no bridge is drawn";
  EXPECT_EQ(usedLook->color.a, 1);

  OnWorker([&] { building->SetValue(true); });
  Settle();
  EXPECT_FALSE(freeTap->Enabled());
  EXPECT_EQ(freeLook->color.a, 1) << "every point is drawn in build mode";

  // Both changes come together: leaving build mode alone would switch point 1's collider on again,
  // so a collider that stays off shows that the new key was heard.
  OnWorker([&] {
    building->SetValue(false);
    connected->SetItem(int64_t{1}, Int64::New(8));
  });
  Settle();
  EXPECT_FALSE(freeTap->Enabled()) << "now connected";
}

}  // namespace
}  // namespace project
