// Panning the view with one finger and zooming it with two.
#include "project/bound/camera/camera_move_by_touch.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/events/pointer_event.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "display/ui/graphic.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "forms/touch/touch_util.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/camera/camera_bounds.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace project {

// Scales the field in place, once: an authored 1 becomes 0.2. A value assigned after creation is
// used unscaled.
void CameraMoveByTouchForMainCamera::OnCreated() { zoomFactor *= 0.2f; }

// Decides for the helpers below what is being moved. With a live, enabled brain it is the active
// virtual camera; otherwise the main camera is driven directly.
bool CameraMoveByTouchForMainCamera::BrainActive() const {
  const Ptr<CameraBrain> brain = m_Brain;
  return brain && brain->Enabled();
}

Ptr<VirtualCameraBase> CameraMoveByTouchForMainCamera::ActiveCamera() const {
  return BrainActive() ? m_Brain->ActiveVirtualCamera() : nullptr;
}

Ptr<Transform> CameraMoveByTouchForMainCamera::MovedTransform() const {
  if (const Ptr<VirtualCameraBase> camera = ActiveCamera()) return camera->Owner()->GetTransform();
  const Ptr<Camera> main = Camera::Main();
  return main ? main->Owner()->GetTransform() : nullptr;
}

// Needs a main camera when the brain is not active, so callers check Camera::Main() first.
// CurrentSize has the same precondition.
Vec3 CameraMoveByTouchForMainCamera::CameraPosition() const {
  if (BrainActive()) return m_Brain->CurrentCameraState().FinalPosition();
  return Camera::Main()->Owner()->GetTransform()->Position();
}

float CameraMoveByTouchForMainCamera::CurrentSize() const {
  if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(ActiveCamera())) return camera->lens.orthographicSize;
  return Camera::Main()->orthographicSize;
}

void CameraMoveByTouchForMainCamera::ApplySize(float size) const {
  if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(ActiveCamera())) {
    camera->lens.orthographicSize = size;
  } else if (const Ptr<Camera> main = Camera::Main()) {
    main->orthographicSize = size;
  }
}

void CameraMoveByTouchForMainCamera::MoveTo(Vec3 position) const {
  if (const Ptr<Transform> moved = MovedTransform()) moved->SetPosition(position);
}

void CameraMoveByTouchForMainCamera::OnEnabled() {
  TouchUtil::OnBeginDrag(Owner(), {this, &Self::OnBeginDrag}, {}, true);
  TouchUtil::OnDrag(Owner(), {this, &Self::OnDrag}, {}, true);
  TouchUtil::OnEndDrag(Owner(), {this, &Self::OnEndDrag}, {}, true);
  TouchUtil::OnDown(Owner(), {this, &Self::OnDown}, {}, true);
  if (const Ptr<TouchGesturesManager> gestures = TouchGesturesManager::Instance())
    gestures->OnPinch({this, &Self::OnPinch});
  // The graphic has to be hit by raycasts to receive the touches; OnDisabled switches this off
  // again so that it stops catching them.
  if (const Ptr<Graphic> graphic = Owner()->FindComponent<Graphic>()) graphic->SetRaycastTarget(true);
  m_StopMove = CameraCommon::StopMoveEvent.Subscribe(this, &Self::OnStopMove);
  const Ptr<Camera> main = Camera::Main();
  if (!main) return;
  // The fallback for OnDisabled when no template camera has recorded its size.
  m_OrthographicSize = main->orthographicSize;
  m_Brain = main->Owner()->FindComponent<CameraBrain>();
  if (!m_Brain) return;
  if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(m_Brain->ActiveVirtualCamera())) {
    // Targets are remembered and then cleared, since a camera that still follows the player would
    // pull the view back from every drag.
    m_Follow = camera->Follow();
    m_LookAt = camera->LookAt();
    camera->SetFollow(nullptr);
    camera->SetLookAt(nullptr);
  } else {
    // Without a VirtualCamera to move, the brain would overwrite the main camera's transform.
    // Disabling it also makes BrainActive false, which sends moves and sizes to the main camera.
    m_Brain->SetEnabled(false);
  }
}

void CameraMoveByTouchForMainCamera::OnDisabled() {
  TouchUtil::OffBeginDrag(Owner(), {this, &Self::OnBeginDrag});
  TouchUtil::OffDrag(Owner(), {this, &Self::OnDrag});
  TouchUtil::OffEndDrag(Owner(), {this, &Self::OnEndDrag});
  TouchUtil::OffDown(Owner(), {this, &Self::OnDown});
  if (const Ptr<TouchGesturesManager> gestures = TouchGesturesManager::Instance()) gestures->OffPinch();
  if (const Ptr<Graphic> graphic = Owner()->FindComponent<Graphic>()) graphic->SetRaycastTarget(false);

  // Undoes the zoom. This must come before the brain is enabled again and m_Brain is cleared,
  // because ActiveCamera uses both to pick the camera whose size was changed.
  const float size = CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : m_OrthographicSize;
  if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(ActiveCamera())) {
    camera->lens.orthographicSize = size;
  } else if (const Ptr<Camera> main = Camera::Main()) {
    main->orthographicSize = size;
  }
  if (const Ptr<CameraBrain> brain = m_Brain) {
    brain->SetEnabled(true);
    const Ptr<VirtualCamera> camera = As<VirtualCamera>(brain->ActiveVirtualCamera());
    // Targets set by someone else in the meantime, as CameraFollowBySpritePlayer does, are kept;
    // the remembered ones return only if both are still empty.
    if (camera && !camera->Follow() && !camera->LookAt()) {
      camera->SetFollow(m_Follow);
      camera->SetLookAt(m_LookAt);
      if (const Ptr<Transform> follow = m_Follow) {
        // As in CameraFollowBySpritePlayer: the state is refreshed first, then the view jumps to
        // the target without gliding there.
        camera->UpdateCameraState(brain->defaultWorldUp, 0);
        const Vec3 target = follow->Position();
        camera->ForceCameraPosition({target.x, target.y, target.z + camera->State().rawPosition.z}, Vec3{});
      }
    }
  }
  m_Brain = nullptr;
  m_Velocity = {};
  m_MoveState = false;
  m_StopMove = {};
}

bool CameraMoveByTouchForMainCamera::OnBeginDrag(Ptr<SceneObject>, PointerEvent& event, const Any&) {
  // Waits until the end of the frame to compare the object hit now with the one hit then. Until
  // that runs m_MoveState stays false, and OnDrag moves nothing.
  RoutineUtility::EndOfFrameRun(
      this,
      [this, pressed = Weak<SceneObject>(event.hit.object), event = Ref<PointerEvent>(&event)] {
        // Something that opened in this frame took the pointer: that is no drag of the view.
        if (!Same(event->hit.object, pressed)) return;
        m_MoveState = true;
        // OnUpdate moves to this position while a drag is on, so it starts at the current view; a
        // target left from the last drag would make the view jump.
        if (Camera::Main()) m_MoveToPosition = CameraPosition();
      },
      "CameraMoveByTouchForMainCamera.OnDragBegin");
  return true;
}

bool CameraMoveByTouchForMainCamera::OnDrag(Ptr<SceneObject>, PointerEvent& event, const Any&) {
  if (!m_MoveState || !Camera::Main()) return true;
  // The height that the view spans, which a tall screen makes more than the lens's size, so that the world under the
  // finger follows the finger there too.
  m_MoveToPosition =
      DragTarget(CameraPosition(), Camera::Main()->HalfHeightFor(CurrentSize()), event.delta, ScreenHeight());
  MoveTo(m_MoveToPosition);
  return true;
}

bool CameraMoveByTouchForMainCamera::OnEndDrag() {
  // The velocity stays as it is, and OnUpdate lets the view glide on from it.
  m_MoveState = false;
  return true;
}

bool CameraMoveByTouchForMainCamera::OnDown() {
  // A finger put down stops a running glide.
  m_Velocity = {};
  return true;
}

void CameraMoveByTouchForMainCamera::OnStopMove() {
  m_MoveState = false;
  m_Velocity = {};
}

float CameraMoveByTouchForMainCamera::ScreenHeight() {
  const Ptr<Camera> main = Camera::Main();
  return main ? main->PixelSize().y : Screen::Size().y;
}

Vec3 CameraMoveByTouchForMainCamera::DragTarget(Vec3 position, float size, Vec2 movement, float screenHeight) const {
  // pixelsPerUnit cancels out in the result but must not be 0. With size 5.4, height 1080 and 0.01
  // per pixel, k is 1, and a drag of 100 pixels moves the view 1 unit. The movement is subtracted,
  // because the view goes against the finger.
  const float k = (size + size) / (pixelsPerUnit * screenHeight);
  return {position.x - movement.x * pixelsPerUnit * k, position.y - movement.y * pixelsPerUnit * k, position.z};
}

std::optional<float> CameraMoveByTouchForMainCamera::PinchedSize(float size, float delta) const {
  // A positive delta makes the size smaller and so zooms in. With a factor of 0.2, a size of 5.5
  // and a delta of 1 give 5.3; that is below a minimum of 5.4 and further away, so the pinch is
  // refused and 5.5 stays.
  const float c = size - delta * zoomFactor;
  if (c >= minOrthographicSize && c <= maxOrthographicSize) return c;
  // Outside the range a pinch may move towards it, never further away; no step is clamped.
  if (c < minOrthographicSize && c > size) return c;
  if (c > maxOrthographicSize && c < size) return c;
  return std::nullopt;
}

void CameraMoveByTouchForMainCamera::OnPinch(const Gesture& gesture) {
  // A factor of practically zero turns pinching off.
  if (std::abs(zoomFactor) <= 0.00001f || gesture.kind != GestureKind::Pinch) return;
  if (gesture.phase == GesturePhase::Started) {
    m_PinchState = true;
    return;
  }
  if (gesture.phase == GesturePhase::Ended) {
    m_PinchState = false;
    return;
  }
  // Steps count only between a start and an end that were seen here.
  if (!m_PinchState || !Camera::Main()) return;
  if (const std::optional<float> size = PinchedSize(CurrentSize(), gesture.delta)) ApplySize(*size);
}

void CameraMoveByTouchForMainCamera::OnUpdate() {
  if (!Camera::Main()) return;
  const float dt = Frame::UnscaledDelta();
  // Repeated each frame, so the view holds its target even while the finger rests and no drag
  // event comes.
  if (m_MoveState) MoveTo(m_MoveToPosition);
  const Vec3 p = CameraPosition();
  if (!inertia) {
    m_Velocity = {};
    m_PrevPosition = p;
    return;
  }
  if (m_MoveState) {
    // A frame without elapsed time would divide by zero; the former velocity is kept.
    if (dt > 0) {
      const Vec2 now{(p.x - m_PrevPosition.x) / dt, (p.y - m_PrevPosition.y) / dt};
      // Smooths the finger's speed over several frames. At a dt of 0.02 the velocity goes a fifth
      // of the way to the new value: from 0 towards 10 it becomes 2.
      m_Velocity = m_Velocity + (now - m_Velocity) * (dt * 10);
    }
    m_PrevPosition = p;
    return;
  }
  if (m_Velocity.x * m_Velocity.x + m_Velocity.y * m_Velocity.y < 1e-10f) {
    // At rest the virtual camera's transform is set to where the main camera really stands, so
    // that the two don't stay apart.
    if (const Ptr<VirtualCameraBase> camera = ActiveCamera())
      camera->Owner()->GetTransform()->SetPosition(Camera::Main()->Owner()->GetTransform()->Position());
    m_PrevPosition = p;
    return;
  }
  m_Velocity = Glide(m_Velocity, dt);
  const Vec3 next{p.x + m_Velocity.x * dt, p.y + m_Velocity.y * dt, p.z};
  MoveTo(next);
  // Stores the target of the glide, so a drag that begins next measures its speed from there.
  m_PrevPosition = next;
}

Vec2 CameraMoveByTouchForMainCamera::Glide(Vec2 velocity, float dt) const {
  // The power makes the slowdown independent of the frame rate: at 0.135, half a second leaves
  // about 0.37 of the speed, and two halves leave 0.135.
  velocity = velocity * std::pow(decelerationRate, dt);
  // Without this cut the velocity would only approach zero and the glide would creep on; a zero
  // takes OnUpdate into its resting branch.
  if (std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y) < 1) return {};
  return velocity;
}

DESCRIBE(CameraMoveByTouchForMainCamera, "Project.Camera")
    .Field(FIELD(zoomFactor))
    .Field(FIELD(minOrthographicSize))
    .Field(FIELD(maxOrthographicSize))
    .Field(FIELD(pixelsPerUnit))
    .Field(FIELD(inertia))
    .Field(FIELD(decelerationRate));

}  // namespace project
