#pragma once

#include "display/audio/audio_source.h"
#include "toolkit/common.h"

namespace toolkit {

/// Plays clips on named groups, one clip to a group. An unknown name does nothing.
class AudioManager : public Component {
  REFLECTED(AudioManager);

 public:
  struct Group {
    RECORD(Group);

    std::string groupName;
    Weak<AudioSource> audioSource;
  };

  /// The first that had a frame.
  static Ptr<AudioManager> Instance() { return s_Instance; }

  /// Without a clip, the group falls silent.
  void Play(const std::string& groupName, Ref<AudioClip> clip, bool loop);
  /// Starts the group's clip when the clock reads `schedule` times its length; at once if that is past.
  void PlayScheduled(const std::string& groupName, float schedule, std::optional<bool> loop = {});
  /// Starts the clip only if the group was playing.
  void SetClip(const std::string& groupName, Ref<AudioClip> clip, bool loop);
  void Stop(const std::string& groupName);
  bool IsPlaying(const std::string& groupName) const;
  bool IsPlaying(const std::string& groupName, Ptr<AudioClip> clip) const;

  /// Without it, there are no groups.
  Ref<AudioMixer> audioMixer;
  std::vector<Group> audioGroups;

 private:
  void OnFirstFrame() override;
  void OnDestroyed() override { m_AudioMap.Clear(); }
  Ptr<AudioSource> SourceOf(const std::string& groupName) const { return m_AudioMap.GetOr(groupName); }

  static inline Weak<AudioManager> s_Instance;

  OrderedMap<std::string, Weak<AudioSource>> m_AudioMap;
};

}  // namespace toolkit
