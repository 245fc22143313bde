// How a unit asks for what it cannot do without. When that is missing the step ends there, exactly as if the unit had
// answered Fail, and a warning names the flow, the unit and the thing.
#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/config_table.h"

namespace tarnwick {

/// Unlike any other error, it does not end the run when the step is a condition.
class StepFailure : public Error {
 public:
  using Error::Error;
};

/// `what` is a pattern of Format for the id.
[[noreturn]] void ThrowMissingInStep(std::string_view what, int64_t id = 0);

/// A pointer, row or optional that is there; `what` is said with `id` as Format would.
template <class T>
T Require(T thing, std::string_view what, int64_t id = 0) {
  if (!thing) ThrowMissingInStep(what, id);
  return thing;
}

template <class Table>
const Table& RequireRow(Tid tid) {
  return *Require(Table::Get(tid), std::string(Table::s_Table.Name()) + " row [{0}]", tid);
}

}  // namespace tarnwick
