/*
 * Judges whether a talk may be offered, from its condition tasks and the talks before it, and
 * strikes the others from a candidate list in place.
 */
#include "rules/talk/talk_handle.h"

#include "orvanta/task/task_manager.h"
#include "rules/talk/talk_manager.h"

namespace rules {

DESCRIBE(TalkHandle, "Project.Talk");
DESCRIBE(TalkHandleCondition, "Project.Talk");

bool TalkHandleCondition::IsOffered(Tid talkId) {
  const auto& action = TalkManager::ExternalAction;
  if (!action) return true;
  const auto conditions = action->GetTalkConditions(talkId);
  if (!conditions.empty()) {
    // A missing manager counts as a refusal once there are conditions to check.
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks || !tasks->IsOver(TaskTids(conditions.begin(), conditions.size()))) return false;
  }
  const auto fronts = action->GetTalkFronts(talkId);
  const Ptr<TalkManager> talks = TalkManager::Instance();
  return fronts.empty() || (talks && talks->IsTalked(fronts));
}

void TalkHandleCondition::KeepOffered(std::vector<Tid>& talkIds) {
  // Going backwards, an erase shifts just the entries already judged.
  for (size_t i = talkIds.size(); i-- > 0;) {
    if (!IsOffered(talkIds[i])) talkIds.erase(talkIds.begin() + static_cast<ptrdiff_t>(i));
  }
}

}  // namespace rules
