// The player chooses an insect's work, its one or two buildings and perhaps some resources, and then starts it. The
// insect is working while its LastExecuteTimeMs is set; a new work or building stops it.
#include "orvanta/data_structure/id_list.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/insects.schema.h"

namespace rules::logic {

// The row of the work type is required before the first write, so an unknown tid ends the step
// with the insect's work as it was. Setting the time to 0 is what stops a running work.
class CUFInsectBoxSetInsectWorkTypeTid : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const DSInsectWorkDataData& work = RequireInsectWork(RequireInsect(param, role::INSECT_RESOURCE));
    const auto& type = RequireRow<InsectWorkTypeTable>(param.GetMemory<Tid>(role::WORK_TYPE_TID));
    work.LastExecuteTimeMs->SetValue(0);
    work.WorkTypeTid->SetValue(type.tid);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxSetInsectWorkTypeTid, ComputeUnitCode::F_INSECT_BOX_SET_INSECT_WORK_TYPE_TID);

/// The building comes as [slot, container tid or entity uid, which of the two].
class CUFInsectBoxSetInsectWorkBuilding : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const DSInsectWorkDataData& work = RequireInsectWork(RequireInsect(param, role::INSECT_RESOURCE));
    const auto distance = param.GetMemory<double>(role::DISTANCE);
    const auto building = param.GetMemory<std::vector<int64_t>>(role::WORK_BUILDING_DATA_LIST);
    // The negated comparison refuses NaN as well, which `distance <= 0` would let through. The
    // size has to be known before the three entries are read below.
    if (!(distance > 0) || building.size() != 3) return Fail();
    const int64_t slot = building[0], id = building[1], type = building[2];
    if (slot != 0 && slot != 1) return Fail();
    if (!Suits(InsectWorkTypeTable::Get(work.WorkTypeTid->Value()), slot == 0, id, type)) return Fail();

    // The checks all lie above this point, so a refused building neither stops the work nor
    // touches the lists.
    work.LastExecuteTimeMs->SetValue(0);
    // The slot is the index in all three lists. They are written together so that entry 0 or 1 of
    // each describes the same building.
    Put(*work.WorkBuildingDataList, slot, id);
    Put(*work.WorkBuildingTypeList, slot, type);
    Put(*work.WorkBuildingDistanceList, slot, distance);
    return Success;
  }

  /// Until a work has been chosen, any building does.
  static bool Suits(RowPtr<InsectWorkTypeTable> work, bool isFirst, int64_t id, int64_t type) {
    // The type decides what the id means: a container is named by its table tid, an entity by its
    // uid, and it is the entity's own tid that the work's list must contain. Either has to exist
    // even while no work is chosen.
    if (type == BuildingDataTypeCode::RESOURCE_CONTAINER) {
      if (!ResourceContainerTable::Get(id)) return false;
      return !work || (isFirst ? work->resource_container_list_a : work->resource_container_list_b).Contains(id);
    }
    const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(id);
    if (type != BuildingDataTypeCode::ENTITY || !entity) return false;
    return !work || (isFirst ? work->entity_list_a : work->entity_list_b).Contains(entity->Tid());
  }

  // Slot 1 may be set before slot 0. On an empty list the loop then adds one default item at index
  // 0 and the value goes to index 1, so SetItem has to accept an index equal to the count.
  template <class T>
  static void Put(List<T>& list, int slot, typename T::ValueType value) {
    while (list.Count() < slot) list.AddItem(T::New());
    list.SetItem(slot, value);
  }
};
COMPUTE_UNIT(CUFInsectBoxSetInsectWorkBuilding, ComputeUnitCode::F_INSECT_BOX_SET_INSECT_WORK_BUILDING);

/// The resources that the work is limited to. For a helper, the list is the uid of the insect to help.
class CUFInsectBoxSetSpecifiedResourceTidList : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::vector<int64_t> choice = ToPlain(param.RequireRequestParam<List<Int64>>());
    const Ref<Resource> insect = RequireInsect(param, role::INSECT_RESOURCE);
    const DSInsectWorkDataData& work = RequireInsectWork(insect);
    work.SpecifiedResourceTidList->Clear();
    // For a helper the list stays empty, because its choice is kept as a pairing in the
    // collaborator map.
    if (work.WorkTypeTid->Value() != AutomationTaskTypeCode::INSECT_COLLABORATE) {
      for (const int64_t tid : choice) work.SpecifiedResourceTidList->AddItem(Int64::New(tid));
      return Success;
    }
    if (choice.size() != 1 || !FindInsect(choice[0])) return Fail();
    Join(*param.GetOrCreateDynamicProperty<CollaboratorMap>(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP), choice[0],
         insect->Uid());
    return Success;
  }

  // The map leads from the helped insect to its helpers. When helper 5 joins insect 9, the entry
  // becomes 9: [5], and joining again leaves it so. The list is changed in place through the
  // reference.
  static void Join(CollaboratorMap& collaborators, Uid helped, Uid helper) {
    if (!collaborators.ContainsKey(helped)) collaborators.SetItem(helped, List<Int64>::New());
    const Ref<List<Int64>> helpers = collaborators.GetItem(helped);
    AddIfAbsent(*helpers, helper);
  }
};
COMPUTE_UNIT(CUFInsectBoxSetSpecifiedResourceTidList, ComputeUnitCode::F_INSECT_BOX_SET_SPECIFIED_RESOURCE_TID_LIST)
    .Uses({DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP})
    .TakesRequestParam();

// Checks that the choices made so far are complete, and only then sets the time that marks the
// insect as working. Without a chosen work the required row is missing and the step ends there.
class CUFInsectBoxStartInsectWork : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const DSInsectWorkDataData& work = RequireInsectWork(RequireInsect(param, role::INSECT_RESOURCE));
    const int needed = BuildingsNeeded(RequireRow<InsectWorkTypeTable>(work.WorkTypeTid->Value()));
    const std::vector<Tid> types = ToPlain(work.WorkBuildingTypeList);
    // The counts must match exactly: a work for one building is refused with none and also with
    // two.
    if (work.WorkBuildingDataList->Count() != needed || std::ssize(types) != needed) return Fail();
    if (std::ranges::any_of(types, [](Tid type) { return !BuildingDataTypeTable::Get(type); })) return Fail();

    // Only a container offers a choice of resources.
    if (std::ranges::count(types, BuildingDataTypeCode::RESOURCE_CONTAINER) == 0)
      work.SpecifiedResourceTidList->Clear();
    work.LastExecuteTimeMs->SetValue(param.nowMillisecond);
    return Success;
  }

  // The a lists belong to slot 0 and the b lists to slot 1, as in Suits. A container in list a
  // with both b lists empty gives 1, and an entity in list b besides gives 2. With both a lists
  // empty the b lists are not looked at.
  static int BuildingsNeeded(const InsectWorkTypeTable& work) {
    if (work.resource_container_list_a.empty() && work.entity_list_a.empty()) return 0;
    return work.resource_container_list_b.empty() && work.entity_list_b.empty() ? 1 : 2;
  }
};
COMPUTE_UNIT(CUFInsectBoxStartInsectWork, ComputeUnitCode::F_INSECT_BOX_START_INSECT_WORK);

class CUFInsectBoxIsInsectWorking : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT);
    return SucceedIf(RequireInsectWork(insect).LastExecuteTimeMs->Value() > 0);
  }
};
COMPUTE_UNIT(CUFInsectBoxIsInsectWorking, ComputeUnitCode::F_INSECT_BOX_IS_INSECT_WORKING);

/// Forgets the work, but not what the insect's strengths add to it.
class CUFInsectBoxCancelInsectWork : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT_RESOURCE);
    const DSInsectWorkDataData& work = RequireInsectWork(insect);
    if (const auto collaborators =
            param.GetDynamicProperty<CollaboratorMap>(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP)) {
      // Has to be read before the work type is set to 0 below, since it tells on which side of the
      // map the insect stands.
      const bool isHelper = work.WorkTypeTid->Value() == AutomationTaskTypeCode::INSECT_COLLABORATE;
      isHelper ? Leave(*collaborators, insect->Uid()) : DismissHelpers(*collaborators, insect->Uid());
    }
    work.WorkTypeTid->SetValue(0);
    // Emptied together, because the slot indexes all three and the start compares their counts
    // with what the work needs.
    work.WorkBuildingDataList->Clear();
    work.WorkBuildingTypeList->Clear();
    work.WorkBuildingDistanceList->Clear();
    work.LastExecuteTimeMs->SetValue(0);
    work.SpecifiedResourceTidList->Clear();
    return Success;
  }

  // The map is keyed by the helped insect, so a helper has to be searched for in the lists. An
  // entry goes with its last helper, and the return right after keeps the loop from going on over
  // a map that it has just changed.
  static void Leave(CollaboratorMap& collaborators, Uid helper) {
    for (const auto& [helped, helpers] : collaborators) {
      if (!helpers->DelItem(helpers->GetItemIndexByValue(helper))) continue;
      if (helpers->Count() == 0) collaborators.DelItem(helped);
      return;
    }
  }

  /// They stop, and keep their work.
  static void DismissHelpers(CollaboratorMap& collaborators, Uid helped) {
    // DelItem hands back the list that it takes out, so the pairing is gone before the helpers are
    // stopped. A helper for which no work data is found is passed over.
    for (const Uid helper : ToPlain(collaborators.DelItem(helped))) {
      if (const auto work = InsectWorkOf(FindInsect(helper))) work->Members().LastExecuteTimeMs->SetValue(0);
    }
  }
};
COMPUTE_UNIT(CUFInsectBoxCancelInsectWork, ComputeUnitCode::F_INSECT_BOX_CANCEL_INSECT_WORK)
    .Uses({DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP});

}  // namespace rules::logic
