// What a source file with compute units of the game starts from. They stand in `project::logic`, where the code classes
// are the game's; the logic package's own ids are written `tarnwick::DynamicPropertyCode::LEVEL`. See
// docs/logic/logic.md.
#pragma once

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/common.h"
#include "rules/logic/base/flow_report.h"
#include "rules/logic/base/unit_utility.h"
#include "rules/logic/base/weighted_pick.h"
#include "rules/logic/buffs.schema.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules::logic {

// A unit names its slots by role (docs/logic/logic.md); the schema's long constants are for tests and tools.

inline TaskManager& Tasks() { return *TaskManager::Instance(); }
inline TaskCounterManager& Counters() { return *TaskCounterManager::Instance(); }

}  // namespace rules::logic
