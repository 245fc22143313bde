#pragma once

#include "display/render/components/sprite_renderer.h"
#include "display/render/loading/sprite_atlas.h"
#include "display/ui/graphics/image.h"
#include "toolkit/common.h"

namespace toolkit {

/// A flip-book. Its animations are the numbered sprites of its atlases: "walk_01", "walk-2" and "walk10" are "walk".
class FrameAnimation : public Component {
  REFLECTED(FrameAnimation);

 public:
  const std::string& AnimationName() const { return m_AnimationName ? *m_AnimationName : defaultAnimName; }
  /// Plays it from its start; if the atlases are still loading, once they are there.
  void SetAnimationName(std::string name);
  /// In seconds. It keeps growing after the end of an animation that does not loop.
  float AnimationTime() const { return m_Time; }
  void SetAnimationTime(float time) { JumpToTime(time); }
  /// 0 without an animation.
  float Duration() const;

  /// An unknown name shows nothing.
  void SetAnimation(const std::string& animationName, float time);
  /// The time is taken modulo the duration.
  void JumpToTime(float time);
  void UpdateAnimation(float deltaTime);

  /// With the time beyond the end. Without `isLoop` it is raised by every later update too.
  Event<float> OnCompleted;

  std::vector<std::string> spriteAtlas{""};
  std::string defaultAnimName;
  bool isLoop = false;
  int32_t frameRate = 30;
  float TimeScale = 1;

 protected:
  void OnCreated() override;
  virtual void OnSpriteLoadCompleted() { SetAnimation(AnimationName(), 0); }
  virtual void OnAnimationCompleted(float overTime);
  virtual void SetRenderSprite(Ref<Sprite> sprite) = 0;

 private:
  using Frames = std::vector<Ref<Sprite>>;

  void OnLateUpdate() override;
  void OnAtlasLoaded(Ref<SpriteAtlas> atlas);
  void BuildAnimations();

  int m_AtlasesLoading = 0;
  std::vector<Ref<SpriteAtlas>> m_Atlases;
  OrderedMap<std::string, Frames> m_AnimationMap;
  /// One of those, and never empty.
  const Frames* m_Sprites = nullptr;
  float m_Time = 0;
  std::optional<std::string> m_AnimationName;
};

class FrameAnimationRenderer : public FrameAnimation {
  REFLECTED(FrameAnimationRenderer);

 public:
  Ptr<SpriteRenderer> GetSpriteRenderer();

 private:
  void SetRenderSprite(Ref<Sprite> sprite) override { GetSpriteRenderer()->sprite = std::move(sprite); }

  Weak<SpriteRenderer> m_SpriteRenderer;
};

class FrameAnimationImageRenderer : public FrameAnimation {
  REFLECTED(FrameAnimationImageRenderer);

 public:
  /// Starts somewhere in the first second.
  bool randomStartFrame = false;

 private:
  void OnSpriteLoadCompleted() override;
  void SetRenderSprite(Ref<Sprite> sprite) override;

  Weak<Image> m_Image;
};

}  // namespace toolkit
