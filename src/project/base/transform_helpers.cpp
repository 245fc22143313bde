// Components that keep an object's position or scale right (the one that follows the camera's zoom is the camera's).
#include "display/render/components/camera.h"
#include "project/base/transform_changed_receiver.h"

namespace project {
namespace {

/// `combine` for each axis.
template <class Combine>
Vec3 PerAxis(Vec3 a, Vec3 b, Combine combine) {
  return {combine(a.x, b.x), combine(a.y, b.y), combine(a.z, b.z)};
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

}  // namespace project
