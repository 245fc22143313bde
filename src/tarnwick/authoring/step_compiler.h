#pragma once

#include "tarnwick/authoring/entity_draft.h"
#include "tarnwick/common.h"
#include "tarnwick/table/code_constants.h"
#include "tarnwick/table/unit_declaration.h"

namespace tarnwick::authoring {

/// Turns the steps of a flow into its tree of nodes, wiring each unit's slots to memory and to the entity's properties.
class StepCompiler {
 public:
  StepCompiler(EntityDraft& entity, const Names& names, const ColumnType& nodeType)
      : m_Entity(entity), m_Names(names), m_NodeType(nodeType) {}

  /// The top list of one variant.
  JsonText Compile(std::span<const Statement> steps);

  // Of all steps so far.
  bool TakesRequestParam() const { return m_TakesRequestParam; }
  bool Upgrades() const { return m_Upgrades; }

 private:
  struct Unit {
    int64_t tid;
    std::string name;
    const UnitSlots* slots;
    const UnitNeeds* needs;
  };
  /// What `name = UNIT` left in flow memory.
  struct Result {
    Unit unit;
    /// Memory has one place for each output of a unit, so its next step overwrites this.
    int overwrittenOnLine = 0;
  };
  using Memory = std::map<std::string, Result, std::less<>>;
  struct Wiring {
    std::map<int64_t, JsonText> inputs, statics, properties;
  };

  JsonText CompileList(std::span<const Statement> steps, Memory& memory);
  RecordText CompileCondition(const Statement& condition, const Statement* otherwise, Memory& memory);
  RecordText CompileStep(std::span<const Item> items, Memory& memory);
  Unit FindUnit(const Value& name) const;
  void Wire(const Unit& unit, const Item& argument, const Memory& memory, Wiring& wiring);
  std::optional<int64_t> OwnProperty(const Unit& unit, const Value& key) const;
  std::optional<int64_t> HandOverKey(const Value& key) const;
  static int64_t MemoryKeyOf(const Value& name, const Memory& memory);

  EntityDraft& m_Entity;
  const Names& m_Names;
  const ColumnType& m_NodeType;
  bool m_TakesRequestParam = false;
  bool m_Upgrades = false;
};

}  // namespace tarnwick::authoring
