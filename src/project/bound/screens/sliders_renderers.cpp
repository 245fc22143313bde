// Renderers that drive progress bars: a gliding slider, a slider with a gap at a threshold, a slider whose range
// follows two values, and a bar of layers.
#include "binding/renderer/renderer.h"
#include "binding/renderer/slider.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/slider.h"
#include "engine/frame/routine.h"
#include "forms/engine_extension/rect_transform_extension.h"
#include "orvanta/time/time.h"
#include "project/common.h"

namespace project {

/// Glides from one value to the other over `time`, by the server's clock; each execution starts again. A glide under
/// way runs on when the renderer is switched off or its sources rebuild, so that the bar still ends at its value.
class DRSliderAnimator : public SourceRenderer<Double> {
  REFLECTED(DRSliderAnimator);

  Input<Double> fromDataProvider;
  Input<Double> toDataProvider;
  Weak<Slider> targetSlider;
  /// Milliseconds; none shows the end value at once.
  uint32_t time = 1000;

  RoutineHandle m_Routine;

  void Execute() override {
    const int64_t start = Time::NowMillisecond();
    const auto from = static_cast<float>(fromDataProvider.Or(0.0));
    const auto to = static_cast<float>(toDataProvider.Or(0.0));
    m_Routine.Stop();
    if (!targetSlider) return;
    targetSlider->SetValue(from);
    m_Routine = StartRoutine(Glide(start, from, to));
  }

  Routine Glide(int64_t start, float from, float to) {
    for (;;) {
      if (!targetSlider) co_return;
      const int64_t now = Time::NowMillisecond();
      if (now >= start + time) {
        targetSlider->SetValue(to);
        co_return;
      }
      targetSlider->SetValue(from + (to - from) * static_cast<float>(now - start) / static_cast<float>(time));
      co_await Wait::NextFrame();
    }
  }
};
DESCRIBE(DRSliderAnimator, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(fromDataProvider), DataProviderBySourceDataTypeAttribute{})
    .Relied(FIELD(toDataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(targetSlider))
    .Field(FIELD(time));

/// Leaves a gap in the fill for a mark at a threshold: the fill jumps over the mark once the value passes it.
class DRSliderForSpaceMark : public DRSlider {
  REFLECTED(DRSliderForSpaceMark);

  /// The mark's place, as a fraction of the bar.
  Input<Double> spaceMarkDataProvider;
  Weak<RectTransform> spaceMark;

  bool m_Reported = false;

  void Initialize() override {
    DRSlider::Initialize();
    Watch(spaceMarkDataProvider);
  }
  void Execute() override {
    DRSlider::Execute();
    if (!spaceMark || !targetSlider) return;
    const Ptr<RectTransform> fill = targetSlider->fillRect;
    const Ptr<SceneObject> fillArea = fill ? fill->Owner()->Parent() : nullptr;
    const Ptr<RectTransform> area = fillArea ? RectTransform::Of(fillArea) : nullptr;
    if (!area) return Refuse("the slider has no fill in a rectangle");
    const float v = static_cast<float>(dataProvider.Or(0.0));
    const float s = static_cast<float>(spaceMarkDataProvider.Or(0.0));
    const float full = area->Size().x + fill->SizeDelta().x;
    const float mark = spaceMark->Size().x;
    // A mark as wide as the fill leaves no room for it.
    if (full - mark <= 0) return Refuse("the mark is as wide as the fill");
    const float b = mark / (full - mark);
    targetSlider->SetValue(v <= s ? (1 - b) * v : b + (1 - b) * v);
    Vec3 position = spaceMark->LocalPosition();
    position.x = full * (1 - b) * (s - b / 2);
    spaceMark->SetLocalPosition(position);
  }

  void Refuse(std::string_view why) {
    if (!std::exchange(m_Reported, true)) Log::Warning("DRSliderForSpaceMark on {0}: {1}", Owner()->Name(), why);
  }
};
DESCRIBE(DRSliderForSpaceMark, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(spaceMarkDataProvider))
    .Field(FIELD(spaceMark));

/// The maximum first, then the minimum: the slider keeps its value within whatever range it has.
class DRSetSliderValueRange : public DataRenderer {
  REFLECTED(DRSetSliderValueRange);

  Input<Double> dpMaxValue;
  Input<Double> dpMinValue;
  Weak<Slider> slider;

  void Initialize() override {
    if (slider) Watch(dpMaxValue, dpMinValue);
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    if (!slider) return;
    slider->SetMaxValue(static_cast<float>(dpMaxValue.Or(0.0)));
    slider->SetMinValue(static_cast<float>(dpMinValue.Or(0.0)));
  }
};
DESCRIBE(DRSetSliderValueRange, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dpMaxValue))
    .Field(FIELD(dpMinValue))
    .Field(FIELD(slider));

/// A bar of layers: the whole part of the value picks the layer, drawn on top, and the fraction fills it; the layer
/// under it is full.
class DRResourceProcessSlider : public RendererOf<Double> {
  REFLECTED(DRResourceProcessSlider);

  std::vector<Weak<SceneObject>> sliders;

  /// The full length of a layer.
  float m_OriginWidth = 0;
  bool m_Reported = false;

  Ptr<RectTransform> Layer(size_t index) const { return sliders[index] ? RectTransform::Of(sliders[index]) : nullptr; }

  void OnCreated() override {
    if (const Ptr<RectTransform> first = sliders.empty() ? nullptr : Layer(0)) m_OriginWidth = first->Size().x;
    RendererOf::OnCreated();
  }

  void Execute() override {
    if (sliders.empty()) {
      if (!std::exchange(m_Reported, true)) Log::Warning("DRResourceProcessSlider on {0}: no layers", Owner()->Name());
      return;
    }
    const float v = static_cast<float>(dataProvider.Or(0.0));
    const auto k = static_cast<int64_t>(std::floor(v));
    const float f = v - static_cast<float>(k);
    const auto n = static_cast<int64_t>(sliders.size());
    if (k > 0) {
      const int64_t i = k % n;
      SetWidth(i, f * m_OriginWidth);
      if (const Ptr<RectTransform> top = Layer(i); top && top->Owner()->Parent())
        top->Owner()->SetSiblingIndex(top->Owner()->Parent()->ChildCount() - 1);
      SetWidth(i == 0 ? n - 1 : i - 1, m_OriginWidth);
      return;
    }
    SetWidth(0, f * m_OriginWidth);
    for (int64_t i = 1; i < n; ++i) SetWidth(i, 0);
  }

  void SetWidth(int64_t index, float width) {
    if (const Ptr<RectTransform> layer = Layer(static_cast<size_t>(index)))
      RectTransformExtension::SetWidth(layer, width);
  }
};
DESCRIBE(DRResourceProcessSlider, "Project.Tarnwick.DataRenderer").Field(FIELD(sliders));

}  // namespace project
