#pragma once

#include "orvanta/resource/resource_external_action.h"
#include "rules/base/batch_resource_change_info.h"
#include "rules/common.h"
#include "rules/interface_implement/external_action_implement.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"

namespace rules {

namespace pb {
class resource_login;
}  // namespace pb

using ResourceEventInfo = ResourceEventReporter::EventInfo;

/// The game's side of the inventory: rules from the tables, the login section, the server's pushes, and the client's
/// own changes into data_sync. See docs/framework/resources.md.
class ResourceImplement : public ExternalActionImplement<IResourceExternalAction> {
 public:
  /// ResourceManager's external action, if it is one of these.
  static std::shared_ptr<ResourceImplement> Installed();

  /// Into display order: by rank, then the higher level, then the higher tid, then the larger stack.
  static void Sorting(Ptr<ResourceContainer> container);
  /// Lower comes first; the largest int32 for a resource without a rank.
  static int64_t GetSorting(Tid resourceTid);

  /// What each resource push meant, on the main thread, for the screens of gains and losses.
  static inline Event<const BatchResourceChangeInfo&>& OnBatchResourceChange = BatchResourceChangeInfo::Pushed;

  /// Makes the inventory that of the login section, sorted. Worker thread.
  void Login(const pb::resource_login& login);

  // Main thread, for each push; its summary goes out as BatchResourceChangeInfo::Pushed.
  static inline Event<const ResourceEventInfo&> OnResourceEvent;
  /// (resource tid)
  static inline Event<Tid> OnInsectGained;
  /// Reports the pushes' gains and losses. Main thread.
  static ResourceEventReporter& Reporter() {
    static ResourceEventReporter reporter;
    return reporter;
  }

  int64_t GetExtraTidByContainerResourceTid() const override;
  int64_t GetExtraTidByContainerResourceCount() const override;
  std::optional<BindEntity> GetBindEntity(Tid resourceTid) const override;
  bool IsResourceType(Tid resourceTid, Tid resourceType) const override;
  bool IsBox(Tid resourceTid) const override;
  bool IsContainer(Tid resourceTid) const override;
  bool CanHold(Tid containerTid, Tid resourceTid) const override;
  int64_t GetContainerCapacity(Tid containerTid) const override;
  bool RequireContainerHold(Tid resourceTid) const override;
  std::optional<std::string> GetResourceName(Tid resourceTid) const override;
  /// Its types say which extras a stack carries; its own row only overrides their values.
  Extras GetResourceExtraDefault(Tid resourceTid) const override;
  int64_t GetResourceExtraMax(Tid resourceTid, int64_t propertyId) const override;
  Tid GetResourceContainer(Tid resourceTid) const override;
  /// Unlimited, rather than 0, for a resource without a storage class.
  int64_t GetResourceMaxSuperposition(Tid resourceTid) const override;
  ContainerType GetContainerType(Tid containerTid) const override;
  std::vector<Tid> GetContainerChildrenType(Tid containerTid) const override;
  /// Entries of the type TIME make up the time, and those without a row are left out.
  Package ParseResourcePackage(Tid packageTid, const CountTransform& func) const override;

  void RegisterResourceChange(ChangeCallback callback) override;
  void DataPersistentWriteResource(const ResourceContainerMap& data) override;
  void DataPersistentWriteCurrency(const CurrencyContainerMap& data) override;
  void DataPersistentWriteUnlock(const List<Int64>& data) override;
};

}  // namespace rules
