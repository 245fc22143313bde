#pragma once

#include "display/common.h"
#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene_object.h"

namespace display {

struct AnimatedField;

/// A moment of a clip that calls the described method `name` of each component beside the animator that has one.
/// The method takes nothing, or the one of the four values that has its parameter's type.
struct ClipEvent {
  RECORD(ClipEvent);

  /// Seconds into the clip.
  float time = 0;
  std::string name;
  std::string text;
  int32_t integer = 0;
  float number = 0;
  Ref<Asset> asset;
  /// Whether it is an error that no component has the method.
  bool requiresReceiver = false;
};

/// An event of a clip, with its values boxed ahead so that sending it allocates nothing.
class ClipCue : public RefCounted {
 public:
  explicit ClipCue(ClipEvent event);

  const ClipEvent& GetEvent() const { return m_Event; }
  /// What a receiver throws is logged.
  void Send(Ptr<SceneObject> object) const;

 private:
  void Call(const MethodInfo& method, Component& receiver) const;

  ClipEvent m_Event;
  Any m_Text, m_Integer, m_Number, m_Asset;
};

/// Keys for the fields of an object and its descendants, and events: a `.clip` file. See docs/engine/animation.md.
class AnimationClip : public Asset {
  REFLECTED(AnimationClip);

 public:
  AnimationClip();
  ~AnimationClip() override;

  /// The clip that `written` names, or spells out; in that case it is called `name`.
  static Ref<AnimationClip> Read(const AssetFile& file, const Json& written, std::string name);

  /// In seconds.
  float Length() const { return m_Length; }
  bool Loops() const { return m_Loop; }
  /// The place in the clip after playing it for so many seconds.
  float PlaceAfter(double seconds) const;

  /// In order of time. A copy, so the walk may add more.
  std::vector<ClipEvent> Events() const;
  /// Takes effect at once, in every animator that plays the clip. Throws for a time outside the clip.
  void AddEvent(ClipEvent event);

  const std::vector<AnimatedField>& Fields() const { return m_Fields; }
  std::span<const Ref<ClipCue>> Cues() const { return m_Cues; }

 private:
  void OnLoaded() override { Compile({AssetPath()}); }
  void Compile(const AssetFile& file);

  bool m_Loop = false;
  std::optional<float> m_WrittenLength;
  Json m_WrittenObjects;
  std::vector<ClipEvent> m_WrittenEvents;

  float m_Length = 0;
  std::vector<AnimatedField> m_Fields;
  std::vector<Ref<ClipCue>> m_Cues;
};

}  // namespace display
