/*
 * Registers the providers of the role's uid and name, whose behaviour is in their headers.
 */
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"

namespace project {

DESCRIBE(DPRoleUid, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/玩家角色uid");
DESCRIBE(DPRoleName, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/玩家角色名称");

}  // namespace project
