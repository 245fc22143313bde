/*
 * Finds what a formula makes in two steps: the conversion catalogue names an output package, and
 * the inventory parses that package into counts or stacks. Without a catalogue, or with package 0,
 * the result is empty.
 */
#include "rules/logic/base/formula_output.h"

#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules::logic {
namespace {

Tid OutputPackageOf(Tid formulaTid) {
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  return catalogue ? catalogue->GetOutput(formulaTid) : 0;
}

}  // namespace

// The queue's items must be Int64, as the last one is cast to it. A missing queue and an empty one
// give the same answer.
std::optional<Tid> NewestQueuedFormula(const ComputeUnitParam& param) {
  const auto queue = param.GetDynamicProperty<ICollectionList>(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK);
  if (!queue || queue->Count() == 0) return std::nullopt;
  return Cast<Int64>(queue->GetItem(queue->Count() - 1))->Value();
}

CountMap OutputCountsOf(Tid formulaTid, bool unpackBox) {
  const Tid package = OutputPackageOf(formulaTid);
  return package == 0 ? CountMap() : Inventory().ParsePackageResourceCount(package, nullptr, unpackBox);
}

// Box contents stay packed here, as unpackBox keeps its default of false.
Tid FirstOutputOf(Tid formulaTid) {
  const CountMap counts = OutputCountsOf(formulaTid);
  return counts.Empty() ? 0 : counts.First().first;
}

ResourceArray OutputStacksOf(Tid formulaTid) {
  const Tid package = OutputPackageOf(formulaTid);
  return package == 0 ? ResourceArray() : Inventory().ParsePackage(package);
}

}  // namespace rules::logic
