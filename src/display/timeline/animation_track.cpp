/*
 * Blends animation clips into a pose for the bound object. As a clip is added, the track makes
 * sure that it names an animation and fills in a missing duration. In each frame the mixer adds
 * its inputs to the blender by weight, may give the weight left over to the clip that ended last,
 * and then writes once.
 */
#include "display/animation/clip_blender.h"
#include "display/timeline/timeline.h"

namespace display {
namespace {

class AnimationTrackClip : public TimelineClip {
  REFLECTED(AnimationTrackClip);

 public:
  Ref<AnimationClip> clip;
};
DESCRIBE(AnimationTrackClip, "Engine").Field(FIELD(clip));

class AnimationMixer : public TimelineMixer {
  void OnFrame() override {
    const Ptr<SceneObject> root = Bound<SceneObject>();
    if (!root) return;
    float weightLeft = 1;
    const MixerInput* lastEnded = nullptr;
    for (const MixerInput& input : Inputs()) {
      Add(*root, input, input.weight);
      weightLeft -= input.weight;
      const double end = input.clip->End();
      if (end <= Time() && (!lastEnded || end > lastEnded->clip->End())) lastEnded = &input;
    }
    // If A ends at 2 without easeOut and B starts there with an easeIn of 1, then at 2.25 B has
    // 0.25 and A gets the other 0.75, at its final time, where Seek holds it.
    if (lastEnded && lastEnded->clip->easeOut == 0) Add(*root, *lastEnded, weightLeft);
    m_Blender.Write();
  }

  void Add(const SceneObject& root, const MixerInput& input, float weight) {
    AnimationClip& clip = *input.Playable<AnimationTrackClip>().clip;
    m_Blender.Add(root, clip, clip.PlaceAfter(input.time), weight);
  }

  ClipBlender m_Blender;
};

/// Plays animation clips on the bound object. One that does not ease out holds its last pose until the next takes over.
class AnimationTrack : public TimelineTrack {
  REFLECTED(AnimationTrack);

  std::vector<const TypeInfo*> ClipTypes() const override { return {&TypeOf<AnimationTrackClip>()}; }
  Ref<TimelineMixer> CreateMixer() override { return Make<AnimationMixer>(); }

  void OnCreateClip(TimelineClip& added) override {
    const Ref<AnimationClip>& clip = Cast<AnimationTrackClip>(&added)->clip;
    if (!clip) throw ContentError("it names no clip");
    // An animation of 3 seconds with a clipIn of 0.5 gets 2.5.
    if (added.duration == 0) added.duration = clip->Length() - added.clipIn;
  }
};
DESCRIBE(AnimationTrack, "Engine");

}  // namespace
}  // namespace display
