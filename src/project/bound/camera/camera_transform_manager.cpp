/*
 * Drives the active virtual camera from the top of a stack of transforms, which supply target,
 * offset and size. On each scene change a routine waits for the camera and its original target,
 * and transforms added before it finishes are ignored. Adding a transform or removing the top one
 * leads to a reset, which drops dead entries and then applies the new top, or the defaults once
 * the stack is empty. Sizes are eased by one routine at a time. A small component at the end
 * scales its object by the camera's zoom.
 */
#include "project/bound/camera/camera_transform_manager.h"
#include "display/camera/camera_brain.h"
#include "display/render/components/camera.h"
#include "engine/frame/frame.h"
#include "project/base/single_instance.h"
#include "project/bound/camera/camera_bounds.h"
#include "project/scene/scene_manager.h"

namespace project {
namespace {

// Keeps rounding differences from starting an easing routine between two sizes that are in effect
// equal.
constexpr float kSizeTolerance = 0.00001f;

// The stack keeps this component beside the plain interface pointer. The component tells whether
// the transform still exists, which the pointer alone cannot, so a transform of another kind is
// refused with an error.
Ptr<Component> ComponentOf(ICameraTransform& transform) {
  const auto component = dynamic_cast<Component*>(&transform);
  if (!component) throw Error("A camera transform must be a component");
  return component;
}

}  // namespace

Ptr<VirtualCamera> CameraTransformManager::TryGetCamera() {
  const Ptr<Camera> camera = Camera::Main();
  const Ptr<CameraBrain> brain = camera ? camera->Owner()->FindComponent<CameraBrain>() : nullptr;
  return brain ? As<VirtualCamera>(brain->ActiveVirtualCamera()) : nullptr;
}

// Falls back in steps: a positive shared size, then the manager's own, then 5.4.
float CameraTransformManager::StandardSize() {
  if (CameraCommon::OrthoSize() > 0) return CameraCommon::OrthoSize();
  const Ptr<CameraTransformManager> manager = s_Instance;
  return manager ? manager->originOrthographicSize : 5.4f;
}

void CameraTransformManager::OnCreated() {
  // A second instance returns here with m_Registered still false, so its later hooks do nothing
  // and its destruction does not clear the first one's registration.
  if (AlreadyHeld(s_Instance, "相机管理器[{0}]只允许存在一个！")) return;
  s_Instance = this;
  m_Registered = true;
}

void CameraTransformManager::OnFirstFrame() {
  if (!m_Registered) return;
  // Called once by hand for the scene that is already there; the subscription covers the later
  // ones.
  OnSceneChange();
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange);
}

void CameraTransformManager::OnDestroyed() {
  if (!m_Registered) return;
  Recycle();
  m_SceneChange = {};
  s_Instance = nullptr;
}

void CameraTransformManager::OnSceneChange() {
  Recycle();
  StartRoutine(Initialize(this));
}

void CameraTransformManager::Recycle() {
  // A stopped ease would leave the camera at a size halfway, so the standard size is written
  // before the camera is let go.
  if (m_Routine) {
    m_Routine.Stop();
    if (const Ptr<VirtualCamera> camera = m_Camera) {
      camera->lens.orthographicSize =
          CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : originOrthographicSize;
    }
  }
  m_Routine = {};
  m_Camera = nullptr;
  m_OriginalFollow = nullptr;
  m_Initialized = false;
}

Routine CameraTransformManager::Initialize(Ref<CameraTransformManager> manager) {
  while (!manager->m_Camera) {
    manager->m_Camera = TryGetCamera();
    co_await Wait::NextFrame();
  }
  while (!manager->m_OriginalFollow) {
    if (const Ptr<VirtualCamera> camera = manager->m_Camera) manager->m_OriginalFollow = camera->Follow();
    co_await Wait::NextFrame();
  }
  manager->m_OrthographicSize =
      CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : manager->originOrthographicSize;
  // Set last, because Add and the reset rely on the camera, the original target and the starting
  // size found above.
  manager->m_Initialized = true;
}

bool CameraTransformManager::IsOnStack(const ICameraTransform& transform) const {
  return std::ranges::any_of(m_ICameraTransformStack, [&](const Entry& entry) { return entry.second == &transform; });
}

void CameraTransformManager::Add(ICameraTransform& transform) {
  if (!m_Initialized) return;
  // A transform already on the stack keeps its place, but the reset still runs, so that its
  // changed values reach the camera if it is on top.
  if (!IsOnStack(transform)) m_ICameraTransformStack.emplace_back(ComponentOf(transform), &transform);
  ResetCamaraTransform();
}

void CameraTransformManager::Remove(ICameraTransform& transform) {
  if (!IsOnStack(transform)) return;
  auto& waiting = m_ICameraTransformWaitRemoveList;
  // Only the top shows on the camera, so a lower one is merely marked. With A, B and C stacked,
  // removing B marks it; removing C then pops C and B together and leaves A.
  if (m_ICameraTransformStack.back().second != &transform) {
    if (std::ranges::find(waiting, &transform) == waiting.end()) waiting.push_back(&transform);
    return;
  }
  m_ICameraTransformStack.pop_back();
  while (!m_ICameraTransformStack.empty()) {
    const auto found = std::ranges::find(waiting, m_ICameraTransformStack.back().second);
    if (found == waiting.end()) break;
    waiting.erase(found);
    m_ICameraTransformStack.pop_back();
  }
  ResetCamaraTransform();
}

void CameraTransformManager::ResetCamaraTransform() {
  if (!m_Initialized) return;
  auto& stack = m_ICameraTransformStack;
  auto& waiting = m_ICameraTransformWaitRemoveList;
  // A destroyed top goes, and so does a top that was removed while it lay below: it must not come back.
  while (!stack.empty()) {
    const auto found = std::ranges::find(waiting, stack.back().second);
    if (stack.back().first && found == waiting.end()) break;
    if (found != waiting.end()) waiting.erase(found);
    stack.pop_back();
  }
  const Ptr<VirtualCamera> camera = m_Camera;
  if (stack.empty()) return ApplyDefaults();
  if (!camera) return;
  ICameraTransform& top = *stack.back().second;
  // Asked for once and used for both settings, since an override may search the scene on each
  // call.
  const Ptr<Transform> follow = top.follow();
  camera->SetFollow(follow);
  camera->SetLookAt(follow);
  if (top.forceFollow() && follow) {
    const Vec3 at = follow->Position();
    // The camera's own raw z is added to the target's, which keeps its distance: a target at z 0
    // and a camera at z -10 give -10.
    camera->ForceCameraPosition({at.x, at.y, at.z + camera->State().rawPosition.z}, {});
  }
  if (m_Routine) m_Routine.Stop();
  m_Routine = {};
  if (std::abs(m_OrthographicSize - top.maxOrthographicSize()) > kSizeTolerance) {
    StartFocus(m_OrthographicSize, top.maxOrthographicSize());
  }
  if (const Ptr<Transposer> body = camera->GetTransposer()) {
    // m_Offset is the share that the stack has already put into the body's offset, so only the
    // difference is added and the body's own offset survives. When the top's x goes from 2 to 3,
    // the body moves by 1.
    body->followOffset = body->followOffset + (top.followOffset() - m_Offset);
    m_Offset = top.followOffset();
  }
}

void CameraTransformManager::ApplyDefaults() {
  const Ptr<VirtualCamera> camera = m_Camera;
  if (!camera) return;
  camera->SetFollow(m_OriginalFollow);
  camera->SetLookAt(m_OriginalFollow);
  if (m_Routine) m_Routine.Stop();
  const float target = CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : originOrthographicSize;
  StartFocus(m_OrthographicSize, target);
  m_OrthographicSize = target;
  if (const Ptr<Transposer> body = camera->GetTransposer()) {
    // Takes the stack's share out again and leaves the rest of the body's offset as it was.
    body->followOffset = body->followOffset - m_Offset;
    m_Offset = {};
  }
}

void CameraTransformManager::StartFocus(float from, float to) {
  // A transform that goes with its scene, or while this is hidden, leaves no time to ease: the size is set at once.
  if (!IsRunning()) {
    if (const Ptr<VirtualCamera> camera = m_Camera) camera->lens.orthographicSize = to;
    m_OrthographicSize = to;
    return;
  }
  m_Routine = StartRoutine(FocusCameraRoutine(this, from, to));
}

Routine CameraTransformManager::FocusCameraRoutine(Ref<CameraTransformManager> manager, float from, float to) {
  const double start = Frame::Time();
  while (true) {
    const Ptr<VirtualCamera> camera = manager->m_Camera;
    if (camera) {
      const float elapsed = static_cast<float>(Frame::Time() - start);
      // Past the time the exact target is written, so the end does not depend on the curve's last
      // value. While the camera is missing the routine keeps waiting and the clock runs on.
      if (elapsed > manager->smoothTime) {
        camera->lens.orthographicSize = to;
        co_return;
      }
      const float size = from + manager->animationCurve.Evaluate(elapsed / manager->smoothTime) * (to - from);
      manager->m_OrthographicSize = size;
      camera->lens.orthographicSize = size;
    }
    co_await Wait::NextFrame();
  }
}

DESCRIBE(CameraTransformManager, "Project.Camera")
    .Field(FIELD(originOrthographicSize))
    .Field(FIELD(smoothTime))
    .Field(FIELD(animationCurve));

/// Grows its object as the camera zooms out.
class TransFormLocalScaleForPlantingUI : public Component {
  REFLECTED(TransFormLocalScaleForPlantingUI);

  float factor = 0.002f;
  Weak<VirtualCamera> m_Camera;
  Vec3 m_OriginalLocalScale;

  void OnFirstFrame() override {
    m_Camera = CameraTransformManager::TryGetCamera();
    m_OriginalLocalScale = GetTransform()->LocalScale();
  }
  void OnLateUpdate() override {
    const Ptr<Transform> transform = GetTransform();
    // Without a manager there is no standard size, and so no zoom.
    const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance();
    // With a standard size of 5.4, a camera at 7.4 and a factor of 0.002, the zoom is 2 and a
    // scale of 1 becomes 1.004.
    const float zoom = m_Camera && manager ? m_Camera->lens.orthographicSize - manager->originOrthographicSize : 0;
    if (std::abs(zoom) >= 0.01f) {
      const float more = zoom * factor;
      // A negative, mirrored axis grows away from zero too: -1 becomes -1.004. Starting from the
      // original scale each frame keeps the growth from adding up.
      const auto grow = [more](float scale) { return scale + (scale > 0 ? more : -more); };
      const Vec3 original = m_OriginalLocalScale;
      return transform->SetLocalScale({grow(original.x), grow(original.y), grow(original.z)});
    }
    // Another component may have mirrored it.
    const Vec3 now = transform->LocalScale();
    const auto same = [](float a, float b) { return Approximately(std::abs(a), std::abs(b)); };
    // When only signs differ, the present scale becomes the original, so the mirroring is kept. A
    // difference in magnitude is overwritten with the original.
    if (same(now.x, m_OriginalLocalScale.x) && same(now.y, m_OriginalLocalScale.y) &&
        same(now.z, m_OriginalLocalScale.z))
      m_OriginalLocalScale = now;
    transform->SetLocalScale(m_OriginalLocalScale);
  }
};

DESCRIBE(TransFormLocalScaleForPlantingUI, "Project.Base").Field(FIELD(factor));

}  // namespace project
