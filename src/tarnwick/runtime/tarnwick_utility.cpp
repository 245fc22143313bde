#include "tarnwick/runtime/tarnwick_utility.h"

#include "base/text/text.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {
namespace {

using Expectations = TableMap<int64_t, int64_t>;

/// A main key that the variant does not mention must be 0; one that the entity lacks is not compared.
bool CheckDynamicPropertyEqual(Ptr<const PropertyMap> properties, Expectations expected) {
  if (properties->Count() < expected.Count()) return false;
  for (const auto& [tid, value] : properties) {
    const RowPtr<DynamicPropertyTable> row = DynamicPropertyTable::Get(tid);
    if (row && row->isMainKey && expected.GetOr(tid) != Cast<Int64>(value)->Value()) return false;
  }
  return true;
}

bool ExpectsLess(Expectations a, Expectations b) {
  return std::ranges::any_of(a, [&](const auto& own) {
    return std::ranges::any_of(b, [&](const auto& other) { return own.second < other.second; });
  });
}

/// No properties at all stand for an entity that does not exist yet.
template <class Variant>
RowPtr<Variant> SelectVariant(TableArray<Variant> variants, Ptr<const PropertyMap> properties) {
  if (variants.size() < 2) return variants.empty() ? nullptr : &variants.front();
  const Variant* least = &variants.front();
  for (const Variant& variant : variants) {
    if (properties && CheckDynamicPropertyEqual(properties, variant.dynamicPropertyMap)) return &variant;
    if (ExpectsLess(variant.dynamicPropertyMap, least->dynamicPropertyMap)) least = &variant;
  }
  return properties ? nullptr : least;
}

Ptr<const PropertyMap> OwnPropertiesOf(Ptr<const Entity> entity) {
  return entity ? entity->DynamicPropertyMap().Get() : nullptr;
}

RowPtr<FlowNode> NodeAt(FlowNodes nodes, int64_t element) {
  const int64_t position = std::abs(element);
  return position >= 1 && position <= nodes.Count() ? &nodes[position - 1] : nullptr;
}

Buffs StaticBuffsOf(const Entity& entity, TableArray<int64_t> conditions) {
  IBuff* catalogue = GetExternalAction<IBuff>();
  if (!catalogue || conditions.empty()) return {};
  Buffs buffs = entity.BuffList()->Value();
  std::erase_if(buffs, [&](const Ref<Buff>& buff) {
    const Tid tid = buff->Tid()->Value();
    return catalogue->GetBuffType(tid) != BuffTypeCode::STATIC_PROPERTY ||
           !conditions.Contains(catalogue->GetBuffCondition(tid));
  });
  return buffs;
}

void RewriteByBuffs(std::string& text, EntityTable::StructureType structure, Ptr<Entity> entity,
                    const BuffsByEntity& buffs) {
  // At time 0 every buff counts as alive.
  const auto rewrite = [&](auto number) {
    if (!number) return;
    text = ToText(
        TarnwickBuffSettlement::CalcBuffEffectValue(0, entity, buffs, 0, 0, BuffTypeCode::STATIC_PROPERTY, *number));
  };
  switch (structure) {
    case EntityTable::StructureType::Int:
      return rewrite(ParseInt64(text));
    case EntityTable::StructureType::Float:
      return rewrite(ParseDouble(text));
    case EntityTable::StructureType::Bool:
    case EntityTable::StructureType::String:
      return;
  }
  throw Error(Format("A static property has the unknown structure {0}", structure));
}

FormatArg ErrorArgumentOf(const Any& value) {
  if (const auto* number = value.TryGet<int64_t>()) return *number;
  if (const auto* number = value.TryGet<int32_t>()) return *number;
  if (const auto* number = value.TryGet<double>()) return *number;
  if (const Ref<Object> object = As<Object>(value.Object())) return object->ToString();
  return value.HasValue() ? value.ToString() : "";
}

/// The elements, if the value is a vector of one of those types.
template <class... Elements>
std::optional<std::vector<FormatArg>> ErrorArrayOf(const Any& value) {
  std::optional<std::vector<FormatArg>> items;
  const auto take = [&]<class Element>(const std::vector<Element>* array) {
    if (!array) return;
    items.emplace();
    for (const Element element : *array) items->push_back(ErrorArgumentOf(element));
  };
  (take(value.TryGet<std::vector<Elements>>()), ...);
  return items;
}

bool HoldsPlaceholder(std::string_view text) {
  const size_t open = text.find('{'), close = text.find('}');
  return open < close && close != text.npos && ParseInt32(text.substr(open + 1, close - open - 1));
}

/// Cuts out what stands between the parameter's token and the next "{~}", and gives it.
std::optional<std::string> TakeSeparator(std::string& text, size_t position) {
  constexpr std::string_view kEnd = "{~}";
  const std::string token = Format("{{{0}}}", position);
  const size_t found = text.find(token);
  if (found == text.npos) return std::nullopt;
  const size_t start = found + token.size();
  const size_t end = text.find(kEnd, start);
  if (end == text.npos) return std::nullopt;
  std::string separator = text.substr(start, end - start);
  if (HoldsPlaceholder(separator)) return std::nullopt;
  text.erase(start, separator.size() + kEnd.size());
  return separator;
}

/// FlowRunning::GetBuffList: the record knows the buffs' tids, their entities know the buffs.
Buffs FindGrantedBuffs(const FlowRunning& record, int64_t buffType) {
  Buffs buffs;
  IBuff* catalogue = GetExternalAction<IBuff>();
  if (!catalogue) return buffs;
  for (const auto& [uid, tids] : record.BuffMap()) {
    const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(uid);
    if (!entity) continue;
    const Buffs carried = entity->BuffList()->Value();
    for (const Ref<Int64>& tid : tids) {
      if (catalogue->GetBuffType(tid->Value()) != buffType) continue;
      const auto hasTid = [&](const Ref<Buff>& buff) { return AreEqual(buff->Tid(), tid); };
      const auto latest = std::find_if(carried.rbegin(), carried.rend(), hasTid);
      if (latest != carried.rend()) buffs.push_back(*latest);
    }
  }
  return buffs;
}

ON_LOAD(RecordsFindTheirBuffs) { FlowRunning::SetBuffFinder(&FindGrantedBuffs); }

}  // namespace

std::vector<Ref<Entity>> TarnwickUtility::SelectEntitiesByTid(Ptr<const EntityMap> entityMap, Tid entityTid) {
  if (!entityMap) return {};
  std::vector<Ref<Entity>> entities = entityMap->Values();
  std::erase_if(entities, [&](const Ref<Entity>& entity) { return entity->Tid() != entityTid; });
  return entities;
}

// Variants.

RowPtr<EntityVariant> TarnwickUtility::SelectEntity(TableArray<EntityVariant> variants, Ptr<const Entity> entity) {
  return SelectVariant(variants, OwnPropertiesOf(entity));
}

RowPtr<EntityVariant> TarnwickUtility::SelectEntity(TableArray<EntityVariant> variants,
                                                    Ptr<const PropertyMap> properties) {
  return SelectVariant(variants, properties);
}

RowPtr<FlowVariant> TarnwickUtility::SelectFlow(TableArray<FlowVariant> variants, Ptr<const Entity> entity) {
  return SelectVariant(variants, OwnPropertiesOf(entity));
}

RowPtr<FlowVariant> TarnwickUtility::SelectFlow(TableArray<FlowVariant> variants, Ptr<const PropertyMap> properties) {
  return SelectVariant(variants, properties);
}

RowPtr<EntityVariant> TarnwickUtility::VariantOf(Ptr<const Entity> entity) {
  const RowPtr<EntityTable> kind = entity ? EntityTable::Get(entity->Tid()) : nullptr;
  return kind ? SelectEntity(GroupAt(kind->entities, entity->Index()), entity) : nullptr;
}

RowPtr<FlowVariant> TarnwickUtility::VariantOf(const EntityFlowTable& flow, Ptr<const Entity> entity) {
  return SelectFlow(GroupAt(flow.flows, entity ? entity->Index() : 1), entity);
}

// Nodes.

FlowNodes TarnwickUtility::SiblingsAt(FlowNodes nodes, std::span<const int32_t> path) {
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    const RowPtr<FlowNode> node = NodeAt(nodes, path[level]);
    if (!node) return {};
    nodes = path[level] > 0 ? node->successComputeUnits : node->failComputeUnits;
  }
  return nodes;
}

RowPtr<FlowNode> TarnwickUtility::GetComputeUnit(FlowNodes nodes, std::span<const int32_t> path) {
  return path.empty() ? nullptr : NodeAt(SiblingsAt(nodes, path), path.back());
}

NodePath TarnwickUtility::GetFrontComputeUnitIndex(const FlowVariant& flow, std::span<const int32_t> path,
                                                   Tid computeUnitTid) {
  for (NodePath front(path.begin(), path.end()); !front.empty(); front.pop_back()) {
    const FlowNodes siblings = SiblingsAt(flow.computeUnits, front);
    int32_t& position = front.back();
    for (position = std::min(std::abs(position), siblings.Count()); position >= 1; --position) {
      if (siblings[position - 1].computeUnitTid == computeUnitTid) return front;
    }
  }
  return {};
}

NodePath TarnwickUtility::ResumePath(Ptr<const FlowRunning> record) {
  NodePath path;
  for (const Ref<Int64>& element : record->ComputeUnitIndex()) path.push_back(static_cast<int32_t>(ValueOf(element)));
  return path;
}

void TarnwickUtility::Foreach(FlowNodes nodes, const std::function<void(const FlowNode&)>& callback) {
  for (const FlowNode& node : nodes) {
    callback(node);
    if (!node.condition) continue;
    Foreach(node.successComputeUnits, callback);
    Foreach(node.failComputeUnits, callback);
  }
}

void TarnwickUtility::ForeachReverse(FlowNodes nodes, const std::function<void(const FlowNode&)>& callback) {
  std::vector<const FlowNode*> order;
  Foreach(nodes, [&](const FlowNode& node) { order.push_back(&node); });
  for (auto node = order.rbegin(); node != order.rend(); ++node) callback(**node);
}

bool TarnwickUtility::HasRequestParam(const FlowNode& node) {
  bool found = false;
  Foreach({&node, 1}, [&](const FlowNode& each) {
    const RowPtr<ComputeUnitTable> unit = ComputeUnitTable::Get(each.computeUnitTid);
    found = found || (unit && unit->hasRequestParam);
  });
  return found;
}

// Values and texts.

std::optional<std::vector<std::string>> TarnwickUtility::GetStaticValue(RowPtr<EntityVariant> variant, Uid entityUid,
                                                                        int64_t propertyId) {
  constexpr int64_t kParentStep = 256;
  const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  // The entity is looked up only when a parent or a buff is asked for: most properties need neither.
  std::optional<Ref<Entity>> found;
  const auto entityOf = [&] { return found ? *found : *(found = manager->GetEntity(entityUid)); };
  if (propertyId >= kParentStep) {
    Ref<Entity> entity = entityOf();
    for (; entity && propertyId >= kParentStep; propertyId = propertyId / kParentStep + propertyId % kParentStep) {
      entity = manager->GetEntity(entity->Parent());
    }
    if (entity) variant = VariantOf(entity);
    found = entity;
  }

  const auto* stored = variant ? variant->staticPropertyMap.Find(propertyId) : nullptr;
  if (!stored) return std::nullopt;
  std::vector<std::string> texts = stored->ToVector();
  const TableArray<int64_t> conditions = variant->staticPropertyBuffsMap.GetOr(propertyId);
  if (conditions.empty()) return texts;
  const Ref<Entity> entity = entityOf();
  Buffs buffs = entity ? StaticBuffsOf(*entity, conditions) : Buffs();
  if (buffs.empty()) return texts;

  const auto* structure = variant->staticPropertyStructureMap.Find(propertyId);
  if (!structure) return std::nullopt;
  const BuffsByEntity buffMap{{entity->Uid(), std::move(buffs)}};
  for (std::string& text : texts) RewriteByBuffs(text, *structure, entity, buffMap);
  return texts;
}

std::optional<int64_t> TarnwickUtility::GetStaticNumber(RowPtr<EntityVariant> variant, Uid entityUid,
                                                        int64_t propertyId) {
  const auto texts = GetStaticValue(variant, entityUid, propertyId);
  return texts && !texts->empty() ? ParseInt64(texts->front()) : std::nullopt;
}

std::string TarnwickUtility::BuildErrorText(std::string text, std::span<const Any> param) {
  if (param.empty()) return text;
  std::vector<FormatArg> arguments;
  for (const Any& value : param) {
    const auto items = ErrorArrayOf<int64_t, int32_t, double, bool, std::string, Any>(value);
    if (!items) {
      arguments.push_back(ErrorArgumentOf(value));
    } else if (const std::optional<std::string> separator = TakeSeparator(text, arguments.size())) {
      arguments.emplace_back(Join(*items, *separator));
    } else {
      arguments.push_back(items->empty() ? "" : items->front());
    }
  }
  return FormatList(text, arguments);
}

}  // namespace tarnwick
