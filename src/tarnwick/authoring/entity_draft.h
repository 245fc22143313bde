#pragma once

#include "tarnwick/authoring/record_text.h"
#include "tarnwick/common.h"

namespace tarnwick::authoring {

/// What a `variant` or `when` line asks of an entity.
struct VariantKey {
  /// 0 for any.
  int64_t index = 0;
  /// The value of each main key.
  std::map<int64_t, JsonText> properties;
};

/// A variant of an entity or of a flow, before it is placed in the groups.
struct Variant {
  VariantKey key;
  RecordText record;
};

/// A kind of entity while it is compiled: its static properties and variants, which its flows draw on and add to.
class EntityDraft {
 public:
  /// `header` is the `entity` statement.
  EntityDraft(const Statement& header, Names& names, TableTexts& tables);

  /// Takes in the body of the `entity` statement, or of an `extend` one, and defines the names in it.
  void AddMembers(const Statement& block);
  /// Adds the rows of the entity and its flows. Every name must be defined, and every dynamic property have its row.
  void Compile();

  // For its flows.

  const std::string& Name() const { return m_Header.Subject().key.text; }
  int64_t Tid() const { return m_Names.Tid(m_Header.Subject(), "EntityCode"); }
  const std::vector<Variant>& Variants() const { return m_Variants; }
  /// The static property that a step's argument stands for: one of the entity's, one of an ancestor's
  /// (`parent.Name`), or one made to hold a plain value.
  int64_t StaticPropertyFor(const Value& value);
  /// For the packer: the tids of rows of `table` that a plain value of a step's static slot gives.
  void ReferToRows(const Value& value, std::string_view table, std::string_view slot) const;
  /// See CompiledContent::faults.
  void AddFault(const Place& place, const std::string& fault) const { m_Tables.AddFault(place, "{0}", fault); }
  /// A dynamic property that has a row, and so a place to be stored.
  int64_t DynamicProperty(const Value& name) const;
  void RequireStored(int64_t property, const Place& place) const;
  /// Reads `index=N` or `MainKey=N`.
  void AddToKey(VariantKey& key, const Item& item);
  /// A group for each index, of the variants that apply to it.
  JsonText Groups(const std::vector<Variant>& variants) const;

 private:
  struct StaticValue {
    JsonText texts;
    JsonText structure;
    bool operator==(const StaticValue&) const = default;
  };
  using StaticValues = std::map<int64_t, StaticValue>;

  /// Ids above this address an ancestor's properties.
  static constexpr int64_t kMaxStaticId = 255;

  StaticValue ReadStaticValue(const Value& value) const;
  int64_t NamedStaticProperty(const Value& name, std::string_view path) const;
  void ReadStatic(const Statement& statement);
  void ReadVariant(std::span<const Item> items);
  void FinishVariant(RecordText& record, StaticValues values) const;

  const Statement& m_Header;
  Names& m_Names;
  TableTexts& m_Tables;
  std::vector<const Statement*> m_StaticLines, m_VariantLines, m_FlowLines;
  std::map<std::string, int64_t, std::less<>> m_StaticIds;

  int64_t m_GroupCount = 1;
  std::vector<int64_t> m_MainKeys;
  /// What every variant has, unless it says otherwise. Plain values of steps have negative ids, which never run out.
  StaticValues m_CommonValues;
  int64_t m_LastPlainId = 0;
  std::map<int64_t, JsonText> m_BuffConditions;
  std::vector<Variant> m_Variants;
  /// For each variant.
  std::vector<StaticValues> m_OwnValues;

  friend class EntityDrafts;
  const EntityDraft* m_Parent = nullptr;
};

/// All kinds of entity.
class EntityDrafts {
 public:
  EntityDrafts(Names& names, TableTexts& tables) : m_Names(names), m_Tables(tables) {}

  void Declare(const Statement& entity);
  /// After every Declare.
  void Extend(const Statement& extension);
  void Compile();

 private:
  Names& m_Names;
  TableTexts& m_Tables;
  std::vector<std::unique_ptr<EntityDraft>> m_Drafts;
};

}  // namespace tarnwick::authoring
