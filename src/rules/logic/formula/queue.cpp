// A machine's production queue, to which the player can buy further places.
#include "rules/logic/base/game_unit.h"
#include "rules/logic/resource/unlock.h"
#include "rules/table/container.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"
#include "tarnwick/compute_unit/formula/work_queue.h"

namespace rules::logic {
namespace {

// How many extensions were bought, and so also the index of the next one on offer.
constexpr Tid kBoughtPlaces = DynamicPropertyCode::EXTEND_QUEUE_COUNT;
constexpr Tid kCurrentTask = tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK;
constexpr Tid kCompletedTasks = tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK;

// Both queuing units are given the count that CUFExtendQueueCount raises, each with the formula
// book of its own kind. Collecting a single completed task does not need it.
ON_LOAD(ExtendedQueueUnits) {
  using Code = ComputeUnitCode;

  DeclareQueuing("CULoopByQueueForResourceConversionAddByMemory",
                 Code::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY, FormulaBook::Conversion(), kBoughtPlaces);
  DeclareQueuing("CULoopByQueueForResourceComposeStaticAddByMemoryForExtend",
                 Code::LOOP_BY_QUEUE_FOR_RESOURCE_COMPOSE_STATIC_ADD_BY_MEMORY_FOR_EXTEND, FormulaBook::Synthesis(),
                 kBoughtPlaces);
  DeclareCollectingOne("CUResourceConversionResourceOutputByQueueCompletedByMemory",
                       Code::RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED_BY_MEMORY,
                       FormulaBook::Conversion());
}

/// Sells the next of the listed extensions, and leaves its price for a later step to take.
class CUFExtendQueueCount : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto offers = Read<std::vector<Tid>>(param, role::EXTEND_INFO);
    if (offers.empty()) return Fail();
    // The count is there from the first offer on, also when a purchase then fails in a step that lets the flow go on.
    if (!param.GetDynamicProperty(kBoughtPlaces)) param.SetDynamicProperty(kBoughtPlaces, int64_t{0});
    const int64_t bought = ValueOf(param.GetDynamicProperty<Int64>(kBoughtPlaces));
    // The extensions are sold in list order. With three offers and one bought, the next is the one
    // at index 1; with three bought nothing is left and the step fails.
    if (bought >= std::ssize(offers)) return Fail();
    const auto& extension = RequireRow<QueueExtendTable>(At(offers, bought));
    // A condition of 0 asks for nothing; any other value is a task that must be over.
    if (extension.condition != 0 && !Tasks().IsOver(extension.condition)) return Fail();

    param.SetMemory(role::INPUT_RES_PACK, extension.input_resource_pack);
    // The count goes up while the price is still only in memory, so a flow with this unit needs a
    // later step that takes INPUT_RES_PACK.
    param.SetDynamicProperty(kBoughtPlaces, bought + 1);
    ReportOnSuccess<QueueExtendEventReporter>({.entityTid = param.entity->Tid(), .extendTid = extension.tid});
    return Success;
  }
};
COMPUTE_UNIT(CUFExtendQueueCount, ComputeUnitCode::F_EXTEND_QUEUE_COUNT_CHECK).Uses({kBoughtPlaces});

// Copies the completed task at INDEX to VALUE for later steps; the task itself stays in the queue.
class CUFExtractCompletedTaskForInt64 : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto completed = param.GetDynamicProperty<ICollectionList>(kCompletedTasks);
    const auto index = Read<int64_t>(param, role::INDEX);
    // INDEX comes from memory, so both ends are checked before the list is read.
    if (!completed || index < 0 || index >= completed->Count()) return Fail();
    const Ref<Int64> task = As<Int64>(completed->GetItem(static_cast<int>(index)));
    // An item that is not an Int64 fails the step here.
    if (!task) return Fail();
    param.SetMemory(role::VALUE, task->Value());
    return Success;
  }
};
COMPUTE_UNIT(CUFExtractCompletedTaskForInt64, ComputeUnitCode::F_EXTRACT_COMPLETED_TASK_FOR_INT64)
    .Uses({kCompletedTasks});

/// The current task becomes the first conversion, of the entity or else of its parent, that takes the one staged
/// resource.
class CUResourceExtractFormulaToTask : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // Only the kinds of resource staged in the running flow matter, not their amounts. There must
    // be exactly one kind, since the formula is looked up by a single tid.
    const std::vector<Tid> staged = param.flowRunning->ResourceTidCountMap()->Keys();
    if (staged.empty()) return Refuse(role::MIDDLE_RESOURCE_NOT_EXIST);
    if (staged.size() > 1) return Refuse(role::MIDDLE_RESOURCE_MORE_THAN_ONE);

    // The entity's own formulas take precedence; the parent is asked only when none of them fits.
    std::optional<Tid> formulaTid = FormulaTaking(staged.front(), param.entity);
    if (!formulaTid)
      formulaTid = FormulaTaking(staged.front(), TarnwickManager::Instance()->GetEntity(param.entity->Parent()));
    if (!formulaTid) return Refuse(role::FORMULA_NOT_EXIST);
    param.SetDynamicProperty(kCurrentTask, *formulaTid);
    return Success;
  }

  // A missing maker gives no formula, which covers an entity whose parent cannot be found.
  static std::optional<Tid> FormulaTaking(Tid resourceTid, Ptr<Entity> maker) {
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!catalogue || !maker) return std::nullopt;
    for (const Tid formulaTid : catalogue->GetFormulaTidesByEntity(maker->Tid())) {
      // It is enough that the resource is among the inputs: the amount is not compared, and the
      // formula may need other resources as well. When several formulas fit, the first in the
      // catalogue's order is taken.
      if (Inventory().ParsePackageResourceCount(catalogue->GetInput(formulaTid)).Contains(resourceTid))
        return formulaTid;
    }
    return std::nullopt;
  }
};
COMPUTE_UNIT(CUResourceExtractFormulaToTask, ComputeUnitCode::RESOURCE_EXTRACT_FORMULA_TO_CURRENT_TASK)
    .Uses({kCurrentTask});

// Leaves the first product of a conversion in TID. A formula without products gives 0 and still
// succeeds, so a later step has to expect 0.
class CUResourceConversionOutputFirstTid : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::vector<Tid> products = ConversionProducts(Read<Tid>(param, role::FORMULA_TID));
    param.SetMemory(role::TID, products.empty() ? 0 : products.front());
    return Success;
  }
};
COMPUTE_UNIT(CUResourceConversionOutputFirstTid, ComputeUnitCode::RESOURCE_CONVERSION_OUTPUT_FIRST_TID);

}  // namespace
}  // namespace rules::logic
