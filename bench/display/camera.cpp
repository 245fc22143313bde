#include "display/render/components/camera.h"
#include "base/system/clock.h"
#include "display/camera/camera_brain.h"
#include "display/camera/confiner.h"
#include "display/common.h"
#include "display/physics/colliders.h"
#include "support/engine/engine_test.h"
#include "support/figure.h"

namespace display {
namespace {

constexpr int kConfineFrames = 3000;

/// A wavy ring of that many points, about 50 units across.
Contour WavyRing(int points) {
  Contour ring;
  for (int i = 0; i < points; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i / points;
    const float radius = 25 + 2 * std::sin(angle * 12);
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return ring;
}

/// The followed target walks a circle that leaves the shape and comes back, so that every frame confines anew.
class BenchWanderer : public Component {
  REFLECTED(BenchWanderer);

  void OnUpdate() override {
    m_Angle += 0.05f;
    GetTransform()->SetPosition({30 * std::cos(m_Angle), 24 * std::sin(m_Angle * 1.3f), 0});
  }

  float m_Angle = 0;
};
DESCRIBE(BenchWanderer, "Bench");

FIGURE("camera.confine", 2) {
  Clock::Freeze();
  Frame::ResetClock();
  const Ptr<SceneObject> main = SceneObject::Create("Main Camera");
  main->SetTag(std::string(Camera::kMainTag));
  main->AddComponent<Camera>();
  main->AddComponent<CameraBrain>();
  const Ptr<SceneObject> walker = SceneObject::Create("Walker");
  walker->AddComponent<BenchWanderer>();
  // One virtual camera for each shape, so that each shape is read once; the one measured has the higher priority.
  const auto confinedCamera = [&](int points) {
    const Ptr<VirtualCamera> virtualCamera = SceneObject::Create("Virtual")->AddComponent<VirtualCamera>();
    virtualCamera->Owner()->AddComponent<Transposer>()->damping = {0.2f, 0.2f, 0};
    virtualCamera->follow = walker->GetTransform();
    const Ptr<PolygonCollider> bounds = SceneObject::Create("Bounds")->AddComponent<PolygonCollider>();
    bounds->SetPaths({WavyRing(points)});
    virtualCamera->Owner()->AddComponent<Confiner2D>()->boundingShape = bounds;
    return virtualCamera;
  };
  const Ptr<VirtualCamera> large = confinedCamera(10'000), small = confinedCamera(100);
  const auto confinedBy = [&](Ptr<VirtualCamera> measured) {
    large->priority = Same(measured, large) ? 20 : 10;
    small->priority = Same(measured, small) ? 20 : 10;
    StepFrames(1);  // the cut to it
    return RunningSeconds([] { StepFrames(kConfineFrames); });
  };
  return RatioOfTimes([&] { return confinedBy(large); }, [&] { return confinedBy(small); });
}

}  // namespace
}  // namespace display
