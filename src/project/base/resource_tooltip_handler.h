#pragma once

#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/audio/sound_components.h"
#include "project/common.h"

namespace rules {
class BatchResourceChangeInfo;
}  // namespace rules

namespace project {

/// Stands somewhere in a bar's template, which binds its looks to the two storages.
class ResourceTooltipReceive : public Component {
  REFLECTED(ResourceTooltipReceive);

 public:
  Weak<DPStorageForInt64> storageForResourceId;
  Weak<DPStorageForInt64> storageForChangeNum;
  /// Its object is the bar. It plays while its bool "State" is set, and the bar ends with its animation.
  Weak<Animator> animator;
};

/// Shows the gains and losses that the server pushes as a column of animated bars, one after another. Main thread.
class ResourceTooltipHandler : public Component {
  REFLECTED(ResourceTooltipHandler);

 public:
  struct TemplateInfo {
    RECORD(TemplateInfo);

    Tid resTid = 0;
    Weak<SceneObject> template_;
  };

  /// While any component is on the list, changes get no bar, then or later.
  static void AddToPreventList(Ptr<Component> comp) { s_PreventComponentList.Add(comp); }
  static void RemoveFromPreventList(Ptr<Component> comp) { s_PreventComponentList.Remove(comp); }

  /// The changes of one resource within one transaction make one bar.
  void ShowBar(Tid resourceTid, int64_t num, int32_t transactionId);

  Weak<SceneObject> template_;
  std::vector<TemplateInfo> overrideTemplates;
  Weak<Transform> parent;
  /// Milliseconds between two bars.
  int32_t interval = 500;
  // Gains of unique items, and of collection items, get no bar: the tid is stored, and the flag goes false and true.
  Weak<DPStorageForBool> storageForBool;
  Weak<DPStorageForInt64> storageForInt64;
  Weak<DPStorageForBool> collectionItemStateStorage;
  Weak<DPStorageForInt64> collectionItemTidStorage;
  /// Played for each gain's bar.
  Weak<SoundEmitter> audioEvent;

 private:
  using Changes = OrderedMap<Tid, int64_t>;
  struct Bar {
    Weak<SceneObject> original;
    Weak<ResourceTooltipReceive> receiver;
  };

  void OnFirstFrame() override;
  void OnEnabled() override { ShowRunningBars(true); }
  void OnDisabled() override { ShowRunningBars(false); }
  void ShowRunningBars(bool shown) const;

  void OnBatchResourceChange(const BatchResourceChangeInfo& batch);
  void Announce(Tid tid, int64_t net);

  /// Runs on the routine host, so also while the handler is inactive.
  static Routine Run(Weak<ResourceTooltipHandler> handler);
  void QueueFinishedTransactions();
  void RetireFinishedBars();
  void StartNextBar();
  Ptr<SceneObject> TemplateFor(Tid tid) const;
  Bar TakeBar(Ptr<SceneObject> original);

  static inline OrderedSet<Weak<Component>> s_PreventComponentList;

  /// By transaction.
  OrderedMap<int32_t, Changes> m_ChangedMap;
  std::deque<std::pair<Tid, int64_t>> m_BarQueue;
  std::vector<Bar> m_RunningBars;
  /// By template.
  OrderedMap<Weak<SceneObject>, std::vector<Bar>> m_ItemStackMap;
  /// When the last bar started, by the device's clock; 0 while there is none.
  int64_t m_LastTime = 0;
};

}  // namespace project
