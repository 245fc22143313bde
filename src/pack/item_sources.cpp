#include "pack/item_sources.h"

#include <cctype>
#include <set>

#include "base/text/text.h"
#include "pack/flow_steps.h"
#include "rules/table/animals.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/stores.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/table/logic.schema.h"

namespace pack {
namespace {

/// A row that a flow brings in, and gives only then: an animal gives what it lays once a flow has hatched it.
struct Brought {
  std::string_view unit, table;
};
constexpr Brought kBrought[] = {{"F_CULTIVATE_PRIMARY_ADD_ANIMAL", "CultivatePrimaryAnimalInfoTable"}};

/// The constants of the compute units, by tid.
const std::map<int64_t, std::string_view>& UnitNames() {
  static const std::map<int64_t, std::string_view> names = [] {
    std::map<int64_t, std::string_view> each;
    for (const CodeClass* codes : CodeClass::All()) {
      if (codes->name != "ComputeUnitCode") continue;
      for (const NamedNumber& unit : codes->constants) each.emplace(unit.value, unit.name);
    }
    return each;
  }();
  return names;
}

std::string_view UnitName(int64_t unit) {
  const auto found = UnitNames().find(unit);
  return found == UnitNames().end() ? std::string_view() : found->second;
}

/// The static slots of a unit that name rows of `table`.
std::vector<int64_t> SlotsNaming(int64_t unit, std::string_view table) {
  std::vector<int64_t> slots;
  for (const CodeClass* codes : CodeClass::All()) {
    if (!codes->name.ends_with("ComputeUnitCode.PropertyCode")) continue;
    for (const NamedNumber& slot : codes->constants) {
      if (slot.unit == unit && slot.refers == table) slots.push_back(slot.value);
    }
  }
  return slots;
}

/// What one row gives once what it takes can be had.
struct Source {
  /// Each of them, and one of `anyOf` where it names any.
  std::vector<int64_t> allOf, anyOf;
  /// Items that it takes, as a harvest its seed.
  std::vector<int64_t> items;
  std::vector<int64_t> givesPackages, givesItems;
  /// The flow that it is, whose price is checked: 0 for a row.
  int64_t flow = 0;
};

class ItemSources {
 public:
  ItemSources(const ContentRows& rows, bool hasLanguages)
      : m_Rows(rows),
        m_HasLanguages(hasLanguages),
        m_Packages(rows.Of(ResourcePackageTable::s_Table.Name())),
        m_Resources(rows.Of(ResourceTable::s_Table.Name())),
        m_Storage(rows.Of(ResourceDBTypeTable::s_Table.Name())) {}

  void Check() {
    CheckPools();
    CheckGoals();
    if (m_HasLanguages) CheckNames();
    FindSources();
    Reach();
    CheckTasks();
    CheckRecipes();
    CheckCosts();
    CheckFlowPrices();
    CheckSeeds();
    CheckHarvests();
  }

 private:
  /// Whether a container keeps it: time and the like are no item, and always to hand.
  bool IsHeld(int64_t resource) const {
    return Number(m_Storage.Find(Number(m_Resources.Find(resource), "db_type")), "container") != 0;
  }

  /// The held items that a package holds, of a count of at least 1.
  std::vector<int64_t> ItemsOf(int64_t package) const {
    std::vector<int64_t> items;
    const Json* row = m_Packages.Find(package);
    if (!row) return items;
    const std::vector<int64_t> resources = Numbers(*row, "resource"), counts = Numbers(*row, "count");
    for (size_t i = 0; i < resources.size() && i < counts.size(); ++i) {
      if (counts[i] >= 1 && IsHeld(resources[i])) items.push_back(resources[i]);
    }
    return items;
  }

  /// The first item of the package that cannot be had, or 0.
  int64_t Missing(int64_t package) const {
    for (const int64_t item : ItemsOf(package)) {
      if (!m_Had.contains(item)) return item;
    }
    return 0;
  }
  bool CanHave(int64_t package) const { return package <= 0 || Missing(package) == 0; }

  /// A pool that draws every fish with a weight of 0 gives nothing: nothing would ever bite there.
  void CheckPools() const {
    for (const std::string_view table : {FishPoolTable::s_Table.Name(), IslandFishPoolTable::s_Table.Name()}) {
      const TableRows& pools = m_Rows.Of(table);
      for (const auto& [key, row] : pools.All()) {
        const std::vector<int64_t> weights = Numbers(row, "weight");
        if (weights.empty() || std::ranges::any_of(weights, [](int64_t weight) { return weight > 0; })) continue;
        throw ContentError(
            Format("{0}: weight=[{1}]: every entry of the pool is drawn with a weight of 0, so it "
                   "would draw nothing: give one a weight above 0",
                   pools.PlaceOf(TidOf(row)), Join(weights, ", ")));
      }
    }
  }

  /// A task is complete once each counter has reached its goal, which it has from the start at 0 or less.
  void CheckGoals() const {
    const TableRows& tasks = m_Rows.Of(TaskTable::s_Table.Name());
    for (const auto& [key, row] : tasks.All()) {
      const std::vector<int64_t> goals = Numbers(row, "counter_value");
      if (std::ranges::all_of(goals, [](int64_t goal) { return goal > 0; })) continue;
      throw ContentError(
          Format("{0}: counter_value=[{1}]: a goal of 0 or less is reached before anything is "
                 "counted, and the task would be complete at once: each goal is at least 1",
                 tasks.PlaceOf(TidOf(row)), Join(goals, ", ")));
    }
  }

  /// The bag, a shop and every form that pays or takes an item show its name and, picked, its description; a purse
  /// shows only its name beside the count.
  void CheckNames() const {
    const TableRows& containers = m_Rows.Of(ResourceContainerTable::s_Table.Name());
    for (const auto& [key, row] : m_Resources.All()) {
      const int64_t tid = TidOf(row);
      if (!IsHeld(tid)) continue;
      const int64_t container = Number(m_Storage.Find(Number(&row, "db_type")), "container");
      const bool isPurse = Number(containers.Find(container), "type") == ResourceContainerTypeCode::CURRENCY;
      for (const std::string_view column : {"name", "desc"}) {
        if (Number(&row, column) > 0 || (isPurse && column == "desc")) continue;
        throw ContentError(
            Format("{0}: the item {1} has no {2}, which the bag and every form that pays or takes it "
                   "show: give it {2}=TEXT, a text of each file of texts/",
                   m_Resources.PlaceOf(tid), tid, column));
      }
    }
  }

  /// Every row that pays the player, by the schema: a package column that is no cost gives, once the row's costs can
  /// be had; a recipe gives its own dish. A step of a flow that names a package may hand it out. A harvest gives
  /// the packages of its plant's fight sprite for the seed, a scene's pickup its item, and a store its offer for its
  /// currency.
  void FindSources() {
    std::set<int64_t> harvested;
    const TableRows& seeds = m_Rows.Of(SeedInfoTable::s_Table.Name());
    const TableRows& plants = m_Rows.Of(FightSpriteTable::s_Table.Name());
    for (const auto& [key, row] : seeds.All()) {
      Source& harvest = m_Sources.emplace_back();
      harvest.items.push_back(TidOf(row));
      const int64_t plant = Number(&row, "plant_sprite");
      harvested.insert(plant);
      if (const Json* sprite = plants.Find(plant)) harvest.givesPackages = Numbers(*sprite, "package");
    }
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().entries.contains(table->EntryName())) continue;
      const bool isPlants = table->Name() == FightSpriteTable::s_Table.Name();
      if (std::ranges::any_of(kBrought, [&](const Brought& each) { return each.table == table->Name(); })) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      if (&rows.Table() != table) continue;
      for (const auto& [key, row] : rows.All()) {
        if (isPlants && harvested.contains(TidOf(row))) continue;
        Source source;
        for (const TableColumn& column : table->RowType().columns) {
          if (column.check == "self") source.givesItems.push_back(TidOf(row));
          if (column.refers != ResourcePackageTable::s_Table.Name()) continue;
          const std::vector<int64_t> packages = Numbers(row, column.name);
          if (!IsCost(column.name)) {
            source.givesPackages.insert(source.givesPackages.end(), packages.begin(), packages.end());
          } else if (column.check == "price") {
            for (const int64_t package : packages) {
              if (package > 0) source.anyOf.push_back(package);
            }
          } else {
            source.allOf.insert(source.allOf.end(), packages.begin(), packages.end());
          }
        }
        if (!source.givesPackages.empty() || !source.givesItems.empty()) m_Sources.push_back(std::move(source));
      }
    }
    // The steps' static slots are named in capitals, the columns of tables in small letters.
    for (const ContentReference& reference : m_Rows.Compiled().references) {
      const bool isStep = !reference.column.empty() && std::isupper(static_cast<unsigned char>(reference.column[0]));
      const std::optional<int64_t> tid = ParseInt64(reference.value);
      if (!isStep || !tid) continue;
      if (reference.table == ResourceTable::s_Table.Name()) m_Sources.push_back({.givesItems = {*tid}});
    }
    FindFlowSources();
    // A pickup that a scene's sprite yields, and a store's offer, for its currency.
    for (const auto& [key, row] : m_Rows.Of(SceneSpriteTable::s_Table.Name()).All()) {
      if (const int64_t item = Number(&row, "resource"); item > 0) m_Sources.push_back({.givesItems = {item}});
    }
    for (const auto& [key, row] : m_Rows.Of(IslandStoreItemTable::s_Table.Name()).All()) {
      if (const int64_t item = Number(&row, "resource"); item > 0) {
        m_Sources.push_back({.items = Numbers(row, "currency"), .givesItems = {item}});
      }
    }
    // A fish bites where an island draws a pool at a weight above 0, the pool draws it so too, and it has its tapping
    // challenge.
    const TableRows& pools = m_Rows.Of(FishPoolTable::s_Table.Name());
    const TableRows& challenges = m_Rows.Of(QTEConfigTable::s_Table.Name());
    for (const auto& [key, island] : m_Rows.Of(IslandFishPoolTable::s_Table.Name()).All()) {
      for (const int64_t pool : Drawn(island, "fish_pool")) {
        const Json* row = pools.Find(pool);
        for (const int64_t fish : row ? Drawn(*row, "fish") : std::vector<int64_t>()) {
          if (challenges.Find(fish)) m_Sources.push_back({.givesItems = {fish}});
        }
      }
    }
  }

  /// A flow is a conversion: a package that a step parses is what the flow takes where the next step that handles
  /// resources takes them (RESOURCE_HANDLE_INPUT...), and what it gives otherwise, and it gives only once all that it
  /// takes can be had. A flow that hatches an animal gives what the animal lays, so a hatch that costs the egg that
  /// its hen lays is had by nobody.
  void FindFlowSources() {
    const TableRows& flows = m_Rows.Of(EntityFlowTable::s_Table.Name());
    const TableRows& entities = m_Rows.Of(EntityTable::s_Table.Name());
    for (const auto& [key, flow] : flows.All()) {
      Source source{.flow = TidOf(flow)};
      std::vector<int64_t> parsed, statics;
      const std::string_view* brings = nullptr;  // the table of the rows that the flow brings in
      EachStepOf(flow, [&](const Json& step) {
        const int64_t unit = Number(&step, "computeUnitTid");
        const std::string_view name = UnitName(unit);
        const Json* slots = step.Find("staticPropertyMap");
        for (const auto& [slot, value] : slots && slots->IsObject() ? slots->Members() : Json::Object()) {
          const std::optional<int64_t> number = ParseInt64(slot);
          for (const std::string& text :
               number ? StaticTextsOf(entities, flow, step, *number) : std::vector<std::string>()) {
            if (const std::optional<int64_t> value = ParseInt64(text)) statics.push_back(*value);
          }
        }
        for (const int64_t slot : SlotsNaming(unit, ResourcePackageTable::s_Table.Name())) {
          for (const std::string& text : StaticTextsOf(entities, flow, step, slot)) {
            if (const std::optional<int64_t> package = ParseInt64(text); package && *package > 0) {
              parsed.push_back(*package);
            }
          }
        }
        const bool takes = name.starts_with("RESOURCE_HANDLE_INPUT");
        if (takes || name.starts_with("RESOURCE_HANDLE_OUTPUT")) {
          std::ranges::copy(parsed, std::back_inserter(takes ? source.allOf : source.givesPackages));
          parsed.clear();
        }
        for (const Brought& each : kBrought) {
          if (name == each.unit) brings = &each.table;
        }
      });
      // A package parsed for no step that handles it may still be handed out by a unit of its own.
      std::ranges::copy(parsed, std::back_inserter(source.givesPackages));
      if (brings) {
        const TableRows& brought = m_Rows.Of(*brings);
        for (const auto& [rowKey, row] : brought.All()) {
          if (!Holds(statics, TidOf(row))) continue;
          for (const TableColumn& column : brought.Table().RowType().columns) {
            if (column.refers != ResourcePackageTable::s_Table.Name() || IsCost(column.name)) continue;
            std::ranges::copy(Numbers(row, column.name), std::back_inserter(source.givesPackages));
          }
        }
      }
      if (!source.allOf.empty() || !source.givesPackages.empty()) m_Sources.push_back(std::move(source));
    }
  }

  /// What a flow takes can be had, or the flow could never run, and the player would be refused each time.
  void CheckFlowPrices() const {
    const TableRows& flows = m_Rows.Of(EntityFlowTable::s_Table.Name());
    for (const Source& source : m_Sources) {
      for (const int64_t package : source.flow ? source.allOf : std::vector<int64_t>()) {
        const int64_t item = Missing(package);
        if (!item) continue;
        const bool givesItBack =
            std::ranges::any_of(source.givesPackages, [&](int64_t gift) { return Holds(ItemsOf(gift), item); });
        throw ContentError(Format(
            "{0}: flow {1}: a step takes the package {2} ({3}), of {4}{5}", flows.PlaceOf(source.flow),
            FlowName(source.flow), package, m_Packages.PlaceOf(package), NoSource(item, "the flow could never run"),
            givesItBack ? "; the flow gives it itself, but only once it has run: it costs what it gives" : ""));
      }
    }
  }

  /// "Entity.Flow", or the flow's tid.
  std::string FlowName(int64_t tid) const {
    const Json* flow = m_Rows.Of(EntityFlowTable::s_Table.Name()).Find(tid);
    const Json* entity = m_Rows.Of(EntityTable::s_Table.Name()).Find(Number(flow, "entityTid"));
    const Json* groups = flow ? flow->Find("flows") : nullptr;
    const Json* first = groups && groups->IsArray() && !groups->Items().empty() && groups->Items().front().IsArray() &&
                                !groups->Items().front().Items().empty()
                            ? &groups->Items().front().Items().front()
                            : nullptr;
    const Json* name = first ? first->Find("name") : nullptr;
    const Json* entityName = entity ? entity->Find("name") : nullptr;
    if (!name || !name->IsString()) return ToText(tid);
    return entityName && entityName->IsString() ? Format("{0}.{1}", entityName->String(), name->String())
                                                : name->String();
  }

  /// The entries of a list that its `weight` draws at a weight above 0.
  static std::vector<int64_t> Drawn(const Json& row, std::string_view column) {
    const std::vector<int64_t> entries = Numbers(row, column), weights = Numbers(row, "weight");
    std::vector<int64_t> drawn;
    for (size_t i = 0; i < entries.size() && i < weights.size(); ++i) {
      if (weights[i] > 0) drawn.push_back(entries[i]);
    }
    return drawn;
  }

  /// The fixed point: what the sources give, as long as what they take can be had.
  void Reach() {
    std::vector<bool> used(m_Sources.size());
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < m_Sources.size(); ++i) {
        const Source& source = m_Sources[i];
        if (used[i] || !std::ranges::all_of(source.allOf, [&](int64_t package) { return CanHave(package); }) ||
            !(source.anyOf.empty() || std::ranges::any_of(source.anyOf, [&](int64_t p) { return CanHave(p); })) ||
            !std::ranges::all_of(source.items, [&](int64_t item) { return !IsHeld(item) || m_Had.contains(item); })) {
          continue;
        }
        used[i] = grew = true;
        for (const int64_t package : source.givesPackages) {
          for (const int64_t item : ItemsOf(package)) m_Had.insert(item);
        }
        m_Had.insert(source.givesItems.begin(), source.givesItems.end());
      }
    }
  }

  /// "the item 2399 (file:line), which nothing ...: CONSEQUENCE"
  std::string NoSource(int64_t item, std::string_view consequence) const {
    return Format(
        "the item {0} ({1}), which nothing that a player can reach gives (no flow hands it out, nor does a "
        "reward, gift, drop, pickup, catch, harvest, shop or recipe whose own price can be had): {2}",
        item, m_Resources.PlaceOf(item), consequence);
  }

  void CheckTasks() const {
    const TableRows& tasks = m_Rows.Of(TaskTable::s_Table.Name());
    for (const auto& [key, row] : tasks.All()) {
      const int64_t input = Number(&row, "input");
      if (const int64_t item = input > 0 ? Missing(input) : 0) {
        throw ContentError(Format("{0}: input={1}: the task asks for {2}", tasks.PlaceOf(TidOf(row)), input,
                                  NoSource(item, "the task could never be handed in")));
      }
    }
  }

  /// A recipe or an offer takes one of its packages: one of them can be had, or it could never be made.
  void CheckRecipes() const {
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().entries.contains(table->EntryName())) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      if (&rows.Table() != table) continue;
      for (const TableColumn& column : table->RowType().columns) {
        if (column.check != "price" || column.refers != ResourcePackageTable::s_Table.Name()) continue;
        for (const auto& [key, row] : rows.All()) {
          const std::vector<int64_t> packages = Numbers(row, column.name);
          if (packages.empty() || std::ranges::any_of(packages, [&](int64_t p) { return CanHave(p); })) continue;
          throw ContentError(Format("{0}: {1}=[{2}]: no package of it can be had: it takes {3}",
                                    rows.PlaceOf(TidOf(row)), column.name, Join(packages, ", "),
                                    NoSource(Missing(packages.front()), "it could never be made")));
        }
      }
    }
  }

  /// Whatever else a row asks the player to pay, as the price of a building's level, a ship or an order: every
  /// package of it can be had, or that would never be paid.
  void CheckCosts() const {
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().entries.contains(table->EntryName())) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      if (&rows.Table() != table) continue;
      for (const TableColumn& column : table->RowType().columns) {
        if (column.check == "price" || column.refers != ResourcePackageTable::s_Table.Name() || !IsCost(column.name) ||
            table->Name() == TaskTable::s_Table.Name()) {
          continue;
        }
        for (const auto& [key, row] : rows.All()) {
          for (const int64_t package : Numbers(row, column.name)) {
            if (const int64_t item = package > 0 ? Missing(package) : 0) {
              throw ContentError(Format("{0}: {1}={2}: the row asks the player to pay {3}", rows.PlaceOf(TidOf(row)),
                                        column.name, package, NoSource(item, "it could never be paid")));
            }
          }
        }
      }
    }
  }

  /// A harvest gives the packages of its plant's fight sprite: with none that holds a stack, it would give nothing.
  void CheckHarvests() const {
    const TableRows& seeds = m_Rows.Of(SeedInfoTable::s_Table.Name());
    const TableRows& plants = m_Rows.Of(FightSpriteTable::s_Table.Name());
    for (const auto& [key, row] : seeds.All()) {
      const int64_t plant = Number(&row, "plant_sprite");
      const Json* sprite = plants.Find(plant);
      const std::vector<int64_t> packages = sprite ? Numbers(*sprite, "package") : std::vector<int64_t>();
      const int64_t crop = Number(&row, "plant_tid");
      const bool givesCrop = std::ranges::any_of(packages, [&](int64_t package) {
        const std::vector<int64_t> items = ItemsOf(package);
        return std::ranges::find(items, crop) != items.end();
      });
      if (crop > 0 && !givesCrop && !packages.empty()) {
        throw ContentError(
            Format("{0}: plant_tid={1}: the crop is the item {1}, which the plot shows, and its harvest "
                   "(the packages of plant_sprite={2}) does not give it",
                   seeds.PlaceOf(TidOf(row)), crop, plant));
      }
      if (std::ranges::any_of(packages, [&](int64_t package) { return !ItemsOf(package).empty(); })) continue;
      throw ContentError(
          Format("{0}: plant_sprite={1}: a harvest gives the packages of the plant's fight sprite, and "
                 "{2}: the crop would ripen and give nothing",
                 seeds.PlaceOf(TidOf(row)), plant, sprite ? "its package holds no item" : "no fight sprite is named"));
    }
  }

  void CheckSeeds() const {
    const TableRows& bars = m_Rows.Of(SeedPacketTable::s_Table.Name());
    for (const auto& [key, row] : bars.All()) {
      for (const int64_t seed : Numbers(row, "seed")) {
        if (!IsHeld(seed) || m_Had.contains(seed)) continue;
        throw ContentError(Format("{0}: seed={1}: the bar offers to sow {2}", bars.PlaceOf(TidOf(row)), seed,
                                  NoSource(seed, "no plot could ever be sown with it")));
      }
    }
  }

  const ContentRows& m_Rows;
  const bool m_HasLanguages;
  const TableRows& m_Packages;
  const TableRows& m_Resources;
  const TableRows& m_Storage;
  std::vector<Source> m_Sources;
  std::set<int64_t> m_Had;
};

}  // namespace

void CheckItemSources(const ContentRows& rows, bool hasLanguages) { ItemSources(rows, hasLanguages).Check(); }

}  // namespace pack
