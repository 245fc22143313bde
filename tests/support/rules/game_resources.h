// ResourceManager over the game's tables, with no server:
//
//     InstallGameContent(std::string(kInventoryContent) + "table ResourceTable ...");
//     InstallGameResources();
//     Start<TransactionManager, ResourceManager>();
//     OnWorker([&] { LogInInventory({{kWood, 12}, {kCoin, 50}}); });
#pragma once

#include "rules/common.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "support/orvanta/memory_resources.h"
#include "support/rules/tables.h"

namespace rules {

/// A backpack (6 stacks), its child the warehouse (20) and a purse (1,000,000); the storage classes RESOURCE (stacks of
/// 10), UTENSIL (1) and MONEY. It has no resources.
inline constexpr std::string_view kInventoryContent = R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=6 children=[2]
  2  base_capacity=20
  3  base_capacity=1_000_000 type=ResourceContainerTypeCode.CURRENCY
table ResourceDBTypeTable
  1  container=3 repeat_num=1_000_000
  2  container=1 repeat_num=10
  3  container=1 repeat_num=1
)";

/// Before the singletons start.
std::shared_ptr<ResourceImplement> InstallGameResources();

/// Logs in with every container of ResourceContainerTable at its base capacity, and these counts in their home
/// containers. The stacks have their default extras, and uids from 1 in the order given.
void LogInInventory(const CountMap& holdings = {});

}  // namespace rules
