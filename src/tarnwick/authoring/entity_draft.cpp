/*
 * Turns each entity statement, along with the extend blocks that add to it, into one EntityTable
 * row, and has its flows compiled on the way. Declaring and extending only give out static ids,
 * define names and keep pointers to the statements, which must therefore outlive the drafts.
 * Compiling then links parents, rejects circles and reads the values, so a line may use a name
 * that is defined further down. An entity's flows are compiled before its own row is finished,
 * because they add to m_CommonValues and m_MainKeys.
 */
#include "tarnwick/authoring/entity_draft.h"

#include "base/text/text.h"
#include "tarnwick/authoring/flow_compiler.h"
#include "tarnwick/table/code_constants.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick::authoring {
namespace {

const ColumnType& EntityVariantType() {
  return *EntityTable::s_Table.RowType().FindColumn("entities")->type->element->element;
}

}  // namespace

// LEVEL is a main key of every entity, even of one whose variants never mention it, and stands
// first in the list.
EntityDraft::EntityDraft(const Statement& header, Names& names, TableTexts& tables)
    : m_Header(header), m_Names(names), m_Tables(tables), m_MainKeys{DynamicPropertyCode::LEVEL} {
  names.DefineIfNamed(header.Subject());
  AddMembers(header);
}

void EntityDraft::AddMembers(const Statement& block) {
  for (const Statement& member : block.children) {
    if (member.StartsWith("static")) {
      // Ids count from 1, and an extend block carries on from the last one: after two statics in
      // the entity, the first in an extension gets 3. Define fails on a repeated name, so the map
      // grows with each static and no id is given twice.
      int64_t id = std::ssize(m_StaticIds) + 1;
      if (id > kMaxStaticId) member.Where().Fail("an entity has at most {0} static properties", kMaxStaticId);
      m_Names.Define(Name() + '.' + member.Subject().key.text, id, member.Where());
      m_StaticIds[member.Subject().key.text] = id;
      m_StaticLines.push_back(&member);
    } else if (member.StartsWith("variant")) {
      m_VariantLines.push_back(&member);
    } else if (member.StartsWith("flow")) {
      m_Names.DefineIfNamed(member.Subject(), Name());
      m_FlowLines.push_back(&member);
    } else {
      member.Where().Fail("expected static, variant or flow");
    }
  }
}

void EntityDraft::Compile() {
  RecordText row(EntityTable::s_Table.RowType(), m_Names, Name());
  // The count has to be known before variants and flows are read: AddToKey checks index against
  // it, and Groups makes that many groups.
  for (const Item& item : m_Header.ItemsFrom(2)) {
    constexpr int64_t kMaxCount = 1000;
    if (!item.key.IsWord("count")) {
      row.Take(item, item.key.IsWord("parent") ? "EntityCode" : "");
    } else if (m_GroupCount = m_Names.Number(item.ValueOrTrue()); m_GroupCount < 1 || m_GroupCount > kMaxCount) {
      item.key.place.Fail("count goes from 1 to {0}; for more, say infinitely", kMaxCount);
    }
  }
  for (const Statement* line : m_StaticLines) ReadStatic(*line);
  for (const Statement* line : m_VariantLines) ReadVariant(line->ContinuedItemsFrom(1));
  // Without variant lines the entity still gets one variant. Its empty key fits every index, so no
  // group is left empty.
  if (m_Variants.empty()) ReadVariant({});

  std::vector<int64_t> flowTids;
  for (const Statement* line : m_FlowLines) flowTids.push_back(CompileFlow(*line, *this, m_Names, m_Tables));
  for (size_t i = 0; i < m_Variants.size(); ++i) {
    // Finishing the records any earlier would leave out the plain values that the flows' steps
    // have just added, and the steps would point to ids that no variant has.
    m_Variants[i].record.Fill("dynamicPropertyMap", JsonMap(m_Variants[i].key.properties));
    FinishVariant(m_Variants[i].record, m_OwnValues[i]);
  }
  row.Fill("name", JsonString(Name()));
  row.Fill("mainDynamicPropertyIds", JsonArray(m_MainKeys));
  row.Fill("flowIds", JsonArray(flowTids));
  row.Fill("entities", Groups(m_Variants));
  m_Tables.Add(EntityTable::s_Table, Tid(), std::move(row), m_Header.Where());
}

void EntityDraft::ReadStatic(const Statement& statement) {
  const Item& subject = statement.Subject();
  int64_t id = m_StaticIds.at(subject.key.text);
  if (subject.value) m_CommonValues[id] = ReadStaticValue(*subject.value);
  for (const Item& item : statement.ContinuedItemsFrom(2)) {
    if (!item.key.IsWord("buffs") || item.ValueOrTrue().kind != Value::Kind::List) {
      item.key.place.Fail("expected buffs=[conditions]");
    }
    std::vector<int64_t> conditions;
    for (const Value& condition : item.value->items) {
      conditions.push_back(m_Names.Number(condition, Name(), "BuffConditionCode"));
    }
    m_BuffConditions[id] = JsonArray(conditions);
  }
}

// Each key is tried as a static of the entity, then as a column of the variant, and last as a part
// of the key. A static with the name of a column therefore hides that column.
void EntityDraft::ReadVariant(std::span<const Item> items) {
  Variant variant{{}, RecordText(EntityVariantType(), m_Names, Name())};
  StaticValues values;
  for (const Item& item : items) {
    if (auto id = m_StaticIds.find(item.key.text); id != m_StaticIds.end()) {
      values[id->second] = ReadStaticValue(item.ValueOrTrue());
    } else if (variant.record.IsColumn(item)) {
      variant.record.Take(item);
    } else {
      AddToKey(variant.key, item);
    }
  }
  m_Variants.push_back(std::move(variant));
  m_OwnValues.push_back(std::move(values));
}

void EntityDraft::FinishVariant(RecordText& record, StaticValues values) const {
  // insert skips ids that are already there, so a variant's own value wins. With 1 = 10 and 2 = 20
  // in common and 2 = 25 in the variant, the variant ends up with 10 and 25.
  values.insert(m_CommonValues.begin(), m_CommonValues.end());
  std::map<int64_t, JsonText> texts, structures;
  for (const auto& [id, value] : values) {
    texts[id] = value.texts;
    structures[id] = value.structure;
  }
  record.Fill("tid", ToText(Tid()));
  record.Fill("staticPropertyMap", JsonMap(texts));
  record.Fill("staticPropertyBuffsMap", JsonMap(m_BuffConditions));
  record.Fill("staticPropertyStructureMap", JsonMap(structures));
}

// A single value is treated as a list of one, so both are stored in the same form. [1, 2.5]
// becomes the texts 1 and 2.5 with the structure Float. Names are stored as their numbers. An
// empty list has no texts and stays Bool.
EntityDraft::StaticValue EntityDraft::ReadStaticValue(const Value& value) const {
  using Structure = EntityTable::StructureType;
  std::vector<JsonText> texts;
  // The members rise with what they can hold, so the largest suits every item.
  Structure structure = Structure::Bool;
  for (const Value& item : value.kind == Value::Kind::List ? std::span(value.items) : std::span(&value, 1)) {
    Structure own = item.kind == Value::Kind::Bool   ? Structure::Bool
                    : item.kind == Value::Kind::Real ? Structure::Float
                    : item.kind == Value::Kind::Text ? Structure::String
                                                     : Structure::Int;
    texts.push_back(JsonString(own == Structure::Int ? ToText(m_Names.Number(item, Name())) : item.text));
    structure = std::max(structure, own);
  }
  return {JsonArray(texts), ToText(structure)};
}

int64_t EntityDraft::StaticPropertyFor(const Value& value) {
  if (value.kind == Value::Kind::Word) {
    std::string_view path = value.text;
    if (path.starts_with(Name() + '.')) path.remove_prefix(Name().size() + 1);
    if (path.starts_with("parent.") || m_StaticIds.contains(path)) return NamedStaticProperty(value, path);
  }
  // Plain values get ids downwards from -1, apart from the positive ids of named statics. An equal
  // value is reused, so two steps that both pass 5 share an id. The structure must match too, so
  // the number 5 and the text "5" stay separate.
  StaticValue plain = ReadStaticValue(value);
  for (int64_t id = m_LastPlainId; id < 0; ++id) {
    if (m_CommonValues[id] == plain) return id;
  }
  m_CommonValues[--m_LastPlainId] = std::move(plain);
  return m_LastPlainId;
}

void EntityDraft::ReferToRows(const Value& value, std::string_view table, std::string_view slot) const {
  // A static property of the entity, or of an ancestor, is not looked up here.
  if (value.kind == Value::Kind::Word) {
    // This is the same test for a named static as in StaticPropertyFor; the two must agree on what
    // counts as a plain value.
    std::string_view path = value.text;
    if (path.starts_with(Name() + '.')) path.remove_prefix(Name().size() + 1);
    if (path.starts_with("parent.") || m_StaticIds.contains(path)) return;
  }
  for (const Value& item : value.kind == Value::Kind::List ? std::span(value.items) : std::span(&value, 1)) {
    if (item.kind != Value::Kind::Word && item.kind != Value::Kind::Integer) continue;
    const int64_t tid = m_Names.Number(item, Name());
    if (tid > 0) {
      m_Tables.AddReference(
          {ContentReference::Kind::Row, std::string(table), item.place.ToString(), std::string(slot), ToText(tid)});
    }
  }
}

int64_t EntityDraft::NamedStaticProperty(const Value& name, std::string_view path) const {
  if (auto [first, rest] = SplitOnce(path, '.'); first == "parent") {
    if (!m_Parent) name.place.Fail("{0} has no parent", Name());
    // Each step up multiplies by 256, one more than the largest id of an entity's own. If the
    // static has id 3, parent.Name gives 3 * 256 = 768, and parent.parent.Name gives 768 * 256 =
    // 196608.
    return m_Parent->NamedStaticProperty(name, rest) * (kMaxStaticId + 1);
  }
  auto id = m_StaticIds.find(path);
  if (id == m_StaticIds.end()) name.place.Fail("{0} has no static property {1}", Name(), path);
  return id->second;
}

int64_t EntityDraft::DynamicProperty(const Value& name) const {
  int64_t property = m_Names.Number(name, {}, "DynamicPropertyCode");
  RequireStored(property, name.place);
  return property;
}

void EntityDraft::RequireStored(int64_t property, const Place& place) const {
  if (m_Tables.Find(DynamicPropertyTable::s_Table, property)) return;
  std::string name = ToText(property);
  for (const NamedNumber& constant : ConstantsOf("DynamicPropertyCode")) {
    if (constant.value == property) name = constant.name;
  }
  place.Fail("the dynamic property {0} is in no properties block, so it would be stored nowhere", name);
}

void EntityDraft::AddToKey(VariantKey& key, const Item& item) {
  int64_t number = m_Names.Number(item.ValueOrTrue(), Name());
  if (item.key.IsWord("index")) {
    if (number < 1 || number > m_GroupCount) item.key.place.Fail("index goes from 1 to the entity's count");
    key.index = number;
    return;
  }
  int64_t property = DynamicProperty(item.key);
  if (m_Tables.Find(DynamicPropertyTable::s_Table, property)->Find("isMainKey") != "true") {
    item.key.place.Fail("{0} is no main key", item.key.text);
  }
  key.properties[property] = ToText(number);
  // Keys are listed once, in the order of their first use. The when lines of flows come through
  // here too, which is why Compile writes the list after the flows.
  if (std::ranges::count(m_MainKeys, property) == 0) m_MainKeys.push_back(property);
}

JsonText EntityDraft::Groups(const std::vector<Variant>& variants) const {
  std::vector<std::vector<JsonText>> groups(m_GroupCount);
  for (const Variant& variant : variants) {
    JsonText json = variant.record.ToJson();
    for (int64_t index = 1; index <= m_GroupCount; ++index) {
      // Index 0 puts a variant into every group. With a count of 3, a variant A without an index
      // and a variant B with index=2 give [[A], [A, B], [A]].
      if (variant.key.index == 0 || variant.key.index == index) groups[index - 1].push_back(json);
    }
  }
  std::vector<JsonText> texts;
  for (const std::vector<JsonText>& group : groups) texts.push_back(JsonArray(group));
  return JsonArray(texts);
}

void EntityDrafts::Declare(const Statement& entity) {
  m_Drafts.push_back(std::make_unique<EntityDraft>(entity, m_Names, m_Tables));
}

void EntityDrafts::Extend(const Statement& extension) {
  const std::string& name = extension.Subject().key.text;
  auto draft = std::ranges::find(m_Drafts, name, &EntityDraft::Name);
  if (draft == m_Drafts.end()) extension.Where().Fail("unknown entity {0}", name);
  if (extension.items.size() > 2 || extension.Subject().value) extension.Where().Fail("extend takes only a name");
  (*draft)->AddMembers(extension);
}

void EntityDrafts::Compile() {
  for (const auto& draft : m_Drafts) {
    for (const Item& item : draft->m_Header.ItemsFrom(2)) {
      if (!item.key.IsWord("parent")) continue;
      // All parents are linked before any draft is compiled, so a parent may be declared after its
      // child, and parent.Name can be followed whatever the order of the drafts.
      auto parent =
          std::ranges::find(m_Drafts, m_Names.Number(item.ValueOrTrue(), {}, "EntityCode"), &EntityDraft::Tid);
      if (parent == m_Drafts.end()) item.key.place.Fail("the parent is no entity");
      draft->m_Parent = parent->get();
    }
  }
  // The runtime would find no root to start such an entity's flows from. A chain that runs into a circle without
  // being part of it is left to a member of the circle, which meets itself.
  for (const auto& draft : m_Drafts) {
    std::vector<const EntityDraft*> chain{draft.get()};
    for (const EntityDraft* above = draft->m_Parent; above; above = above->m_Parent) {
      // This is checked before the push, or above would find itself. If A's parent is B, and B and
      // C are each other's parents, the walk from A stops at the second B, while the walk from B
      // fails with B > C > B.
      const bool met = std::ranges::find(chain, above) != chain.end();
      chain.push_back(above);
      if (above == draft.get()) {
        std::vector<std::string_view> names;
        for (const EntityDraft* member : chain) names.push_back(member->Name());
        draft->m_Header.Where().Fail("the entity's parents go round in a circle: {0}", Join(names, " > "));
      }
      if (met) break;
    }
  }
  for (const auto& draft : m_Drafts) draft->Compile();
}

}  // namespace tarnwick::authoring
