/*
 * Installs the game's resource rules and logs in an inventory made up from the tables. The login
 * message first gets every container, then the holdings, and goes to the installed rules at the
 * end.
 */
#include "support/rules/game_resources.h"
#include "rules/common.h"

#include "rules/protobuf/login_section.pb.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/container.schema.h"

namespace rules {

std::shared_ptr<ResourceImplement> InstallGameResources() {
  auto implement = std::make_shared<ResourceImplement>();
  ResourceManager::SetExternalAction(implement);
  return implement;
}

void LogInInventory(const CountMap& holdings) {
  const auto rules = ResourceImplement::Installed();
  pb::resource_login login;
  auto& containers = *login.mutable_resource_container_map();
  auto& currencies = *login.mutable_currency_container_map();
  for (const ResourceContainerTable& row : ResourceContainerTable::Get()) {
    if (rules->GetContainerType(row.tid) == ContainerType::Currency) {
      currencies[row.tid].set_capacity(row.base_capacity);
    } else {
      containers[row.tid].set_capacity(row.base_capacity);
    }
  }

  for (Uid lastUid = 0; const auto& [tid, count] : holdings) {
    const Tid home = rules->GetResourceContainer(tid);
    // This relies on the loop above having entered each currency container. A currency is one
    // value, so a second resource with the same home would overwrite the first.
    if (currencies.contains(home)) {
      currencies[home].set_value(count);
      continue;
    }
    for (const Ref<Resource>& stack : ResourceManager::Instance()->Create(tid, count)) {
      pb::resource& message = *containers[home].add_resources() = ResourceUtility::ToResource(stack);
      // The number runs on across resources, so no two stacks of a login share a uid.
      message.set_uid(++lastUid);
    }
  }
  rules->Login(login);
}

}  // namespace rules
