// The labels by which older field annotations name tables.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// What a label ("资源表") stands for, as a schema gives it: a table, whose rows the content gives, or a code class,
/// whose constants are the rows that code knows.
struct TableLabel {
  std::string_view label;
  /// "ResourceTable", or "SpriteTypeCode" for a code class.
  std::string_view name;
  bool codes = false;
};

/// One of these in each generated source file enters its labels, before main.
struct TableLabelRegistration {
  explicit TableLabelRegistration(std::span<const TableLabel> labels);
};

/// Every entry of the schemas in the process that has the label: at most a table and a code class. Empty when none.
std::vector<TableLabel> FindTableLabel(std::string_view label);

}  // namespace tarnwick
