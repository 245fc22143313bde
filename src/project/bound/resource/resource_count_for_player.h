#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// How much of a resource the player holds: a currency's amount, or the stacks in the backpack and the containers
/// below it, and in the packs that the flags add. Count changes are applied as they come, unclamped.
class DPResourceCountForPlayer : public RebuiltProvider<Int64> {
  REFLECTED(DPResourceCountForPlayer);

 public:
  /// A currency's amount; else the stacks of the tid in the backpack and, through the container table's `children`,
  /// in every container below it. With `onlyMainContainer`, storages and what lies below them count nothing.
  static int64_t GetBackpackResourceCount(bool onlyMainContainer, Tid resourceTid);
  /// The same, and says whether the tid is a currency.
  static int64_t GetBackpackResourceCount(bool excludeStorage, Tid resourceTid, bool& isCurrency);
  /// The stacks of the tid in the container and, in the order of the table's `children`, those below it; nothing in a
  /// storage when `excludeStorage`. A container met twice counts once.
  static int64_t GetResCount(Tid containerTid, Tid resourceTid, bool excludeStorage);
  /// The containers that count: the backpack and those below it, each once.
  static std::vector<Tid> BackpackContainers(bool onlyMainContainer);

 private:
  binding::Input<Int64> dpResTid;
  bool excludeStorage = false;
  bool includeDungeonPack = false;
  bool includeInsectCasePack = false;
  bool includeInsectPack = false;
  /// The watched currency container; 0 when the tid is no currency.
  Tid m_CurrencyContainerTid = 0;
  /// The watched containers, gathered once an initialisation.
  std::unordered_set<Tid> m_ContainerTidList;

  Ref<Object> Initialize() override;
  void UnRegisterEvent() override;
  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldCount, int64_t newCount);
  void OnCurrencyCountChanged(Tid containerTid, int64_t oldValue, int64_t newValue);
};

}  // namespace project
