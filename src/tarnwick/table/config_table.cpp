/*
 * Tables and code classes are entered in one registry during static initialisation, and each
 * table's rows are then read through a single atomic pointer. A lookup that finds the pointer null
 * asks the registered IAsset for the table and reads the pointer again, so a load that ends within
 * the call already serves it. Contents are complete before they are published, and published ones
 * are kept after Replace or Forget, because a reader may still hold pointers into them.
 */
#include "tarnwick/table/config_table.h"

#include "base/text/text.h"
#include "tarnwick/table/asset.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {
namespace {

/// Written only before main.
struct SchemaRegistry {
  std::vector<ConfigTable*> tables;
  std::unordered_map<std::string_view, ConfigTable*> tablesByName;
  std::vector<const CodeClass*> codeClasses;
};

// Built on first use, because registrations run from the static initialisers of other source
// files, in no fixed order between them.
SchemaRegistry& Schemas() {
  static auto* registry = new SchemaRegistry;
  return *registry;
}

}  // namespace

struct ConfigTable::Contents : TidIndex {
  // The base is initialised before `decoded`, so the row count is read before `source` is moved
  // from.
  Contents(const ConfigTable& table, DecodedTable source) : TidIndex(source.Rows().size()), decoded(std::move(source)) {
    // Never null, so that an empty table does not read as absent.
    rows.reserve(decoded.Rows().size() + 1);
    entries.reserve(1);
    for (const auto& [key, row] : decoded.Rows()) {
      if (!table.HasTids()) {
        // Here a row is one bare int64_t, not a record. The key is a view into the memory that
        // `decoded` owns.
        entries.push_back({key, *static_cast<const int64_t*>(row)});
      } else if (std::optional<int64_t> tid = ParseInt64(key)) {
        // AddRow has already merged equal key texts, so only two spellings of one number can meet
        // here. The throw comes before Install or Replace touches m_Contents.
        if (!Add(*tid, row)) throw KeyError(Format("two rows have the tid {0}", *tid));
        rows.push_back(row);
      }
    }
  }

  DecodedTable decoded;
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
  // "UI/Shop/Goods" gives "Goods", and a bare "Goods" gives "Tarnwick/Goods".
  return slash == assetName.npos ? "Tarnwick/" + std::string(assetName) : std::string(assetName.substr(slash + 1));
}

void ConfigTable::Request() {
  if (IsLoaded()) return;
  // Without a registered IAsset nothing is asked for, and the next lookup tries again.
  if (auto* assets = GetExternalAction<IAsset>()) {
    assets->LoadTableData(m_AssetName, m_RowType, [this](DecodedTable decoded) { Install(std::move(decoded)); });
  }
}

const ConfigTable::Contents* ConfigTable::LoadedContents() {
  Request();
  return static_cast<const Contents*>(m_Contents.load(std::memory_order_acquire));
}

const void* ConfigTable::RequestAndFind(int64_t tid) {
  const Contents* contents = LoadedContents();
  return contents ? contents->Find(tid) : nullptr;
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
  const TidIndex* none = nullptr;
  // Contents that lose to earlier ones were never visible to a reader, so they can be deleted at
  // once.
  if (!m_Contents.compare_exchange_strong(none, contents)) delete contents;
}

void ConfigTable::Replace(DecodedTable decoded) {
  auto* contents = new Contents(*this, std::move(decoded));
  // Each Replace lengthens a chain: after A, B and C, C owns B and B owns A. Lookups do not read
  // `previous`, so it can be set after the exchange.
  contents->previous.reset(static_cast<const Contents*>(m_Contents.exchange(contents)));
}

void ConfigTable::Forget() {
  // Owns forgotten contents along with their `previous` chains. It has no lock, hence the rule
  // about the main thread.
  static std::vector<std::unique_ptr<const Contents>> retired;
  if (const TidIndex* contents = m_Contents.exchange(nullptr))
    retired.emplace_back(static_cast<const Contents*>(contents));
}

std::span<const CodeClass* const> CodeClass::All() { return Schemas().codeClasses; }

SchemaRegistration::SchemaRegistration(std::span<ConfigTable* const> tables, std::span<const CodeClass> codeClasses) {
  for (ConfigTable* table : tables) {
    Schemas().tables.push_back(table);
    // If a dotted name is entered twice, Named finds the later table while All lists both.
    Schemas().tablesByName[table->DottedName()] = table;
  }
  // Only addresses are stored, so the array behind the span must outlive every use of the
  // registry.
  for (const CodeClass& codeClass : codeClasses) Schemas().codeClasses.push_back(&codeClass);
}

}  // namespace tarnwick
