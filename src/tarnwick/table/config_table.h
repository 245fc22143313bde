// What the generated table and code classes stand on. See docs/logic/tables.md.
#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/column_type.h"
#include "tarnwick/table/rows.h"
#include "tarnwick/table/tid_index.h"

namespace tarnwick {

class DecodedTable;

/// The rows of one table class. A lookup takes no lock and never waits: while the table has not arrived it asks the
/// registered IAsset for it, and finds nothing. For any thread.
class ConfigTable {
 public:
  constexpr ConfigTable(std::string_view dottedName, std::string_view assetName, const ColumnType& rowType,
                        bool preloaded)
      : m_DottedName(dottedName), m_AssetName(assetName), m_RowType(rowType), m_Preloaded(preloaded) {}

  /// Every table of the libraries in the process.
  static std::span<ConfigTable* const> All();
  /// By its whole name ("Project.Table.ResourceTable"); null when there is none.
  static ConfigTable* Named(std::string_view dottedName);
  /// Where the table archive keeps an asset: one with a path under its file name, a bare one under "Tarnwick/".
  static std::string EntryNameOf(std::string_view assetName);

  std::string_view DottedName() const { return m_DottedName; }
  std::string_view Name() const { return m_DottedName.substr(m_DottedName.rfind('.') + 1); }
  std::string EntryName() const { return EntryNameOf(m_AssetName); }
  const ColumnType& RowType() const { return m_RowType; }
  /// False for a table that is a plain map from texts to values.
  bool HasTids() const { return m_RowType.kind == ColumnType::Kind::Record; }
  bool IsPreloaded() const { return m_Preloaded; }
  bool IsLoaded() const { return m_Contents.load(std::memory_order_acquire) != nullptr; }

  /// Asks for the table unless it has arrived.
  void Request();
  const void* Find(int64_t tid) {
    const TidIndex* index = m_Contents.load(std::memory_order_acquire);
    return index ? index->Find(tid) : RequestAndFind(tid);
  }
  TableArray<const void*> Rows();
  /// For a table without tids.
  const void* FindByKey(std::string_view key);
  /// For a table without tids: its TableMap entries.
  RawArray Entries();

  /// Publishes the rows, unless the table has some. Rows whose key is no number are dropped; two keys for one number
  /// throw KeyError and publish nothing.
  void Install(DecodedTable decoded);
  /// Install, even over earlier rows. Those stay valid for whoever holds them.
  void Replace(DecodedTable decoded);
  /// As if the table had never arrived; the rows stay valid for whoever holds them. For a process that starts over with
  /// other content, as each test does. Main thread.
  void Forget();

 private:
  struct Contents;

  const Contents* LoadedContents();
  const void* RequestAndFind(int64_t tid);

  std::string_view m_DottedName;
  std::string_view m_AssetName;
  const ColumnType& m_RowType;
  bool m_Preloaded;
  /// A Contents, by the base that a lookup needs.
  std::atomic<const TidIndex*> m_Contents = nullptr;
};

/// The base of a generated table that maps a text key to a tid, in place of rows.
template <class Table>
struct IndexTable {
  using Map = TableMap<std::string_view, int64_t>;

  /// 0 when the key is missing or the table has not arrived.
  static int64_t Get(std::string_view key) {
    auto* value = static_cast<const int64_t*>(Table::s_Table.FindByKey(key));
    return value ? *value : 0;
  }
  /// By the key that has these numbers joined with hyphens.
  static int64_t Get(int64_t type, std::span<const int64_t> extensions) {
    std::string key = std::to_string(type);
    for (int64_t extension : extensions) key.append("-").append(std::to_string(extension));
    return Get(key);
  }
  static Map Get() {
    RawArray entries = Table::s_Table.Entries();
    return {static_cast<const Map::Entry*>(entries.data), entries.size};
  }
};

/// The constants of a code class, for whatever finds them by name: the packer and the scene reader.
struct CodeClass {
  /// "Project.Table", say.
  std::string_view space;
  /// "ResourceCode", or "ComputeUnitCode.ErrorCode" for a nested class.
  std::string_view name;
  std::span<const NamedNumber> constants;

  static std::span<const CodeClass* const> All();
};

/// One of these in each generated source file enters its tables and code classes, before main.
struct SchemaRegistration {
  SchemaRegistration(std::span<ConfigTable* const> tables, std::span<const CodeClass> codeClasses);
};

}  // namespace tarnwick
