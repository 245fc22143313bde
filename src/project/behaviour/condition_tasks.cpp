// Conditions on game-wide variables, on the player's controls, on the sprite's own life and on its target.
#include "binding/base/attributes.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/fight.h"
#include "orvanta/data_structure/scalar.h"
#include "project/base/global_variable.h"
#include "project/behaviour/shared_long.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/sprites.schema.h"

namespace project::behaviour {
namespace {

/// Whether a game-wide variable of one kind holds the target value; one that is missing, or of another kind, does not.
/// `Target` is the value itself or a tree variable that holds it.
template <class Value, class Target>
class AssertGlobalVariableEqual : public display::ConditionalTask {
  REFLECTED(AssertGlobalVariableEqual);

 public:
  /// Registers it by its name; `description` is what the tree editor says of it, `targetField` is the target's name
  /// in files and `targetLabel` what the editor calls it.
  static void Name(std::string_view name, std::string_view description, std::string_view targetField,
                   const char* targetLabel) {
    DescribeAs<Self>("Project.Behaviour." + std::string(name))
        .With(display::TaskDescription{description})
        .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{})
        .Field(FIELD_AS(target, targetField), targetLabel);
  }

 private:
  static std::optional<bool> Wanted(bool value) { return value; }
  static std::optional<int64_t> Wanted(const Ref<SharedLong>& value) {
    return value ? std::optional(value->Get()) : std::nullopt;
  }

  /// A flag asks for true until it is set.
  static Target InitialTarget() {
    if constexpr (std::is_same_v<Target, bool>) return true;
    return {};
  }

  int64_t variableId = 0;
  Target target = InitialTarget();

  TaskStatus OnTick() override {
    const Ptr<Value> value = As<Value>(GlobalVariable::GetVariable(variableId));
    const auto wanted = Wanted(target);
    return SuccessIf(value && wanted && value->Value() == *wanted);
  }
};

ON_LOAD(AssertGlobalVariablesEqual) {
  AssertGlobalVariableEqual<Boolean, bool>::Name("AssertBoolGlobalVariableEqual", "判断全局变量与目标值相等-布尔类型",
                                                 "boolValue", "布尔类型目标值");
  AssertGlobalVariableEqual<Int64, Ref<SharedLong>>::Name("AssertIntGlobalVariableEqual",
                                                          "判断全局变量与目标值相等-整形", "intValue", "整形目标值");
}

/// How a control entry is compared with the task's bits.
enum class JudgeType : int32_t { Contain = 0, ExactlyEqual = 1, ExactlyEqualForDirection = 2 };
/// Which entry of the control history: the newest, the one before, the one before that.
enum class DataLevel : int32_t { One = 0, Two = 1, Three = 2 };
DESCRIBE_ENUM(JudgeType, "Project.Behaviour", Contain, ExactlyEqual, ExactlyEqualForDirection);
DESCRIBE_ENUM(DataLevel, "Project.Behaviour", One, Two, Three);

/// Whether the player's controls hold the task's bits; only in the scene that the player is in.
class AssertPlayerControl : public display::ConditionalTask {
  REFLECTED(AssertPlayerControl);

 public:
  uint32_t playerControl = 0;
  JudgeType judgeType = JudgeType::Contain;
  DataLevel level = DataLevel::One;

 protected:
  bool Judge(uint32_t value) const {
    switch (judgeType) {
      case JudgeType::Contain:
        return (playerControl & value) != 0;
      case JudgeType::ExactlyEqual:
        return value == playerControl;
      case JudgeType::ExactlyEqualForDirection:
        return (value & PlayerControlManager::DIRECTION_CONTROL) == playerControl;
    }
    throw ContentError(Format("There is no comparison {0}", static_cast<int32_t>(judgeType)));
  }
  /// The chosen entry of the history, 0 where it holds none yet.
  uint32_t Entry() const {
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    if (!manager) return 0;
    const auto& list = playerControl >= 16 ? manager->ControlTypeList() : manager->DirectionControlTypeList();
    const auto back = static_cast<size_t>(level) + 1;
    return list.size() >= back ? list[list.size() - back] : 0;
  }
  bool InCurrentScene() const {
    const Ptr<engine::Scene> scene = Owner() ? Owner()->GetScene() : nullptr;
    return scene && scene->Handle() == CurrentSpriteScene();
  }
  TaskStatus OnTick() override { return SuccessIf(InCurrentScene() && Judge(Entry())); }
};
DESCRIBE(AssertPlayerControl, "Project.Behaviour")
    .With(display::TaskDescription{"判断玩家当前操作的类型是否包含指定类型。"})
    .Field(FIELD(playerControl), "操控类型")
    .Field(FIELD(judgeType), "判断方式")
    .Field(FIELD(level), "数据源级别");

/// Passes once for each change of the entry from a failing value to a passing one.
class AssertPlayerControlOnce : public AssertPlayerControl {
  REFLECTED(AssertPlayerControlOnce);

  TaskStatus OnTick() override {
    const uint32_t entry = Entry();
    const bool passes = Judge(entry) && !Judge(m_LastControlType);
    m_LastControlType = entry;  // at every tick, also in another scene
    return SuccessIf(passes && InCurrentScene());
  }

  uint32_t m_LastControlType = 0;
};
DESCRIBE(AssertPlayerControlOnce, "Project.Behaviour")
    .With(display::TaskDescription{
        "判断玩家当前操作的类型是否包含指定类型（每次状态判断只通过一次，需要重新按下对应按钮才能再次触发成功）。"});

/// A condition on the sprite itself: Running before the tree has its sprite, Failure without one.
class SpriteCondition : public display::ConditionalTask {
  REFLECTED(SpriteCondition);

 protected:
  virtual bool Holds(SpriteAlive& sprite) = 0;
  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<SpriteAlive> sprite = m_SharedSprite.Require(*this, otherwise);
    return sprite ? SuccessIf(Holds(*sprite)) : otherwise;
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(SpriteCondition, "Project.Behaviour");

class AssertSpriteAlive : public SpriteCondition {
  REFLECTED(AssertSpriteAlive);

  bool Holds(SpriteAlive& sprite) override { return sprite.Active(); }
};
DESCRIBE(AssertSpriteAlive, "Project.Behaviour").With(display::TaskDescription{"判断精灵是否存活。"});

class AssertSpriteDeath : public SpriteCondition {
  REFLECTED(AssertSpriteDeath);

  bool Holds(SpriteAlive& sprite) override { return !sprite.Active(); }
};
DESCRIBE(AssertSpriteDeath, "Project.Behaviour").With(display::TaskDescription{"判断精灵是否死亡。"});

/// A boolean variable of the sprite; a missing one reads false, and one of another kind holds no value.
class AssertSpriteVariable : public SpriteCondition {
  REFLECTED(AssertSpriteVariable);

  int64_t variableId = 0;
  bool value = false;

  bool Holds(SpriteAlive& sprite) override {
    const Ref<Object> variable = sprite.GetVariable(variableId);
    if (!variable) return !value;
    const Ptr<Boolean> flag = As<Boolean>(variable);
    return flag && flag->Value() == value;
  }
};
DESCRIBE(AssertSpriteVariable, "Project.Behaviour")
    .With(display::TaskDescription{"判断精灵布尔变量。"})
    .Field(FIELD(variableId), "精灵变量")
    .Field(FIELD(value), "精灵变量值");

/// Passes once for each attack on the sprite.
class AssertSpriteBeAttacked : public SpriteCondition {
  REFLECTED(AssertSpriteBeAttacked);

 protected:
  bool Holds(SpriteAlive& sprite) override {
    if (!sprite.Fight() || sprite.Fight()->AttackedFrameCount() <= m_AttackedFrameCount) return false;
    m_AttackedFrameCount = sprite.Fight()->AttackedFrameCount();
    return true;
  }

  int32_t m_AttackedFrameCount = 0;
};
DESCRIBE(AssertSpriteBeAttacked, "Project.Behaviour")
    .With(display::TaskDescription{"判断精灵是否被攻击过（每次攻击只返回一次Success结果）。"});

/// Passes for `time` seconds after each new attack.
class AssertSpriteBeAttackedForTime : public AssertSpriteBeAttacked {
  REFLECTED(AssertSpriteBeAttackedForTime);

  float time = 5;

  bool Holds(SpriteAlive& sprite) override {
    const int64_t now = NowMilliseconds();
    if (AssertSpriteBeAttacked::Holds(sprite)) m_LastTime = now;
    return static_cast<double>(now - m_LastTime) <= static_cast<double>(time) * 1000;
  }

  int64_t m_LastTime = std::numeric_limits<int64_t>::min() / 2;
};
DESCRIBE(AssertSpriteBeAttackedForTime, "Project.Behaviour")
    .With(display::TaskDescription{"判断精灵指定时间内是否被攻击过。"})
    .Field(FIELD(time), "指定时间内（秒）");

class AssertSpriteDistanceForBirthPosition : public SpriteCondition {
  REFLECTED(AssertSpriteDistanceForBirthPosition);

  float distance = 0;

  bool Holds(SpriteAlive& sprite) override {
    return PlanarDistance(sprite.Position(), sprite.BirthPosition()) < distance;
  }
};
DESCRIBE(AssertSpriteDistanceForBirthPosition, "Project.Behaviour")
    .With(display::TaskDescription{"判断精灵距离出生点位置。"})
    .Field(FIELD(distance), "距离出生点的距离");

/// A condition on the tree's target: Running before the tree has its sprite, Failure without one or without a target.
class TargetCondition : public AssertSpriteTarget {
  REFLECTED(TargetCondition);

 protected:
  virtual bool Holds(SpriteAlive& self, SpriteAlive& target) = 0;
  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<SpriteAlive> self = m_SharedSprite.Require(*this, otherwise);
    if (!self) return otherwise;
    const Ptr<SpriteAlive> target = GetTarget();
    return SuccessIf(target && Holds(*self, *target));
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(TargetCondition, "Project.Behaviour");

class AssertSpriteTargetExist : public TargetCondition {
  REFLECTED(AssertSpriteTargetExist);

  bool Holds(SpriteAlive&, SpriteAlive&) override { return true; }
};
DESCRIBE(AssertSpriteTargetExist, "Project.Behaviour").With(display::TaskDescription{"判断精灵是否存在目标。"});

class AssertSpriteTargetAlive : public TargetCondition {
  REFLECTED(AssertSpriteTargetAlive);

  bool targetState = false;

  bool Holds(SpriteAlive&, SpriteAlive& target) override { return target.Active() == targetState; }
};
DESCRIBE(AssertSpriteTargetAlive, "Project.Behaviour")
    .With(display::TaskDescription{"判断目标精灵存活状态"})
    .Field(FIELD(targetState), "目标存活状态");

class AssertSpriteTargetDistance : public TargetCondition {
  REFLECTED(AssertSpriteTargetDistance);

  float distance = 0;

  bool Holds(SpriteAlive& self, SpriteAlive& target) override {
    return PlanarDistance(self.Position(), target.Position()) <= distance;
  }
};
DESCRIBE(AssertSpriteTargetDistance, "Project.Behaviour")
    .With(display::TaskDescription{"判断目标精灵是否在范围内"})
    .Field(FIELD(distance), "判定范围");

class AssertSpriteTargetIsAim : public TargetCondition {
  REFLECTED(AssertSpriteTargetIsAim);

  int64_t aimSpriteId = 0;

  bool Holds(SpriteAlive&, SpriteAlive& target) override { return target.spriteId == aimSpriteId; }
};
DESCRIBE(AssertSpriteTargetIsAim, "Project.Behaviour")
    .With(display::TaskDescription{"判断目标精灵是否是目标"})
    .Field(FIELD(aimSpriteId), "目标精灵编号");

class AssertSpriteTargetType : public TargetCondition {
  REFLECTED(AssertSpriteTargetType);

  int64_t spriteType = 0;

  bool Holds(SpriteAlive&, SpriteAlive& target) override {
    const auto row = SpriteTable::Get(target.spriteId);
    return (row ? row->type : 0) == spriteType;
  }
};
DESCRIBE(AssertSpriteTargetType, "Project.Behaviour")
    .With(display::TaskDescription{"判断目标精灵是否是指定类型"})
    .Field(FIELD(spriteType), "目标精灵类型");

/// Whether the target is the sprite that a game-wide variable names; a target that it no longer names is dropped.
class AssertSpriteTargetInInteraction : public TargetCondition {
  REFLECTED(AssertSpriteTargetInInteraction);

  int64_t variableId = 0;

  bool Holds(SpriteAlive&, SpriteAlive& target) override {
    const Ptr<Int64> value = As<Int64>(GlobalVariable::GetVariable(variableId));
    if (!value) return false;
    if (value->Value() == target.uidInScene) return true;
    SetTarget(nullptr);
    return false;
  }
};
DESCRIBE(AssertSpriteTargetInInteraction, "Project.Behaviour")
    .With(display::TaskDescription{"判断当前的目标精灵是否处于交互中"})
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

}  // namespace
}  // namespace project::behaviour
