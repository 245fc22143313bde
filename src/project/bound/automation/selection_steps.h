// The steps that choose what a task works with: a resource from a container, a formula, a storage. They write the
// choice into the task's temporary parameters and change nothing else.
#pragma once

#include "orvanta/data_structure/list.h"
#include "project/bound/automation/automation_task.h"

namespace orvanta {
class Resource;
}  // namespace orvanta

namespace project {

/// The storages that a collecting work may still deliver to: kept across restarts as the persistent
/// CollectResContainerTidList, taken one at a time, and emptied by the delivery that succeeds. Under the scheduler's
/// lock, like the task.
class CollectContainerList : public RefCounted {
 public:
  std::vector<Tid> tids;

  /// The task's list; none when it has none.
  static Ref<CollectContainerList> Of(const AutomationTask& task);
};

/// One resource of the task's container that fits the work type of the task's insect: the first that the insect's
/// player list names, or else one at random.
class AutomationStepGetOneResource : public AutomationStepInfo {
  REFLECTED(AutomationStepGetOneResource);

 public:
  /// Which parameter receives the choice.
  enum class ParamType : int32_t {
    ResUidCountMap = 0,  ///< {uid: 1}
    ResUid = 1,
    ResTid = 2,
  };
  /// What a condition may know of the building, read once a run.
  struct Site {
    int64_t entityLevel = 0;
    Tid entityTid = 0;
  };

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;
  /// Which parameter receives the choice.
  virtual ParamType ChoiceParamType() const { return ParamType::ResUidCountMap; }
  /// Whether a listed resource may be chosen.
  virtual bool Condition(Ptr<orvanta::Resource> resource, const Site& site) const { return true; }

 protected:
  Ref<StepResultInfo> Choose(AutomationTask& task, const Site& site);
};

/// A resource of one of the task's ResTidList from one of its ResContainerTidList, both visited in a fresh random
/// order: leaves ResTid, ResUid and ResContainerTid.
class AutomationStepSelectResAndContainer : public AutomationStepInfo {
  REFLECTED(AutomationStepSelectResAndContainer);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;
  /// By default: the resource is of a listed tid.
  virtual bool ResCheck(Ptr<orvanta::Resource> resource, Ptr<const List<Int64>> resTidList);
  /// When nothing was found. By default a Failure parked on every listed container, in order.
  virtual Ref<StepResultInfo> OnFailed(AutomationTask& task, Ptr<const List<Int64>> resContainerTidList);
};

}  // namespace project
