#include "binding/base/data_provider_of.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"

namespace binding {

class DPLocalPosition : public ComputedProvider<Vector3> {
  REFLECTED(DPLocalPosition);

  Vec3 Compute() override { return GetTransform()->LocalPosition(); }
  // A move below the least distance is not written.
  void OnUpdate() override { RefreshIfChanged(); }
};
DESCRIBE(DPLocalPosition, "Tarnwick.DataProvider");

class DPPosition : public ComputedProvider<Vector3> {
  REFLECTED(DPPosition);

  Vec3 Compute() override { return GetTransform()->Position(); }
  // A move below the least distance is not written.
  void OnUpdate() override { RefreshIfChanged(); }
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
  void OnEnabled() override {
    if (Camera::Main()) Refresh();
  }
  void OnUpdate() override {
    if (autoFlush && Camera::Main()) Refresh();
  }
};
DESCRIBE(DPPositionForScreenCenter, "Tarnwick.DataProvider").Field(FIELD(autoFlush));

}  // namespace binding
