// Components that keep an object's position or scale right.
#include "engine/render/components/camera.h"
#include "project/base/transform_changed_receiver.h"
#include "project/camera/camera_transform_manager.h"

namespace project {
namespace {

/// `combine` for each axis.
template <class Combine>
Vec3 PerAxis(Vec3 a, Vec3 b, Combine combine) {
  return {combine(a.x, b.x), combine(a.y, b.y), combine(a.z, b.z)};
}

bool SameButForSigns(Vec3 a, Vec3 b) {
  return std::ranges::all_of(std::array{&Vec3::x, &Vec3::y, &Vec3::z},
                             [&](auto axis) { return Approximately(std::abs(a.*axis), std::abs(b.*axis)); });
}

}  // namespace

DESCRIBE(TransformChangedReceiver, "Project.Base");

/// Lets an animation move its object through a field.
class TransformLocalPosition : public Component {
  REFLECTED(TransformLocalPosition);

  Vec3 localPosition;

  void OnFieldsChanged() override {
    if (IsAwake()) GetTransform()->SetLocalPosition(localPosition);
  }
};

DESCRIBE(TransformLocalPosition, "Project.Base").Field(FIELD(localPosition));

class PositionFollowerOnEnable : public Component {
  REFLECTED(PositionFollowerOnEnable);

  Weak<Transform> target;

  void OnEnabled() override {
    if (target) GetTransform()->SetPosition(target->Position());
  }
};

DESCRIBE(PositionFollowerOnEnable, "Project").Field(FIELD(target));

class TransformPositionSync : public Component {
  REFLECTED(TransformPositionSync);

  Weak<Transform> targetTransform;

  void OnLateUpdate() override {
    if (!targetTransform || GetTransform()->Position() == targetTransform->Position()) return;
    GetTransform()->SetPosition(targetTransform->Position());
    Owner()->BroadcastTransformChanged();
  }
};

DESCRIBE(TransformPositionSync, "Project.Base").Field(FIELD(targetTransform));

/// Keeps the world scale at what the local scale first was.
class TransformScaleIgnoreParentScale : public Component {
  REFLECTED(TransformScaleIgnoreParentScale);

  Vec3 m_OriginLastLocalScale;
  std::optional<Vec3> m_LastLossyScale;

  void OnFirstFrame() override { m_OriginLastLocalScale = GetTransform()->LocalScale(); }
  void OnUpdate() override {
    const Ptr<Transform> transform = GetTransform();
    if (m_LastLossyScale == transform->Scale()) return;
    const Vec3 inherited = transform->Parent() ? transform->Parent()->Scale() : Vec3::One();
    transform->SetLocalScale(PerAxis(m_OriginLastLocalScale, inherited, [](float wanted, float factor) {
      return std::abs(factor) > 1e-15f ? wanted / factor : 0;
    }));
    m_LastLossyScale = transform->Scale();
  }
};

DESCRIBE(TransformScaleIgnoreParentScale, "Project.Base");

/// Keeps a mirrored parent from mirroring its object.
class TransformScaleKeepPositive : public Component {
  REFLECTED(TransformScaleKeepPositive);

  void OnUpdate() override {
    const Ptr<Transform> transform = GetTransform();
    const Vec3 scale = PerAxis(transform->LocalScale(), transform->Scale(),
                               [](float local, float world) { return world < 0 ? -local : local; });
    if (!Identical(scale, transform->LocalScale())) transform->SetLocalScale(scale);
  }
};

DESCRIBE(TransformScaleKeepPositive, "Project.Base");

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
    const float zoom = m_Camera && manager ? m_Camera->lens.orthographicSize - manager->originOrthographicSize : 0;
    if (std::abs(zoom) >= 0.01f) {
      return transform->SetLocalScale(
          PerAxis(m_OriginalLocalScale, Vec3::One() * (zoom * factor),
                  [](float scale, float more) { return scale + (scale > 0 ? more : -more); }));
    }
    // Another component may have mirrored it.
    if (SameButForSigns(transform->LocalScale(), m_OriginalLocalScale)) m_OriginalLocalScale = transform->LocalScale();
    transform->SetLocalScale(m_OriginalLocalScale);
  }
};

DESCRIBE(TransFormLocalScaleForPlantingUI, "Project.Base").Field(FIELD(factor));

}  // namespace project
