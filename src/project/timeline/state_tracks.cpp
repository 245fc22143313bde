// Tracks that change game state rather than geometry: global variables, a sprite's behaviour tree, the player's
// control, whether an object shows, and its removal with the timeline.
#include "engine/scene/transform.h"
#include "orvanta/data_structure/reference.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/player_control/player_control_manager.h"
#include "project/timeline/timeline_common.h"
#include "rules/logic/sprite_variable.h"

namespace project {

// Variables: the clips of global and sprite variables are alike, one class for each value type.

/// One clip's variable and value.
class VariablePlayable : public RefCounted {
 public:
  int64_t variableId = 0;
  Any value;
  bool revertAfterOver = false;
};

class GlobalVariablePlayable : public VariablePlayable {};
class SpriteVariablePlayable : public VariablePlayable {};

namespace {

template <class Playable, class T, bool kBlends>
class VariableClipOf : public TimelineClipOf<Playable> {
 public:
  int64_t variableId = 0;
  T value{};
  bool revertAfterOver = true;

  bool Blends() const override { return kBlends; }

 protected:
  void CopyInto(Playable& playable) const override {
    playable.variableId = variableId;
    playable.value = value;
    playable.revertAfterOver = revertAfterOver;
  }
};

}  // namespace

// Global variables

#define GLOBAL_VARIABLE_CLIP(Name, T, kBlends)                             \
  class Name : public VariableClipOf<GlobalVariablePlayable, T, kBlends> { \
    REFLECTED(Name);                                                       \
  };                                                                       \
  DESCRIBE(Name, "Project.Timeline.GlobalVariable")                        \
      .Field(FIELD_AS(variableId, "variableId"), "全局变量")               \
      .Field(FIELD_AS(value, "value"), "全局变量值")                       \
      .Field(FIELD_AS(revertAfterOver, "revertAfterOver"), "结束后恢复原来的值")

GLOBAL_VARIABLE_CLIP(GlobalVariableBooleanClip, bool, false);
GLOBAL_VARIABLE_CLIP(GlobalVariableInt64Clip, int64_t, true);
GLOBAL_VARIABLE_CLIP(GlobalVariableDoubleClip, double, true);
GLOBAL_VARIABLE_CLIP(GlobalVariableStringClip, std::string, false);

#undef GLOBAL_VARIABLE_CLIP

/// Writes the blended values into the global variables, and at the stop gives the last clip's variable back the
/// value it had, or that the game gave it while the timeline played.
class GlobalVariableMixerPlayable : public TimelineMixer {
 protected:
  void OnStart() override {
    m_Variable = nullptr;
    if (Inputs().empty() || !GlobalVariable::Instance()) return;
    const auto& last = Inputs().back().Playable<GlobalVariablePlayable>();
    if (!last.revertAfterOver) return;
    m_Variable = GlobalVariable::GetVariable(last.variableId);
    if (!m_Variable) return;
    m_Value = m_Variable->GetValue();
    m_Sets.push_back(ObjectOf<bool>::OnSetEvent.Subscribe(this, &Self::OnGlobalVariableSet<bool>));
    m_Sets.push_back(ObjectOf<double>::OnSetEvent.Subscribe(this, &Self::OnGlobalVariableSet<double>));
    m_Sets.push_back(ObjectOf<int64_t>::OnSetEvent.Subscribe(this, &Self::OnGlobalVariableSet<int64_t>));
    m_Sets.push_back(ObjectOf<std::string>::OnSetEvent.Subscribe(this, &Self::OnGlobalVariableSet<std::string>));
  }

  void OnFrame() override {
    if (!GlobalVariable::Instance()) return;
    const Any saved = m_Value;
    TimelineBlendMap blend;
    for (const MixerInput& input : Inputs()) {
      if (IsWeightSkipped(input.weight)) continue;
      const auto& clip = input.Playable<GlobalVariablePlayable>();
      if (blend.Add(clip.variableId, clip.value, input.weight)) continue;
      // Text is not blended: the later clip's write is the last.
      if (const Ref<Object> variable = GlobalVariable::GetVariable(clip.variableId)) variable->SetValue(clip.value);
    }
    for (const auto& [id, entry] : blend.Entries()) {
      const Ref<Object> variable = GlobalVariable::GetVariable(id);
      if (!variable) continue;
      const Any current = variable->GetValue();
      if (!current.HasValue()) continue;
      if (const Any value = entry.As(current.Type()); value.HasValue()) variable->SetValue(value);
    }
    m_Value = saved;  // our own writes are never the value to give back
  }

  void OnStop() override {
    if (!m_Variable || !GlobalVariable::Instance()) return;
    m_Sets.clear();
    m_Variable->SetValue(m_Value);
    m_Variable = nullptr;
  }

 private:
  using Self = GlobalVariableMixerPlayable;

  template <class T>
  void OnGlobalVariableSet(Ptr<ObjectOf<T>> object, const T&, const T& value) {
    if (Same(object, m_Variable)) m_Value = value;
  }

  Ref<Object> m_Variable;
  Any m_Value;
  std::vector<Subscription> m_Sets;
};

class GlobalVariableTrack
    : public TimelineTrackOf<"Global Variable", GlobalVariableMixerPlayable, GlobalVariableBooleanClip,
                             GlobalVariableDoubleClip, GlobalVariableInt64Clip, GlobalVariableStringClip> {
  REFLECTED(GlobalVariableTrack);
};
DESCRIBE(GlobalVariableTrack, "Project.Timeline.GlobalVariable");

// A sprite's variables

#define SPRITE_VARIABLE_CLIP(Name, T, kBlends)                             \
  class Name : public VariableClipOf<SpriteVariablePlayable, T, kBlends> { \
    REFLECTED(Name);                                                       \
  };                                                                       \
  DESCRIBE(Name, "Project.Timeline.SpriteVariable")                        \
      .Field(FIELD_AS(variableId, "variableId"), "精灵变量")               \
      .Field(FIELD_AS(value, "value"), "精灵变量值")                       \
      .Field(FIELD_AS(revertAfterOver, "revertAfterOver"), "结束后恢复原来的值")

SPRITE_VARIABLE_CLIP(SpriteVariableBooleanClip, bool, false);
SPRITE_VARIABLE_CLIP(SpriteVariableInt64Clip, int64_t, true);
SPRITE_VARIABLE_CLIP(SpriteVariableDoubleClip, double, true);
SPRITE_VARIABLE_CLIP(SpriteVariableStringClip, std::string, false);

#undef SPRITE_VARIABLE_CLIP

namespace {

/// A variable object of the declared class holding the value, made by `valueOf` from the class's value type. None for
/// an undeclared id or a value of another type; an empty value is the class's default only where `emptyIsDefault`.
Ref<Object> SpriteVariableValue(const TypeInfo* type, const std::function<Any(const std::type_info&)>& valueOf,
                                bool emptyIsDefault = false) {
  if (!type || !type->CanCreate()) return nullptr;
  const Ref<Object> made = As<Object>(type->Create());
  if (!made) return nullptr;
  const std::type_info& plain = made->GetValue().Type();
  const Any value = valueOf(plain);
  if (!value.HasValue()) return emptyIsDefault ? made : nullptr;
  if (value.Type() != plain) return nullptr;
  made->SetValue(value);
  return made;
}

}  // namespace

/// Writes the blended values into the bound sprite's variables, and at the stop gives the last clip's variable back
/// the value it had on the first frame.
class SpriteVariableMixerPlayable : public TimelineMixer {
 protected:
  void OnFrame() override {
    const Ptr<SpriteAlive> sprite = Bound<SpriteAlive>();
    const Ptr<SpriteVariable> registry = SpriteVariable::Instance();
    if (!sprite || !registry) return;
    if (!m_Sprite) {
      m_Sprite = sprite;
      if (!Inputs().empty()) {
        const auto& last = Inputs().back().Playable<SpriteVariablePlayable>();
        if (last.revertAfterOver) {
          m_VariableId = last.variableId;
          const Ref<Object> current = sprite->GetVariable(last.variableId);
          m_Value = current ? current->GetValue() : Any();
        }
      }
    }
    TimelineBlendMap blend;
    for (const MixerInput& input : Inputs()) {
      if (IsWeightSkipped(input.weight)) continue;
      const auto& clip = input.Playable<SpriteVariablePlayable>();
      if (blend.Add(clip.variableId, clip.value, input.weight)) continue;
      // Text is not blended: the later clip's write is the last. Aimed at a variable of another class, it fails in
      // that class's set, as it would on a global variable.
      const TypeInfo* type = registry->GetVariableType(clip.variableId);
      const Ref<Object> value = type && type->CanCreate() ? As<Object>(type->Create()) : nullptr;
      if (!value) continue;
      value->SetValue(clip.value);
      sprite->SetVariable(clip.variableId, value);
    }
    for (const auto& [id, entry] : blend.Entries()) {
      const TimelineBlendMap::Entry& sum = entry;
      if (const Ref<Object> value = SpriteVariableValue(registry->GetVariableType(id),
                                                        [&](const std::type_info& type) { return sum.As(type); })) {
        sprite->SetVariable(id, value);
      }
    }
  }

  void OnStop() override {
    const Ptr<SpriteAlive> sprite = m_Sprite;
    if (!m_VariableId || !sprite) return;
    // Without the declarations, a variable the sprite holds still takes the value back.
    const Ptr<SpriteVariable> registry = SpriteVariable::Instance();
    const Ref<Object> held = registry ? nullptr : sprite->GetVariable(*m_VariableId);
    const TypeInfo* type = registry ? registry->GetVariableType(*m_VariableId) : held ? &held->GetTypeInfo() : nullptr;
    const Any saved = m_Value;
    if (const Ref<Object> value = SpriteVariableValue(type, [&](const std::type_info&) { return saved; }, true)) {
      sprite->SetVariable(*m_VariableId, value);
    }
  }

 private:
  std::optional<int64_t> m_VariableId;
  Any m_Value;
  Weak<SpriteAlive> m_Sprite;
};

class SpriteVariableTrack
    : public TimelineTrackOf<"Sprite Variable", SpriteVariableMixerPlayable, SpriteVariableBooleanClip,
                             SpriteVariableDoubleClip, SpriteVariableInt64Clip, SpriteVariableStringClip> {
  REFLECTED(SpriteVariableTrack);
};
DESCRIBE(SpriteVariableTrack, "Project.Timeline.SpriteVariable");

// A sprite's behaviour tree

/// Serves as its own clip behaviour, as the clips' values are one flag.
class SpriteBehaviorTreeStatePlayable : public RefCounted {
 public:
  bool state = false;
};

class SpriteBehaviorTreeStateClip : public TimelineSwitchClipOf<SpriteBehaviorTreeStatePlayable> {
  REFLECTED(SpriteBehaviorTreeStateClip);

 public:
  /// True: the tree runs.
  bool state = false;

 protected:
  void CopyInto(SpriteBehaviorTreeStatePlayable& playable) const override { playable.state = state; }
};
DESCRIBE(SpriteBehaviorTreeStateClip, "Project.Timeline.SpriteBehaviorTreeState").Field(FIELD(state), "行为树状态");

class SpriteBehaviorTreeStateMixerPlayable : public TimelineMixer {
 protected:
  void OnFrame() override {
    const Ptr<SpriteAlive> sprite = Bound<SpriteAlive>();
    if (!sprite) return;
    if (!m_Sprite) m_Sprite = sprite;
    float on = 0, off = 0;
    for (const MixerInput& input : Inputs()) {
      if (IsWeightSkipped(input.weight)) continue;
      (input.Playable<SpriteBehaviorTreeStatePlayable>().state ? on : off) += input.weight;
    }
    if (on <= 0 && off <= 0) return;
    sprite->SetBehaviorTreeState(off <= on);  // a tie lets the tree run
  }
  void OnStop() override {
    if (const Ptr<SpriteAlive> sprite = m_Sprite) sprite->SetBehaviorTreeState(true);
  }

 private:
  Weak<SpriteAlive> m_Sprite;
};

class SpriteBehaviorTreeStateTrack
    : public TimelineTrackOf<"Sprite BehaviorTree State", SpriteBehaviorTreeStateMixerPlayable,
                             SpriteBehaviorTreeStateClip> {
  REFLECTED(SpriteBehaviorTreeStateTrack);
};
DESCRIBE(SpriteBehaviorTreeStateTrack, "Project.Timeline.SpriteBehaviorTreeState");

// The player's control

class PlayerControlPlayable : public RefCounted {
 public:
  bool allow = false;
  bool revertAfterOver = true;
};

class PlayerControlClip : public TimelineSwitchClipOf<PlayerControlPlayable> {
  REFLECTED(PlayerControlClip);

 public:
  bool allow = false;
  bool revertAfterOver = true;

 protected:
  void CopyInto(PlayerControlPlayable& playable) const override {
    playable.allow = allow;
    playable.revertAfterOver = revertAfterOver;
  }
};
DESCRIBE(PlayerControlClip, "Project.Timeline.PlayerControl")
    .Field(FIELD(allow), "是否允许操作")
    .Field(FIELD(revertAfterOver), "结束后恢复原来的值");

/// The player may operate only where allowing clips weigh at least a half; elsewhere on the track, not at all.
class PlayerControlMixerPlayable : public TimelineMixer {
 protected:
  void OnStart() override {
    m_Value.reset();
    if (Inputs().empty() || !Inputs().back().Playable<PlayerControlPlayable>().revertAfterOver) return;
    if (const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance())
      m_Value = manager->IsAllowOperation();
  }
  void OnFrame() override {
    float allowed = 0;
    for (const MixerInput& input : Inputs()) {
      if (!IsWeightSkipped(input.weight) && input.Playable<PlayerControlPlayable>().allow) allowed += input.weight;
    }
    Apply(allowed >= 0.5f);
  }
  void OnStop() override {
    if (m_Value) Apply(*m_Value);
  }

 private:
  static void Apply(bool allow) {
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    if (!manager) return;
    if (allow) {
      manager->AllowOperation();
    } else {
      manager->ForbidOperation();
    }
  }

  std::optional<bool> m_Value;
};

class PlayerControlTrack : public TimelineTrackOf<"Player Control", PlayerControlMixerPlayable, PlayerControlClip> {
  REFLECTED(PlayerControlTrack);
};
DESCRIBE(PlayerControlTrack, "Project.Timeline.PlayerControl");

// Hiding

class InactivationPlayableAsset : public TimelineClip {
  REFLECTED(InactivationPlayableAsset);

 public:
  bool Blends() const override { return false; }
};
DESCRIBE(InactivationPlayableAsset, "Project.Timeline.Inactivation");

class InactivationTrack;

/// Hidden while any clip has weight, shown otherwise: the inverse of an activation clip.
class InactivationMixerPlayable : public TimelineMixer {
 public:
  enum class PostPlaybackState : int32_t { Active = 0, Inactive = 1, Revert = 2, LeaveAsIs = 3 };

  PostPlaybackState postPlaybackState() const { return m_PostPlaybackState; }
  void setPostPlaybackState(PostPlaybackState state) { m_PostPlaybackState = state; }

 protected:
  void OnFrame() override {
    if (!m_BoundObject) {
      m_BoundObject = Bound<SceneObject>();
      if (const Ptr<SceneObject> object = m_BoundObject) m_BoundObjectInitialStateIsActive = object->ActiveSelf();
    }
    const Ptr<SceneObject> object = m_BoundObject;
    if (!object) return;
    const bool hidden = std::ranges::any_of(Inputs(), [](const MixerInput& input) { return input.weight > 0; });
    object->SetActive(!hidden);
  }
  void OnDestroy() override {
    const Ptr<SceneObject> object = m_BoundObject;
    if (!object) return;
    switch (m_PostPlaybackState) {
      case PostPlaybackState::Active:
        object->SetActive(true);
        break;
      case PostPlaybackState::Inactive:
        object->SetActive(false);
        break;
      case PostPlaybackState::Revert:
        object->SetActive(m_BoundObjectInitialStateIsActive);
        break;
      case PostPlaybackState::LeaveAsIs:
        break;
    }
  }

 private:
  PostPlaybackState m_PostPlaybackState = PostPlaybackState::LeaveAsIs;
  bool m_BoundObjectInitialStateIsActive = false;
  Weak<SceneObject> m_BoundObject;
};

class InactivationTrack : public TimelineTrackOf<"Inactive", InactivationMixerPlayable, InactivationPlayableAsset> {
  REFLECTED(InactivationTrack);

 public:
  using PostPlaybackState = InactivationMixerPlayable::PostPlaybackState;
  PostPlaybackState m_PostPlaybackState = PostPlaybackState::LeaveAsIs;

  Ref<TimelineMixer> CreateMixer() override {
    const Ref<InactivationMixerPlayable> mixer = Make<InactivationMixerPlayable>();
    mixer->setPostPlaybackState(m_PostPlaybackState);
    m_InactivationMixer = mixer;
    return mixer;
  }
  /// Gives the kept mixer the track's setting again.
  void UpdateTrackMode() {
    if (const Ptr<InactivationMixerPlayable> mixer = m_InactivationMixer)
      mixer->setPostPlaybackState(m_PostPlaybackState);
  }

 private:
  Weak<InactivationMixerPlayable> m_InactivationMixer;
};
DESCRIBE_ENUM(InactivationMixerPlayable::PostPlaybackState, "Project.Timeline.Inactivation.InactivationTrack", Active,
              Inactive, Revert, LeaveAsIs);
DESCRIBE(InactivationTrack, "Project.Timeline.Inactivation").Field(FIELD(m_PostPlaybackState));

// Removal

class DestroyClip : public TimelineClip {
  REFLECTED(DestroyClip);

 public:
  bool Blends() const override { return false; }
};
DESCRIBE(DestroyClip, "Project.Timeline.Destroy");

/// An object bound to the track for at least one frame goes with the timeline, wherever its clips lie.
class DestroyMixerPlayable : public TimelineMixer {
 protected:
  void OnFrame() override {
    if (!m_BoundObject) m_BoundObject = Bound<SceneObject>();
  }
  void OnDestroy() override {
    if (const Ptr<SceneObject> object = m_BoundObject) engine::Destroy(object);
    m_BoundObject = nullptr;
  }

 private:
  Weak<SceneObject> m_BoundObject;
};

class DestroyTrack : public TimelineTrackOf<"Destroy", DestroyMixerPlayable, DestroyClip> {
  REFLECTED(DestroyTrack);
};
DESCRIBE(DestroyTrack, "Project.Timeline.Destroy");

}  // namespace project
