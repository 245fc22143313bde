/*
 * Describes the footstep effect and its surface record for the editor: labels, a menu entry and
 * the container it may sit in. The frame event field refers to animatorAsset by its name as a
 * string, so the two must be renamed together.
 */
#include "project/fight/sprite_effects/footstep_effect.h"

#include "fight_scene/drawer_attributes.h"
#include "project/utility/drawer_attributes.h"

namespace project {

DESCRIBE(FightEffectAudioForFootstep::Event, "Fight.Effect.FightEffectAudioForFootstep")
    .Field(FIELD(tag), "交互标签")
    .Field(FIELD(sSwitch), "声音开关")
    .Field(FIELD(attributeType), "属性类型");
DESCRIBE(FightEffectAudioForFootstep, "Fight.Effect")
    .Menu("基础效果-声音[玩家脚步声]")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}})
    .Field(FIELD(animatorAsset), "状态机资源对象")
    .Field(FIELD(eventName), "帧事件名称", Any(AnimatorFrameEventAttribute("animatorAsset")))
    .Field(FIELD(defaultEvent), "默认声音事件")
    .Field(FIELD(events), "交互定制层级信息");

}  // namespace project
