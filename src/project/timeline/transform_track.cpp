// A track that moves, turns and scales its transform, or the virtual camera of the camera it is bound to.
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "engine/scene/transform.h"
#include "project/timeline/timeline_common.h"

namespace project {

/// What one clip asks of the transform; each clip sets one of the values.
class TransformPlayable : public RefCounted {
 public:
  // An empty value means that the clip has no say in it, which is not the same as a zero vector.
  // The mixer keeps its snapshot in this type too, with `targetPosition` left empty.
  std::optional<Vec3> position, localPosition, localRotation, localScale, targetPosition;
  /// Carried from the clip; the mixer leaves the object where the timeline put it.
  bool revertAfterOver = false;
};

namespace {

// The member pointer picks at compile time which value the clip fills, so that one CopyInto serves
// all the clips made from it.
template <std::optional<Vec3> TransformPlayable::* kField>
class TransformValueClip : public TimelineClipOf<TransformPlayable> {
 public:
  Vec3 value;
  bool revertAfterOver = true;

 protected:
  void CopyInto(TransformPlayable& playable) const override {
    playable.*kField = value;
    playable.revertAfterOver = revertAfterOver;
  }
};

}  // namespace

// The clip's `value` is described under the name of the playable's field, so renaming a field of
// TransformPlayable renames it in the clip's description as well.
#define TRANSFORM_CLIP(Name, field, label)                            \
  class Name : public TransformValueClip<&TransformPlayable::field> { \
    REFLECTED(Name);                                                  \
  };                                                                  \
  DESCRIBE(Name, "Project.Timeline.Transform")                        \
      .Field(FIELD_AS(value, #field), label)                          \
      .Field(FIELD_AS(revertAfterOver, "revertAfterOver"), "结束后恢复原来的值")

TRANSFORM_CLIP(TransformPositionClip, position, "坐标值");
TRANSFORM_CLIP(TransformLocalPositionClip, localPosition, "坐标值");
TRANSFORM_CLIP(TransformLocalRotationClip, localRotation, "旋转值");
TRANSFORM_CLIP(TransformLocalScaleClip, localScale, "缩放值");

#undef TRANSFORM_CLIP

/// Travels from where the object stood before the timeline to `position`, over the clip's time.
class TransformMoveClip : public TimelineClipOf<TransformPlayable> {
  REFLECTED(TransformMoveClip);

 public:
  Vec3 position;

 protected:
  // `revertAfterOver` stays at the playable's own false, since this clip has no such setting.
  void CopyInto(TransformPlayable& playable) const override { playable.targetPosition = position; }
};
DESCRIBE(TransformMoveClip, "Project.Timeline.Transform").Field(FIELD(position), "目标坐标值");

// Blends the inputs by weight over a snapshot of the object. Each result is built from that
// snapshot and never from the current value, so that nothing adds up from frame to frame.
class TransformMixerPlayable : public TimelineMixer {
 protected:
  void OnFrame() override {
    m_Transform = Bound<Transform>();
    const Ptr<Transform> transform = m_Transform;
    if (!transform) return;
    const Ptr<CameraBrain> brain = transform->Owner()->FindComponent<CameraBrain>();
    const Ptr<VirtualCameraBase> active = brain ? brain->ActiveVirtualCamera() : nullptr;
    // Has to come before the writes below, or the snapshot would hold blended values. It is taken
    // once and then kept.
    if (!m_TransformPlayable) TakeSnapshot(*transform, active);
    const TransformPlayable& s = *m_TransformPlayable;

    std::optional<Vec3> position, local, rotation, scale, move;
    // The weights of the world, local and travelling positions are summed apart, to choose between
    // them; `total` takes in every input that is not skipped, whatever it sets.
    float p = 0, l = 0, m = 0, total = 0;
    const auto add = [](std::optional<Vec3>& sum, Vec3 value) { sum = sum.value_or(Vec3{}) + value; };
    for (const MixerInput& input : Inputs()) {
      const float w = input.weight;
      if (IsWeightSkipped(w)) continue;
      const auto& clip = input.Playable<TransformPlayable>();
      if (clip.position) add(position, *clip.position * w), p += w;
      if (clip.localPosition) add(local, *clip.localPosition * w), l += w;
      if (clip.localRotation) add(rotation, *clip.localRotation * w);
      if (clip.localScale) add(scale, *clip.localScale * w);
      if (clip.targetPosition) {
        // At time 0.5 of a duration of 2 the progress is 0.25, so a way from x = 10 to x = 30
        // stands at 15 before the weight is applied.
        const auto progress = static_cast<float>(input.time / input.clip->duration);
        add(move, (*s.position + (*clip.targetPosition - *s.position) * progress) * w);
        m += w;
      }
      total += w;
    }
    // What the inputs leave of a full weight goes to the snapshot: one position clip at x = 10
    // with weight 0.25, over a snapshot at x = 2, gives 2.5 + 2 * 0.75 = 4.
    const float rest = 1 - total;
    // Just one kind of position is written, the one with the largest sum; a tie goes to the world
    // position first, then to the local one. With all sums at 0 the optionals are empty, and their
    // checks keep the object where it is.
    if (p >= m && p >= l && position) {
      WritePosition(*transform, active, *position + *s.position * rest);
    } else if (l >= m && l >= p && local) {
      WriteLocalPosition(*transform, active, *local + *s.localPosition * rest);
    } else if (move) {
      WritePosition(*transform, active, *move + *s.position * rest);
    }
    // Angles are blended as plain numbers: 350 and 10 at half weight each give 180. Rotation and
    // scale go to the transform itself, even while a virtual camera takes the position.
    if (rotation) transform->SetLocalAngles(*rotation + *s.localRotation * rest);
    if (scale) transform->SetLocalScale(*scale + *s.localScale * rest);
    transform->Owner()->BroadcastTransformChanged();
  }

 private:
  void TakeSnapshot(const Transform& transform, Ptr<VirtualCameraBase> active) {
    m_TransformPlayable = Make<TransformPlayable>();
    TransformPlayable& s = *m_TransformPlayable;
    s.position = transform.Position();
    s.localPosition = transform.LocalPosition();
    s.localRotation = transform.LocalAngles();
    s.localScale = transform.LocalScale();
    if (active) {
      const Vec3 final = active->State().FinalPosition();
      // Shifts the local position by as much as the camera's final position differs from the
      // transform's: local 1, world 5 and final 8 give local 4.
      s.localPosition = *s.localPosition + final - transform.Position();
      s.position = final;
    }
  }
  // Only a VirtualCamera is forced into place, with its present rotation passed along so that it
  // keeps it; otherwise the transform itself is moved.
  static void WritePosition(Transform& transform, Ptr<VirtualCameraBase> active, Vec3 position) {
    if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(active)) {
      camera->ForceCameraPosition(position, camera->State().rotation);
    } else {
      transform.SetPosition(position);
    }
  }
  static void WriteLocalPosition(Transform& transform, Ptr<VirtualCameraBase> active, Vec3 local) {
    if (const Ptr<VirtualCamera> camera = As<VirtualCamera>(active)) {
      const Ptr<Transform> own = camera->GetTransform();
      // Turns the local target into a world position by its distance from the present local one:
      // at world 12 and local 2, a target of 5 gives 15.
      camera->ForceCameraPosition(own->Position() + local - own->LocalPosition(), camera->State().rotation);
    } else {
      transform.SetLocalPosition(local);
    }
  }

  // The snapshot, not a clip's playable; null until the first frame that finds a bound transform.
  Ref<TransformPlayable> m_TransformPlayable;
  Weak<Transform> m_Transform;
};

class TransformTrack
    : public TimelineTrackOf<"Transform", TransformMixerPlayable, TransformPositionClip, TransformLocalPositionClip,
                             TransformLocalRotationClip, TransformLocalScaleClip, TransformMoveClip> {
  REFLECTED(TransformTrack);
};
DESCRIBE(TransformTrack, "Project.Timeline.Transform");

}  // namespace project
