/*
 * Builds flip-book animations from the sprites of atlases and shows the frame that fits the
 * running time. OnCreated requests the atlases, and the last answer sorts their sprites into
 * m_AnimationMap and calls OnSpriteLoadCompleted, which starts the current animation. After that,
 * each late update goes through UpdateAnimation, which gives the chosen sprite to the subclass's
 * SetRenderSprite. m_Sprites points into the map and is null while there is nothing to play.
 */
#include "toolkit/frame_animation/frame_animation.h"

#include "base/system/random.h"
#include "base/text/text.h"
#include "engine/frame/frame.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "toolkit/drawer/attributes.h"

namespace toolkit {
namespace {

struct NumberedFrame {
  /// None unless the sprite's name is something followed by a number.
  static std::optional<NumberedFrame> Of(Ref<Sprite> sprite) {
    std::string_view name = sprite->Name();
    if (constexpr std::string_view kCopy = "(Clone)"; name.ends_with(kCopy)) name.remove_suffix(kCopy.size());
    // For a name of digits alone, npos + 1 wraps to 0, which is rejected below. "walk_01(Clone)"
    // has a stem of 5 characters, "walk_", and ends up as "walk" with number 1.
    const size_t stemLength = name.find_last_not_of("0123456789") + 1;
    const std::optional<int32_t> number = ParseInt32(name.substr(stemLength));
    if (stemLength == 0 || !number) return std::nullopt;
    name = name.substr(0, stemLength);
    if (name.ends_with('_') || name.ends_with('-')) name.remove_suffix(1);
    return NumberedFrame{std::string(name), *number, sprite};
  }

  std::string animation;
  int32_t number;
  Ref<Sprite> sprite;
};

}  // namespace

DESCRIBE(FrameAnimation, "Core.FrameAnimation")
    .Field(FIELD(spriteAtlas), AssetNameOf<SpriteAtlas>())
    .Field(FIELD(defaultAnimName), FrameAnimationNameAttribute{"spriteAtlas"})
    .Field(FIELD(isLoop))
    .Field(FIELD(frameRate));

void FrameAnimation::OnCreated() {
  for (auto name = spriteAtlas.rbegin(); name != spriteAtlas.rend(); ++name) {
    // Without a named atlas nothing is requested, and the map stays empty.
    if (name->empty()) continue;
    ++m_AtlasesLoading;
    AssetManager::LoadAssetAsync<SpriteAtlas>(*name, {this, &Self::OnAtlasLoaded});
  }
}

void FrameAnimation::OnAtlasLoaded(Ref<SpriteAtlas> atlas) {
  // A failed load still counts down, so it does not hold back the other atlases.
  if (atlas) m_Atlases.push_back(atlas);
  if (--m_AtlasesLoading > 0) return;
  BuildAnimations();
  OnSpriteLoadCompleted();
}

void FrameAnimation::BuildAnimations() {
  std::vector<NumberedFrame> frames;
  for (const Ref<SpriteAtlas>& atlas : m_Atlases) {
    for (const Ref<Sprite>& sprite : atlas->Sprites()) {
      if (auto frame = sprite ? NumberedFrame::Of(sprite) : std::nullopt) frames.push_back(*frame);
    }
  }
  // Stable, so sprites with equal numbers keep the order of their atlases. Gaps close up: numbers
  // 1, 2 and 5 become frames 0, 1 and 2.
  std::ranges::stable_sort(frames, {}, &NumberedFrame::number);
  for (const NumberedFrame& frame : frames) m_AnimationMap[frame.animation].push_back(frame.sprite);
}

void FrameAnimation::SetAnimationName(std::string name) {
  // The name is kept even if it is not found yet, so that OnSpriteLoadCompleted can start it
  // later.
  m_AnimationName = std::move(name);
  SetAnimation(*m_AnimationName, 0);
}

float FrameAnimation::Duration() const {
  // 12 sprites at a TimeScale of 2 and a rate of 30 last 12 / 2 / 30 = 0.2 seconds.
  return m_Sprites ? static_cast<float>(m_Sprites->size()) / TimeScale / static_cast<float>(frameRate) : 0;
}

void FrameAnimation::SetAnimation(const std::string& animationName, float time) {
  m_Sprites = animationName.empty() ? nullptr : m_AnimationMap.Find(animationName);
  if (m_Sprites) return JumpToTime(time);
  m_Time = 0;
  SetRenderSprite(nullptr);
}

void FrameAnimation::JumpToTime(float time) {
  if (!m_Sprites) return;
  m_Time = std::fmod(time, Duration());
  // A delta of 0 shows the frame without moving the time or raising completion.
  UpdateAnimation(0);
}

void FrameAnimation::OnLateUpdate() { UpdateAnimation(Frame::Delta()); }

void FrameAnimation::UpdateAnimation(float deltaTime) {
  if (!m_Sprites || deltaTime < 0) return;
  const float time = m_Time + deltaTime;
  const int64_t frame = ToInt64(time * static_cast<float>(frameRate) * TimeScale);
  // The clamp holds the last frame once the time is past the end.
  SetRenderSprite((*m_Sprites)[Clamp(frame, 0, std::ssize(*m_Sprites) - 1)]);
  if (deltaTime == 0) return;

  if (time >= Duration()) {
    // At an m_Time of 0 fmod would return NaN.
    const float overTime = m_Time == 0 ? 0 : std::fmod(time - Duration(), m_Time);
    OnCompleted(overTime);
    // A handler of OnCompleted may have destroyed this component.
    if (!IsDestroyed()) OnAnimationCompleted(overTime);
  }
  m_Time += deltaTime;
}

void FrameAnimation::OnAnimationCompleted(float overTime) {
  if (isLoop) JumpToTime(overTime);
}

DESCRIBE(FrameAnimationRenderer, "Core.FrameAnimation");

Ptr<SpriteRenderer> FrameAnimationRenderer::GetSpriteRenderer() {
  if (!m_SpriteRenderer) m_SpriteRenderer = FindComponent<SpriteRenderer>();
  return m_SpriteRenderer;
}

DESCRIBE(FrameAnimationImageRenderer, "Core.FrameAnimation").Field(FIELD(randomStartFrame));

void FrameAnimationImageRenderer::OnSpriteLoadCompleted() {
  // A start time below one second, which JumpToTime wraps for shorter animations.
  const double start = randomStartFrame ? Random(Time::NowMillisecond()).Fraction() : 0;
  SetAnimation(AnimationName(), static_cast<float>(start));
}

void FrameAnimationImageRenderer::SetRenderSprite(Ref<Sprite> sprite) {
  if (!m_Image) m_Image = FindComponent<Image>();
  // Successive updates can pick the same frame, and the image is then left alone.
  if (!Same(m_Image->GetSprite(), sprite)) m_Image->SetSprite(std::move(sprite));
}

}  // namespace toolkit
