// Zooms that do not go through the transform stack: a scene's fixed zoom, and a debug override.
#include "project/bound/camera/camera_ortho_size.h"
#include "engine/frame/frame.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/camera/camera_bounds.h"
#include "project/bound/camera/camera_transform_manager.h"

namespace project {

/// Zooms the camera to a fixed size while it is enabled, and back when it is disabled, holding the story meanwhile.
class CameraOrthoSizeChange : public Component {
  REFLECTED(CameraOrthoSizeChange);

 public:
  float originOrthographicSize = 5.4f;
  float dstOrthographicSize = 5.4f;
  /// Seconds.
  float smoothTime = 0.5f;
  Curve animationCurve = Curve::Linear(0, 0, 0.5f, 1);

 protected:
  void OnEnabled() override { Restart(true); }
  void OnDisabled() override { Restart(false); }

 private:
  // Both switches come through here, and the old routine is stopped before the new one starts, so
  // that a zoom in and a zoom back never write the size against each other.
  void Restart(bool zoomIn) {
    m_Routine.Stop();
    m_SmoothState = zoomIn;
    // On the shared host, so that zooming out outlives the component's own switch.
    m_Routine = RoutineUtility::StartRoutine(nullptr, FocusCameraRoutine(this));
  }

  static Routine FocusCameraRoutine(Ref<CameraOrthoSizeChange> change) {
    if (CameraZoomHolds::zoomStarted) CameraZoomHolds::zoomStarted(change);
    // The camera is polled once a frame until it exists, and the clock starts only afterwards, so
    // that the waiting takes nothing off the easing time.
    while (!change->m_VirtualCamera) {
      change->m_VirtualCamera = CameraTransformManager::TryGetCamera();
      if (!change->m_VirtualCamera) co_await Wait::NextFrame();
    }
    const double start = Frame::Time();
    // Share of the way covered, from the elapsed time over smoothTime. From 5.4 to 4, a curve
    // value of 0.5 gives 5.4 + 0.5 * (4 - 5.4) = 4.7.
    const auto progress = [&] {
      return change->animationCurve.Evaluate(static_cast<float>(Frame::Time() - start) / change->smoothTime);
    };
    if (change->m_SmoothState) {
      // Has no end of its own: once eased, it goes on writing the target size every frame, and
      // re-reads both sizes, until Restart stops it.
      while (true) {
        const Ptr<VirtualCamera> camera = change->m_VirtualCamera;
        const float from = change->originOrthographicSize, to = change->dstOrthographicSize;
        if (camera) {
          camera->lens.orthographicSize =
              Frame::Time() - start <= change->smoothTime ? from + progress() * (to - from) : to;
        }
        co_await Wait::NextFrame();
      }
    }
    // A positive shared size replaces the configured origin, so the way back ends at the size that
    // holds now.
    if (CameraCommon::OrthoSize() > 0) change->originOrthographicSize = CameraCommon::OrthoSize();
    const float from = change->dstOrthographicSize, to = change->originOrthographicSize;
    while (Frame::Time() < start + change->smoothTime) {
      if (const Ptr<VirtualCamera> camera = change->m_VirtualCamera) {
        camera->lens.orthographicSize = from + progress() * (to - from);
      }
      co_await Wait::NextFrame();
    }
    // The loop may stop short of the curve's end, so the exact size is written last.
    if (const Ptr<VirtualCamera> camera = change->m_VirtualCamera) camera->lens.orthographicSize = to;
    // Reached only when the zoom back runs to its end. Enabling the component again stops the
    // routine before this call, and the hold goes on.
    if (CameraZoomHolds::zoomEnded) CameraZoomHolds::zoomEnded(change);
  }

  Weak<VirtualCamera> m_VirtualCamera;
  bool m_SmoothState = false;
  RoutineHandle m_Routine;
};

DESCRIBE(CameraOrthoSizeChange, "Project.Camera")
    .Field(FIELD(originOrthographicSize))
    .Field(FIELD(dstOrthographicSize))
    .Field(FIELD(smoothTime))
    .Field(FIELD(animationCurve));

DESCRIBE(CameraOrthographicSizeControlForDebug, "Project.Runtime.Timeline.Camera");

}  // namespace project
