#include "engine/frame/frame.h"
#include "forms/ui_extension/scroll_view.h"
#include "orvanta/utility/routine_utility.h"
#include "toolkit/common.h"

namespace toolkit {
namespace {

/// The positions of a list's content, along the axis that scrolls, that put each item in the middle of the viewport.
struct FocusSlots {
  static FocusSlots Of(const ScrollView& view) {
    const Axis axis = view.GetScrollRect()->vertical ? Axis::Vertical : Axis::Horizontal;
    if (view.ItemCount() == 0) return {axis};
    const float size = Along(view.ItemSize(), axis);
    const float center = Along(view.GetScrollRect()->ViewRect()->LocalRect().Center(), axis);
    const float step = size + view.ItemMargin();
    const int last = view.ItemCount() - 1;
    // Lists run to the right or downwards, so their content moves to the left or upwards.
    if (axis == Axis::Horizontal) return {axis, center - size / 2 - view.Padding().right, -step, last};
    return {axis, center + size / 2 + view.Padding().top, step, last};
  }

  float PositionOf(float index) const { return first + step * index; }
  /// With a fraction, and within the list.
  float IndexAt(float position) const { return Clamp(FiniteOrZero((position - first) / step), 0, last); }
  int NearestAt(float position) const { return CeilToInt32(IndexAt(position) - 0.5f); }

  Axis axis;
  float first = 0;
  float step = 0;
  int last = 0;
};

/// How a scroll rectangle glides at the present frame rate.
class GlideModel {
 public:
  explicit GlideModel(float decelerationRate)
      : m_Delta(Frame::SmoothDelta() > 0 ? Frame::SmoothDelta() : Frame::kFixedDelta),
        m_Decay(std::pow(UsableRate(decelerationRate), m_Delta)) {}

  /// The speed to start with.
  float SpeedToCover(float distance, float seconds) const {
    return static_cast<float>(distance / Reach(std::max(std::ceil(seconds / m_Delta), 1.0)));
  }
  /// Until the speed drops below `slowest`.
  float DistanceOf(float velocity, float slowest) const {
    if (std::abs(velocity) <= slowest) return 0;
    return static_cast<float>(velocity * Reach(std::floor(std::log(slowest / std::abs(velocity)) / std::log(m_Decay))));
  }

 private:
  /// A rate of 0 or 1, or beyond, has no finite speed or glide: the nearest usable one stands in for it.
  static double UsableRate(double rate) { return rate > 0 && rate < 1 ? rate : Clamp(rate, 0.001, 0.999); }
  /// The distance for a starting speed of 1.
  double Reach(double frames) const { return m_Delta * m_Decay * (1 - std::pow(m_Decay, frames)) / (1 - m_Decay); }

  double m_Delta;
  /// What a frame leaves of the speed.
  double m_Decay;
};

}  // namespace

/// Makes the scroll view on its object, of one row or column, a carousel: it comes to rest with an item in the middle,
/// and items grow as they near the middle.
class ScrollRectEffectForFocusOn : public Component, public IBeginDrag, public IEndDrag {
  REFLECTED(ScrollRectEffectForFocusOn);

  /// Milliseconds for a snap over half a step.
  int32_t time = 200;
  float scale = 1;

  struct Snap {
    float position;
    float velocity;
  };

  Weak<ScrollView> m_ScrollView;
  std::array<Subscription, 2> m_Subscriptions;
  std::vector<Weak<Transform>> m_Enlarged;
  std::optional<Snap> m_Snap;
  bool m_IsDragging = false;
  /// An item has had the focus since the component was enabled.
  bool m_Initialized = false;

  void OnCreated() override {
    m_ScrollView = FindComponent<ScrollView>();
    // The viewport has its size by then.
    RoutineUtility::DelayOneFrame(this, &Self::Restart, "ScrollRectEffectForFocusOn.OnCreated");
  }
  void OnEnabled() override {
    Scroll().movement = ScrollMovement::Unrestricted;
    m_Subscriptions = {Scroll().OnValueChanged.Subscribe(this, &Self::OnScrolled),
                       m_ScrollView->ItemReload.Subscribe(this, &Self::Reload)};
    Restart();
  }
  void OnDisabled() override {
    m_IsDragging = false;
    m_Subscriptions = {};
  }
  void OnBeginDrag(PointerEvent& event) override {
    event.used = false;
    m_IsDragging = true;
  }
  void OnEndDrag(PointerEvent& event) override {
    event.used = false;
    m_IsDragging = false;
    OnScrolled();
  }

  forms::ScrollRect& Scroll() const { return *m_ScrollView->GetScrollRect(); }
  bool CanScroll() const { return Scroll().vertical || Scroll().horizontal; }
  bool Glides() const { return Scroll().inertia && Scroll().decelerationRate > 0; }
  float Position(const FocusSlots& slots) const { return Along(Scroll().content->LocalPosition().XY(), slots.axis); }
  void MoveTo(const FocusSlots& slots, float position) const {
    const Vec3 now = Scroll().content->LocalPosition();
    if (CanScroll()) Scroll().content->SetLocalPosition(ToVec3(With(now.XY(), slots.axis, position), now.z));
  }

  void Restart() {
    m_Initialized = false;
    Reload();
  }

  void Reload() {
    const FocusSlots slots = FocusSlots::Of(*m_ScrollView);
    RestAt(slots, slots.PositionOf(m_Initialized ? slots.NearestAt(Position(slots)) : 0));
    // Even an empty list counts: items that come later keep the content where it stands, focusing the nearest.
    m_Initialized = true;
  }

  void RestAt(const FocusSlots& slots, float position) {
    Scroll().StopMovement();
    m_Snap.reset();
    MoveTo(slots, position);
    ScaleItems(slots, position);
  }

  void OnScrolled() {
    if (m_ScrollView->ItemCount() <= 1 || !CanScroll()) return Reload();
    const FocusSlots slots = FocusSlots::Of(*m_ScrollView);
    const float position = Position(slots), index = slots.IndexAt(position);
    if (index == 0 || index == slots.last) MoveTo(slots, slots.PositionOf(index));
    ScaleItems(slots, position);

    if (m_IsDragging) return m_Snap.reset();
    if (!m_Snap) return SnapIfSlowEnough(slots, position);
    if ((m_Snap->position - position) * m_Snap->velocity < 0) RestAt(slots, m_Snap->position);
  }

  void SnapIfSlowEnough(const FocusSlots& slots, float position) {
    const GlideModel glide(Scroll().decelerationRate);
    const float speed = glide.SpeedToCover(std::abs(slots.step) / 2, time / 1000.f);
    const float restingPlace =
        Glides() ? position + glide.DistanceOf(Along(Scroll().Velocity(), slots.axis), speed * 0.3f) : position;
    const int nearest = slots.NearestAt(position);
    if (slots.NearestAt(restingPlace) != nearest) return;

    const float target = slots.PositionOf(nearest);
    // Close enough is put exactly on its slot, as a snap ends; so is content that the scroll rectangle would stop at
    // once, keeping none of the speed that a snap gives it.
    if (std::abs(target - position) <= kArrivalDistance || !Glides()) return RestAt(slots, target);
    m_Snap = {target, std::copysign(speed, target - position)};
    Scroll().SetVelocity(With({}, slots.axis, m_Snap->velocity));
  }

  void ScaleItems(const FocusSlots& slots, float position) {
    for (const Weak<Transform>& item : std::exchange(m_Enlarged, {})) {
      if (item) item->SetLocalScale(Vec3::One());
    }
    const int nearest = slots.NearestAt(position);
    for (int index : {nearest - 1, nearest, nearest + 1}) {
      const Ptr<SceneObject> item = m_ScrollView->GetItem(index);
      if (!item) continue;
      item->GetTransform()->SetLocalScale(Vec3::One() * Lerp(scale, 1, std::abs(index - slots.IndexAt(position))));
      m_Enlarged.push_back(item->GetTransform());
      if (index == nearest) item->SetSiblingIndex(-1);
    }
  }

  /// More than a position loses by being stored as an anchored one.
  static constexpr float kArrivalDistance = 0.01f;
};

DESCRIBE(ScrollRectEffectForFocusOn, "Core").Field(FIELD(time)).Field(FIELD(scale));

}  // namespace toolkit
