#include "binding/base/data_provider_of.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"

namespace binding {

class DPLocalPosition : public ComputedProvider<Vector3> {
  REFLECTED(DPLocalPosition);

  Vec3 Compute() override { return GetTransform()->LocalPosition(); }
  void OnUpdate() override { Refresh(); }
};
DESCRIBE(DPLocalPosition, "Tarnwick.DataProvider");

class DPPosition : public ComputedProvider<Vector3> {
  REFLECTED(DPPosition);

  Vec3 Compute() override { return GetTransform()->Position(); }
  void OnUpdate() override { Refresh(); }
};
DESCRIBE(DPPosition, "Tarnwick.DataProvider");

/// The world point under the centre of the screen. Without a main camera it keeps what it has.
class DPPositionForScreenCenter : public ComputedProvider<Vector3> {
  REFLECTED(DPPositionForScreenCenter);

  /// Without it, the point is taken only when the component is enabled.
  bool autoFlush = false;

  Vec3 Compute() override {
    Ptr<Camera> camera = Camera::Main();
    if (!camera) return ValueOf(Result());
    const Vec3 point = camera->ScreenToWorld({Screen::Width() * 0.5f, Screen::Height() * 0.5f, 0});
    return {point.x, point.y, 0};
  }
  void OnEnabled() override { Refresh(); }
  void OnUpdate() override {
    if (autoFlush) Refresh();
  }
};
DESCRIBE(DPPositionForScreenCenter, "Tarnwick.DataProvider").Field(FIELD(autoFlush));

}  // namespace binding
