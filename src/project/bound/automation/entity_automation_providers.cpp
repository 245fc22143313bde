// What the automation screens show of a building and of the insects that work there.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/entities/entity_automation_unlock.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/container.schema.h"

namespace project {

/// A fact of one building, chosen by its entity uid. Its events are heard on the main thread, whichever thread the
/// automation raised them on, and change the value only when they name this building.
template <class T>
class EntityAutomationFact : public ComputedProvider<T> {
  REFLECTED(EntityAutomationFact);

 public:
  Input<Int64> dpEntityUid;

  static void Describe(DescriptionOf<EntityAutomationFact> type) { type.Relied(FIELD_AS(dpEntityUid, "dpEntityUid")); }

 protected:
  Uid EntityUid() const { return *dpEntityUid; }

  /// Publishes what `value` makes of the event's other arguments when its first names this building. `tag` names the
  /// call that waits for the main thread when the automation raises the event on its worker.
  template <class... Rest, class Make>
  void PublishOn(Event<Uid, Rest...>& event, Make value, ProfilerTag tag = "DataRendering.Listen") {
    this->Listen(
        event,
        [this, value](Uid uid, Rest... rest) {
          if (uid == EntityUid()) this->Publish(value(rest...));
        },
        tag);
  }
};

/// The work the building's automation does now; 0 when it has none.
class DPEntityAutomationCurrentTaskTid : public EntityAutomationFact<Int64> {
  REFLECTED(DPEntityAutomationCurrentTaskTid);

  void Subscribe() override {
    PublishOn(
        EntityAutomationState::OnEntityWorkChanged, [](Tid work) { return work; },
        "DPEntityAutomationCurrentTaskTid.OnEntityWorkChanged");
  }
  int64_t Compute() override { return EntityAutomationState::EntityWorkTidMap().GetOr(EntityUid(), 0); }
};

DESCRIBE(DPEntityAutomationCurrentTaskTid, "Project.Tarnwick.DataProvider");

/// Why the building's automation is locked out, as a lockout code; 0 while it is not.
class DPEntityAutomationLockoutState : public EntityAutomationFact<Int64> {
  REFLECTED(DPEntityAutomationLockoutState);

  void Subscribe() override {
    PublishOn(
        EntityAutomationState::OnEntityLockoutStateChanged, [this] { return Compute(); },
        "DPEntityAutomationLockoutState.LockoutStateChanged");
  }
  int64_t Compute() override {
    Tid code = 0;
    return EntityAutomationState::IsEntityLockout(EntityUid(), &code) ? code : 0;
  }
};

DESCRIBE(DPEntityAutomationLockoutState, "Project.Tarnwick.DataProvider");

/// How often the building has done one kind of work.
class DPEntityAutomationTaskExecuteCount : public EntityAutomationFact<Int64> {
  REFLECTED(DPEntityAutomationTaskExecuteCount);

  Input<Int64> dpWorkTid;

  void Subscribe() override {
    Listen(EntityAutomationState::OnEntityWorkExecuteCountChanged, [this](Uid uid, Tid work, int32_t count) {
      if (uid == EntityUid() && work == *dpWorkTid) Publish(count);
    });
    PublishOn(EntityAutomationState::OnEntityWorkExecuteCountReset, [] { return 0; });
  }
  int64_t Compute() override { return EntityAutomationState::GetExecuteCount(EntityUid(), *dpWorkTid); }
};

DESCRIBE(DPEntityAutomationTaskExecuteCount, "Project.Tarnwick.DataProvider").Relied(FIELD(dpWorkTid));

/// When the building's work under way started, in ms; 0 when none is.
class DPEntityAutomationTaskStartTime : public EntityAutomationFact<Int64> {
  REFLECTED(DPEntityAutomationTaskStartTime);

  void Subscribe() override {
    PublishOn(EntityAutomationState::OnTaskStartTimeChanged, [](int64_t time) { return time; });
  }
  int64_t Compute() override { return EntityAutomationState::GetStartTime(EntityUid()); }
};

DESCRIBE(DPEntityAutomationTaskStartTime, "Project.Tarnwick.DataProvider");

/// The task that unlocks the building's automation; 0 when there is none.
class DPEntityAutomationUnlockTask : public EntityAutomationFact<Int64> {
  REFLECTED(DPEntityAutomationUnlockTask);

  int64_t Compute() override { return EntityAutomationUnlock::GetUnlockTask(EntityUid()); }
};

DESCRIBE(DPEntityAutomationUnlockTask, "Project.Tarnwick.DataProvider");

/// Whether an automation task works at the building.
class DPIsEntityAutomationTaskExist : public EntityAutomationFact<Boolean> {
  REFLECTED(DPIsEntityAutomationTaskExist);

  void Subscribe() override {
    PublishOn(EntityAutomationState::OnTaskCreated, [] { return true; }, "DPIsEntityAutomationTaskExist.OnTaskCreated");
    PublishOn(
        EntityAutomationState::OnTaskStopped, [] { return false; }, "DPIsEntityAutomationTaskExist.OnTaskStopped");
  }
  bool Compute() override { return EntityAutomationState::IsEntityTaskExist(EntityUid()); }
};

DESCRIBE(DPIsEntityAutomationTaskExist, "Project.Tarnwick.DataProvider");

/// Whether the building's automation is locked and its unlock task complete, so that the player may unlock it.
class DPIsEntityCanUnlockAutomation : public EntityAutomationFact<Boolean> {
  REFLECTED(DPIsEntityCanUnlockAutomation);

  void Subscribe() override {
    PublishOn(EntityAutomationUnlock::OnUnlockAvailableChanged, [](bool available) { return available; });
  }
  bool Compute() override { return EntityAutomationUnlock::IsUnlockAvailable(EntityUid()); }
};

DESCRIBE(DPIsEntityCanUnlockAutomation, "Project.Tarnwick.DataProvider");

/// A state that, once true, stays true: it hears its event only while it is false.
template <auto State, auto& Opened>
class EntityAutomationGate : public EntityAutomationFact<Boolean> {
  REFLECTED(EntityAutomationGate);

 protected:
  bool Compute() override {
    const bool open = State(EntityUid());
    if (open) {
      StopListening(Opened);
    } else {
      Listen(Opened, [this](Uid uid) {
        if (uid != EntityUid()) return;
        StopListening(Opened);
        Publish(true);
      });
    }
    return open;
  }
};

/// Whether the building's automation is unlocked.
class DPIsEntityAutomationUnlocked
    : public EntityAutomationGate<&EntityAutomationUnlock::GetUnlockState, EntityAutomationUnlock::OnUnlocked> {
  REFLECTED(DPIsEntityAutomationUnlocked);
};

DESCRIBE(DPIsEntityAutomationUnlocked, "Project.Tarnwick.DataProvider");

/// Whether the building's automation is shown.
class DPIsEntityDisplayAutomation
    : public EntityAutomationGate<&EntityAutomationUnlock::GetDisplayState, EntityAutomationUnlock::OnDisplayOpen> {
  REFLECTED(DPIsEntityDisplayAutomation);
};

DESCRIBE(DPIsEntityDisplayAutomation, "Project.Tarnwick.DataProvider");

/// Each owned insect's efficiency at a work place, by insect uid; an insect without one there is left out. The
/// values are the insects' own, so that a later change shows through. A new insect starts it afresh.
class DPAllInsectWorkEfficiency : public DataProviderOf<Dictionary<int64_t, Double>> {
  REFLECTED(DPAllInsectWorkEfficiency);

  Input<Int64> dpWorkPlaceTid;

  Ref<Object> Initialize() override {
    Watch(dpWorkPlaceTid);
    const Ref<ResourceContainer> pack = FindResourceContainer(ResourceContainerCode::INSECT_PACK);
    OrderedMap<int64_t, Ref<Double>> efficiencies;
    if (pack) {
      RegisterCollectionEvent(pack->Resources());
      for (const Ref<Resource>& insect : *pack->Resources()) {
        const Ref<DSInsectData> data = logic::InsectDataOf(insect);
        const Ref<Dictionary<int64_t, Double>> map = data ? data->Value().WorkEfficiencyMap : nullptr;
        if (const Ref<Double> efficiency = map ? map->GetItem(*dpWorkPlaceTid) : nullptr) {
          efficiencies.Set(insect->Uid(), efficiency);
        }
      }
    }
    Ref<Dictionary<int64_t, Double>> value = Dictionary<int64_t, Double>::New();
    ShareElements(*value, efficiencies);
    return value;
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnItemAdd() override { ReDoInitialize(); }
};

DESCRIBE(DPAllInsectWorkEfficiency, "Project.Tarnwick.DataProvider").Relied(FIELD(dpWorkPlaceTid));

}  // namespace project
