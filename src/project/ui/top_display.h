// The bar of currencies and counters at the top of the screen.
#pragma once

#include "binding/provider/storage/storage.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Shows the union of what the parties that want a say ask for: each files a request, which adds to the older ones
/// (Merge) or replaces them (Override). Main thread only.
class TopDisplay : public Component {
  REFLECTED(TopDisplay);

 public:
  enum class ControlCode : int32_t { ComfortValue = 0, SodaCount = 1, ManagementScaleRank = 2, DungeonTickets = 3 };

  /// A request, pooled. Its filer owns it; the bar only refers to it.
  class DisplayInfo : public RefCounted {
   public:
    enum class MergeType : int32_t { Merge = 0, Override = 1 };

    MergeType mergeType = MergeType::Merge;
    /// No duplicates, in the order given.
    std::vector<Tid> currencyList;
    std::vector<ControlCode> controlList;
    bool recycled = false;

    static Ref<DisplayInfo> New();
    /// Back to the pool; a second time is an error, and changes nothing.
    void Recycle();
    void Reset();
    /// Appends what it lacks of `other`'s, in `other`'s order.
    void MergeFrom(const DisplayInfo& other);
    /// The lists, not the merge type.
    void CopyFrom(const DisplayInfo& other);

    /// For a fresh start.
    static void ClearPool() { m_InstancePool.clear(); }

   private:
    static inline std::vector<Ref<DisplayInfo>> m_InstancePool;
  };

  struct StorageControlItem {
    RECORD(StorageControlItem);
    ControlCode code = ControlCode::ComfortValue;
    Weak<DPStorageForBool> storage;
  };

  /// Shown while anything is.
  Weak<Transform> parent;
  /// A list of Int64.
  Weak<DPStorageForList> dpsDisplayCurrencyList;
  std::vector<StorageControlItem> controlItems;

  /// The bar in use: the first to wake.
  static Ptr<TopDisplay> Instance() { return s_Instance; }
  /// Shows it at once.
  static void Add(Ptr<DisplayInfo> info);
  static void Remove(Ptr<DisplayInfo> info);
  /// Recalculates in the next frame, once however often it is called. For a request that was changed after Add.
  static void MarkDirty();

  /// How many recalculations there have been, for benches.
  static int64_t CalcCount() { return s_CalcCount; }

 private:
  void OnCreated() override;
  void OnDestroyed() override;
  void Calc();
  void UpdateStorages(const DisplayInfo& info);

  static inline Weak<TopDisplay> s_Instance;
  static inline int64_t s_CalcCount = 0;
  std::vector<Ref<DisplayInfo>> m_InfoList;
  Ref<DisplayInfo> m_TempInfo = Make<DisplayInfo>();
  bool m_Dirty = false;
};

}  // namespace project
