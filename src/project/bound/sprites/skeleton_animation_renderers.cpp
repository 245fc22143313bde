// Renderers that drive skeletons from logic values: the animation that a name asks for, a list played through, a tint
// and a skin. Each of the first two is one template over the skeleton's kind, in the world or in a form.
#include "project/bound/sprites/skeleton_animation_renderers.h"

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/skeleton/ui_skeleton.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/frame/frame.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/general/state_writer.h"
#include "project/utility/drawer_attributes.h"
#include "project/utility/skeleton_animation_utility.h"

namespace project {

namespace {

/// Where the kinds of skeleton differ.
template <class Kind>
struct SkeletonKind;

template <>
struct SkeletonKind<WorldSkeleton> {
  static constexpr const char* kSwitchTag = "DRSkeletonAnimation.Switch";
  /// A world figure keeps the sign of an axis whose mirror is not configured.
  static constexpr bool kMirrorsUnconfigured = false;
};

template <>
struct SkeletonKind<UISkeleton> {
  static constexpr const char* kSwitchTag = "DRSkeletonGraphic.Switch";
  static constexpr bool kMirrorsUnconfigured = true;
};

bool HasAnimation(const SkeletonPlayer& player, std::string_view name) {
  return player.Data() && player.Data()->FindAnimation(name);
}

}  // namespace

/// Plays the animation that a value names, with its skin, loop and mirroring, on the skeleton of its own object. An
/// animation listed as uninterruptible plays through once before a later request takes its place.
template <class Kind>
class DRSkeletonPlayOf : public StateWriter<String> {
  REFLECTED(DRSkeletonPlayOf);

 public:
  Input<String> skinDataProvider;
  Input<Boolean> loopDataProvider;
  /// Only re-runs it: an animation always starts at its beginning.
  Input<Double> scheduleDataProvider;
  Input<Boolean> xOverturnDataProvider;
  Input<Boolean> yOverturnDataProvider;
  std::vector<std::string> forbidInterruptAnimations;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(dataProvider), "动画名")
        .Field(FIELD(skinDataProvider), "皮肤")
        .Field(FIELD(loopDataProvider), "是否循环")
        .Field(FIELD(scheduleDataProvider), "进度")
        .Field(FIELD(xOverturnDataProvider), "X翻转")
        .Field(FIELD(yOverturnDataProvider), "Y翻转")
        .Field(FIELD(forbidInterruptAnimations), "不可打断的动画", Any(SkeletonAnimationNameAttribute("")));
  }

 protected:
  void Initialize() override {
    StateWriter::Initialize();
    // A rebuild of any of the optional ones starts this renderer afresh, and so runs it again.
    for (const Ptr<DataProvider>& optional :
         {skinDataProvider.Provider(), loopDataProvider.Provider(), scheduleDataProvider.Provider(),
          xOverturnDataProvider.Provider(), yOverturnDataProvider.Provider()}) {
      if (!optional) continue;
      Follow(optional);
      Watch(optional);
    }
  }

  void Execute() override {
    Request request;
    if (const Ptr<String> name = dataProvider.Value()) request.name = name->Value();
    if (const Ptr<String> skin = skinDataProvider.Value()) request.skin = skin->Value();
    if (const Ptr<Boolean> loop = loopDataProvider.Value()) request.loop = loop->Value();
    if (const Ptr<Double> schedule = scheduleDataProvider.Value())
      request.schedule = static_cast<float>(schedule->Value());
    request.overturnX = xOverturnDataProvider.Or(false);
    request.overturnY = yOverturnDataProvider.Or(false);
    Switch(request);
  }

 private:
  struct Request {
    std::string name;
    std::string skin;
    bool loop = true;
    float schedule = 0;
    bool overturnX = false;
    bool overturnY = false;
  };

  Ptr<Kind> Player() const { return FindComponent<Kind>(); }

  Vec3 TargetScale(const Request& request) const {
    const Vec3 scale = GetTransform()->LocalScale();
    const auto axis = [](float value, bool mirrored) { return mirrored ? -std::abs(value) : std::abs(value); };
    Vec3 target = scale;
    if (SkeletonKind<Kind>::kMirrorsUnconfigured || xOverturnDataProvider) target.x = axis(scale.x, request.overturnX);
    if (SkeletonKind<Kind>::kMirrorsUnconfigured || yOverturnDataProvider) target.y = axis(scale.y, request.overturnY);
    return target;
  }

  void Switch(const Request& request) {
    const Ptr<Kind> player = Player();
    if (!player || !HasAnimation(*player, request.name)) return;
    const Vec3 target = TargetScale(request);
    const Vec3 delta = GetTransform()->LocalScale() - target;
    if (player->AnimationName() == request.name && player->InitialSkin() == request.skin &&
        Dot(delta, delta) < 1e-10f && player->Loop() == request.loop) {
      return;
    }
    const SkeletonClip* playing = player->CurrentAnimation();
    if (player->GetSkeleton() && playing && player->TrackTime() < playing->duration &&
        m_FrontAnimationForbidInterrupt) {
      m_WaitToSwitch = request;
      if (m_FrontAnimationFrameCount == Frame::Count()) {
        RoutineUtility::DelayOneFrame(this, [this] { SubscribeCompletion(); }, SkeletonKind<Kind>::kSwitchTag);
      } else {
        SubscribeCompletion();
      }
      return;
    }
    m_FrontAnimationForbidInterrupt =
        std::ranges::find(forbidInterruptAnimations, request.name) != forbidInterruptAnimations.end();
    m_FrontAnimationFrameCount = Frame::Count();
    GetTransform()->SetLocalScale(target);
    SkeletonAnimationUtility::SetAnimation(player, request.skin, request.name, request.loop, 0);
  }

  void SubscribeCompletion() {
    if (const Ptr<Kind> player = Player()) player->OnComplete.AddUnique(this, &Self::OnAnimationComplete);
  }

  void OnAnimationComplete() {
    if (const Ptr<Kind> player = Player()) player->OnComplete.Remove(this, &Self::OnAnimationComplete);
    if (!m_WaitToSwitch) return;
    const Request held = *std::exchange(m_WaitToSwitch, std::nullopt);
    // What plays now has played through: a forbidding one no longer holds this request back.
    m_FrontAnimationForbidInterrupt = false;
    Switch(held);
  }

  bool m_FrontAnimationForbidInterrupt = false;
  int64_t m_FrontAnimationFrameCount = -1;
  /// Only the latest request waits.
  std::optional<Request> m_WaitToSwitch;
};

using DRSkeletonAnimation = DRSkeletonPlayOf<WorldSkeleton>;
using DRSkeletonGraphic = DRSkeletonPlayOf<UISkeleton>;

/// Plays a list of animations one after the other, and pulses a status when the list is done: when the last one has
/// played through, or, when the last one loops, as soon as it starts.
template <class Kind>
class DRSkeletonListOf : public DataRenderer {
  REFLECTED(DRSkeletonListOf);

 public:
  std::vector<std::string> animationName;
  Weak<DPStorageForBool> statusDataProvider;
  /// A new run restarts a list in progress.
  bool overrideBefore = true;
  bool lastAnimationLoop = true;

  static void Describe(DescriptionOf<Self> type) {
    if constexpr (std::is_same_v<Kind, WorldSkeleton>) {
      type.Field(FIELD(skeletonAnimation), "骨骼动画")
          .Field(FIELD(animationName), "动画列表", Any(SkeletonAnimationNameAttribute("skeletonAnimation")));
    } else {
      type.Field(FIELD(skeletonGraphic), "骨骼动画")
          .Field(FIELD(animationName), "动画列表", Any(SkeletonAnimationNameAttribute("skeletonGraphic")));
    }
    type.Field(FIELD(statusDataProvider), "完成状态")
        .Field(FIELD(overrideBefore), "覆盖之前")
        .Field(FIELD(lastAnimationLoop), "最后一个循环");
  }

  /// The index of the animation playing; -1 while idle.
  int64_t AnimationIndex() const { return m_AnimationIndex; }
  Ptr<Kind> Player() const {
    if constexpr (std::is_same_v<Kind, WorldSkeleton>) {
      return skeletonAnimation;
    } else {
      return skeletonGraphic;
    }
  }

 protected:
  void Execute() override {
    if (animationName.empty() || (m_AnimationIndex >= 0 && !overrideBefore)) return;
    m_AnimationIndex = 0;
    if constexpr (std::is_same_v<Kind, WorldSkeleton>) {
      m_Waiting.Stop();
      m_Waiting = StartRoutine(PlayFirstWhenBuilt(this));
    } else {
      const Ptr<Kind> player = Player();
      if (!player || !HasAnimation(*player, animationName.front())) return;
      const bool loop = lastAnimationLoop && animationName.size() == 1;
      if (!player->Loop() || player->AnimationName() != animationName.front()) {
        SkeletonAnimationUtility::SetAnimation(player, "", animationName.front(), loop, 0);
      } else {
        player->SetLoop(loop);
      }
      AfterStart(*player, 0);
    }
  }

 private:
  Weak<WorldSkeleton> skeletonAnimation;
  Weak<UISkeleton> skeletonGraphic;

  static Routine PlayFirstWhenBuilt(DRSkeletonListOf* self) {
    const Weak<DRSkeletonListOf> owner(self);
    while (owner && owner->Player() && !owner->Player()->GetSkeleton()) co_await Wait::NextFrame();
    if (!owner) co_return;
    const Ptr<Kind> player = owner->Player();
    if (!player || !HasAnimation(*player, owner->animationName.front())) co_return;
    const bool loop = owner->lastAnimationLoop && owner->animationName.size() == 1;
    SkeletonAnimationUtility::SetAnimation(player, "", owner->animationName.front(), loop, 0);
    owner->AfterStart(*player, 0);
  }

  /// The animation at `index` has started: a looping last one ends the list, any other waits for its completion.
  void AfterStart(Kind& player, size_t index) {
    if (index + 1 == animationName.size() && lastAnimationLoop) return Finish();
    // Heard while the renderer is set aside too: a list that rests mid-way goes on once its skeleton plays again.
    player.OnComplete.AddUnique(this, &Self::OnAnimationComplete);
  }

  void OnAnimationComplete() {
    const Ptr<Kind> player = Player();
    if (player) player->OnComplete.Remove(this, &Self::OnAnimationComplete);
    if (m_AnimationIndex < 0) return;
    ++m_AnimationIndex;
    const size_t index = static_cast<size_t>(m_AnimationIndex);
    if (index >= animationName.size() || !player) return Finish();
    const bool loop = index + 1 == animationName.size() && lastAnimationLoop;
    if (std::is_same_v<Kind, WorldSkeleton> || player->AnimationName() != animationName[index]) {
      SkeletonAnimationUtility::SetAnimation(player, "", animationName[index], loop, 0);
    } else {
      player->SetLoop(loop);
    }
    AfterStart(*player, index);
  }

  void Finish() {
    m_AnimationIndex = -1;
    if (const Ptr<DPStorageForBool> status = statusDataProvider) {
      status->SetValue(false);
      status->SetValue(true);
    }
  }

  int64_t m_AnimationIndex = -1;
  RoutineHandle m_Waiting;
};

using DRSkeletonAnimationsByCustom = DRSkeletonListOf<WorldSkeleton>;
using DRSkeletonGraphicsByCustom = DRSkeletonListOf<UISkeleton>;

/// Tints a world skeleton, and keeps the tint on each new mesh.
class DRSkeletonRendererColor : public StateWriter<Color> {
  REFLECTED(DRSkeletonRendererColor);

 public:
  Weak<SkeletonRenderer> targetRenderer;

 protected:
  void Initialize() override {
    const Ptr<SkeletonRenderer> renderer = targetRenderer;
    if (!renderer) return;
    if (const Ptr<WorldSkeleton> skeleton = renderer->FindComponent<WorldSkeleton>()) {
      skeleton->OnMeshUpdated.AddUnique(this, &Self::Execute);
    }
    StateWriter::Initialize();
  }
  void Dispose() override {
    const Ptr<SkeletonRenderer> renderer = targetRenderer;
    const Ptr<WorldSkeleton> skeleton = renderer ? renderer->FindComponent<WorldSkeleton>() : nullptr;
    if (skeleton) skeleton->OnMeshUpdated.Remove(this, &Self::Execute);
  }

  void Execute() override {
    const Ptr<SkeletonRenderer> renderer = targetRenderer;
    if (!renderer) return;
    ShaderProperties properties;
    properties.SetColor(PropertyId::MainColor(), dataProvider.Or(Rgba::White()));
    renderer->SetProperties(std::move(properties));
  }
};

DESCRIBE(DRSkeletonRendererColor, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "颜色")
    .Field(FIELD(targetRenderer), "骨骼渲染器");

/// Dresses a world skeleton in a skin, from its setup pose.
class DRSkeletonRendererSkin : public DataRenderer {
  REFLECTED(DRSkeletonRendererSkin);

 public:
  Weak<SkeletonRenderer> skeletonRenderer;
  std::string skinName;

 protected:
  void Execute() override {
    const Ptr<SkeletonRenderer> renderer = skeletonRenderer;
    if (!renderer) return;
    const Ptr<WorldSkeleton> player = renderer->FindComponent<WorldSkeleton>();
    const Ref<Skeleton> skeleton = player ? player->GetSkeleton() : nullptr;
    if (!skeleton) return;
    // A name that the skeleton lacks would throw from the frame's pass: it is reported and the skin kept.
    if (!skeleton->Data()->FindSkin(skinName)) return Log::Error("The skeleton has no skin {0}", skinName);
    skeleton->SetSkinByName(skinName);
    skeleton->ResetToSetupPose();
    player->Refresh();
  }
};

DESCRIBE(DRSkeletonRendererSkin, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(skeletonRenderer), "骨骼渲染器")
    .Field(FIELD(skinName), "皮肤名", Any(SkeletonAnimationSkinAttribute("skeletonRenderer")));

Ptr<UISkeleton> SkeletonGraphicOf(Ptr<Component> listRenderer) {
  const Ptr<DRSkeletonGraphicsByCustom> list = As<DRSkeletonGraphicsByCustom>(listRenderer);
  return list ? list->Player() : nullptr;
}

ON_LOAD(SkeletonRenderers) {
  DescribeAs<DRSkeletonAnimation>("Project.Tarnwick.DataRenderer.DRSkeletonAnimation");
  DescribeAs<DRSkeletonGraphic>("Project.Tarnwick.DataRenderer.DRSkeletonGraphic");
  DescribeAs<DRSkeletonAnimationsByCustom>("Project.Tarnwick.DataRenderer.DRSkeletonAnimationsByCustom");
  DescribeAs<DRSkeletonGraphicsByCustom>("Project.Tarnwick.DataRenderer.DRSkeletonGraphicsByCustom");
}

}  // namespace project
