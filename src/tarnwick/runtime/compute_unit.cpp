/*
 * Keeps the one pending error of a run, finds a unit's slots and starts nested flows. Flow names
 * the current flow, RecordError stores the first error, and ExtractError joins the two and clears
 * the error. Do and CreateEntity both pass through DoNested to the TarnwickManager.
 */
#include "tarnwick/runtime/compute_unit.h"

#include "tarnwick/runtime/flow_run.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/code_constants.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace tarnwick {
namespace {

// Only the worker runs flows.
int32_t s_ForbidErrorLevel = 0;
Tid s_FlowId = 0;
std::optional<FlowError> s_PendingError;

}  // namespace

// A count, not a flag, so that these can nest: when the inner of two ends, the level falls from 2
// to 1 and errors stay forbidden.
ComputeUnit::ForbidError::ForbidError() { ++s_ForbidErrorLevel; }

ComputeUnit::ForbidError::~ForbidError() { --s_ForbidErrorLevel; }

void ComputeUnit::Flow(Tid flowId) {
  if (s_ForbidErrorLevel == 0) s_FlowId = flowId;
}

void ComputeUnit::RecordError(int64_t errorId, std::vector<Any> params) {
  // An errorId of 0 means no error and leaves the place free for a later one.
  if (s_ForbidErrorLevel > 0 || s_PendingError || errorId == 0) return;
  s_PendingError = FlowError{.errorId = errorId, .params = std::move(params)};
}

std::optional<FlowError> ComputeUnit::ExtractError() {
  if (s_ForbidErrorLevel > 0 || !s_PendingError) return std::nullopt;
  // The flow is filled in only now, so it is the one last named through Flow, not the one current
  // when the error was recorded.
  s_PendingError->flowId = s_FlowId;
  return std::exchange(s_PendingError, std::nullopt);
}

int64_t ComputeUnit::ErrorOf(Tid unitTid, Role role) {
  return RequireSlot(FindUnitSlots(unitTid), SlotKind::Error, role);
}

int64_t ComputeUnit::ClientNumber(ComputeUnitParam& param) const {
  return param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_NOT_INT64))->Value();
}

bool ComputeUnit::HasSlot(Role role) const {
  return FindSlot(m_Slots, SlotKind::Static, role) || FindSlot(m_Slots, SlotKind::Input, role);
}

Operand ComputeUnit::Slot(Role role) const {
  if (const std::optional<int64_t> slot = FindSlot(m_Slots, SlotKind::Static, role)) return Operand::Static(*slot);
  if (const std::optional<int64_t> slot = FindSlot(m_Slots, SlotKind::Input, role)) return Operand::Memory(*slot);
  throw Error(Format("{0} has no slot {1}", Name(), role.name));
}

bool ComputeUnit::Do(Uid entityUid, Tid flowTid, ComputeUnitParam& param, RequestParams requestParam) {
  // Success is having a value at all: a uid of 0 still counts.
  return DoNested({entityUid, flowTid, std::move(requestParam)}, param, nullptr).has_value();
}

std::optional<Uid> ComputeUnit::CreateEntity(Tid flowTid, ComputeUnitParam& param,
                                             Ptr<const PropertyMap> dynamicPropertyMap, RequestParams requestParam) {
  return DoNested({0, flowTid, std::move(requestParam)}, param, dynamicPropertyMap);
}

std::optional<Uid> ComputeUnit::DoNested(FlowRequest request, ComputeUnitParam& param, Ptr<const PropertyMap> seed) {
  // The nested run inherits showError, so its failure is not shown when the outer run's would not
  // be.
  return TarnwickManager::Instance()->DoLocal(std::move(request),
                                              {.showError = param.showError, .caller = &param, .seed = seed});
}

}  // namespace tarnwick
