// Tracks that fly the game camera: one bound to a camera, one that always drives the main camera. While they move it,
// its virtual camera follows nothing; at the stop it gets its targets back.
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/physics/physics_raycaster.h"
#include "display/render/components/camera.h"
#include "engine/scene/transform.h"
#include "project/timeline/timeline_common.h"

namespace project {

// Each clip copies the values it sets into a CameraPlayable, and the mixer adds them up by weight
// every frame. Whatever weight the clips leave over goes to a snapshot of the camera, taken on the
// first frame that has one, so a clip easing in starts from where the camera stood. Position and
// size are written to the active virtual camera if there is a plain one, otherwise to the camera
// itself; rotation always goes to the camera's transform. The snapshot also records the brain's
// state and the virtual camera's targets, which the stop puts back.
class CameraPlayable : public RefCounted {
 public:
  // An empty value means that the clip does not set it, which differs from setting zero: the mixer
  // writes only values that some weighted clip holds.
  std::optional<Vec3> position, localRotation;
  std::optional<float> orthographicSize;
  /// Carried from the clip; the mixer leaves the camera where the timeline put it.
  bool revertAfterOver = false;
};

namespace {

// Null without a brain, and also when the active virtual camera is of another kind; the mixer then
// moves the camera directly.
Ptr<VirtualCamera> PlainVirtualCamera(Ptr<CameraBrain> brain) {
  return brain ? As<VirtualCamera>(brain->ActiveVirtualCamera()) : nullptr;
}

/// The view size that a new clip sets.
constexpr float kOrthographicSize = 5.4f;

/// A clip that sets one of the camera's values.
template <class T, std::optional<T> CameraPlayable::* kField, T kInitial = T{}>
class CameraValueClip : public TimelineClipOf<CameraPlayable> {
 public:
  T value = kInitial;
  bool revertAfterOver = true;

 protected:
  void CopyInto(CameraPlayable& playable) const override {
    // Fills only the field chosen by the template argument; the others stay empty, so a size clip
    // never moves the camera.
    playable.*kField = value;
    playable.revertAfterOver = revertAfterOver;
  }
};

using CameraPositionValue = CameraValueClip<Vec3, &CameraPlayable::position>;
using CameraLocalRotationValue = CameraValueClip<Vec3, &CameraPlayable::localRotation>;
using CameraOrthographicSizeValue = CameraValueClip<float, &CameraPlayable::orthographicSize, kOrthographicSize>;

}  // namespace

// The member is called `value` in each of these classes but is registered under the name of the
// field it sets, such as "position"; `#field` makes that name, so changing the argument changes
// the registered one.
#define CAMERA_CLIP(Name, Value, field, label) \
  class Name : public Value {                  \
    REFLECTED(Name);                           \
  };                                           \
  DESCRIBE(Name, "Project.Timeline.Camera")    \
      .Field(FIELD_AS(value, #field), label)   \
      .Field(FIELD_AS(revertAfterOver, "revertAfterOver"), "结束后恢复原来的值")

CAMERA_CLIP(CameraPositionClip, CameraPositionValue, position, "坐标值");
CAMERA_CLIP(CameraLocalRotationClip, CameraLocalRotationValue, localRotation, "旋转值");
CAMERA_CLIP(CameraOrthographicSizeClip, CameraOrthographicSizeValue, orthographicSize, "正交相机视口大小");

#undef CAMERA_CLIP

class CameraPositionAndOrthographicSizeClip : public CameraPositionValue {
  REFLECTED(CameraPositionAndOrthographicSizeClip);

 public:
  float orthographicSize = kOrthographicSize;

 protected:
  void CopyInto(CameraPlayable& playable) const override {
    // The base fills in the position and the revert flag; only the size is added here, so both
    // share the clip's one weight.
    CameraPositionValue::CopyInto(playable);
    playable.orthographicSize = orthographicSize;
  }
};
DESCRIBE(CameraPositionAndOrthographicSizeClip, "Project.Timeline.Camera")
    .Field(FIELD_AS(value, "position"), "坐标值")
    .Field(FIELD(orthographicSize), "正交相机视口大小")
    .Field(FIELD_AS(revertAfterOver, "revertAfterOver"), "结束后恢复原来的值");

/// A place beside what the main camera looks at, fixed as the playing begins.
class CameraPositionOffsetClip : public TimelineClipOf<CameraPlayable> {
  REFLECTED(CameraPositionOffsetClip);

 public:
  Vec3 offset;
  bool revertAfterOver = true;

 protected:
  void CopyInto(CameraPlayable& playable) const override {
    playable.revertAfterOver = revertAfterOver;
    const Ptr<Camera> main = Camera::Main();
    const Ptr<VirtualCamera> camera = PlainVirtualCamera(main ? main->Owner()->FindComponent<CameraBrain>() : nullptr);
    const Ptr<Transform> target = camera ? camera->LookAt() : nullptr;
    // With the target at (2, 1, 0) and an offset of (0, 3, -10) the position is (2, 4, -10).
    // Without a target it stays empty and the clip moves nothing. The target must be read before
    // the mixer clears LookAt.
    if (target) playable.position = target->Position() + offset;
  }
};
DESCRIBE(CameraPositionOffsetClip, "Project.Timeline.Camera")
    .Field(FIELD(offset), "偏移值")
    .Field(FIELD(revertAfterOver), "结束后恢复原来的值");

class CameraMixerPlayable : public TimelineMixer {
 protected:
  void OnFrame() override { Drive(Bound<Camera>()); }

  void Drive(Ptr<Camera> camera) {
    m_Camera = camera;
    if (!camera) return;
    // Only position and rotation clips take the targets away; while size clips alone have weight,
    // the virtual camera goes on following.
    const bool takeover = std::ranges::any_of(Inputs(), [](const MixerInput& input) {
      if (IsWeightSkipped(input.weight)) return false;
      const auto& clip = input.Playable<CameraPlayable>();
      return clip.position || clip.localRotation;
    });
    const Ptr<Transform> transform = camera->GetTransform();
    const Ptr<CameraBrain> brain = camera->Owner()->FindComponent<CameraBrain>();
    // Taken once, before anything is written below, so that later frames blend against the
    // starting values and not against the mixer's own output.
    if (!m_CameraPlayable) TakeSnapshot(*camera, brain, takeover);
    if (const Ptr<VirtualCamera> plain = PlainVirtualCamera(brain)) {
      // Targets that others set meanwhile are recorded, and cleared again.
      if (const Ptr<Transform> follow = plain->Follow()) {
        // Stored only when not null, so the frames after the clearing do not wipe out the recorded
        // target.
        m_Follow = follow;
        if (takeover) plain->SetFollow(nullptr);
      }
      if (const Ptr<Transform> lookAt = plain->LookAt()) {
        m_LookAt = lookAt;
        if (takeover) plain->SetLookAt(nullptr);
      }
    }
    std::optional<Vec3> position, rotation;
    std::optional<float> size;
    float total = 0;
    for (const MixerInput& input : Inputs()) {
      const float w = input.weight;
      if (IsWeightSkipped(w)) continue;
      const auto& clip = input.Playable<CameraPlayable>();
      if (clip.position) position = position.value_or(Vec3{}) + *clip.position * w;
      if (clip.localRotation) rotation = rotation.value_or(Vec3{}) + *clip.localRotation * w;
      if (clip.orthographicSize) size = size.value_or(0.0f) + *clip.orthographicSize * w;
      total += w;
    }
    // The snapshot fills the missing weight: a single clip with x = 8 at weight 0.25 over a start
    // of x = 4 gives 8 * 0.25 + 4 * 0.75 = 5.
    const float rest = 1 - total;
    const CameraPlayable& s = *m_CameraPlayable;
    const Ptr<VirtualCamera> plain = PlainVirtualCamera(brain);
    if (position) {
      const Vec3 value = *position + *s.position * rest;
      // In 2D mode the blended z is dropped and only x and y move; the depth comes from the
      // transposer's follow offset, or from the camera where there is no transposer.
      if (m_Is2DMode) {
        if (plain) {
          const Ptr<Transposer> body = plain->Owner()->FindComponent<Transposer>();
          const float z = body ? body->followOffset.z : transform->Position().z;
          plain->ForceCameraPosition({value.x, value.y, z}, plain->State().rotation);
        } else {
          transform->SetPosition({value.x, value.y, transform->Position().z});
        }
      } else if (plain) {
        plain->ForceCameraPosition(value, plain->State().rotation);
      } else {
        transform->SetPosition(value);
      }
    }
    if (rotation) transform->SetLocalAngles(*rotation + *s.localRotation * rest);
    if (size) {
      const float value = *size + *s.orthographicSize * rest;
      // The size takes the same route as the position. Halfway from 7 to 5.4 it is 6.2.
      if (plain) {
        plain->lens.orthographicSize = value;
      } else {
        camera->orthographicSize = value;
      }
    }
  }

  void OnStop() override {
    const Ptr<Camera> camera = m_Camera;
    if (!camera) return;
    const Ptr<CameraBrain> brain = camera->Owner()->FindComponent<CameraBrain>();
    if (!brain) return;
    // Undoes the switching off in TakeSnapshot; a brain that was left on simply gets its recorded
    // state again.
    brain->SetEnabled(m_CameraState);
    if (const Ptr<VirtualCamera> plain = PlainVirtualCamera(brain)) {
      // Only an empty target is filled, so one that something else has set since the last frame is
      // kept.
      if (!plain->Follow()) plain->SetFollow(m_Follow);
      if (!plain->LookAt()) plain->SetLookAt(m_LookAt);
    }
  }

 private:
  void TakeSnapshot(Camera& camera, Ptr<CameraBrain> brain, bool takeover) {
    const Ptr<Transform> transform = camera.GetTransform();
    Vec3 start = transform->Position();
    if (brain) {
      // With a brain, the start is the final position of its current state rather than the
      // transform's.
      start = brain->CurrentCameraState().FinalPosition();
      m_CameraState = brain->Enabled();
      m_Follow = nullptr;
      m_LookAt = nullptr;
      if (const Ptr<VirtualCamera> plain = PlainVirtualCamera(brain)) {
        // The targets must be recorded before they are cleared below, or the stop would have
        // nothing to give back.
        m_Follow = plain->Follow();
        m_LookAt = plain->LookAt();
        if (takeover) {
          plain->SetFollow(nullptr);
          plain->SetLookAt(nullptr);
        }
      } else {
        brain->SetEnabled(false);  // the timeline moves the camera itself
      }
    }
    // A PhysicsRaycaster beside the camera is what selects 2D mode; it is checked here only, not
    // on later frames.
    m_Is2DMode = bool(camera.Owner()->FindComponent<PhysicsRaycaster>());
    // Being set marks the snapshot as taken. All three values are filled in, which lets Drive
    // dereference them without a check.
    m_CameraPlayable = Make<CameraPlayable>();
    m_CameraPlayable->position = start;
    m_CameraPlayable->localRotation = transform->LocalAngles();
    m_CameraPlayable->orthographicSize = camera.orthographicSize;
  }

  Ref<CameraPlayable> m_CameraPlayable;
  // Weak, as the camera and the targets may be destroyed during playing; OnStop then finds no
  // camera and does nothing.
  Weak<Camera> m_Camera;
  Weak<Transform> m_Follow, m_LookAt;
  bool m_CameraState = false;
  bool m_Is2DMode = false;
};

/// Drives the scene's main camera, whatever the track is bound to.
class CameraMainMixerPlayable : public CameraMixerPlayable {
 protected:
  // Asked for on each frame, so a main camera that appears late is picked up then.
  void OnFrame() override { Drive(Camera::Main()); }
};

class CameraTrack : public TimelineTrackOf<"Camera", CameraMixerPlayable, CameraPositionClip, CameraLocalRotationClip,
                                           CameraOrthographicSizeClip, CameraPositionAndOrthographicSizeClip> {
  REFLECTED(CameraTrack);
};
DESCRIBE(CameraTrack, "Project.Timeline.Camera");

// The offset clip is offered on this track and not on CameraTrack, as it measures from the main
// camera's target and not from a bound camera's.
class CameraMainTrack : public TimelineTrackOf<"Camera Main", CameraMainMixerPlayable, CameraPositionClip,
                                               CameraLocalRotationClip, CameraOrthographicSizeClip,
                                               CameraPositionAndOrthographicSizeClip, CameraPositionOffsetClip> {
  REFLECTED(CameraMainTrack);
};
DESCRIBE(CameraMainTrack, "Project.Timeline.Camera");

}  // namespace project
