/*
 * Registers the small data assets with reflection, each with its fields and, for some, a display
 * label. A field added to one of the classes needs its entry here as well to be described.
 */
#include "rules/asset/game_assets.h"

namespace rules {

DESCRIBE(BaseAsset, "Project.Asset");

DESCRIBE(FormEffectForOpenAsset, "Project.Asset").Field(FIELD(curve), "动画曲线").Field(FIELD(duration), "动画时间");

DESCRIBE(GlobalVariableAsset, "Project.Asset")
    .Field(FIELD(m_Assets))
    .Field(FIELD(ExportSheetPath))
    .Field(FIELD(variables), "全局变量");
// Lists the enumerators by name, so it has to keep step with the enum in the header.
DESCRIBE_ENUM(GlobalVariableAsset::Persistent, "Project.Asset.GlobalVariableAsset", None, Local, Server);
DESCRIBE(GlobalVariableAsset::Variable, "Project.Asset.GlobalVariableAsset")
    .Field(FIELD(id))
    .Field(FIELD(name), "变量名称")
    .Field(FIELD(typeName), "变量类型")
    .Field(FIELD(persistent), "持久化方式")
    .Field(FIELD(length), "长度");

DESCRIBE(SpriteVariableAsset, "Project.Asset").Field(FIELD(m_Assets)).Field(FIELD(variables), "全局变量");
// Two assets have a nested Variable; the owner's name in the scope keeps their descriptions apart.
DESCRIBE(SpriteVariableAsset::Variable, "Project.Asset.SpriteVariableAsset")
    .Field(FIELD(id))
    .Field(FIELD(name), "变量名称")
    .Field(FIELD(typeName), "变量类型");

DESCRIBE(InteractionTagAsset, "Project.Asset").Field(FIELD(m_Assets)).Field(FIELD(interactionTags), "交互标签");
DESCRIBE(InteractionTagAsset::Tag, "Project.Asset.InteractionTagAsset").Field(FIELD(id)).Field(FIELD(name), "标签名称");

}  // namespace rules
