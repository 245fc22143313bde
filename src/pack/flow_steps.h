// What the compiled flows do, step by step: what the rules that ask whether an entity can do something read.
#pragma once

#include <set>

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Calls `visit` with each step of a compiled flow's row, in every variant, and the steps within its conditions.
void EachStepOf(const Json& flow, const std::function<void(const Json&)>& visit);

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
