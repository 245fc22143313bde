// The debug override of the camera's size.
#pragma once

#include <functional>

#include "display/camera/virtual_camera.h"
#include "project/bound/camera/camera_transform_manager.h"

namespace project {

/// What waits while a fixed zoom runs, from its start to the end of the zoom back: the story, which sets these once,
/// at load. None is nothing.
struct CameraZoomHolds {
  static inline std::function<void(Ptr<RefCounted>)> zoomStarted, zoomEnded;
};

/// Forces the camera's size, after every other change of the frame, until cancelled.
class CameraOrthographicSizeControlForDebug : public Component {
  REFLECTED(CameraOrthographicSizeControlForDebug);

 public:
  static void Set(float size) {
    Ptr<CameraOrthographicSizeControlForDebug> control = s_Instance;
    if (!control) {
      const Ptr<VirtualCamera> camera = CameraTransformManager::TryGetCamera();
      if (!camera) return;
      control = camera->Owner()->AddComponent<CameraOrthographicSizeControlForDebug>();
      control->m_Camera = camera;
      s_Instance = control;
    } else if (!control->m_Camera) {
      control->m_Camera = CameraTransformManager::TryGetCamera();
      if (!control->m_Camera) return;
    }
    control->SetEnabled(true);
    control->m_Size = size;
  }
  static void Cancel() {
    const Ptr<CameraOrthographicSizeControlForDebug> control = s_Instance;
    if (!control || !control->Enabled() || !control->m_Camera) return;
    control->SetEnabled(false);
    const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance();
    control->m_Camera->lens.orthographicSize = manager ? manager->originOrthographicSize : 5.4f;
  }

 protected:
  void OnLateUpdate() override {
    if (const Ptr<VirtualCamera> camera = m_Camera) {
      camera->lens.orthographicSize = m_Size;
    } else {
      SetEnabled(false);
    }
  }

 private:
  static inline Weak<CameraOrthographicSizeControlForDebug> s_Instance;
  float m_Size = 0;
  Weak<VirtualCamera> m_Camera;
};

}  // namespace project
