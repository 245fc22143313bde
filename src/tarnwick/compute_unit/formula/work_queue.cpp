// Units that put fixed formulas into an entity's production queue, and collect what has been completed. A task is the
// formula's tid.
#include "tarnwick/compute_unit/formula/work_queue.h"

#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/queue_output.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// Handles both ends of a production queue that lives in dynamic properties of the entity: a list
// of waiting formulas and a list of completed ones. QueueFormula checks a formula and appends its
// tid to the waiting list. The collectors read tids from the completed list, turn them into
// resources through the book's Yield, put those in memory, take the tasks off the list and hand
// over to the inherited Collect. Waiting and completed tasks, together with the current tasks of
// the entity's children, count against one capacity. All refusals come before the first change to
// a list.
constexpr Tid kWaitingFormulas = DynamicPropertyCode::QUEUE_ALL_TASK;
constexpr Tid kCurrentFormula = DynamicPropertyCode::QUEUE_CURRENT_TASK;
constexpr Tid kCompletedFormulas = DynamicPropertyCode::QUEUE_COMPLETED_TASK;
// Only the game's members take the index from memory, so only its schema names these.
constexpr Role kTaskIndex{"TASK_INDEX"};
constexpr Role kTaskIndexInvalid{"PARAM_TASK_INDEX_INVALID"};

// A list that was never created counts as empty. A length above 0 therefore also proves that the
// list exists, which the collectors rely on when they use it without a null check.
int32_t QueueLength(const ComputeUnitParam& param, Tid queue) {
  const auto tasks = param.GetDynamicProperty<ICollectionList>(queue);
  return tasks ? tasks->Count() : 0;
}

class QueueFormula : public FamilyUnit {
 public:
  // The base class keeps extraPlaces as m_Target, which Capacity reads. A value of 0 means that no
  // property adds places.
  QueueFormula(const FormulaBook* book, Tid extraPlaces) : FamilyUnit(extraPlaces), m_Book(*book) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // Whether the FORMULA_TID slot exists decides the source, so one class serves both the flow's
    // and the client's choice.
    const Tid formulaTid =
        HasSlot(role::FORMULA_TID)
            ? Read<Tid>(param, role::FORMULA_TID)
            : param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_FORMULA_ID_NOT_INT64))->Value();
    // Must stay ahead of the study and condition checks, which ask the catalogue and may do so
    // only for an owned formula.
    if (!m_Book.IsOwnedBy(param, formulaTid)) return Refuse(role::FORMULA_ENTITY_TID_NOT_CURRENT, formulaTid);
    if (!IsKnown(param, formulaTid)) return Refuse(role::FORMULA_NOT_STUDY, formulaTid);
    if (!AreConditionsMet(m_Book.Catalogue().GetConditions(formulaTid))) return Refuse(role::CONDITION_NOT_REACH);
    // With a capacity of 3, one formula waiting, one completed and one child at work make 3
    // places, and the new formula is refused. With one fewer it is added and fills the queue.
    if (OccupiedPlaces(param) >= Capacity(param)) return Refuse(role::TASK_QUEUE_FULL);

    // Created only once all checks have passed, so a refusal leaves no empty list behind.
    if (!param.GetDynamicProperty(kWaitingFormulas)) param.SetDynamicProperty(kWaitingFormulas, List<Object>::New());
    param.GetDynamicProperty<ICollectionList>(kWaitingFormulas)->AddItem(Int64::New(formulaTid));
    return Success;
  }

  /// Where the player picks a synthesis, a negative study package locks the formula too.
  bool IsKnown(const ComputeUnitParam& param, Tid formulaTid) const {
    if (ComputeUnitTid() != ComputeUnitCode::LOOP_BY_QUEUE_FOR_RESOURCE_COMPOSE_STATIC_ADD) {
      return m_Book.MayMake(param, formulaTid);
    }
    // Only a package of exactly 0 frees the formula from study here; one of -1 has to be in the
    // studied list.
    return m_Book.Catalogue().GetStudy(formulaTid) == 0 || m_Book.HasStudied(param, formulaTid);
  }

  // A static capacity of 2 and a property of 3 give 5. The sum stops at the limit of int64_t,
  // since wrapping to a negative number would make the queue look full.
  int64_t Capacity(const ComputeUnitParam& param) const {
    const int64_t extra = m_Target != 0 ? ValueOf(param.GetDynamicProperty<Int64>(m_Target)) : 0;
    return SaturatingAdd(Read<int64_t>(param, role::QUEUE_CAPACITY), extra);
  }

  /// The work is done by the entity's children; a current task of its own takes no place.
  static int64_t OccupiedPlaces(const ComputeUnitParam& param) {
    // A completed task keeps its place until it is collected, so a player who collects nothing
    // ends up unable to queue more.
    int64_t occupied = QueueLength(param, kWaitingFormulas) + QueueLength(param, kCompletedFormulas);
    // Children are listed by uid and looked up one by one. Each that has a current task takes one
    // place, whichever formula it is.
    for (const Ref<Int64>& uid : param.entity->Children()) {
      if (param.GetDynamicProperty(TarnwickManager::Instance()->GetEntity(uid->Value()), kCurrentFormula)) ++occupied;
    }
    return occupied;
  }

  const FormulaBook& m_Book;
};

// A refused collection leaves the queue as it is, since a flow goes on after a condition that fails.

class CollectOneFormula : public CUResourceOutputByQueueCompleted {
 public:
  explicit CollectOneFormula(const FormulaBook* book) : m_Book(*book) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // Decides both where the index comes from and which error an invalid one gives.
    const bool fromMemory = HasSlot(kTaskIndex);
    const int64_t chosen =
        fromMemory ? Read<int64_t>(param, kTaskIndex)
                   : param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_TASK_INDEX_NOT_INT64))->Value();
    // Checked whole, not cut to 32 bits: an index past that range would otherwise wrap onto a real task.
    if (chosen < 0 || chosen >= QueueLength(param, kCompletedFormulas)) {
      // With 2 completed tasks, 0 and 1 are valid while -1 and 2 are refused. Without a list the
      // length is 0 and every index is refused, so the list read below is there.
      return Refuse(fromMemory ? kTaskIndexInvalid : role::CLIENT_PARAM_TASK_INDEX_INVALID, chosen);
    }
    const auto index = static_cast<int32_t>(chosen);
    const auto completed = param.GetDynamicProperty<ICollectionList>(kCompletedFormulas);
    const Tid formulaTid = Cast<Int64>(completed->GetItem(index))->Value();
    if (!m_Book.IsOwnedBy(param, formulaTid)) return Refuse(role::FORMULA_ENTITY_TID_NOT_CURRENT, formulaTid);

    // Created while the task is still in the list, so that the failure below does not lose it.
    const ResourceArray products = Inventory().CreateAll(m_Book.Yield(formulaTid));
    if (HasOutput(role::RESOURCES)) {
      // A RESOURCES output takes any number of products. Without it the single RESOURCE output
      // needs exactly one, and a yield that makes none or several fails.
      param.SetMemory(role::RESOURCES, products);
    } else if (products.size() == 1) {
      param.SetMemory(role::RESOURCE, products.front());
    } else {
      return Fail();
    }
    if (HasOutput(role::FORMULA_TID)) param.SetMemory(role::FORMULA_TID, formulaTid);
    // Comes after the last check of this method. Collect gets the index that the task had before
    // its removal, when later tasks had not yet moved down.
    completed->DelItem(index);
    return Collect(param, {index}, products);
  }

  const FormulaBook& m_Book;
};

/// Products of one kind share their stacks; those of the newest task come first.
class CollectAllFormulas : public CUResourceOutputByQueueCompleted {
 public:
  explicit CollectAllFormulas(const FormulaBook* book) : m_Book(*book) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // Filled from the back but by position, so the result ascends: 3 tasks give 0, 1, 2.
    std::vector<int32_t> taskIndex(QueueLength(param, kCompletedFormulas));
    // Nothing to collect is a success, and memory is left alone.
    if (taskIndex.empty()) return Success;
    const auto completed = param.GetDynamicProperty<ICollectionList>(kCompletedFormulas);
    CountMap counts;
    for (int32_t index = completed->Count() - 1; index >= 0; --index) {
      const Tid formulaTid = Cast<Int64>(completed->GetItem(index))->Value();
      // One formula that is not owned refuses the whole collection. Only local variables have
      // changed by then, so all tasks stay.
      if (!m_Book.IsOwnedBy(param, formulaTid)) return Refuse(role::FORMULA_ENTITY_TID_NOT_CURRENT, formulaTid);
      // Say the older task yields 2 of tid 10, and the newer one 1 of tid 20 and 3 of tid 10. The
      // newer is added first, and the result is 1 of tid 20, then 5 of tid 10.
      for (const auto& [tid, count] : m_Book.Yield(formulaTid)) counts[tid] = SaturatingAdd(counts[tid], count);
      taskIndex[index] = index;
    }

    const ResourceArray products = Inventory().CreateAll(counts);
    param.SetMemory(role::RESOURCES, products);
    // The list is emptied only after every task has been counted and the products exist.
    completed->Clear();
    return Collect(param, std::move(taskIndex), products);
  }

  const FormulaBook& m_Book;
};

// The queue's properties come from the collector's own class, to which the book's studied list is
// added.
template <class Unit>
DeclaredUnit DeclareCollector(UnitName name, Tid tid, const FormulaBook& book) {
  return DeclareUnit<Unit>(std::move(name), tid, &book).Uses({book.studiedList}).Uses(Unit::QueueProperties());
}

// TakesRequestParam goes with the units that let the client choose a formula or an index.
// AddByMemory has its formula from the flow, and collecting all needs no choice.
ON_LOAD(WorkQueueUnits) {
  using Code = ComputeUnitCode;
  const FormulaBook& synthesis = FormulaBook::Synthesis();
  const FormulaBook& conversion = FormulaBook::Conversion();

  DeclareQueuing("CULoopByQueueForResourceComposeStaticAdd", Code::LOOP_BY_QUEUE_FOR_RESOURCE_COMPOSE_STATIC_ADD,
                 synthesis)
      .TakesRequestParam();
  DeclareQueuing("CULoopByQueueForResourceComposeStaticAddByMemory",
                 Code::LOOP_BY_QUEUE_FOR_RESOURCE_COMPOSE_STATIC_ADD_BY_MEMORY, synthesis);
  DeclareCollectingOne("CUResourceComposeStaticResourceOutputByQueueCompleted",
                       Code::RESOURCE_COMPOSE_STATIC_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED, synthesis)
      .TakesRequestParam();
  DeclareCollector<CollectAllFormulas>("CUResourceComposeStaticResourceOutputByQueueAllCompleted",
                                       Code::RESOURCE_COMPOSE_STATIC_RESOURCE_OUTPUT_BY_QUEUE_ALL_COMPLETED, synthesis);

  DeclareQueuing("CULoopByQueueForResourceConversionAdd", Code::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD, conversion)
      .TakesRequestParam();
  DeclareCollectingOne("CUResourceConversionResourceOutputByQueueCompleted",
                       Code::RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED, conversion)
      .TakesRequestParam();
  DeclareCollector<CollectAllFormulas>("CUResourceConversionResourceOutputByQueueAllCompleted",
                                       Code::RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_ALL_COMPLETED, conversion);
}

}  // namespace

// Callers add TakesRequestParam themselves where the client names the formula. The property
// extraPlaces is declared as used only if there is one.
DeclaredUnit DeclareQueuing(UnitName name, Tid tid, const FormulaBook& book, Tid extraPlaces) {
  const DeclaredUnit unit = DeclareUnit<QueueFormula>(std::move(name), tid, &book, extraPlaces)
                                .Uses({book.studiedList, kWaitingFormulas, kCurrentFormula, kCompletedFormulas});
  return extraPlaces != 0 ? unit.Uses({extraPlaces}) : unit;
}

// Lets other files declare such a unit while the class itself stays private to this one.
DeclaredUnit DeclareCollectingOne(UnitName name, Tid tid, const FormulaBook& book) {
  return DeclareCollector<CollectOneFormula>(std::move(name), tid, book);
}

}  // namespace tarnwick
