#pragma once

#include "engine/scene/component.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace rules {
class BatchResourceChangeInfo;
}  // namespace rules

namespace project {

/// Keeps what the latest pushed change of the inventory gained, new stacks for each addition and each currency rise,
/// one entry a tid, for the lists that show it. Main thread.
class ResourceChangeInfoStorage : public Component {
  REFLECTED(ResourceChangeInfoStorage);

 public:
  /// None before the first gain after a storage was enabled, and again once one is disabled.
  static inline Ref<List<Resource>> addResList;

  void OnBatchResourceChanged(const BatchResourceChangeInfo& info);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription m_Batch;
};

}  // namespace project
