#include "tarnwick/authoring/content_compiler.h"

#include "tarnwick/authoring/entity_draft.h"
#include "tarnwick/table/code_constants.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/logic_code.schema.h"
#include "tarnwick/table/unit_declaration.h"

namespace tarnwick {
namespace authoring {
namespace {

class ContentCompiler {
 public:
  explicit ContentCompiler(std::span<const ContentFile> files) {
    for (const ContentFile& file : files) {
      std::ranges::move(Parse(file.name, file.text), std::back_inserter(m_Statements));
    }
  }

  /// Names come first, so that their order and their files do not matter.
  CompiledContent Compile() {
    for (const Statement& statement : m_Statements) DefineNames(statement);
    for (const Statement& statement : m_Statements) {
      if (statement.StartsWith("extend")) m_Entities.Extend(statement);
    }
    AddUnitRows();
    for (const Statement& statement : m_Statements) {
      if (statement.StartsWith("table")) AddTableRows(statement);
      if (statement.StartsWith("properties")) AddPropertyGroup(statement);
    }
    for (const Move& move : m_Moves) m_Tables.MoveBefore(*move.table, move.tid, move.before, move.place);
    AddDefaultProperties();
    m_Entities.Compile();

    CompiledContent content{m_Tables.Entries()};
    content.references = m_Tables.References();
    content.places = m_Tables.Places();
    content.faults = m_Tables.Faults();
    for (const auto& [name, definition] : m_Names.Defined()) content.names[name] = definition.value;
    return content;
  }

 private:
  static constexpr Place kBuiltIn{"the built-in rows"};
  static constexpr int64_t kDefaultGroup = 0;

  void DefineNames(const Statement& statement) {
    if (statement.StartsWith("const")) {
      for (const Item& item : statement.ContinuedItemsFrom(1)) m_Names.DefineIfNamed({item.key, item.ValueOrTrue()});
    } else if (statement.StartsWith("table") || statement.StartsWith("properties")) {
      m_Names.DefineIfNamed(statement.Subject());
      for (const Statement& row : statement.children) m_Names.DefineIfNamed(row.items.front());
    } else if (statement.StartsWith("entity")) {
      m_Entities.Declare(statement);
    } else if (!statement.StartsWith("extend")) {
      statement.Where().Fail("expected const, table, properties, entity or extend");
    }
  }

  RecordText NewRow(const ConfigTable& table) const { return RecordText(table.RowType(), m_Names); }

  void AddUnitRows() {
    for (const auto& [tid, needs] : UnitDeclaration::All()) {
      RecordText row = NewRow(ComputeUnitTable::s_Table);
      row.Fill("hasRequestParam", JsonBool(needs.hasRequestParam));
      row.Fill("dynamicProperties", JsonArray(needs.dynamicProperties));
      m_Tables.Add(ComputeUnitTable::s_Table, tid, std::move(row), kBuiltIn);
    }
  }

  /// Columns on the `table` line hold for every row that does not give them.
  void AddTableRows(const Statement& statement) {
    const std::string& name = statement.Subject().key.text;
    auto found = std::ranges::find(ConfigTable::All(), name, &ConfigTable::Name);
    if (found == ConfigTable::All().end()) statement.Where().Fail("unknown table {0}", name);
    const ConfigTable& table = **found;
    if (!table.HasTids() || name == "DataStructureTable") statement.Where().Fail("{0} is derived, not written", name);

    std::string codeClass = name.substr(0, name.rfind("Table")) + "Code";
    RecordText shared = ReadRow(table, statement.ItemsFrom(2));
    for (const Statement& line : statement.children) {
      std::vector<Item> items = line.ContinuedItemsFrom(1);
      // A row's place in its table, where that is not a column: before another row, wherever that is written.
      const auto before = std::ranges::find_if(items, [](const Item& item) { return item.key.IsWord("before"); });
      const bool moves = before != items.end() && !table.RowType().FindColumn("before");
      const std::optional<Value> other = moves ? std::optional(before->ValueOrTrue()) : std::nullopt;
      if (moves) items.erase(before);
      RecordText row = ReadRow(table, items);
      row.FillFrom(shared);
      const int64_t tid = m_Names.Tid(line.items.front(), codeClass);
      m_Tables.Add(table, tid, std::move(row), line.Where());
      if (other) m_Moves.push_back({&table, tid, m_Names.Number(*other, {}, codeClass), other->place});
    }
  }

  RecordText ReadRow(const ConfigTable& table, std::span<const Item> items) const {
    RecordText row = NewRow(table);
    for (const Item& item : items) row.Take(item, item.key.IsWord("structure") ? "DataStructureCode" : "");
    return row;
  }

  void AddPropertyGroup(const Statement& statement) {
    int64_t group = m_Names.Tid(statement.Subject(), {});
    std::vector<int64_t> members;
    for (const Statement& line : statement.children) {
      members.push_back(m_Names.Tid(line.items.front(), "DynamicPropertyCode"));
      AddProperty(members.back(), group, ReadRow(DynamicPropertyTable::s_Table, line.ContinuedItemsFrom(1)),
                  line.Where());
    }
    AddGroup(group, members, ReadRow(DynamicPropertyGroupTable::s_Table, statement.ItemsFrom(2)), statement.Where());
  }

  /// The package's own properties live on the flow's entity unless the content says otherwise.
  void AddDefaultProperties() {
    std::vector<int64_t> members;
    for (const NamedNumber& property : ConstantsOf("DynamicPropertyCode", "Tarnwick.Table")) {
      if (m_Tables.Find(DynamicPropertyTable::s_Table, property.value)) continue;
      members.push_back(property.value);
      AddProperty(property.value, kDefaultGroup, NewRow(DynamicPropertyTable::s_Table), kBuiltIn);
    }
    AddGroup(kDefaultGroup, members, NewRow(DynamicPropertyGroupTable::s_Table), kBuiltIn);
  }

  void AddProperty(int64_t tid, int64_t group, RecordText row, const Place& place) {
    row.Fill("groupId", ToText(group));
    row.Fill("isMainKey", JsonBool(tid == DynamicPropertyCode::LEVEL));
    row.Fill("persistent", ToText(DynamicPropertyTable::Persistent::File));
    for (const CodeConstant& anyValue : FindCodeConstants("DataStructureCode.DS_ANY_VALUE")) {
      row.Fill("structure", ToText(anyValue.constant->value));
    }
    m_Tables.Add(DynamicPropertyTable::s_Table, tid, std::move(row), place);
  }

  void AddGroup(int64_t tid, const std::vector<int64_t>& members, RecordText row, const Place& place) {
    row.Fill("target", ToText(DynamicPropertyGroupTable::StorageTarget::Entity));
    row.Fill("targetLevel", "1");
    row.Fill("dynamicProperties", JsonArray(members));
    m_Tables.Add(DynamicPropertyGroupTable::s_Table, tid, std::move(row), place);
  }

  /// A row that goes before another of its table.
  struct Move {
    const ConfigTable* table;
    int64_t tid;
    int64_t before;
    Place place;
  };

  std::vector<Statement> m_Statements;
  std::vector<Move> m_Moves;
  Names m_Names;
  TableTexts m_Tables;
  EntityDrafts m_Entities{m_Names, m_Tables};
};

}  // namespace
}  // namespace authoring

int64_t CompiledContent::operator[](std::string_view name) const {
  auto found = names.find(name);
  if (found == names.end()) throw KeyError(Format("the content does not define {0}", name));
  return found->second;
}

CompiledContent CompileContent(std::span<const ContentFile> files) {
  return authoring::ContentCompiler(files).Compile();
}

}  // namespace tarnwick
