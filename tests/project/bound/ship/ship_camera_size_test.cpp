#include "display/render/components/line_renderer.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"

namespace project {

/// Shows and puts away given objects under given uids, as the display does as it places and removes them.
class ShipPartsForCamera : public ShipDisplayForIsometric {
  REFLECTED(ShipPartsForCamera);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
  void PutAway(Uid uid) { m_EntityMap.Remove(uid); }
};

DESCRIBE(ShipPartsForCamera, "Tests.World");

namespace {

class ShipCameraSize : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons("");
    LogIn();
    Step();
  }
  /// A thin line between two points, drawn by a new child of `part`.
  static void Line(Ptr<SceneObject> part, Vec3 from, Vec3 to) {
    SceneObject::Create("Line", part)->AddComponent<LineRenderer>()->SetPoints({from, to});
  }
};

// The renderers of a shown part are found once; a part put away and shown again is looked over anew, so what it drew
// in the meantime counts.
TEST_F(ShipCameraSize, APartShownAgainIsMeasuredWithWhatItDrawsNow) {
  const Ptr<ShipPartsForCamera> display = SceneObject::Create("Display")->AddComponent<ShipPartsForCamera>();
  const Ptr<SceneObject> hull = SceneObject::Create("Hull"), mast = SceneObject::Create("Mast");
  Line(hull, {0, -2, 0}, {0, 2, 0});
  Line(mast, {0, -5, 0}, {0, 5, 0});
  display->Show(1, hull);
  display->Show(2, mast);
  const auto size = AddBound("DPShipMaxCameraOrthographicSizeForIsometric");
  Step();
  EXPECT_NEAR(Shown<Double>(size), 5.0, 0.1) << "half the height: the lines have no width";

  display->PutAway(2);
  Step();
  EXPECT_NEAR(Shown<Double>(size), 2.0, 0.1) << "the hull alone";
  Line(mast, {0, -30, 0}, {0, 30, 0});
  display->Show(2, mast);
  Step();
  EXPECT_NEAR(Shown<Double>(size), 30.0, 0.1) << "the mast's new line counts";
}

// The size is polled every frame: what moves it by no more than 1e-5 is not written.
TEST_F(ShipCameraSize, ASizeThatBarelyChangesIsNotWritten) {
  const Ptr<ShipPartsForCamera> display = SceneObject::Create("Display")->AddComponent<ShipPartsForCamera>();
  const Ptr<SceneObject> hull = SceneObject::Create("Hull");
  const Ptr<LineRenderer> line = SceneObject::Create("Line", hull)->AddComponent<LineRenderer>();
  line->SetPoints({{0, -1, 0}, {0, 1, 0}});
  display->Show(1, hull);
  const auto size = AddBound("DPShipMaxCameraOrthographicSizeForIsometric");
  Step();
  const double first = Shown<Double>(size);
  ASSERT_NEAR(first, 1.0, 1e-6);
  line->SetPoints({{0, -1.000004f, 0}, {0, 1.000004f, 0}});
  Step();
  EXPECT_EQ(Shown<Double>(size), first);
  line->SetPoints({{0, -1.0001f, 0}, {0, 1.0001f, 0}});
  Step();
  EXPECT_NEAR(Shown<Double>(size), 1.0001, 1e-6);
}

}  // namespace
}  // namespace project
