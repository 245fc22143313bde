#include "pack/kind_rules.h"

#include <set>

#include "base/text/text.h"
#include "pack/flow_steps.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"
#include "rules/table/sprites.schema.h"

namespace pack {
namespace {

/// The item type that a piece of each part of the wardrobe has; a plain skin may be any.
constexpr std::pair<int64_t, int64_t> kSkinTypes[] = {
    {SkinPartCode::SUIT, ResourceTypeCode::SKELETON_SKIN_SUIT},
    {SkinPartCode::HEAD, ResourceTypeCode::SKELETON_SKIN_HEAD},
    {SkinPartCode::BODY, ResourceTypeCode::SKELETON_SKIN_BODY},
    {SkinPartCode::BAG, ResourceTypeCode::SKELETON_SKIN_BAG},
};

/// A row that names the entities that serve it, and the units of which one of their flows must run for that.
struct Served {
  std::string_view table, column, units, what;
};
constexpr Served kServed[] = {
    {"TwResourceConversionTable", "entities", "RESOURCE_CONVERSION_", "trades by an offer"},
    {"TwResourceComposeStaticTable", "entity", "RESOURCE_COMPOSE_STATIC_", "cooks by a formula"},
    {"SeedInfoTable", "entity", "F_PLANTING_", "sows a seed"},
};

class KindRules {
 public:
  KindRules(const ContentRows& rows, const Path& content, std::span<const std::string> assets)
      : m_Rows(rows), m_Content(content), m_Assets(assets), m_Units(rows) {}

  void Check() {
    CheckSeeds();
    CheckFish();
    CheckSkins();
    CheckServed();
    CheckCharacters();
    CheckScenes();
    CheckChapters();
    CheckNames();
    CheckFeeds();
    CheckStages();
  }

 private:
  /// The items that some package holds, with the first package that holds each.
  std::map<int64_t, int64_t> PackedItems() const {
    std::map<int64_t, int64_t> packed;
    for (const auto& [key, row] : m_Rows.Of("ResourcePackageTable").All()) {
      for (const int64_t item : Numbers(row, "resource")) packed.try_emplace(item, TidOf(row));
    }
    return packed;
  }

  /// A seed that a player can hold is sown on a plot, which needs its crop; and the plot offers it on a seed bar.
  void CheckSeeds() {
    const TableRows& resources = m_Rows.Of("ResourceTable");
    const TableRows& seeds = m_Rows.Of("SeedInfoTable");
    std::set<int64_t> offered;
    for (const auto& [key, bar] : m_Rows.Of("SeedPacketTable").All()) {
      for (const int64_t seed : Numbers(bar, "seed")) offered.insert(seed);
    }
    const TableRows& packages = m_Rows.Of("ResourcePackageTable");
    for (const auto& [item, package] : PackedItems()) {
      const Json* row = resources.Find(item);
      if (!row || !Holds(Numbers(*row, "type"), ResourceTypeCode::SEED)) continue;
      if (!seeds.Find(item)) {
        FailAtRow(resources, item,
                  Format("the item is a seed, which the package {0} ({1}) holds, and SeedInfoTable has no row {2}: "
                         "it could not be sown",
                         package, packages.PlaceOf(package), item));
      }
      if (!offered.contains(item)) {
        FailAtRow(seeds, item,
                  Format("the package {0} ({1}) holds the seed, and no SeedPacketTable row's seed lists it: the plot "
                         "offers to sow only what a seed bar lists",
                         package, packages.PlaceOf(package)));
      }
    }
  }

  /// A pool draws a fish to bite, which its tapping challenge catches; the pools of an island go by its tid.
  void CheckFish() {
    const TableRows& challenges = m_Rows.Of("QTEConfigTable");
    const TableRows& pools = m_Rows.Of("FishPoolTable");
    for (const auto& [key, pool] : pools.All()) {
      const std::vector<int64_t> fish = Numbers(pool, "fish"), weights = Numbers(pool, "weight");
      for (size_t i = 0; i < fish.size(); ++i) {
        if (challenges.Find(fish[i]) || (i < weights.size() && weights[i] <= 0)) continue;
        FailAtRow(
            pools, TidOf(pool),
            Format("fish: {0} has no QTEConfigTable row, its tapping challenge, so it would never bite", fish[i]));
      }
    }
    const TableRows& islands = m_Rows.Of("IslandTable");
    const TableRows& waters = m_Rows.Of("IslandFishPoolTable");
    for (const auto& [key, row] : waters.All()) {
      if (islands.Find(TidOf(row))) continue;
      FailAtRow(waters, TidOf(row),
                "the row's tid is the island whose waters it fills, and IslandTable has no such row: nothing would "
                "bite anywhere");
    }
  }

  /// A piece is worn on its part, which its item's type says too, and shows a skin of the player's skeleton.
  void CheckSkins() {
    std::set<std::string, std::less<>> skins;
    for (const std::string& name : m_Assets) {
      if (!name.ends_with(".skeleton")) continue;
      const Json skeleton = Json::Parse(ReadFile(m_Content / name));
      if (const Json* each = skeleton.IsObject() ? skeleton.Find("skins") : nullptr; each && each->IsObject()) {
        for (const auto& [skin, attachments] : each->Members()) skins.insert(skin);
      }
    }
    const TableRows& pieces = m_Rows.Of("SkinStoreTable");
    const TableRows& resources = m_Rows.Of("ResourceTable");
    for (const auto& [key, piece] : pieces.All()) {
      const int64_t tid = TidOf(piece), part = Number(&piece, "skin_part");
      const Json* skin = piece.Find("skin");
      if (skin && skin->IsString() && !skin->String().empty() && !skins.empty() && !skins.contains(skin->String())) {
        FailAtRow(pieces, tid,
                  Format("skin=\"{0}\": no skeleton of the content has a skin of that name, so the piece would show "
                         "nothing; the skins are {1}",
                         skin->String(), Join(std::vector<std::string>(skins.begin(), skins.end()), ", ")));
      }
      const Json* item = resources.Find(tid);
      if (!item) continue;
      const std::vector<int64_t> types = Numbers(*item, "type");
      for (const auto& [otherPart, type] : kSkinTypes) {
        if (otherPart == part || !Holds(types, type)) continue;
        FailAtRow(pieces, tid,
                  Format("skin_part={0}: the item {1} ({2}) is of the type {3}, a piece of another part", part, tid,
                         resources.PlaceOf(tid), type));
      }
    }
  }

  /// What a row asks of an entity, one of the entity's flows does.
  void CheckServed() {
    const TableRows& entities = m_Rows.Of("EntityTable");
    for (const Served& served : kServed) {
      const TableRows& rows = m_Rows.Of(served.table);
      for (const auto& [key, row] : rows.All()) {
        for (const int64_t entity : Numbers(row, served.column)) {
          if (entity <= 0 || m_Units.Runs(entity, served.units)) continue;
          FailAtRow(rows, TidOf(row),
                    Format("{0}={1}: no flow of the entity {1} ({2}) {3}, so the row would never be served",
                           served.column, entity, entities.PlaceOf(entity), served.what));
        }
      }
    }
    const TableRows& works = m_Rows.Of("AutomationTaskFlowTable");
    for (const auto& [key, row] : works.All()) {
      const std::vector<int64_t> kinds = Numbers(row, "entity"), flows = Numbers(row, "flow");
      for (size_t i = 0; i < kinds.size() && i < flows.size(); ++i) {
        const int64_t owner = m_Units.EntityOf(flows[i]);
        if (owner == 0 || owner == kinds[i]) continue;
        FailAtRow(works, TidOf(row),
                  Format("flow: entry {0}, {1}, is a flow of the entity {2}, and the work is for the entity {3}: "
                         "the building would run it on itself, which has no such flow",
                         i + 1, flows[i], owner, kinds[i]));
      }
    }
  }

  /// A character that gives an errand stands somewhere, to be talked to.
  void CheckCharacters() {
    std::set<int64_t> placed;
    for (const auto& [key, row] : m_Rows.Of("SceneSpriteTable").All()) placed.insert(Number(&row, "sprite"));
    const TableRows& sprites = m_Rows.Of("SpriteTable");
    for (const auto& [key, sprite] : sprites.All()) {
      const std::vector<int64_t> errands = Numbers(sprite, "connect_task");
      if (errands.empty() || placed.contains(TidOf(sprite))) continue;
      FailAtRow(sprites, TidOf(sprite),
                Format("connect_task=[{0}]: the character gives an errand, and no SceneSpriteTable row puts it in a "
                       "scene, where a player could talk to it",
                       Join(errands, ", ")));
    }
  }

  /// A scene file is one scene: its marker names one row.
  void CheckScenes() {
    const TableRows& scenes = m_Rows.Of("SceneTable");
    std::map<std::string, int64_t> files;
    for (const auto& [key, row] : scenes.All()) {
      const Json* engine = row.Find("engine");
      if (!engine || !engine->IsString() || engine->String().empty()) continue;
      const auto [first, isNew] = files.try_emplace(engine->String(), TidOf(row));
      if (isNew) continue;
      FailAtRow(scenes, TidOf(row),
                Format("engine=\"{0}\": the scene {1} ({2}) is that file already, whose marker names one of them",
                       engine->String(), first->second, scenes.PlaceOf(first->second)));
    }
  }

  /// A chapter runs while its tasks do; one with none never starts nor ends.
  void CheckChapters() {
    const TableRows& chapters = m_Rows.Of("ChapterInfoTable");
    for (const auto& [key, row] : chapters.All()) {
      if (!Numbers(row, "task_list").empty()) continue;
      FailAtRow(chapters, TidOf(row),
                "task_list: it is empty, and a chapter runs while its tasks do, so it never would");
    }
  }

  /// What a player tells apart by its name has a name of its own: two rows of one table that show one text are a
  /// row copied and left unchanged.
  void CheckNames() {
    for (const std::string_view table : {"ResourceTable", "IslandTable", "SpriteTable", "SeaAreaTable", "TaskTable"}) {
      const TableRows& rows = m_Rows.Of(table);
      std::map<int64_t, int64_t> owners;
      for (const auto& [key, row] : rows.All()) {
        const int64_t name = Number(&row, "name");
        if (name <= 0) continue;
        const auto [first, isNew] = owners.try_emplace(name, TidOf(row));
        if (isNew) continue;
        FailAtRow(rows, TidOf(row),
                  Format("name={0}: the row {1} ({2}) shows that name already, and a player could not tell them apart",
                         name, first->second, rows.PlaceOf(first->second)));
      }
    }
  }

  /// An animal eats feeds of the types that it lists: one that no feed is of would starve.
  void CheckFeeds() {
    std::set<int64_t> fed;
    for (const auto& [key, feed] : m_Rows.Of("FeedInfoTable").All()) fed.insert(Number(&feed, "type"));
    const TableRows& animals = m_Rows.Of("CultivatePrimaryAnimalInfoTable");
    for (const auto& [key, animal] : animals.All()) {
      const std::vector<int64_t> types = Numbers(animal, "eat_feed_type");
      if (types.empty() || std::ranges::any_of(types, [&](int64_t type) { return fed.contains(type); })) continue;
      FailAtRow(animals, TidOf(animal),
                Format("eat_feed_type=[{0}]: no FeedInfoTable row is a feed of those types, so the animal could "
                       "never be fed",
                       Join(types, ", ")));
    }
  }

  /// A crop goes through its stages in the order of PlantLifeCycleTable, from sowing to ripeness.
  void CheckStages() {
    std::map<int64_t, size_t> order;
    for (const auto& [key, stage] : m_Rows.Of("PlantLifeCycleTable").All())
      order.try_emplace(TidOf(stage), order.size());
    const TableRows& seeds = m_Rows.Of("SeedInfoTable");
    for (const auto& [key, seed] : seeds.All()) {
      const std::vector<int64_t> stages = Numbers(seed, "lifecycle");
      for (size_t i = 1; i < stages.size(); ++i) {
        if (!order.contains(stages[i]) || !order.contains(stages[i - 1]) || order[stages[i]] > order[stages[i - 1]]) {
          continue;
        }
        FailAtRow(seeds, TidOf(seed),
                  Format("lifecycle: the stage {0} comes before {1}, which PlantLifeCycleTable puts first: the crop "
                         "would show its stages the wrong way round",
                         stages[i - 1], stages[i]));
      }
    }
  }

  const ContentRows& m_Rows;
  const Path& m_Content;
  std::span<const std::string> m_Assets;
  EntityUnits m_Units;
};

}  // namespace

void CheckKindsAgree(const ContentRows& rows, const Path& content, std::span<const std::string> assets) {
  KindRules(rows, content, assets).Check();
}

}  // namespace pack
