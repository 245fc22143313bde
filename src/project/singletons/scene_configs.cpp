/*
 * Gives reflection the descriptions of two settings components: their fields, and labels for those
 * that have one.
 */
#include "project/singletons/scene_configs.h"

namespace project {

DESCRIBE(EquipmentStaticProps, "Project.Runtime.EntityStaticPropertyId")
    .Field(FIELD(entity), "实体数据提供器")
    .Field(FIELD(entityLevel))
    .Field(FIELD(propIdForTypeList), "装备类型静态属性")
    .Field(FIELD(propIdForLevelList), "装备等级静态属性");

DESCRIBE(SodaInputMonoConfig, "Project.Singletons").Field(FIELD(taskType), "主线任务类型");

}  // namespace project
