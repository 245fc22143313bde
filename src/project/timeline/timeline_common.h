// What the game's own timeline tracks share: the clip that settles its values into a playable as the playing begins,
// the weight rule, and the blend of numbers by variable id.
#pragma once

#include "display/timeline/timeline.h"
#include "project/common.h"

namespace project {

/// Whether an input takes no part: its weight is zero within the engine's float tolerance, whose floor is eight times
/// the smallest subnormal, so that in practice only a weight of exactly 0 is skipped.
inline bool IsWeightSkipped(float weight) {
  return std::abs(weight) < std::max(1e-6f * std::abs(weight), 8 * std::numeric_limits<float>::denorm_min());
}

/// A clip whose editor values are copied into its `template_` as the playing begins; the playable is a copy of that
/// template, so that it keeps the values as they were then.
template <class Playable>
class TimelineClipOf : public TimelineClip {
 public:
  Ref<Playable> template_ = Make<Playable>();

  Ref<RefCounted> CreatePlayable() override {
    CopyInto(*template_);
    Ref<Playable> playable = Make<Playable>();
    CopyInto(*playable);
    return playable;
  }

 protected:
  virtual void CopyInto(Playable& playable) const = 0;
};

/// A clip that is on or off: no ease and no clip-in.
template <class Playable>
class TimelineSwitchClipOf : public TimelineClipOf<Playable> {
 public:
  bool Blends() const override { return false; }
};

/// A clip's default name as a template argument.
template <size_t N>
struct ClipName {
  // Implicit, so that a track writes the name as a plain literal.
  constexpr ClipName(const char (&text)[N]) { std::copy_n(text, N, value); }
  char value[N];
};

/// A track of the game's own: the clips that it takes (the first is that of a written clip without "$type"), its
/// mixer, and the name that a clip gets when it is added without one.
template <ClipName kClipName, class Mixer, class... Clip>
class TimelineTrackOf : public TimelineTrack {
 public:
  std::vector<const TypeInfo*> ClipTypes() const override { return {&TypeOf<Clip>()...}; }
  Ref<TimelineMixer> CreateMixer() override { return Make<Mixer>(); }

 protected:
  void OnCreateClip(TimelineClip& clip) override {
    if (clip.name.empty()) clip.name = kClipName.value;
  }
};

/// Sums of weighted values by variable id, in the order in which the ids first came. Sums are taken in double, and
/// a 64-bit value that is the only one for its id at the whole weight comes out exactly (ids and counts would lose
/// their low digits otherwise).
class TimelineBlendMap {
 public:
  struct Entry {
    double sum = 0;
    int32_t count = 0;
    /// Set while the entry is one 64-bit value at weight 1.
    std::optional<int64_t> exact;

    /// As a value of that type: a bool from a half on, an integer rounded half to even; none for another type.
    Any As(const std::type_info& type) const;
  };

  /// A bool counts 1 or 0, a number itself; an empty value only makes sure the id has an entry. Text is not blended:
  /// false for it, and the caller writes it at once.
  bool Add(int64_t id, const Any& value, float weight);
  const OrderedMap<int64_t, Entry>& Entries() const { return m_Entries; }

 private:
  OrderedMap<int64_t, Entry> m_Entries;
};

/// The key whose inputs weigh most together; a tie keeps the key that came first. None when every input is skipped.
template <class Key, class KeyOf>
std::optional<Key> DominantPick(std::span<const MixerInput> inputs, KeyOf keyOf) {
  std::vector<std::pair<Key, float>> sums;  // few keys: a list in order of arrival
  for (const MixerInput& input : inputs) {
    if (IsWeightSkipped(input.weight)) continue;
    const Key key = keyOf(input);
    const auto found = std::ranges::find_if(sums, [&](const auto& each) { return each.first == key; });
    if (found == sums.end()) {
      sums.emplace_back(key, input.weight);
    } else {
      found->second += input.weight;
    }
  }
  if (sums.empty()) return std::nullopt;
  size_t dominant = 0;
  for (size_t i = 1; i < sums.size(); ++i) {
    if (sums[i].second > sums[dominant].second) dominant = i;
  }
  return sums[dominant].first;
}

}  // namespace project
