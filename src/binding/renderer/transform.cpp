// Each transform renderer pairs a property of a transform with a way to read a value for it.
#include "binding/renderer/transform.h"

#include "display/ui/rect_transform.h"
#include "orvanta/data_structure/scalar.h"

namespace binding {

DESCRIBE(DRTransform, "Tarnwick.DataRenderer").With(OnePerObject{});
DESCRIBE(DRRectTransform, "Tarnwick.DataRenderer").With(Requires<RectTransform>());

namespace {

// The properties, each seen as a Vec3.

template <Vec3 (Transform::*get)() const, void (Transform::*set)(Vec3), bool drifts = false>
struct PoseProperty {
  using Base = DRTransform;
  using Target = Transform;
  /// Whether the value is written again after something else has moved the target.
  static constexpr bool kDrifts = drifts;

  // The accessors are template arguments, so a property is a type without data and is chosen at
  // compile time.
  static Vec3 Get(const Transform& target) { return (target.*get)(); }
  static void Set(Transform& target, Vec3 value) {
    (target.*set)(value);
    // Renderers write through Set, so that no write of theirs goes unannounced.
    DRTransform::TransformChanged(&target);
  }
};

template <Vec2 (RectTransform::*get)() const, void (RectTransform::*set)(Vec2)>
struct RectProperty {
  using Base = DRRectTransform;
  using Target = RectTransform;
  static constexpr bool kDrifts = false;

  // Widens the two numbers to a Vec3, and Set drops the z again, so that the renderers below can
  // treat rect and pose properties alike.
  static Vec3 Get(const RectTransform& target) { return ToVec3((target.*get)()); }
  static void Set(RectTransform& target, Vec3 value) {
    (target.*set)(value.XY());
    DRRectTransform::RectTransformChanged(&target);
  }
};

// Adds the depth, which an anchored position lacks, from the local position. Get and Set hide
// those of the base; they are not virtual, so the renderers reach them only because they name this
// type as their Property.
struct AnchoredPositionProperty : RectProperty<&RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition> {
  static Vec3 Get(const RectTransform& target) { return ToVec3(target.AnchoredPosition(), target.LocalPosition().z); }
  static void Set(RectTransform& target, Vec3 value) {
    // The depth goes first, with x and y carried over. The anchored position then has the last
    // word on x and y, and the one announcement comes after both writes.
    target.SetLocalPosition(ToVec3(target.LocalPosition().XY(), value.z));
    RectProperty::Set(target, value);
  }
};

/// Remembers what it wrote last, or found at its start, so that an equal value is neither written nor announced.
template <class Property, class Remembered>
class PropertyRenderer : public Property::Base, public ISourceDataType {
  REFLECTED(PropertyRenderer);

 protected:
  // The target's present value in the form that is remembered: a Vec3, or a double for a single
  // axis. It needs a target, which callers check first.
  virtual Remembered Current() const = 0;

  Input<> dataProvider;
  Weak<typename Property::Target> targetTransform;
  // Empty means that nothing is known of the target, and then the next value is written whatever
  // it is.
  std::optional<Remembered> m_Last;

 private:
  static void Describe(DescriptionOf<Self> type) {
    type.With(OpenEventListenAttribute{})
        .template Implements<ISourceDataType>()
        .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
        .Field(FIELD(targetTransform))
        .Field(FIELD(initializeOnEnable));
  }

  void OnFirstFrame() override {
    if (!targetTransform) return;
    // Taken before the base's step, so that a first value equal to what the target already has is
    // not written. Without a target, the base's step is skipped too.
    m_Last = Current();
    DataRenderer::OnFirstFrame();
  }

  void OnDisabled() override {
    DataRenderer::OnDisabled();
    // Forgetting makes the first value after the next enabling count as new. If 5 was written
    // before and 5 comes again, it is written again, which matters when something else has moved
    // the target meanwhile.
    if (initializeOnEnable) m_Last.reset();
  }

  void Initialize() override { this->WatchInputs(); }
  // Renders within the notification itself instead of waiting for a later frame.
  void OnValueChange() override { this->Execute(); }

  bool initializeOnEnable = false;
};

template <class Property>
class VectorRenderer : public PropertyRenderer<Property, Vec3> {
  REFLECTED(VectorRenderer);

 protected:
  // Subclasses override this to change how a value is understood, and keep the comparing and
  // writing of Execute. Here, whatever is not a Vector2 has to be a Vector3.
  virtual Vec3 Read(Ptr<Object> value) const {
    const Ptr<Vector2> flat = As<Vector2>(value);
    return flat ? ToVec3(flat->Value()) : Cast<Vector3>(value)->Value();
  }

  Vec3 Current() const override { return Property::Get(*this->targetTransform); }

 private:
  static constexpr float kDriftDistance = 0.005f;

  ISourceDataType::Types SourceType() const override { return ISourceDataType::TypesOf<Vector2, Vector3>(); }

  void Execute() override {
    if (!this->targetTransform) return;
    const Vec3 value = Read(this->dataProvider.Value());
    // The order matters: HasDrifted dereferences m_Last, and is reached only when m_Last holds a
    // value equal to the new one.
    if (this->m_Last == value && !HasDrifted()) return;
    // Stored before Set, because its announcement may lead back here, and the same value must then
    // count as written.
    this->m_Last = value;
    Property::Set(*this->targetTransform, value);
  }

  // Looks at x and y only, and only when Execute runs; nothing here polls. If (1, 2) was written
  // and the target is now at (1.01, 2), the distance of 0.01 has it written again, while at
  // (1.003, 2) it is left alone.
  bool HasDrifted() const {
    return Property::kDrifts && Distance(Current().XY(), this->m_Last->XY()) >= kDriftDistance;
  }
};

/// For cells of a grid: whole numbers, times `scale`.
template <class Property>
class VectorIntRenderer : public VectorRenderer<Property> {
  REFLECTED(VectorIntRenderer);

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(scale)); }

  ISourceDataType::Types SourceType() const override { return ISourceDataType::TypesOf<Vector2Int, Vector3Int>(); }

  // Cell (3, 2) with a scale of 0.5 on both axes gives (1.5, 1). The scaled result is what gets
  // remembered, so a new scale takes effect at the next Execute even for the same cell.
  Vec3 Read(Ptr<Object> value) const override {
    const Ptr<Vector2Int> flat = As<Vector2Int>(value);
    return scale * (flat ? ToVec3(ToVec2(flat->Value())) : ToVec3(Cast<Vector3Int>(value)->Value()));
  }

  Vec3 scale;
};

// Drives one axis, picked by the member pointer, and leaves the other two alone. Unlike
// VectorRenderer it does not look at kDrifts, so an unchanged number is not written again after
// the target has moved.
template <class Property, float Vec3::* axis>
class AxisRenderer : public PropertyRenderer<Property, double> {
  REFLECTED(AxisRenderer);

  static constexpr double kLeastChange = 1e-5f;

  ISourceDataType::Types SourceType() const override { return ISourceDataType::TypesOf<Double, Int64>(); }
  double Current() const override { return Property::Get(*this->targetTransform).*axis; }

  void Execute() override {
    if (!this->targetTransform) return;
    const Ptr<Object> source = this->dataProvider.Value();
    const double value = Is<Double>(source) ? Cast<Double>(source)->Value() : Cast<Int64>(source)->Value();
    // Compared with the last value written, not the last one offered, so small steps add up: after
    // 1.0, a value of 1.000006 is skipped, but 1.000012 is written.
    if (this->m_Last && std::abs(*this->m_Last - value) < kLeastChange) return;
    this->m_Last = value;
    // The whole vector is read afresh, so that the other axes keep what others have written to
    // them.
    Vec3 whole = Property::Get(*this->targetTransform);
    whole.*axis = static_cast<float>(value);
    Property::Set(*this->targetTransform, whole);
  }
};

using WorldPosition = PoseProperty<&Transform::Position, &Transform::SetPosition, true>;
using LocalPosition = PoseProperty<&Transform::LocalPosition, &Transform::SetLocalPosition, true>;
using WorldAngles = PoseProperty<&Transform::Angles, &Transform::SetAngles>;
using LocalAngles = PoseProperty<&Transform::LocalAngles, &Transform::SetLocalAngles>;
using LocalScale = PoseProperty<&Transform::LocalScale, &Transform::SetLocalScale>;
using AnchorMax = RectProperty<&RectTransform::AnchorMax, &RectTransform::SetAnchorMax>;
using AnchorMin = RectProperty<&RectTransform::AnchorMin, &RectTransform::SetAnchorMin>;
using RectPivot = RectProperty<&RectTransform::Pivot, &RectTransform::SetPivot>;
using SizeDelta = RectProperty<&RectTransform::SizeDelta, &RectTransform::SetSizeDelta>;

/// Mirrors the target along each axis on which the direction is not positive.
class ScaleByDirection : public VectorRenderer<LocalScale> {
  REFLECTED(ScaleByDirection);

  // The sign of the size is dropped first, so repeating a direction does not flip it back: size -2
  // with direction 1 gives 2. A direction of 0 counts as negative, and turns 2 into -2.
  static float Facing(float size, float direction) { return direction > 0 ? std::abs(size) : -std::abs(size); }

  Vec3 Read(Ptr<Object> value) const override {
    const Vec3 scale = Current();
    // Any other value yields the present scale, so the target keeps its size and its facing.
    if (!Is<Vector2>(value) && !Is<Vector3>(value)) return scale;
    // The qualified call bypasses virtual dispatch, which would lead straight back into this
    // method.
    const Vec3 direction = VectorRenderer::Read(value);
    // A Vector2 says nothing about depth, so z keeps its sign.
    const float depth = Is<Vector3>(value) ? Facing(scale.z, direction.z) : scale.z;
    return {Facing(scale.x, direction.x), Facing(scale.y, direction.y), depth};
  }
};

template <class T>
void NameRenderer(const std::string& name) {
  DescribeAs<T>("Tarnwick.DataRenderer." + name);
}

}  // namespace

// Only the pairs of property and reader listed here are registered; a new pair needs its own line.
ON_LOAD(TransformRenderers) {
  NameRenderer<VectorRenderer<WorldPosition>>("DRTransformPosition");
  NameRenderer<VectorIntRenderer<WorldPosition>>("DRTransformPositionForVectorInt");
  NameRenderer<AxisRenderer<WorldPosition, &Vec3::x>>("DRTransformPositionForX");
  NameRenderer<AxisRenderer<WorldPosition, &Vec3::y>>("DRTransformPositionForY");
  NameRenderer<AxisRenderer<WorldPosition, &Vec3::z>>("DRTransformPositionForZ");
  NameRenderer<VectorRenderer<LocalPosition>>("DRTransformLocalPosition");
  NameRenderer<VectorIntRenderer<LocalPosition>>("DRTransformLocalPositionForVectorInt");
  NameRenderer<AxisRenderer<LocalPosition, &Vec3::x>>("DRTransformLocalPositionForX");
  NameRenderer<AxisRenderer<LocalPosition, &Vec3::y>>("DRTransformLocalPositionForY");
  NameRenderer<AxisRenderer<LocalPosition, &Vec3::z>>("DRTransformLocalPositionForZ");
  NameRenderer<VectorRenderer<WorldAngles>>("DRTransformRotation");
  NameRenderer<VectorRenderer<LocalAngles>>("DRTransformLocalRotation");
  NameRenderer<VectorRenderer<LocalScale>>("DRTransformLocalScale");
  NameRenderer<ScaleByDirection>("DRTransformLocalScaleByDirection");

  NameRenderer<VectorRenderer<AnchoredPositionProperty>>("DRRectTransformAnchoredPosition");
  NameRenderer<VectorIntRenderer<AnchoredPositionProperty>>("DRRectTransformAnchoredPositionForVectorInt");
  NameRenderer<AxisRenderer<AnchoredPositionProperty, &Vec3::x>>("DRRectTransformAnchoredPositionForX");
  NameRenderer<AxisRenderer<AnchoredPositionProperty, &Vec3::y>>("DRRectTransformAnchoredPositionForY");
  NameRenderer<VectorRenderer<AnchorMax>>("DRRectTransformAnchorMax");
  NameRenderer<VectorRenderer<AnchorMin>>("DRRectTransformAnchorMin");
  NameRenderer<VectorRenderer<RectPivot>>("DRRectTransformAnchorPivot");
  NameRenderer<VectorRenderer<SizeDelta>>("DRRectTransformAnchorSize");
  // Width and height are the x and y of SizeDelta, each written without touching the other.
  NameRenderer<AxisRenderer<SizeDelta, &Vec3::x>>("DRRectTransformWidth");
  NameRenderer<AxisRenderer<SizeDelta, &Vec3::y>>("DRRectTransformHeight");
}

}  // namespace binding
