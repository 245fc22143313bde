// What the player sets on a slider or a switch, as values that renderers can follow.
#include <charconv>

#include "binding/base/data_provider_of.h"
#include "display/ui/widgets/slider.h"
#include "display/ui/widgets/toggle.h"

namespace binding {
namespace {

/// The double that reads as the slider's number: 0.3f is 0.3, not 0.30000001192092896, so that a value that went
/// through the slider compares equal to the one that was put there.
double AsRead(float value) {
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  double read = value;
  std::from_chars(std::begin(text), written.ptr, read);
  return read;
}

}  // namespace

/// A slider's value, by pointer or by code. Without a slider there is no value.
class DPSliderValue : public DataProviderOf<Double> {
  REFLECTED(DPSliderValue);

  Weak<Slider> targetSlider;

  Ref<Object> Initialize() override {
    if (!targetSlider) return nullptr;
    Listen(targetSlider->OnValueChanged, [this](float value) { Publish(AsRead(value)); });
    return Double::New(AsRead(targetSlider->Value()));
  }
};
DESCRIBE(DPSliderValue, "Tarnwick.DataProvider").Field(FIELD(targetSlider));

/// Whether a toggle is on, by click or by code. Without a toggle there is no value.
class DPToggleIsOn : public DataProviderOf<Boolean> {
  REFLECTED(DPToggleIsOn);

  Weak<Toggle> targetToggle;

  Ref<Object> Initialize() override {
    if (!targetToggle) return nullptr;
    Listen(targetToggle->OnValueChanged, [this](bool on) { Publish(on); });
    return Boolean::New(targetToggle->IsOn());
  }
};
DESCRIBE(DPToggleIsOn, "Tarnwick.DataProvider").Field(FIELD(targetToggle));

}  // namespace binding
