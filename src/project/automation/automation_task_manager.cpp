#include "project/automation/automation_task_manager.h"

#include "base/system/fresh_start.h"

namespace project {

// A new session replays nothing until its login says what fell due.
ON_FRESH_START(OfflineCalculation) { AutomationTaskManager::SetOfflineCalcState(false); }

}  // namespace project
