/*
 * Gives a step its view of the run. MoveTo points it at a node, picks the variants and clears what
 * belonged to the previous step. After that, static values are parsed from the texts of the entity
 * variant, inputs and outputs go through the flow memory by MemoryKey, and dynamic properties go
 * through Touch to the working set. Without a node there are no static values or inputs, and
 * outputs are discarded.
 */
#include "tarnwick/runtime/compute_unit_param.h"

#include "base/text/text.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/working_set.h"
#include "tarnwick/table/code_constants.h"

namespace tarnwick {
namespace {

template <class T>
std::optional<T> ParseStatic(const std::string& text) {
  if constexpr (std::is_same_v<T, bool>) {
    return text == "1" || text == "0" ? text == "1" : ParseBool(text);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return ParseInt64(text);
  } else if constexpr (std::is_same_v<T, double>) {
    return ParseDouble(text);
  } else {
    return text;
  }
}

}  // namespace

// The id is formatted into the pattern first: "input [{0}]" with 7 gives "lacks input [7]".
void ThrowMissingInStep(std::string_view what, int64_t id) { throw StepFailure("lacks " + Format(what, id)); }

void ComputeUnitParam::MoveTo(RowPtr<FlowNode> node, const NodePath& path) {
  m_ComputeUnit = node;
  m_Slots = node ? FindUnitSlots(node->computeUnitTid) : nullptr;
  const RowPtr<ComputeUnitTable> declaration = node ? ComputeUnitTable::Get(node->computeUnitTid) : nullptr;
  m_Declared = declaration ? &declaration->dynamicProperties : nullptr;
  computeUnitIndex = path;
  // The parameter and its decoded object go together, or DecodeRequestParam would return the
  // previous step's object. A parameter for this step must therefore be set after MoveTo.
  requestParam.reset();
  m_RequestParamObject = nullptr;
  jumpToComputeUnitIndex.reset();

  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  const RowPtr<EntityTable> kind = EntityTable::Get(flow->entityTid);
  // Chosen for each step, because an earlier one may have changed the properties that select a
  // variant. The flow and its entity kind must exist in their tables.
  m_FlowConfig = TarnwickUtility::SelectFlow(TarnwickUtility::GroupAt(flow->flows, entityIndex), entity);
  m_EntityConfig = TarnwickUtility::SelectEntity(TarnwickUtility::GroupAt(kind->entities, entityIndex), entity);
}

// Static values.

template <class T>
std::optional<T> ComputeUnitParam::GetStaticValue(int64_t staticPropertyId, const PropertyOffsets& offset) const {
  const std::optional<std::vector<std::string>> texts = StaticTexts(staticPropertyId, offset);
  if (!texts) return std::nullopt;
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return ParseStatic<T>(texts->empty() ? "" : texts->front());
  } else {
    using Element = T::value_type;
    T values;
    // A text that does not parse keeps its place, so later elements do not shift: "3", "x", "5"
    // gives 3, 0, 5 as int64_t.
    for (const std::string& text : *texts) values.push_back(ParseStatic<Element>(text).value_or(Element()));
    return values;
  }
}

// The template is defined in this source file, so other files can link only against the types
// instantiated here. Each use covers T and std::vector<T>; a new type needs its own line.
#define TARNWICK_STATIC_VALUE(T)                                                                     \
  template std::optional<T> ComputeUnitParam::GetStaticValue(int64_t, const PropertyOffsets&) const; \
  template std::optional<std::vector<T>> ComputeUnitParam::GetStaticValue(int64_t, const PropertyOffsets&) const
TARNWICK_STATIC_VALUE(bool);
TARNWICK_STATIC_VALUE(int64_t);
TARNWICK_STATIC_VALUE(double);
TARNWICK_STATIC_VALUE(std::string);
#undef TARNWICK_STATIC_VALUE

std::optional<std::vector<std::string>> ComputeUnitParam::StaticTexts(int64_t staticPropertyId,
                                                                      const PropertyOffsets& offset) const {
  const int64_t* tid = m_ComputeUnit ? m_ComputeUnit->staticPropertyMap.Find(staticPropertyId) : nullptr;
  if (!tid) return std::nullopt;
  return TarnwickUtility::GetStaticValue(offset.Empty() ? m_EntityConfig : VariantWith(offset),
                                         entity ? entity->Uid() : 0, *tid);
}

RowPtr<EntityVariant> ComputeUnitParam::VariantWith(const PropertyOffsets& offset) const {
  const Ref<PropertyMap> pretended = PropertyMap::New();
  for (const auto& [tid, value] : entity->DynamicPropertyMap()) {
    // Only Int64 properties are carried over, and a sum stops at 0: a value of 3 becomes 5 with an
    // offset of 2, and 0 with -5. An offset for a property that the entity lacks has no effect.
    const Ref<Int64> number = As<Int64>(value);
    if (number) pretended->SetItem(tid, std::max<int64_t>(SaturatingAdd(number->Value(), offset.GetOr(tid)), 0));
  }
  const auto groups = EntityTable::Get(entity->Tid())->entities;
  return TarnwickUtility::SelectEntity(TarnwickUtility::GroupAt(groups, entityIndex), pretended);
}

// Memory.

const Any* ComputeUnitParam::Input(int64_t inputId) const {
  if (!m_ComputeUnit) return nullptr;
  const int64_t key = m_ComputeUnit->memoryPropertyMap.GetOr(inputId);
  // A key of 0 means that the node does not map this input, so it is looked up in the external
  // memory under the unit's own key. For unit 5 and slot 3 that is 5 * 64 + 3 = 323.
  const FlowMemory* memory = key != 0 ? m_ComputeUnitDataMap.Get() : m_ExternalComputeUnitDataMap.Get();
  if (!memory) return nullptr;
  const auto found = memory->find(key != 0 ? key : MemoryKey(m_ComputeUnit->computeUnitTid, inputId));
  return found == memory->end() ? nullptr : &found->second;
}

void ComputeUnitParam::Output(int64_t outputId, Any value) {
  // The key holds the unit and the slot but not the node, so a second step of the same unit
  // overwrites the first one's output.
  if (m_ComputeUnit) (*m_ComputeUnitDataMap)[MemoryKey(m_ComputeUnit->computeUnitTid, outputId)] = std::move(value);
}

// The client parameter.

Ref<Object> ComputeUnitParam::DecodeRequestParam() {
  ICodec* codec = GetExternalAction<ICodec>();
  // Decoded on first use and then kept until the next MoveTo.
  if (!m_RequestParamObject && requestParam && codec) m_RequestParamObject = codec->DecodeServer(*requestParam);
  return m_RequestParamObject;
}

void ComputeUnitParam::ThrowBadRequestParam(const TypeInfo& wanted, int64_t errorId) {
  // Recorded before the throw, so that the error is already pending when the step fails. An
  // errorId of 0 records nothing.
  ComputeUnit::RecordError(errorId);
  throw StepFailure(Format("lacks a client parameter of type {0}", wanted));
}

// Dynamic properties.

PropertyMap& ComputeUnitParam::Properties() const { return m_WorkingSet->Values(); }

Tid ComputeUnitParam::DynamicPropertyId(Tid propertyId) const {
  return m_ComputeUnit ? m_ComputeUnit->dynamicPropertyMap.GetOr(propertyId, propertyId) : propertyId;
}

bool ComputeUnitParam::Declares(Tid propertyTid) const {
  if (m_Declared) {
    for (const int64_t own : *m_Declared) {
      // The declaration lists the unit's own ids, so each is mapped before the comparison. If the
      // node maps 12 to 340, declaring 12 covers 340.
      if (DynamicPropertyId(own) == propertyTid) return true;
    }
  }
  return m_WorkingSet->IsLinked(propertyTid);
}

PropertyMap& ComputeUnitParam::Touch(Tid propertyTid) const {
  // An undeclared property is only logged; the access still goes ahead.
  if (m_ComputeUnit && m_WorkingSet && !Declares(propertyTid)) {
    const Ptr<ComputeUnit> unit = TarnwickManager::Instance()->GetComputeUnit(m_ComputeUnit->computeUnitTid);
    Log::Error("{0} touches the dynamic property [{1}], which it does not declare", unit ? unit->Name() : "A unit",
               propertyTid);
  }
  return Properties();
}

void ComputeUnitParam::SetDynamicPropertyOriginal(Tid propertyTid, Ptr<Object> value) {
  // A null value also removes the property from the entity's own map, whereas any other value goes
  // to the working set alone.
  if (!value && entity) entity->DynamicPropertyMap()->DelItem(propertyTid);
  Touch(propertyTid).SetItem(propertyTid, value);
}

}  // namespace tarnwick
