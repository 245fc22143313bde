// Small actions of the sprites' trees: waiting, the scene, game-wide variables, the sprite's own switches and life,
// and picking a target or a target position.
#include <optional>

#include "base/system/random.h"
#include "binding/base/attributes.h"
#include "display/animation/animator.h"
#include "display/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/fight.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/global_variable.h"
#include "project/behaviour/move_tasks.h"
#include "project/behaviour/shared_long.h"
#include "project/fight/fight_sprite_talk.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/player_control/landing_boat_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/fight.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project::behaviour {
namespace {

/// Running at the first tick after it starts, success at the next.
class DelayOneFrame : public display::ActionTask {
  REFLECTED(DelayOneFrame);

  // Rearms the delay, so a task that the tree starts again waits a tick again.
  void OnStart() override { m_State = false; }
  // The exchange returns the old flag and leaves it set. After OnStart the first tick reads false
  // and answers Running, and the second reads true and answers Success.
  TaskStatus OnTick() override { return std::exchange(m_State, true) ? TaskStatus::Success : TaskStatus::Running; }

  bool m_State = false;
};
DESCRIBE(DelayOneFrame, "Project.Behaviour").With(display::TaskDescription{"延迟一帧后再继续执行。"});

// Polls the loading form's shared flag on each tick and keeps no state of its own, so it succeeds
// on its first tick when nothing is loading.
class WaitSceneLoaded : public display::ActionTask {
  REFLECTED(WaitSceneLoaded);

  TaskStatus OnTick() override {
    return toolkit::SceneLoadingForCircularForm::IsAssetLoading ? TaskStatus::Running : TaskStatus::Success;
  }
};
DESCRIBE(WaitSceneLoaded, "Project.Behaviour").With(display::TaskDescription{"等待场景加载完成。"});

/// Writes the tid of the scene that the tree's object is in.
class SceneIdForCurrent : public display::ActionTask {
  REFLECTED(SceneIdForCurrent);

  Ref<SharedLong> targetValue;

  TaskStatus OnTick() override {
    if (!targetValue) return TaskStatus::Failure;
    // The scene comes from the object that carries the tree, not from the sprite variable, so this
    // task works in a tree that has no sprite.
    const Ptr<engine::Scene> own = Owner() ? Owner()->GetScene() : nullptr;
    for (const Weak<SceneTid>& each : SceneTid::Instances()) {
      // Entries are weak, so one whose object has gone is skipped before its scene is read.
      if (!each || !Same(each->GetScene(), own)) continue;
      targetValue->Set(each->sceneTid);
      // The first tid found in the scene wins. When none matches, the variable keeps its earlier
      // value and the task still succeeds, so Success alone does not show that a tid was written.
      break;
    }
    return TaskStatus::Success;
  }
};
DESCRIBE(SceneIdForCurrent, "Project.Behaviour")
    .With(display::TaskDescription{"场景-获取当前场景编号"})
    .Field(FIELD(targetValue), "整型目标值");

// Boards the landing boat through its manager. The sprite is looked up only as a condition and is
// not passed on: without a sprite or a manager the task fails and Landing is not called.
class PlayerLanding : public display::ActionTask {
  REFLECTED(PlayerLanding);

  TaskStatus OnTick() override {
    const Ptr<LandingBoatManager> manager = LandingBoatManager::Instance();
    if (!FindSprite(*this) || !manager) return TaskStatus::Failure;
    manager->Landing();
    return TaskStatus::Success;
  }
};
DESCRIBE(PlayerLanding, "Project.Behaviour").With(display::TaskDescription{"玩家-上登陆艇"});

/// Sets a game-wide variable of one kind from a tree variable; a variable id that names none changes nothing.
template <class Value, class Variable>
class GlobalVariableSet : public display::ActionTask {
  REFLECTED(GlobalVariableSet);

 public:
  /// Registers it by its name; `description` is what the tree editor says of it, and `targetLabel` what it calls the
  /// value.
  static void Name(std::string_view name, std::string_view description, const char* targetLabel) {
    // Each instantiation needs a registered name of its own, which is why the name is passed in
    // here instead of being taken from the class by DESCRIBE.
    DescribeAs<Self>("Project.Behaviour." + std::string(name))
        .With(display::TaskDescription{description})
        .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{})
        .Field(FIELD(targetValue), targetLabel);
  }

 private:
  int64_t variableId = 0;
  Ref<Variable> targetValue;

  TaskStatus OnTick() override {
    // A missing source variable is the one case that fails; there is then no value to write.
    if (!targetValue) return TaskStatus::Failure;
    // The cast also checks the kind. An id that names a variable of another kind gives null here,
    // so that variable is left alone and the task still succeeds.
    if (const Ptr<Value> global = As<Value>(GlobalVariable::GetVariable(variableId)))
      global->SetValue(targetValue->Get());
    return TaskStatus::Success;
  }
};

ON_LOAD(GlobalVariableSets) {
  // Value is the boxed type that the global variable must have, and Variable is the tree variable
  // read from. The two must agree on what Get returns and SetValue takes, as Boolean and TreeBool
  // do here.
  GlobalVariableSet<Boolean, display::TreeBool>::Name("GlobalVariableSetForBool", "设置全局变量-布尔值",
                                                      "布尔类型目标值");
  GlobalVariableSet<Int64, SharedLong>::Name("GlobalVariableSetForInt64", "设置全局变量-整形", "整型目标值");
}

/// An action on the sprite itself: Running before the tree has its sprite, Failure without one.
class SpriteAction : public display::ActionTask {
  REFLECTED(SpriteAction);

 protected:
  // Called from OnTick only once the sprite is there, so an implementation can use the reference
  // without a check. Its answer becomes the task's status for that tick.
  virtual TaskStatus Act(SpriteAlive& sprite) = 0;
  TaskStatus OnTick() override {
    // Left unset on purpose of the call below: Require fills it in when it returns no sprite, and
    // it is read only in that case.
    TaskStatus otherwise;
    const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
    return sprite ? Act(*sprite) : otherwise;
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(SpriteAction, "Project.Behaviour");

// Sets one boolean parameter of the sprite's animator and finishes in the same tick. An empty
// parameter name or a sprite without an animator is a failure, and nothing is set.
class SpriteAnimatorParameterForBool : public SpriteAction {
  REFLECTED(SpriteAnimatorParameterForBool);

  std::string parameterName;
  bool value = false;

  TaskStatus Act(SpriteAlive& sprite) override {
    const Ptr<display::Animator> animator = sprite.GetAnimator();
    if (parameterName.empty() || !animator) return TaskStatus::Failure;
    animator->SetBool(parameterName, value);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteAnimatorParameterForBool, "Project.Behaviour")
    .With(display::TaskDescription{"设置精灵的动画状态机参数"})
    .Field(FIELD(parameterName), "参数名")
    .Field(FIELD(value), "参数值");

// Switches the sprite's render state. A sprite with no renderers fails, so a tree can tell that
// there was nothing to switch.
class SpriteRendererEnabled : public SpriteAction {
  REFLECTED(SpriteRendererEnabled);

  bool enable = false;

  TaskStatus Act(SpriteAlive& sprite) override {
    if (sprite.Renderers().empty()) return TaskStatus::Failure;
    sprite.SetRenderState(enable);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteRendererEnabled, "Project.Behaviour")
    .With(display::TaskDescription{"设置精灵渲染器状态。"})
    .Field(FIELD(enable), "是否可用");

class SpriteVisibleState : public SpriteAction {
  REFLECTED(SpriteVisibleState);

  bool state = false;

  TaskStatus Act(SpriteAlive& sprite) override {
    // SetVisible is called only on a real change, so a tree that repeats this task does not run it
    // again for the same state. Both cases succeed.
    if (sprite.Visible() != state) sprite.SetVisible(state);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteVisibleState, "Project.Behaviour")
    .With(display::TaskDescription{"设置精灵可视状态。"})
    .Field(FIELD(state), "是否显示");

class SpriteRevive : public SpriteAction {
  REFLECTED(SpriteRevive);

 protected:
  TaskStatus Act(SpriteAlive& sprite) override {
    // A sprite that is already active is not revived and the task fails. SpriteReviveToHpOne
    // relies on this answer to leave the hit points of a living sprite alone.
    if (sprite.Active()) return TaskStatus::Failure;
    sprite.SetActive(true);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteRevive, "Project.Behaviour").With(display::TaskDescription{"复活精灵。"});

/// Revives the sprite with one hit point.
class SpriteReviveToHpOne : public SpriteRevive {
  REFLECTED(SpriteReviveToHpOne);

  TaskStatus Act(SpriteAlive& sprite) override {
    // The base step must come first, since its status decides whether hit points are touched. An
    // active sprite with 80 hit points gives Failure here and keeps its 80; an inactive one is
    // activated and goes on to get 1.
    const TaskStatus status = SpriteRevive::Act(sprite);
    // A sprite without a fight has no attributes to write, so it counts as revived and the status
    // stays Success.
    if (status != TaskStatus::Success || !sprite.Fight()) return status;
    const Ref<fight::AttributeMap>& map = sprite.Fight()->Attr().AttributeMap;
    // An existing entry is changed inside the box that the map already holds; a new box is added
    // only when the map has no HP entry.
    if (const Ref<Int64> hp = map->GetItem(FightAttributeTypeCode::HP)) {
      hp->SetValue(1);
    } else {
      map->SetItem(FightAttributeTypeCode::HP, Int64::New(1));
    }
    return status;
  }
};
DESCRIBE(SpriteReviveToHpOne, "Project.Behaviour").With(display::TaskDescription{"复活精灵至一滴血。"});

/// Hides the sprite and destroys the tree's object.
class SpriteDestroy : public SpriteAction {
  REFLECTED(SpriteDestroy);

  TaskStatus Act(SpriteAlive& sprite) override {
    // Hiding comes before the destruction, so nothing here touches the sprite once its object may
    // be going away. If the tree has no owner object, the sprite is only hidden and the task still
    // succeeds.
    sprite.SetVisible(false);
    if (const Ptr<SceneObject> owner = Owner()) engine::Destroy(owner);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteDestroy, "Project.Behaviour").With(display::TaskDescription{"销毁精灵。"});

/// Writes the id of the target's scene object into a tree variable.
class SpriteComponentInstanceId : public display::ActionTask {
  REFLECTED(SpriteComponentInstanceId);

  bool allowInactive = false;
  Ref<display::TreeInt> targetInstenceId;

  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> target = targetSharedSprite.Get<SpriteAlive>(*this);
    // An inactive target counts only with `allowInactive`. A target without a scene object has no
    // id to give, so it fails as well.
    if (!target || (!target->Active() && !allowInactive) || !target->Owner()) return TaskStatus::Failure;
    // Narrowed to 32 bits because the tree variable holds an int. An id of 0 is taken as no object
    // and fails below.
    const auto id = static_cast<int32_t>(target->Owner()->Id());
    if (id == 0) return TaskStatus::Failure;
    // The output variable is optional. Without it the task still answers whether there is a usable
    // target, and can serve as a plain condition.
    if (targetInstenceId) targetInstenceId->Set(id);
    return TaskStatus::Success;
  }

  SharedTarget targetSharedSprite;
};
DESCRIBE(SpriteComponentInstanceId, "Project.Behaviour")
    .With(display::TaskDescription{"获取目标精灵组件的唯一编号"})
    .Field(FIELD(allowInactive), "允许选中死亡的精灵")
    .Field(FIELD(targetInstenceId));

/// Whether the sprite touches the player; with `onlyOneFrame`, only on the first tick of each contact.
class SpriteContactPlayer : public SpriteAction {
  REFLECTED(SpriteContactPlayer);

  bool onlyOneFrame = false;

  // With `onlyOneFrame`, m_HasContact remembers that the current contact has been reported. For
  // ticks of touch, touch, apart, touch the answers are Success, Failure, Failure, Success.
  // Without the option the flag stays false and every touching tick succeeds.
  TaskStatus Act(SpriteAlive& sprite) override {
    const Ptr<Collider> trigger = sprite.InteractionAttach2D();
    bool found = false;
    if (trigger) {
      const std::vector<Ptr<Collider>> contacts = trigger->Contacts();
      // The walk stops at the first collider whose owner is tagged as the player. Empty contacts
      // and colliders without an owner are passed over.
      for (auto each = contacts.rbegin(); each != contacts.rend() && !found; ++each)
        found = *each && (*each)->Owner() && (*each)->Owner()->Tag() == "Player";
    }
    if (!found) {
      // Losing contact rearms the report, so the next touch succeeds again. A sprite without an
      // interaction collider also ends up here.
      m_HasContact = false;
      return TaskStatus::Failure;
    }
    if (m_HasContact) return TaskStatus::Failure;
    m_HasContact = onlyOneFrame;
    return TaskStatus::Success;
  }

  // Not cleared when the task starts, so a contact already reported stays reported when the tree
  // runs the task again while the touch lasts.
  bool m_HasContact = false;
};
DESCRIBE(SpriteContactPlayer, "Project.Behaviour")
    .With(display::TaskDescription{"精灵接触到玩家。"})
    .Field(FIELD(onlyOneFrame), "仅持续一帧，下一帧无论有没有碰到玩家都返回False，直到下一次碰到玩家。");

/// Waits out the sprite's balloon time, from its FightSpriteTable row.
class SpriteWaitBalloonOver : public display::ActionTask {
  REFLECTED(SpriteWaitBalloonOver);

  void OnStart() override {
    const Ptr<SpriteAlive> sprite = FindSprite(*this);
    if (!sprite || !sprite->Fight()) {
      // A deadline of 0 lies in the past, so the first tick succeeds without waiting.
      m_EndTime = 0;
      return;
    }
    const auto row = FightSpriteTable::Get(sprite->spriteId);
    // The table value is in seconds and the clock in milliseconds. Started at 10000 with a balloon
    // time of 3, the deadline is 13000; the tick at 13000 still runs and one at 13001 succeeds.
    // Without a row the deadline is the present moment.
    m_EndTime = NowMilliseconds() + (row ? row->balloon_time * 1000 : 0);
  }
  TaskStatus OnTick() override { return NowMilliseconds() <= m_EndTime ? TaskStatus::Running : TaskStatus::Success; }

  int64_t m_EndTime = 0;
};
DESCRIBE(SpriteWaitBalloonOver, "Project.Behaviour").With(display::TaskDescription{"等待精灵气球状态结束。"});

// Empties the tree's target and succeeds, whether or not there was one.
class SpriteSelectTargetClear : public SpriteSelectTarget {
  REFLECTED(SpriteSelectTargetClear);

  TaskStatus OnTick() override {
    SetTarget(nullptr);
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteSelectTargetClear, "Project.Behaviour").With(display::TaskDescription{"清空攻击目标。"});

/// Takes the sprite's last attacker as its target.
class SpriteSelectTargetByBeAttacked : public SpriteSelectTarget {
  REFLECTED(SpriteSelectTargetByBeAttacked);

  void OnStart() override {
    m_Sprite = FindSprite(*this);
    // Selecting at the start already puts the attacker in the target variable before the first
    // tick; each tick then selects again, so a change of attacker is followed.
    Select();
  }
  TaskStatus OnTick() override { return Select(); }
  TaskStatus Select() {
    const Ptr<SpriteAlive> sprite = m_Sprite.Get();
    // The attacker is known as a fight, not as a sprite, so it is led back to its sprite through
    // the fight's custom data on the next line.
    const Ptr<fight_scene::Fight> attacker = sprite && sprite->Fight() ? sprite->Fight()->Attacker() : nullptr;
    const Ptr<SpriteBase> enemy = attacker ? As<SpriteBase>(attacker->CustomData()) : nullptr;
    // Set even when no attacker was found, which clears an older target rather than leaving the
    // tree to act on it.
    SetTarget(enemy);
    return SuccessIf(static_cast<bool>(enemy));
  }

  Weak<SpriteAlive> m_Sprite;
};
DESCRIBE(SpriteSelectTargetByBeAttacked, "Project.Behaviour")
    .With(display::TaskDescription{"选择攻击者作为可攻击的目标精灵。"});

/// Takes the sprite whose uid the interaction chose as the target.
class InteractionTargetBase : public SpriteSelectTarget {
  REFLECTED(InteractionTargetBase);

 protected:
  /// The uid that the interaction chose, 0 for none.
  virtual int32_t Uid() const = 0;
  void OnStart() override {
    m_Player = FindSprite(*this);
    // Clears a target left by an earlier run when there is no sprite to act for or nothing was
    // chosen. OnTick does not clear it for uid 0, so this step is what empties it.
    if (!m_Player || Uid() == 0) SetTarget(nullptr);
  }
  TaskStatus OnTick() override {
    const int32_t uid = Uid();
    if (uid == 0) return TaskStatus::Failure;
    const Ptr<SpriteAlive> player = m_Player.Get();
    // The uid is looked up within the scene of the tree's sprite, with scene handle 0 when that
    // sprite has gone. A uid that finds no sprite sets an empty target and fails.
    m_TargetSprite = SpriteAlive::GetSpriteByUid(player ? player->SceneHandle() : 0, uid);
    SetTarget(m_TargetSprite.Get());
    return SuccessIf(static_cast<bool>(m_TargetSprite));
  }
  // The sprite is looked up again at the next start, so none is carried over between runs.
  void OnEnd() override { m_Player = nullptr; }

  Weak<SpriteAlive> m_Player;
  Weak<SpriteAlive> m_TargetSprite;
};
DESCRIBE(InteractionTargetBase, "Project.Behaviour");

// Takes the uid from a tree variable. A task with no variable assigned reads as 0, the same as no
// choice.
class SpriteSelectTargetByInteraction : public InteractionTargetBase {
  REFLECTED(SpriteSelectTargetByInteraction);

  Ref<display::TreeInt> targetSpriteUid;

  int32_t Uid() const override { return targetSpriteUid ? targetSpriteUid->Get() : 0; }
};
DESCRIBE(SpriteSelectTargetByInteraction, "Project.Behaviour")
    .With(display::TaskDescription{"选择交互选中的目标精灵"})
    .Field(FIELD(targetSpriteUid), "交互目标精灵唯一编号");

// Takes the uid from a game-wide variable, which is held as 64 bits and narrowed to the 32 bits of
// a uid. A variable that is absent or of another kind counts as no choice.
class SpriteSelectTargetByInteractionGlobal : public InteractionTargetBase {
  REFLECTED(SpriteSelectTargetByInteractionGlobal);

  int64_t variableId = 0;

  int32_t Uid() const override {
    const Ptr<Int64> value = As<Int64>(GlobalVariable::GetVariable(variableId));
    return value ? static_cast<int32_t>(value->Value()) : 0;
  }
  TaskStatus OnTick() override {
    // The base clears the target for uid 0 only at the start. The global variable can return to 0
    // while the task is in use, so it is checked here on each tick, and the target is cleared
    // before failing.
    if (Uid() == 0) {
      SetTarget(nullptr);
      return TaskStatus::Failure;
    }
    return InteractionTargetBase::OnTick();
  }
};
DESCRIBE(SpriteSelectTargetByInteractionGlobal, "Project.Behaviour")
    .With(display::TaskDescription{"选择交互选中的目标精灵（全局变量）"})
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

// Sends the sprite towards where it was born: its birth position becomes the target position.
// Until the tree has its sprite the task answers as Require decides, and sets nothing.
class SpriteSelectTargetPositionForBirthPosition : public SpriteSelectTargetPosition {
  REFLECTED(SpriteSelectTargetPositionForBirthPosition);

  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
    if (!sprite) return otherwise;
    SetTarget(sprite->BirthPosition());
    return TaskStatus::Success;
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(SpriteSelectTargetPositionForBirthPosition, "Project.Behaviour")
    .With(display::TaskDescription{"选择出生点作为目标位置。"});

class SpriteSelectTargetPositionByTarget : public SpriteSelectTargetPosition {
  REFLECTED(SpriteSelectTargetPositionByTarget);

  // The target variable is resolved once per start, and the ticks read the sprite through it, so a
  // target that changes in the variable is seen without a new lookup.
  void OnStart() override { m_Target.Set(RequireObjectVariable(*this, kTargetVariable)); }
  TaskStatus OnTick() override {
    const Ptr<SpriteBase> target = m_Target.Get<SpriteBase>(*this);
    if (!target) return TaskStatus::Failure;
    // Takes the target's position at this tick. To follow a moving target, the tree has to run the
    // task again.
    SetTarget(target->Position());
    return TaskStatus::Success;
  }

  SharedTarget m_Target;
};
DESCRIBE(SpriteSelectTargetPositionByTarget, "Project.Behaviour")
    .With(display::TaskDescription{"使用目标精灵所在的位置作为目标位置。"});

/// A random point in the circle round the sprite's birth place, taken when it first runs.
class SpriteSelectTargetPositionByCircleForBirthPosition : public SpriteSelectTargetPosition {
  REFLECTED(SpriteSelectTargetPositionByCircleForBirthPosition);

  float radius = 0;

  TaskStatus OnTick() override {
    // The centre is read once and kept for the life of the task, restarts included. Until there is
    // a sprite it stays empty and the lookup is repeated on the next tick.
    if (!m_Centre) {
      TaskStatus otherwise;
      const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
      if (!sprite) return otherwise;
      m_Centre = sprite->BirthPosition();
    }
    // The centre is fixed but the point is drawn anew on each tick. With centre (10, 5), radius 4
    // and a drawn (0.5, -0.25), the target is (12, 4); z stays that of the birth place.
    const Vec2 point = Random::Shared().InUnitCircle();
    SetTarget({m_Centre->x + point.x * radius, m_Centre->y + point.y * radius, m_Centre->z});
    return TaskStatus::Success;
  }

  SharedSprite m_SharedSprite;
  std::optional<Vec3> m_Centre;
};
DESCRIBE(SpriteSelectTargetPositionByCircleForBirthPosition, "Project.Behaviour")
    .With(display::TaskDescription{"从出生点为中心圆形范围内随机选取一个目标位置。"})
    .Field(FIELD(radius), "圆形区域半径");

// Writes a fixed value, set on the task itself and not read from a tree variable, into one of the
// sprite's own variables.
class SpriteVariableSetForBool : public display::ActionTask {
  REFLECTED(SpriteVariableSetForBool);

  int64_t variableId = 0;
  bool targetValue = false;

  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
    if (!sprite) return otherwise;
    sprite->SetVariable(variableId, targetValue);
    return TaskStatus::Success;
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(SpriteVariableSetForBool, "Project.Behaviour")
    .With(display::TaskDescription{"精灵变量设置-布尔值"})
    .Field(FIELD(variableId), "精灵变量")
    .Field(FIELD(targetValue), "目标值");

/// Says a text in the sprite's speech bubble; with `waitToOver`, runs until the bubble goes.
class SpriteShowTalk : public display::ActionTask {
  REFLECTED(SpriteShowTalk);

  int64_t textId = 0;
  uint32_t time = 0;
  bool waitToOver = false;

  void OnStart() override { m_Over.reset(); }
  TaskStatus OnTick() override {
    // A set flag means that the bubble has been shown and is being waited for, so later ticks only
    // read it. Without this check each waiting tick would show the text again.
    if (m_Over) return *m_Over ? TaskStatus::Success : TaskStatus::Running;
    TaskStatus otherwise;
    const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
    if (!sprite) return otherwise;
    const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
    // With no localization manager, or no text for the id, the bubble is shown with an empty text
    // and the task does not fail.
    std::string text = texts ? texts->GetString(textId).value_or("") : "";
    auto over = std::make_shared<bool>(false);
    // The callback holds the flag weakly and does not capture the task. If the task ends or is
    // started again before the bubble goes, the flag has been released, the lock fails and the
    // late callback writes nothing.
    FightSpriteTalk::ShowTalk(sprite, std::move(text), time, [weak = std::weak_ptr<bool>(over)](Ptr<SpriteAlive>) {
      if (const auto flag = weak.lock()) *flag = true;
    });
    // Without waiting, the flag is dropped on return and the callback has nothing left to report
    // to.
    if (!waitToOver) return TaskStatus::Success;
    m_Over = std::move(over);
    // The flag is read again at once, which covers a callback that already ran inside ShowTalk;
    // the task then succeeds without another tick.
    return *m_Over ? TaskStatus::Success : TaskStatus::Running;
  }
  // Releasing the flag cuts the link to a bubble that is still showing, and the bubble itself is
  // left to run its time.
  void OnEnd() override { m_Over.reset(); }

  SharedSprite m_SharedSprite;
  /// Whether the bubble has gone, while the task waits for it.
  std::shared_ptr<bool> m_Over;
};
DESCRIBE(SpriteShowTalk, "Project.Behaviour")
    .With(display::TaskDescription{"显示精灵对话。"})
    .Field(FIELD(textId), "文本编号")
    .Field(FIELD(time), "持续时间（毫秒）")
    .Field(FIELD(waitToOver), "等待结束");

/// Chases the target until `distance` short of it.
class SpriteMoveToTargetForNear : public SpriteMoveToTarget {
  REFLECTED(SpriteMoveToTargetForNear);

 public:
  float distance = 0;

 protected:
  // Gives the point of the sprite that has to reach the target: `distance` ahead of it, towards
  // the target. When that point arrives, the sprite itself is still `distance` short.
  Vec3 CalcOffset() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    const Ptr<SpriteAlive> target = m_TargetSharedSprite.Get<SpriteAlive>(*this);
    if (!self || !target) return {};
    const Vec3 between = target->Position() - self->Position();
    const float planar = between.XY().Length();
    // Sprites at the same planar place have no direction between them, and the division below
    // would be by zero.
    if (planar <= 0) return {};
    // With the target at (3, 4) from the sprite, planar is 5; a distance of 2 gives the factor 0.4
    // and the offset (1.2, 1.6), which is 2 long. The cap at 1 covers a sprite already nearer than
    // `distance`: the offset then ends on the target itself and not beyond it. The z difference is
    // scaled by the same factor.
    return between * std::min(distance / planar, 1.f);
  }
};
DESCRIBE(SpriteMoveToTargetForNear, "Project.Behaviour")
    .With(display::TaskDescription{"移动到目标精灵附近。"})
    .Field(FIELD(distance), "距离目标的距离");

/// The same, giving up once the target is too far or the sprite has strayed too far from its birth place.
class SpriteMoveToTargetForNearInDistance : public SpriteMoveToTargetForNear {
  REFLECTED(SpriteMoveToTargetForNearInDistance);

  float stopDistance = 0;
  float maxDistance = 0;

  bool CheckStop() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    const Ptr<SpriteAlive> target = m_TargetSharedSprite.Get<SpriteAlive>(*this);
    // With either sprite gone there is nothing to measure, so the chase is stopped.
    if (!self || !target) return true;
    // Either limit is enough. With `stopDistance` 8 and `maxDistance` 20, a target 5 away does not
    // keep the chase going once the sprite is 20 from its birth place. A limit left at 0 stops the
    // chase at once, since no distance is below 0.
    return PlanarDistance(self->Position(), target->Position()) >= stopDistance ||
           PlanarDistance(self->Position(), self->BirthPosition()) >= maxDistance;
  }
};
DESCRIBE(SpriteMoveToTargetForNearInDistance, "Project.Behaviour")
    .With(display::TaskDescription{"移动到目标精灵附近，当与目标距离超过指定距离时停止追击。"})
    .Field(FIELD(stopDistance), "距离目标的距离大于本距离后停止移动")
    .Field(FIELD(maxDistance), "距离出生点的距离大于本距离后停止移动");

}  // namespace
}  // namespace project::behaviour
