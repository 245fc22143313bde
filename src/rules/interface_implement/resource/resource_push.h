#pragma once

#include "rules/common.h"
#include "rules/interface_implement/resource/resource_implement.h"

namespace rules {

namespace pb {
class net_res_change;
}

/// What a push means, seen from the inventory as it is before the push.
struct ResourcePush {
  /// Changes nothing. Logs a container whose capacity or amount is given twice. Worker thread.
  static ResourcePush Read(const pb::net_res_change& push);

  ResourceReceiveMessage message;
  BatchResourceChangeInfo summary;
  /// In the push's order, with running balances.
  std::vector<ResourceEventInfo> stackEvents;
  std::vector<ResourceEventInfo> currencyEvents;
};

}  // namespace rules
