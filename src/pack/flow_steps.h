// What the compiled flows do, step by step: what the rules that ask whether an entity can do something read.
#pragma once

#include <set>

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Calls `visit` with each step of a compiled flow's row, in every variant, and the steps within its conditions.
void EachStepOf(const Json& flow, const std::function<void(const Json&)>& visit);

/// The texts that a step's static slot holds, in every variant of the entity that keeps them: the flow's own, or
/// its parent's (or theirs) for a static of `parent.`. Each text once; none where the step leaves the slot out.
std::vector<std::string> StaticTextsOf(const TableRows& entities, const Json& flow, const Json& step, int64_t slot);

/// The units that the flows of each entity run, by the entity's tid.
class EntityUnits {
 public:
  explicit EntityUnits(const ContentRows& rows);

  /// Whether a flow of the entity runs one of the units whose names start with `prefix`.
  bool Runs(int64_t entity, std::string_view prefix) const;
  /// The entity that has the flow, or 0.
  int64_t EntityOf(int64_t flow) const;

 private:
  std::map<int64_t, std::set<int64_t>> m_Units;
  std::map<int64_t, int64_t> m_Owners;
};

}  // namespace pack
