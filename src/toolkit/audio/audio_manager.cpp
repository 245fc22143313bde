/*
 * Looks up an audio source by group name and passes each call on to it. The map from names to
 * sources is filled once, in OnFirstFrame, so calls made earlier find no source and later changes
 * to audioGroups have no effect. SourceOf is the common path, and a name without a source ends the
 * call quietly.
 */
#include "toolkit/audio/audio_manager.h"

#include "orvanta/utility/base_utility.h"
#include "toolkit/drawer/attributes.h"

namespace toolkit {

DESCRIBE(AudioManager, "Core.Audio").Field(FIELD(audioMixer)).Field(FIELD(audioGroups));
DESCRIBE(AudioManager::Group, "Core.Audio.AudioManager")
    .Field(FIELD(groupName), AudioGroupAttribute{"audioMixer"})
    .Field(FIELD(audioSource));

void AudioManager::OnFirstFrame() {
  // A second manager returns before its map is filled, so its own groups stay silent.
  if (s_Instance) return Log::Error("声音管理器[{0}]只允许存在一个！", BaseUtility::GetPath(s_Instance));
  s_Instance = this;
  if (!audioMixer) return;
  for (const Group& group : audioGroups) {
    if (!group.groupName.empty() && group.audioSource) m_AudioMap.Set(group.groupName, group.audioSource);
  }
}

void AudioManager::Play(const std::string& groupName, Ref<AudioClip> clip, bool loop) {
  const Ptr<AudioSource> source = SourceOf(groupName);
  if (!source) return;
  source->Stop();
  source->clip = std::move(clip);
  source->loop = loop;
  if (source->clip) source->Play();
}

void AudioManager::PlayScheduled(const std::string& groupName, float schedule, std::optional<bool> loop) {
  const Ptr<AudioSource> source = SourceOf(groupName);
  if (!source || !source->clip) return;
  source->loop = loop.value_or(source->loop);
  // A schedule of 1.5 on a clip of 10 seconds asks for a start at 15.
  source->PlayAt(source->clip->Length() * schedule);
}

void AudioManager::SetClip(const std::string& groupName, Ref<AudioClip> clip, bool loop) {
  // Play restarts the source with the new clip; an idle source just stores clip and loop for
  // later.
  if (IsPlaying(groupName)) return Play(groupName, std::move(clip), loop);
  if (const Ptr<AudioSource> source = SourceOf(groupName)) {
    source->clip = std::move(clip);
    source->loop = loop;
  }
}

void AudioManager::Stop(const std::string& groupName) {
  if (const Ptr<AudioSource> source = SourceOf(groupName)) source->Stop();
}

bool AudioManager::IsPlaying(const std::string& groupName) const {
  const Ptr<AudioSource> source = SourceOf(groupName);
  return source && source->IsPlaying();
}

bool AudioManager::IsPlaying(const std::string& groupName, Ptr<AudioClip> clip) const {
  // The first test also guards the dereference, since it is true only when a source was found.
  return IsPlaying(groupName) && Same(SourceOf(groupName)->clip, clip);
}

}  // namespace toolkit
