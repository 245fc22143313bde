#include "display/render/components/line_renderer.h"
#include "display/render/screen.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"

namespace project {

/// Shows given objects for given uids, as the display does once it has placed them.
class ShownShipForCamera : public ShipDisplayForIsometric {
  REFLECTED(ShownShipForCamera);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};

DESCRIBE(ShownShipForCamera, "Tests.World");

namespace {

class ShipGeometry : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons("");
    LogIn();
    Step();
  }
  /// A ship part drawn as a thin line between two points.
  static Ptr<SceneObject> Part(Vec3 from, Vec3 to) {
    const Ptr<SceneObject> part = SceneObject::Create("Part");
    SceneObject::Create("Line", part)->AddComponent<LineRenderer>()->SetPoints({from, to});
    return part;
  }
};

TEST_F(ShipGeometry, TheCameraSizeShowsTheWholeShipAndStaysWithoutOne) {
  const Ptr<ShownShipForCamera> display = SceneObject::Create("Display")->AddComponent<ShownShipForCamera>();
  display->Show(1, Part({0, 0, 0}, {20, 0, 0}));
  display->Show(2, Part({0, -5, 0}, {0, 5, 0}));
  const auto size = AddBound("DPShipMaxCameraOrthographicSizeForIsometric");
  Step();
  const Vec2 screen = Screen::Size();
  const double byWidth = 10.0 / (screen.x / screen.y), byHeight = 5.0;
  EXPECT_NEAR(Shown<Double>(size), std::max(byWidth, byHeight), 0.1);
  display->Show(3, Part({0, -20, 0}, {0, 20, 0}));
  Step();
  EXPECT_NEAR(Shown<Double>(size), std::max(byWidth, 20.0), 0.1) << "a new part is found";
  const double last = Shown<Double>(size);
  DestroyNow(display->Owner());
  Step();
  EXPECT_EQ(Shown<Double>(size), last) << "with no display, the last size";
}

TEST_F(ShipGeometry, AModuleWithoutAPlayerOrDisplayHasNoPosition) {
  const auto position = AddBound("DPShipConnectPosition");
  EXPECT_FALSE(position->Value());
  Step();
  EXPECT_FALSE(position->Value());
}

}  // namespace
}  // namespace project
