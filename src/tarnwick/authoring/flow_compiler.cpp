/*
 * Turns one flow statement into an EntityFlowTable row, whose variants come from its when lines
 * or, without them, are derived from the entity. The steps are compiled before the row is filled,
 * since the groups and hasRequestParam depend on them. The EntityDraft reads the keys and builds
 * the groups, so a flow's groups line up with the entity's indexes.
 */
#include "tarnwick/authoring/flow_compiler.h"

#include "tarnwick/authoring/step_compiler.h"
#include "tarnwick/table/logic.schema.h"

namespace tarnwick::authoring {
namespace {

class FlowCompiler {
 public:
  // The order in which the members are declared matters: m_Shared takes its type from m_Row, and
  // m_Steps takes its type from m_Shared.
  FlowCompiler(const Statement& flow, EntityDraft& entity, const Names& names)
      : m_Flow(flow),
        m_Entity(entity),
        m_Tid(names.Tid(flow.Subject(), "EntityFlowCode")),
        m_Row(EntityFlowTable::s_Table.RowType(), names, entity.Name()),
        m_Shared(*m_Row.Type().FindColumn("flows")->type->element->element, names, entity.Name()),
        m_Steps(entity, names, *m_Shared.Type().FindColumn("computeUnits")->type->element) {}

  int64_t AddTo(TableTexts& tables) {
    for (const Item& item : m_Flow.ItemsFrom(2)) (m_Shared.IsColumn(item) ? m_Shared : m_Row).Take(item);
    if (m_Flow.children.empty()) m_Flow.Where().Fail("a flow needs steps");
    // Once the first child is a when, all the others must be too; AddWrittenVariant fails on a
    // bare step among them.
    if (m_Flow.children.front().StartsWith("when")) {
      for (const Statement& when : m_Flow.children) AddWrittenVariant(when);
    } else {
      AddImpliedVariants();
    }
    m_Row.Fill("entityTid", ToText(m_Entity.Tid()));
    m_Row.Fill("flows", m_Entity.Groups(m_Variants));
    m_Row.Fill("allowClientExecute", JsonBool(true));
    m_Row.Fill("hasRequestParam", JsonBool(m_Steps.TakesRequestParam()));
    tables.Add(EntityFlowTable::s_Table, m_Tid, m_Row, m_Flow.Where());
    return m_Tid;
  }

 private:
  void AddWrittenVariant(const Statement& when) {
    if (!when.StartsWith("when") || when.children.empty()) when.Where().Fail("expected when, and steps below it");
    // Each when line starts from its own copy of the shared columns, so what it sets does not
    // reach the next one.
    Variant variant{{}, m_Shared};
    for (const Item& item : when.ItemsFrom(1)) {
      variant.record.IsColumn(item) ? variant.record.Take(item) : m_Entity.AddToKey(variant.key, item);
    }
    AddVariant(std::move(variant), m_Steps.Compile(when.children));
  }

  /// An upgrade is allowed only if its flow has a variant for the next level, so it gets those of its entity.
  void AddImpliedVariants() {
    JsonText steps = m_Steps.Compile(m_Flow.children);
    if (!m_Steps.Upgrades()) return AddVariant({{}, m_Shared}, steps);
    // For an entity with variants for LEVEL 1, 2 and 3, the flow gets three variants with those
    // keys and the same steps. The entity's variants must have been read by now.
    for (const Variant& variant : m_Entity.Variants()) AddVariant({variant.key, m_Shared}, steps);
  }

  void AddVariant(Variant variant, const JsonText& steps) {
    variant.record.Fill("tid", ToText(m_Tid));
    variant.record.Fill("name", JsonString(m_Flow.Subject().key.text));
    variant.record.Fill("entityTid", ToText(m_Entity.Tid()));
    variant.record.Fill("dynamicPropertyMap", JsonMap(variant.key.properties));
    variant.record.Fill("computeUnits", steps);
    m_Variants.push_back(std::move(variant));
  }

  const Statement& m_Flow;
  EntityDraft& m_Entity;
  int64_t m_Tid;
  RecordText m_Row;
  /// The columns that the flow's own line gives to all its variants.
  RecordText m_Shared;
  StepCompiler m_Steps;
  std::vector<Variant> m_Variants;
};

}  // namespace

int64_t CompileFlow(const Statement& flow, EntityDraft& entity, const Names& names, TableTexts& tables) {
  return FlowCompiler(flow, entity, names).AddTo(tables);
}

}  // namespace tarnwick::authoring
