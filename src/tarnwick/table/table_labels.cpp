/*
 * Collects the label spans entered by registrations, and finds a label's entries by scanning them
 * all.
 */
#include "tarnwick/table/table_labels.h"

namespace tarnwick {
namespace {

std::vector<std::span<const TableLabel>>& Registered() {
  // Local, so that it exists for registrations from other source files, whatever their order.
  static std::vector<std::span<const TableLabel>> labels;
  return labels;
}

}  // namespace

// Keeps only the span: the labels must outlive it.
TableLabelRegistration::TableLabelRegistration(std::span<const TableLabel> labels) { Registered().push_back(labels); }

std::vector<TableLabel> FindTableLabel(std::string_view label) {
  std::vector<TableLabel> found;
  for (std::span<const TableLabel> labels : Registered()) {
    for (const TableLabel& each : labels) {
      if (each.label == label) found.push_back(each);
    }
  }
  return found;
}

}  // namespace tarnwick
