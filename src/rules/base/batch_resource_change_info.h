#pragma once

#include "rules/common.h"

namespace rules {

/// What one server push meant for the inventory, for the screens that show gains and losses.
class BatchResourceChangeInfo {
 public:
  struct ResourceChangeInfo {
    int64_t ContainerTid = 0, ResTid = 0, ResUid = 0, ResOldCount = 0, ResCount = 0;
    bool operator==(const ResourceChangeInfo&) const = default;
  };
  /// A stack that moved whole.
  struct ResourceTransferInfo {
    int64_t OldContainerTid = 0, NewContainerTid = 0, ResTid = 0, ResUid = 0, ResCount = 0;
    bool operator==(const ResourceTransferInfo&) const = default;
  };
  struct CurrencyChangeInfo {
    int64_t ContainerTid = 0, OldCount = 0, Count = 0;
    bool operator==(const CurrencyChangeInfo&) const = default;
  };

  /// Stacks that are new or have grown.
  const std::vector<ResourceChangeInfo>& AddList() const { return m_AddList; }
  /// Stacks that are gone, or were modified without growing.
  const std::vector<ResourceChangeInfo>& DelList() const { return m_DelList; }
  const std::vector<ResourceTransferInfo>& TransferList() const { return m_TransferList; }
  const std::vector<CurrencyChangeInfo>& CurrencyInfoList() const { return m_CurrencyInfoList; }

  void AddChangeInfo(const ResourceChangeInfo& info, bool isResAdd) {
    (isResAdd ? m_AddList : m_DelList).push_back(info);
  }
  void AddTransferInfo(const ResourceTransferInfo& info) { m_TransferList.push_back(info); }
  void AddCurrencyInfo(const CurrencyChangeInfo& info) { m_CurrencyInfoList.push_back(info); }
  void Reset() { *this = {}; }

  /// What each server push meant, raised on the main thread by the inventory. The first may come before or after the
  /// inventory itself has changed.
  static inline Event<const BatchResourceChangeInfo&> Pushed;

 private:
  std::vector<ResourceChangeInfo> m_AddList;
  std::vector<ResourceChangeInfo> m_DelList;
  std::vector<ResourceTransferInfo> m_TransferList;
  std::vector<CurrencyChangeInfo> m_CurrencyInfoList;
};

}  // namespace rules
