#pragma once

#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace project {

/// The gains of the last pushed resource change, for screens to show: new stacks for each addition and each currency
/// increase, one for each tid. None while no scene keeps it. Main thread.
// TODO(function): the scene component that makes the list when enabled, refills it on every pushed change with
// additions, and recycles it when disabled.
class ResourceChangeInfoStorage {
 public:
  static inline Ref<List<Resource>> addResList;
};

}  // namespace project
