#pragma once

#include "rules/protobuf/net_social.pb.h"
#include "server/common.h"

namespace server {

/// Every role counts its uids from 1, and a visitor's client holds its own: so the visited role's uids move into a
/// range of their own, the same each time, before they travel.
Uid VisitedUid(Uid roleId, Uid uid);

/// What a visitor is shown of the ship of `roleId`, its uids moved so.
pb::net_ship_base_info VisitorsView(const pb::net_ship_base_info& ship, Uid roleId);

}  // namespace server
