#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/resource/resource_container.h"
#include "rules/common.h"

namespace rules {

/// Starts the ship-creation flow for every resource that arrives in the module-ship container, on the worker. Copies
/// of a visited player's modules start it too: the flow's own checks decide what becomes of each. Main thread.
class ResourceContainerHandleForModuleShip : public SingletonOf<ResourceContainerHandleForModuleShip> {
  REFLECTED(ResourceContainerHandleForModuleShip);

 public:
  /// Among the first, before every game singleton.
  int32_t Priority() const override { return kFirstPriority; }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void OnContainerAdd(Tid containerTid, const Ref<ResourceContainer>& container);
  void OnContainerDelete(Tid containerTid);
  static void OnResourceAdd(const Ref<Resource>& resource);

  Subscription m_ContainerAdd;
  Subscription m_ContainerDelete;
  Subscription m_ResourceAdd;
};

}  // namespace rules
