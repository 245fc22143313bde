// A kind of track is three classes: the track and its clips, which are data that all directors share, and a mixer,
// which is made anew for each playing. See docs/engine/timelines.md.
#pragma once

#include "display/common.h"
#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene_object.h"

namespace display {

/// A stretch of a track. A subclass adds the values that it contributes. Times are in seconds.
class TimelineClip : public PolymorphicRecord {
  REFLECTED(TimelineClip);

 public:
  std::string name;
  double start = 0;
  double duration = 0;
  /// How long its weight takes to rise from 0 to 1, and to fall back.
  double easeIn = 0;
  double easeOut = 0;
  /// Its local time at `start`.
  double clipIn = 0;

  double End() const { return start + duration; }
  /// False for a clip that is simply on or off, and can have no ease and no `clipIn`.
  virtual bool Blends() const { return true; }
  /// For values that are settled as each playing begins. By default the mixer reads the clip itself.
  virtual Ref<RefCounted> CreatePlayable() { return this; }
};

/// One clip as a mixer sees it in the current frame.
struct MixerInput {
  /// What the clip's CreatePlayable gave. Throws CastError if that is no T.
  template <class T>
  T& Playable() const {
    return *Cast<T>(playable);
  }

  Ref<TimelineClip> clip;
  Ref<RefCounted> playable;
  /// 0 outside the clip.
  float weight = 0;
  /// Seconds into the clip, from its `clipIn` on. It stands still outside the clip.
  double time = 0;
};

/// Carries out one track for one playing. A hook may do anything to the director; what it throws is logged.
class TimelineMixer : public RefCounted {
 protected:
  /// One for each clip, in the track's order.
  std::span<const MixerInput> Inputs() const { return m_Inputs; }
  /// The director's, in seconds.
  double Time() const { return m_Time; }
  bool HasStopped() const { return m_Stopped; }

  /// What the director binds the track to, if that is a T, or else the T on the same object.
  template <class T>
  Ptr<T> Bound() const {
    if (!m_Bound) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
      return m_Bound->Owner();
    } else {
      return Is<T>(m_Bound) ? As<T>(m_Bound) : m_Bound->FindComponent<T>();
    }
  }

  /// Inside the director's Play.
  virtual void OnStart() {}
  /// In each frame that the director plays, whether or not a clip has weight.
  virtual void OnFrame() = 0;
  /// At the end, or when the director is stopped; a pause is no stop.
  virtual void OnStop() {}
  /// Once every mixer of the playing has stopped.
  virtual void OnDestroy() {}

 private:
  friend class TimelineDirector;

  void Seek(double time, bool atEnd);

  std::vector<MixerInput> m_Inputs;
  Weak<SceneItem> m_Bound;
  double m_Time = 0;
  bool m_Stopped = false;
};

class TimelineTrack : public PolymorphicRecord {
  REFLECTED(TimelineTrack);

 public:
  /// What a director's bindings know it by.
  std::string name;

  std::span<const Ref<TimelineClip>> Clips() const { return m_Clips; }
  /// Throws ContentError for a clip that does not suit the track, or whose times are wrong.
  void AddClip(Ref<TimelineClip> clip);
  /// In seconds.
  virtual double End() const;

  /// The classes of clip that it takes. A written clip without "$type" is of the first.
  virtual std::vector<const TypeInfo*> ClipTypes() const = 0;
  virtual Ref<TimelineMixer> CreateMixer() = 0;

 protected:
  /// Sees each clip as it is added, before that is checked, and may fill in what it leaves out.
  virtual void OnCreateClip(TimelineClip& clip) {}
  /// Runs once its own fields are read. Throw to refuse the file.
  virtual void OnLoaded() {}

 private:
  friend class Timeline;

  void ReadClips(const AssetFile& file);

  Json m_WrittenClips;
  std::vector<Ref<TimelineClip>> m_Clips;
};

/// Tracks that play side by side: a `.timeline` file.
class Timeline : public Asset {
  REFLECTED(Timeline);

 public:
  std::vector<Ref<TimelineTrack>> tracks;

  /// In seconds: as written, or else to the end of the longest track.
  double Duration() const;

 private:
  void OnLoaded() override;

  std::optional<double> m_Duration;
};

}  // namespace display
