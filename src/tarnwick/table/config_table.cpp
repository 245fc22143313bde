#include "tarnwick/table/config_table.h"

#include <bit>

#include "base/text/text.h"
#include "tarnwick/external_action/asset.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {
namespace {

/// Written only before main.
struct SchemaRegistry {
  std::vector<ConfigTable*> tables;
  std::unordered_map<std::string_view, ConfigTable*> tablesByName;
  std::vector<const CodeClass*> codeClasses;
};

SchemaRegistry& Schemas() {
  static auto* registry = new SchemaRegistry;
  return *registry;
}

/// Rows by tid: open addressing, at most a quarter full, so that most lookups read one slot.
class TidIndex {
 public:
  explicit TidIndex(size_t rows)
      : m_Slots(std::bit_ceil(rows * 4 + 2)), m_Shift(std::countl_zero(m_Slots.size()) + 1) {}

  const void* Find(int64_t tid) const { return m_Slots[Probe(tid)].row; }

  /// False when the tid is taken.
  bool Add(int64_t tid, const void* row) {
    Slot& slot = m_Slots[Probe(tid)];
    if (slot.row) return false;
    slot = {tid, row};
    return true;
  }

 private:
  struct Slot {
    int64_t tid;
    const void* row;
  };

  size_t Probe(int64_t tid) const {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    size_t at = static_cast<uint64_t>(tid) * kGoldenRatio >> m_Shift;
    while (m_Slots[at].tid != tid && m_Slots[at].row) at = (at + 1) & (m_Slots.size() - 1);
    return at;
  }

  std::vector<Slot> m_Slots;
  int m_Shift;
};

}  // namespace

struct ConfigTable::Contents {
  Contents(const ConfigTable& table, DecodedTable source) : decoded(std::move(source)), byTid(decoded.Rows().size()) {
    // Never null, so that an empty table does not read as absent.
    rows.reserve(decoded.Rows().size() + 1);
    entries.reserve(1);
    for (const auto& [key, row] : decoded.Rows()) {
      if (!table.HasTids()) {
        entries.push_back({key, *static_cast<const int64_t*>(row)});
      } else if (std::optional<int64_t> tid = ParseInt64(key)) {
        if (!byTid.Add(*tid, row)) throw KeyError(Format("two rows have the tid {0}", *tid));
        rows.push_back(row);
      }
    }
  }

  DecodedTable decoded;
  TidIndex byTid;
  std::vector<const void*> rows;
  std::vector<TableMap<std::string_view, int64_t>::Entry> entries;
  /// What these contents replaced.
  std::unique_ptr<const Contents> previous;
};

std::span<ConfigTable* const> ConfigTable::All() { return Schemas().tables; }

ConfigTable* ConfigTable::Named(std::string_view dottedName) {
  auto found = Schemas().tablesByName.find(dottedName);
  return found == Schemas().tablesByName.end() ? nullptr : found->second;
}

std::string ConfigTable::EntryNameOf(std::string_view assetName) {
  size_t slash = assetName.rfind('/');
  return slash == assetName.npos ? "Tarnwick/" + std::string(assetName) : std::string(assetName.substr(slash + 1));
}

void ConfigTable::Request() {
  if (IsLoaded()) return;
  if (auto* assets = GetExternalAction<IAsset>()) {
    assets->LoadTableData(m_AssetName, m_RowType, [this](DecodedTable decoded) { Install(std::move(decoded)); });
  }
}

inline const ConfigTable::Contents* ConfigTable::LoadedContents() {
  if (const Contents* contents = m_Contents.load(std::memory_order_acquire)) [[likely]] {
    return contents;
  }
  Request();
  return m_Contents.load(std::memory_order_acquire);
}

const void* ConfigTable::Find(int64_t tid) {
  const Contents* contents = LoadedContents();
  return contents ? contents->byTid.Find(tid) : nullptr;
}

TableArray<const void*> ConfigTable::Rows() {
  const Contents* contents = LoadedContents();
  if (!contents) return {};
  return {contents->rows.data(), contents->rows.size()};
}

const void* ConfigTable::FindByKey(std::string_view key) {
  const Contents* contents = LoadedContents();
  return contents ? contents->decoded.Find(key) : nullptr;
}

RawArray ConfigTable::Entries() {
  const Contents* contents = LoadedContents();
  return contents ? RawArray{contents->entries.data(), contents->entries.size()} : RawArray{};
}

void ConfigTable::Install(DecodedTable decoded) {
  // A request can slip in just as the first load ends, and would find the archive's texts gone.
  auto* contents = new Contents(*this, std::move(decoded));
  const Contents* none = nullptr;
  if (!m_Contents.compare_exchange_strong(none, contents)) delete contents;
}

void ConfigTable::Replace(DecodedTable decoded) {
  auto* contents = new Contents(*this, std::move(decoded));
  contents->previous.reset(m_Contents.exchange(contents));
}

std::span<const CodeClass* const> CodeClass::All() { return Schemas().codeClasses; }

SchemaRegistration::SchemaRegistration(std::span<ConfigTable* const> tables, std::span<const CodeClass> codeClasses) {
  for (ConfigTable* table : tables) {
    Schemas().tables.push_back(table);
    Schemas().tablesByName[table->DottedName()] = table;
  }
  for (const CodeClass& codeClass : codeClasses) Schemas().codeClasses.push_back(&codeClass);
}

}  // namespace tarnwick
