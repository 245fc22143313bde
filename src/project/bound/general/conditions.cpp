/*
 * Tests condition flags and runs the renderers of those that hold, leaving order and stopping to
 * WalkConditions.
 */
#include "project/bound/general/conditions.h"

namespace project {

DESCRIBE(RendererCondition, "Project.RendererTrigger")
    .Field(FIELD(conditionDataProvider))
    .Field(FIELD(executeDataRenderer), DataRendererAttribute{});
DESCRIBE(StorageCondition, "Project.DataControl").Field(FIELD(conditionDataProvider)).Field(FIELD(targetStorage));

bool ConditionHolds(const Weak<DataProvider>& provider) {
  if (!provider) return false;
  // A value that is missing or not a Boolean counts as false.
  const Ptr<Boolean> flag = As<Boolean>(provider->Value());
  return flag && flag->Value();
}

void RunConditions(const std::vector<RendererCondition>& conditions, ConditionWalk walk) {
  WalkConditions(conditions, walk, [](const RendererCondition& condition) {
    // A condition that holds without a renderer runs nothing, yet under ConditionWalk::First it
    // still ends the walk.
    if (condition.executeDataRenderer) condition.executeDataRenderer->Do();
  });
}

}  // namespace project
