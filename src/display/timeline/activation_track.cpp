/*
 * Switches the bound object on while a clip of the track runs, and off in between. The track
 * passes `afterwards` to a new mixer for each playing; the mixer notes the object's state at the
 * start, sets it in each frame and settles it at the stop.
 */
#include "display/timeline/timeline.h"

namespace display {
namespace {

enum class AfterActivation { LeaveAsIs, Active, Inactive, Revert };
DESCRIBE_ENUM(AfterActivation, "Engine", LeaveAsIs, Active, Inactive, Revert);

class ActivationClip : public TimelineClip {
  REFLECTED(ActivationClip);

  // AddClip then refuses any ease, so a weight is either 0 or 1.
  bool Blends() const override { return false; }
};
DESCRIBE(ActivationClip, "Engine");

class ActivationMixer : public TimelineMixer {
 public:
  explicit ActivationMixer(AfterActivation afterwards) : m_Afterwards(afterwards) {}

 private:
  void OnStart() override { m_WasActive = Bound<SceneObject>() && Bound<SceneObject>()->ActiveSelf(); }

  void OnFrame() override {
    // For a clip from 1 to 3 this is true at 1 and false at 3, unless the timeline ends at 3: its
    // last frame still counts the clip.
    Show(std::ranges::any_of(Inputs(), [](const MixerInput& input) { return input.weight > 0; }));
  }

  void OnStop() override {
    if (m_Afterwards == AfterActivation::LeaveAsIs) return;
    Show(m_Afterwards == AfterActivation::Revert ? m_WasActive : m_Afterwards == AfterActivation::Active);
  }

  void Show(bool active) {
    if (const Ptr<SceneObject> object = Bound<SceneObject>()) object->SetActive(active);
  }

  AfterActivation m_Afterwards;
  bool m_WasActive = false;
};

/// Keeps the bound object active during its clips, and inactive between them.
class ActivationTrack : public TimelineTrack {
  REFLECTED(ActivationTrack);

  AfterActivation afterwards = AfterActivation::LeaveAsIs;

  std::vector<const TypeInfo*> ClipTypes() const override { return {&TypeOf<ActivationClip>()}; }
  Ref<TimelineMixer> CreateMixer() override { return Make<ActivationMixer>(afterwards); }
};
DESCRIBE(ActivationTrack, "Engine").Field(FIELD(afterwards));

}  // namespace
}  // namespace display
