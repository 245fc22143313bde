/*
 * Asks the server for the two rankings and takes in the replies. A reply rebuilds the list of role
 * ids in its own order and writes the details into a map under that board's mutex. The update
 * event is raised after the lock is released, so its handlers can call the getters, which take the
 * same non-recursive mutex.
 */
#include "project/singletons/community/billboard.h"

#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"

namespace project {

DESCRIBE(Billboard, "Project.Singletons");

void Billboard::UpdateLevelBillboard() {
  pb::net_billboard_lookup request;
  request.set_version(m_VersionForLevelBillboard);
  Cmd::UpdateBillboardLevel(request, [](const pb::net_billboard_roles_info_for_level_back& reply) {
    // Cleared without the lock because the list belongs to the main thread; only the map is shared
    // with others.
    RoleListForLevelBillboard.clear();
    {
      const std::lock_guard lock(s_LevelMutex);
      for (const pb::net_billboard_role_info_for_level& role : reply.roles()) {
        // A role already in the map gets its details replaced, so no duplicates arise.
        LevelBillboardRoleInfosMap[role.role_id()] = {role.role_id(), role.nick_name(), role.level(), role.ship_level(),
                                                      role.ship_exp()};
        RoleListForLevelBillboard.push_back(role.role_id());
      }
    }
    OnLevelBillboardUpdate();
  });
}

void Billboard::UpdateSodaSellBillboard() {
  pb::net_billboard_lookup request;
  request.set_version(m_VersionForSodaSellBillboard);
  Cmd::UpdateBillboardSodaSell(request, [](const pb::net_billboard_roles_info_for_soda_sell_back& reply) {
    s_StartTimeForSodaSellBillboard = reply.start_time();
    RoleListForSodaSellBillboard.clear();
    {
      const std::lock_guard lock(s_SodaSellMutex);
      for (const pb::net_billboard_role_info_for_soda_sell& role : reply.roles()) {
        SodaSellBillboardRoleInfosMap[role.role_id()] = {role.role_id(), role.nick_name(), role.sell_coin(),
                                                         role.level()};
        RoleListForSodaSellBillboard.push_back(role.role_id());
      }
    }
    OnSodaSellBillboardUpdate();
  });
}

std::optional<Billboard::LevelBillboardRoleInfo> Billboard::GetLevelBillboardRoleInfo(Uid roleId) {
  const std::lock_guard lock(s_LevelMutex);
  const auto* info = LevelBillboardRoleInfosMap.Find(roleId);
  // Copied while the lock is held, since a later reply may overwrite the entry that the pointer
  // refers to.
  return info ? std::optional(*info) : std::nullopt;
}

std::optional<Billboard::SodaSellBillboardRoleInfo> Billboard::GetSodaSellBillboardRoleInfo(Uid roleId) {
  const std::lock_guard lock(s_SodaSellMutex);
  const auto* info = SodaSellBillboardRoleInfosMap.Find(roleId);
  return info ? std::optional(*info) : std::nullopt;
}

}  // namespace project
