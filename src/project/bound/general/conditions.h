// Conditions that choose what a trigger runs or a control writes.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// A renderer to run while a flag holds.
struct RendererCondition {
  RECORD(RendererCondition);

  Weak<DataProvider> conditionDataProvider;
  Weak<DataRenderer> executeDataRenderer;
};

/// A storage to write while a flag holds.
struct StorageCondition {
  RECORD(StorageCondition);

  Weak<DataProvider> conditionDataProvider;
  Weak<DPStorage> targetStorage;
};

/// The first condition that holds, or every one.
enum class ConditionWalk { First, Every };

/// Set, with a value, and true. Reading the value initialises the provider.
bool ConditionHolds(const Weak<DataProvider>& provider);

/// Acts on the conditions that hold, in order. The list is read again at each step.
template <class Condition, class Act>
void WalkConditions(const std::vector<Condition>& conditions, ConditionWalk walk, Act act) {
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (!ConditionHolds(conditions[i].conditionDataProvider)) continue;
    const Condition condition = conditions[i];
    act(condition);
    if (walk == ConditionWalk::First) return;
  }
}

/// Runs the renderer of each condition that holds, or of the first.
void RunConditions(const std::vector<RendererCondition>& conditions, ConditionWalk walk);

}  // namespace project
