#pragma once

#include "tarnwick/authoring/entity_draft.h"
#include "tarnwick/common.h"

namespace tarnwick::authoring {

/// Adds the EntityFlowTable row of a `flow` statement, and returns its tid.
int64_t CompileFlow(const Statement& flow, EntityDraft& entity, const Names& names, TableTexts& tables);

}  // namespace tarnwick::authoring
