#include "pack/flow_rules.h"

#include <set>

#include "base/text/text.h"
#include "pack/flow_steps.h"
#include "pack/number_rules.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/text.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic.schema.h"

namespace pack {
namespace {

using Unit = tarnwick::table::ComputeUnitCode;

/// The units that run a flow on each entity of UID_LIST, or, given none, make an entity by it.
struct FlowRunner {
  int64_t unit;
  int64_t flowSlot;
  int64_t uidSlot;
};
constexpr FlowRunner kFlowRunners[] = {
    {Unit::EXECUTE_FLOW, Unit::PropertyCode::EXECUTE_FLOW_ID, Unit::InputMemoryCode::EXECUTE_FLOW_UID_LIST},
    {Unit::EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL, Unit::PropertyCode::EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL_ID,
     Unit::InputMemoryCode::EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL_UID_LIST},
    {Unit::EXECUTE_FLOW_FOR_BREAK_AFTER_FAIL, Unit::PropertyCode::EXECUTE_FLOW_FOR_BREAK_AFTER_FAIL_ID,
     Unit::InputMemoryCode::EXECUTE_FLOW_FOR_BREAK_AFTER_FAIL_UID_LIST},
};

/// A property whose value names a row: a step that sets it to a number that its table lacks leaves the player
/// nowhere (an island, a dungeon, an indoor scene) or with a bag of no known step.
struct NamingProperty {
  int64_t property;
  std::string_view table, meaning;
};
const NamingProperty kNamingProperties[] = {
    {rules::logic::DynamicPropertyCode::G_DUNGEON, "DungeonTable", "the dungeon that the player is in"},
    {rules::logic::DynamicPropertyCode::G_INDOOR_SCENE_TID, "SceneTable", "the indoor scene that the player is in"},
    {rules::logic::DynamicPropertyCode::G_CAPACITY_FOR_BAG, "BagCapacityTable", "the step of the player's bag"},
};

/// The name of a code's constant of that value, as "67 (UPGRADE_ENTITY_COUNT_LIMIT)"; its number where it has none.
std::string CodeName(std::string_view codes, int64_t value) {
  for (const CodeClass* each : CodeClass::All()) {
    if (!each->name.ends_with(codes)) continue;
    for (const NamedNumber& constant : each->constants) {
      if (constant.value == value) return Format("{0} ({1})", value, constant.name);
    }
  }
  return ToText(value);
}

class FlowRules {
 public:
  FlowRules(const ContentRows& rows, const Path& content)
      : m_Rows(rows),
        m_Content(content),
        m_Flows(rows.Of(EntityFlowTable::s_Table.Name())),
        m_Entities(rows.Of(EntityTable::s_Table.Name())) {}

  void CheckSteps() {
    const TableRows& islands = m_Rows.Of(IslandTable::s_Table.Name());
    for (const auto& [key, flow] : m_Flows.All()) {
      const int64_t tid = TidOf(flow);
      EachStepOf(flow, [&](const Json& step) {
        const int64_t unit = Number(&step, "computeUnitTid");
        CheckSlotsInStep(flow, step, unit);
        CheckStaticValues(flow, step, unit);
        for (const int64_t island : IslandsSetBy(flow, step)) {
          if (island <= 0 || islands.Find(island)) continue;
          throw ContentError(
              Format("{0}: flow {1}: a step puts the player on the island {2}, and IslandTable has no "
                     "row {2}: the player would stand nowhere",
                     m_Flows.PlaceOf(tid), NameOf(flow), island));
        }
        for (const NamingProperty& naming : kNamingProperties) {
          for (const int64_t value : SetBy(flow, step, naming.property)) {
            if (value <= 0 || m_Rows.Of(naming.table).Find(value)) continue;
            throw ContentError(Format(
                "{0}: flow {1}: a step sets {2} to {3}, and {4} has no row {3}: it is {5}", m_Flows.PlaceOf(tid),
                NameOf(flow), CodeName("DynamicPropertyCode", naming.property), value, naming.table, naming.meaning));
          }
        }
        CheckShipSpeed(flow, step, unit);
        CheckWaterNeeds(flow, step, unit);
        for (const int64_t connector :
             SetBy(flow, step, rules::logic::DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID)) {
          CheckDock(flow, connector);
        }
        for (const FlowRunner& runner : kFlowRunners) {
          if (runner.unit != unit || Fed(step, runner.uidSlot)) continue;
          for (const int64_t named : StaticNumbers(flow, step, runner.flowSlot)) {
            const Json* target = m_Flows.Find(named);
            if (!target || MakesAnEntity(*target)) continue;
            throw ContentError(Format(
                "{0}: flow {1}: a step runs the flow {2} with no UID_LIST, so on no entity: it makes a new one by "
                "that flow, and {2} makes none (it has no UPGRADE). Give it UID_LIST, the entities to run it on, "
                "such as UID_LIST=self",
                m_Flows.PlaceOf(tid), NameOf(flow), NameOf(*target)));
          }
        }
      });
    }
  }

  /// The speed of a voyage is the drive speed of the main ship that F_SHIP_TID of an entity of SHIP_ENTITY_TID's
  /// kind names: a kind whose flows put no main ship there gives no speed, and no voyage could be set.
  void CheckShipSpeed(const Json& flow, const Json& step, int64_t unit) const {
    using Game = rules::logic::ComputeUnitCode;
    if (unit != Game::F_BASE_GET_DRIVE_SPEED) return;
    const TableRows& ships = m_Rows.Of(ShipMainInfoTable::s_Table.Name());
    for (const int64_t kind : StaticNumbers(flow, step, Game::PropertyCode::F_BASE_GET_DRIVE_SPEED_SHIP_ENTITY_TID)) {
      bool shipped = false;
      for (const auto& [key, other] : m_Flows.All()) {
        if (Number(&other, "entityTid") != kind) continue;
        EachStepOf(other, [&](const Json& each) {
          for (const int64_t ship : SetBy(other, each, rules::logic::DynamicPropertyCode::F_SHIP_TID)) {
            shipped |= ships.Find(ship) != nullptr;
          }
        });
      }
      if (shipped) continue;
      throw ContentError(
          Format("{0}: flow {1}: a step F_BASE_GET_DRIVE_SPEED reads the ship of the entities of kind {2} "
                 "(SHIP_ENTITY_TID), and no flow of that kind sets F_SHIP_TID to a ShipMainInfoTable row: the voyage "
                 "would have no speed",
                 m_Flows.PlaceOf(TidOf(flow)), NameOf(flow), kind));
    }
  }

  /// A crop grows while its plot holds the water that it needs (`water_need` of SeedWaterInfoTable), and a plot holds
  /// at most MAX_WATER of its watering step: a seed of that field that needs more would never grow.
  void CheckWaterNeeds(const Json& flow, const Json& step, int64_t unit) const {
    using Game = rules::logic::ComputeUnitCode;
    if (unit != Game::F_PLANTING_ADD_WATER) return;
    const int64_t field = Number(&flow, "entityTid");
    const TableRows& needs = m_Rows.Of("SeedWaterInfoTable");
    for (const int64_t most : StaticNumbers(flow, step, Game::PropertyCode::F_PLANTING_ADD_WATER_MAX_WATER)) {
      for (const auto& [key, seed] : m_Rows.Of("SeedInfoTable").All()) {
        if (!Holds(Numbers(seed, "entity"), field)) continue;
        const int64_t need = Number(needs.Find(TidOf(seed)), "water_need");
        if (need <= most) continue;
        throw ContentError(Format(
            "{0}: SeedWaterInfoTable row {1}: water_need={2}: the seed is sown on {3}, whose flow {4} waters a plot "
            "to at most MAX_WATER={5} ({6}): it would never have the water that it needs to grow",
            needs.PlaceOf(TidOf(seed)), TidOf(seed), need, field, NameOf(flow), most, m_Flows.PlaceOf(TidOf(flow))));
      }
    }
  }

  /// A module is shown docked at the connector of the main ship that F_MAIN_SHIP_CONNECTOR_TID names: the main
  /// ship's display holds the connectors of the rows whose ship is it. One of another ship, or of none, docks it
  /// nowhere, and it stands at the display's origin.
  void CheckDock(const Json& flow, int64_t connector) const {
    if (connector <= 0) return;
    const Json* row = m_Rows.Of(ShipConnectorInfoTable::s_Table.Name()).Find(connector);
    const int64_t ship = Number(row, "ship");
    if (row && m_Rows.Of(ShipMainInfoTable::s_Table.Name()).Find(ship)) return;
    throw ContentError(Format(
        "{0}: flow {1}: a step docks a ship part at the connector {2} (F_MAIN_SHIP_CONNECTOR_TID), {3}: the part "
        "would be shown at no connector of the main ship",
        m_Flows.PlaceOf(TidOf(flow)), NameOf(flow), connector,
        row ? Format("which belongs to the ship {0} ({1}), and that is no main ship of ShipMainInfoTable", ship,
                     m_Rows.Of(ShipConnectorInfoTable::s_Table.Name()).PlaceOf(connector))
            : std::string("and ShipConnectorInfoTable has no row of it")));
  }

  /// An error's text shows when a step of its flow fails with it: an error that the flow's steps, and those of the
  /// flows that they run, cannot raise would never show. An error's id is its unit's tid and its own number below 64.
  void CheckErrorTexts() {
    const TableRows& errors = m_Rows.Of(TwErrorTable::s_Table.Name());
    for (const auto& [key, row] : errors.All()) {
      const int64_t error = Number(&row, "error"), unit = error - error % 64;
      const Json* flow = m_Flows.Find(Number(&row, "flow"));
      if (!flow || unit <= 0) continue;
      std::set<int64_t> visited;
      if (Runs(*flow, unit, visited)) continue;
      throw ContentError(
          Format("{0}: TwErrorTable row {1}: error={2}: {3} fails with it, and the flow {4} runs no {3}: "
                 "its text would never show",
                 errors.PlaceOf(TidOf(row)), TidOf(row), CodeName("ErrorCode", error),
                 CodeName("ComputeUnitCode", unit), NameOf(*flow)));
    }
  }

  /// A flow that a scene runs, as a ferry's button, sends the player elsewhere than to the island of the scene.
  void CheckScene(const std::string& file, const Json& root) {
    const std::function<void(const Json&)> sprites = [&](const Json& value) {
      for (const Json& item : value.IsArray() ? value.Items() : std::span<const Json>()) sprites(item);
      if (!value.IsObject()) return;
      for (const auto& [key, member] : value.Members()) {
        if (key == "spriteId") {
          if (const std::optional<int64_t> sprite = Named(member)) m_SpritesInFile[file].insert(*sprite);
        }
        sprites(member);
      }
    };
    sprites(root);
    std::vector<int64_t> own;
    for (const auto& [key, scene] : m_Rows.Of(SceneTable::s_Table.Name()).All()) {
      const Json* engine = scene.Find("engine");
      if (!engine || !engine->IsString() || engine->String() != file) continue;
      for (const int64_t island : IslandsOfScene(TidOf(scene))) own.push_back(island);
    }
    if (own.empty()) return;
    const std::function<void(const Json&)> walk = [&](const Json& value) {
      if (value.IsArray()) {
        for (const Json& item : value.Items()) walk(item);
      }
      if (!value.IsObject()) return;
      for (const auto& [key, member] : value.Members()) {
        if (key == "flowTid") CheckSceneFlow(file, member, own);
        if (key == "flowTid") m_SceneFlows.push_back({file, Named(member), own});
        walk(member);
      }
    };
    walk(root);
  }

  /// Where a player can be. The scene manager shows the dungeon that G_DUNGEON names, else the indoor scene of
  /// G_INDOOR_SCENE_TID, else the ship while aboard, else the scene of the island of G_ISLAND. So a player can be
  /// aboard from the start; on an island that a step puts the player on (the start, a ferry, a voyage's end) or that
  /// a sea area lists, where the sea map sails; in a dungeon that a flow enters or a sea area lists; in an indoor
  /// scene that a step sets; and in the children of each. The guide and opening scenes are the scene manager's own.
  /// Content that stands in a scene outside of these, a sprite or a story point, would never be met.
  void CheckReach() {
    const TableRows& scenes = m_Rows.Of(SceneTable::s_Table.Name());
    const TableRows& islands = m_Rows.Of(IslandTable::s_Table.Name());
    const TableRows& dungeons = m_Rows.Of(DungeonTable::s_Table.Name());
    // How each scene is reached, said in the author's words for the scenes that are not.
    std::set<int64_t> reached{SceneCode::SHIP, SceneCode::GUID, SceneCode::FIRST, SceneCode::SECOND};
    std::set<int64_t> reachedIslands;
    std::map<int64_t, int64_t> enteredBy;  // dungeon -> a flow that enters it
    for (const auto& [key, flow] : m_Flows.All()) {
      bool entersDungeon = false;
      std::vector<int64_t> statics;
      EachStepOf(flow, [&](const Json& step) {
        const int64_t unit = Number(&step, "computeUnitTid");
        for (const int64_t island : IslandsSetBy(flow, step)) reachedIslands.insert(island);
        for (const int64_t indoor : SetBy(flow, step, rules::logic::DynamicPropertyCode::G_INDOOR_SCENE_TID)) {
          reached.insert(indoor);
        }
        entersDungeon |= unit == rules::logic::ComputeUnitCode::F_DUNGEON_SCENE_RESET ||
                         unit == rules::logic::ComputeUnitCode::F_DUNGEON_LIMIT_CHECK;
        if (unit == Unit::STATIC_PROPERTY_FOR_INT64) {
          std::ranges::copy(StaticNumbers(flow, step, Unit::PropertyCode::STATIC_PROPERTY_FOR_INT64_INT64),
                            std::back_inserter(statics));
        }
      });
      for (const int64_t dungeon : entersDungeon ? statics : std::vector<int64_t>()) {
        if (dungeons.Find(dungeon)) enteredBy.emplace(dungeon, TidOf(flow));
      }
    }
    for (const auto& [key, area] : m_Rows.Of(SeaAreaTable::s_Table.Name()).All()) {
      for (const int64_t island : Numbers(area, "islands")) reachedIslands.insert(island);
      for (const int64_t dungeon : Numbers(area, "dungeons")) enteredBy.emplace(dungeon, 0);
    }
    for (const int64_t island : reachedIslands) reached.insert(Number(islands.Find(island), "scene"));
    for (const auto& [dungeon, flow] : enteredBy) reached.insert(Number(dungeons.Find(dungeon), "scene"));
    for (std::vector<int64_t> next(reached.begin(), reached.end()); !next.empty();) {
      const int64_t scene = next.back();
      next.pop_back();
      for (const int64_t child :
           scenes.Find(scene) ? Numbers(*scenes.Find(scene), "children") : std::vector<int64_t>()) {
        if (reached.insert(child).second) next.push_back(child);
      }
    }
    const auto unreached = [&](int64_t scene) {
      return Format(
          "no flow leads to the scene {0}: no island that a step or a sea area reaches has it as its scene, "
          "no dungeon that a flow enters has it, no step sets it as G_INDOOR_SCENE_TID, and no scene that "
          "is reached has it as a child",
          scene);
    };
    const TableRows& sprites = m_Rows.Of(SceneSpriteTable::s_Table.Name());
    for (const auto& [key, row] : sprites.All()) {
      const int64_t scene = Number(&row, "scene");
      if (scene == 0 || !scenes.Find(scene) || reached.contains(scene)) continue;
      throw ContentError(
          Format("{0}: SceneSpriteTable row {1}: scene={2}: {3}, so the sprite would stand where no "
                 "player comes",
                 sprites.PlaceOf(TidOf(row)), TidOf(row), scene, unreached(scene)));
    }
    const TableRows& stories = m_Rows.Of(StoryTable::s_Table.Name());
    for (const auto& [key, row] : stories.All()) {
      const Json* chains = row.Find("nodes");
      for (const Json& chain : chains && chains->IsArray() ? chains->Items() : std::span<const Json>()) {
        for (const Json& node : chain.IsArray() ? chain.Items() : std::span<const Json>()) {
          const Json* parameters = node.Find("parameters");
          const Json* value = parameters && parameters->IsObject() ? parameters->Find("scene") : nullptr;
          const std::optional<int64_t> scene = value && value->IsString() ? ParseInt64(value->String()) : std::nullopt;
          if (!scene || *scene <= 0 || reached.contains(*scene)) continue;
          const Json* type = node.Find("customType");
          throw ContentError(
              Format("{0}: StoryTable row {1}: {2} scene={3}: {4}, so the story would wait at this "
                     "point for ever",
                     stories.PlaceOf(TidOf(row)), TidOf(row), type && type->IsString() ? type->String() : "a point",
                     *scene, unreached(*scene)));
        }
      }
    }
    // A point that moves or shows a character in a scene finds it among the sprites there, and does nothing where
    // none is: the scene's file or a SceneSpriteTable row must put it there.
    std::map<int64_t, std::set<int64_t>> standing;  // scene -> sprites
    for (const auto& [key, row] : sprites.All()) standing[Number(&row, "scene")].insert(Number(&row, "sprite"));
    for (const auto& [key, scene] : scenes.All()) {
      const Json* engine = scene.Find("engine");
      const auto found = engine && engine->IsString() ? m_SpritesInFile.find(engine->String()) : m_SpritesInFile.end();
      if (found != m_SpritesInFile.end()) standing[TidOf(scene)].insert(found->second.begin(), found->second.end());
    }
    for (const auto& [key, row] : stories.All()) {
      const Json* chains = row.Find("nodes");
      for (const Json& chain : chains && chains->IsArray() ? chains->Items() : std::span<const Json>()) {
        for (const Json& node : chain.IsArray() ? chain.Items() : std::span<const Json>()) {
          const Json* parameters = node.Find("parameters");
          if (!parameters || !parameters->IsObject()) continue;
          const Json* sceneText = parameters->Find("scene");
          const Json* npcText = parameters->Find("npc");
          const std::optional<int64_t> scene =
              sceneText && sceneText->IsString() ? ParseInt64(sceneText->String()) : std::nullopt;
          const std::optional<int64_t> npc =
              npcText && npcText->IsString() ? ParseInt64(npcText->String()) : std::nullopt;
          if (!scene || !npc || *scene <= 0 || *npc <= 0 || standing[*scene].contains(*npc)) continue;
          const Json* type = node.Find("customType");
          throw ContentError(
              Format("{0}: StoryTable row {1}: {2} npc={3} scene={4}: no sprite of the character {3} "
                     "stands in the scene {4} (neither its file nor a SceneSpriteTable row puts one "
                     "there), so the point would find nobody and do nothing",
                     stories.PlaceOf(TidOf(row)), TidOf(row), type && type->IsString() ? type->String() : "a point",
                     *npc, *scene));
        }
      }
    }
    // A dungeon's way in stands in the scenes that run the flow that enters it: the dungeon's island is theirs.
    for (const SceneFlow& named : m_SceneFlows) {
      if (!named.flow || named.islands.empty()) continue;
      for (const auto& [dungeon, flow] : enteredBy) {
        const Json* row = dungeons.Find(dungeon);
        const int64_t island = Number(row, "island");
        if (flow != *named.flow || island <= 0 || std::ranges::find(named.islands, island) != named.islands.end()) {
          continue;
        }
        throw ContentError(
            Format("{0}: DungeonTable row {1}: island={2}: the dungeon is entered by the flow {3}, "
                   "which \"{4}\" runs, a scene of the island {5}: the dungeon lies below that island",
                   dungeons.PlaceOf(dungeon), dungeon, island, NameOf(*m_Flows.Find(flow)), named.file,
                   Join(named.islands, ", ")));
      }
    }
  }

 private:
  struct SceneFlow {
    std::string file;
    std::optional<int64_t> flow;
    std::vector<int64_t> islands;
  };

  std::optional<int64_t> Named(const Json& named) const {
    return named.IsInteger() ? std::optional(named.Int64()) : named.IsString() ? Names(named.String()) : std::nullopt;
  }

  /// The islands of a scene: those that its row lists, and those whose row names it.
  std::vector<int64_t> IslandsOfScene(int64_t scene) const {
    std::vector<int64_t> islands;
    if (const Json* row = m_Rows.Of(SceneTable::s_Table.Name()).Find(scene)) islands = Numbers(*row, "island");
    for (const auto& [key, island] : m_Rows.Of(IslandTable::s_Table.Name()).All()) {
      if (Number(&island, "scene") == scene && std::ranges::find(islands, TidOf(island)) == islands.end()) {
        islands.push_back(TidOf(island));
      }
    }
    return islands;
  }

  void CheckSceneFlow(const std::string& file, const Json& named, std::span<const int64_t> own) {
    const std::optional<int64_t> tid = Named(named);
    const Json* flow = tid ? m_Flows.Find(*tid) : nullptr;
    if (!flow) return;  // the check of the scene's fields says so
    EachStepOf(*flow, [&](const Json& step) {
      for (const int64_t island : IslandsSetBy(*flow, step)) {
        if (std::ranges::find(own, island) == own.end()) continue;
        throw ContentError(
            Format("{0}:{1}: flowTid: the flow {2} puts the player on the island {3}, which is this scene's own "
                   "(SceneTable, engine=\"{4}\"): it would leave for where the player stands",
                   m_Content / file, named.Line(), NameOf(*flow), island, file));
      }
    });
  }

  /// The islands that a step puts the player on, by setting G_ISLAND to them; none for another step.
  std::vector<int64_t> IslandsSetBy(const Json& flow, const Json& step) const {
    return SetBy(flow, step, rules::logic::DynamicPropertyCode::G_ISLAND);
  }

  /// The values that a step sets the number `code` to; none for another step.
  std::vector<int64_t> SetBy(const Json& flow, const Json& step, int64_t code) const {
    if (Number(&step, "computeUnitTid") != Unit::HANDLE_VALUE_INT64_SETTING) return {};
    const Json* properties = step.Find("dynamicPropertyMap");
    bool sets = false;
    for (const auto& [unitProperty, property] : properties ? properties->Members() : Json::Object()) {
      sets |= property.IsInteger() && property.Int64() == code;
    }
    return sets ? StaticNumbers(flow, step, Unit::PropertyCode::HANDLE_VALUE_INT64_SETTING_VALUE)
                : std::vector<int64_t>();
  }

  std::optional<int64_t> Names(const std::string& name) const {
    const auto found = m_Rows.Compiled().names.find(name);
    return found == m_Rows.Compiled().names.end() ? std::nullopt : std::optional(found->second);
  }

  /// A unit reads the entries of its static slots X_TID and X_COUNT together, entry by entry (RESOURCE_TID and
  /// RESOURCE_COUNT), so that a step gives as many of the one as of the other.
  void CheckSlotsInStep(const Json& flow, const Json& step, int64_t unit) const {
    const std::vector<const NamedNumber*> slots = StaticSlotsOf(unit);
    for (const NamedNumber* ids : slots) {
      if (!ids->name.ends_with("_TID")) continue;
      const std::string counted = Format("{0}_COUNT", ids->name.substr(0, ids->name.size() - 4));
      const auto counts = std::ranges::find_if(slots, [&](const NamedNumber* slot) { return slot->name == counted; });
      if (counts == slots.end()) continue;
      const std::optional<size_t> idCount = StaticCount(flow, step, ids->value);
      const std::optional<size_t> countCount = StaticCount(flow, step, (*counts)->value);
      if (!idCount || !countCount || *idCount == *countCount) continue;
      throw ContentError(Format(
          "{0}: flow {1}: a step gives {2} {3} and {4} {5}: its unit reads them together, one of "
          "each for each entry",
          m_Flows.PlaceOf(TidOf(flow)), NameOf(flow), *idCount, SlotName(*ids), *countCount, SlotName(**counts)));
    }
  }

  /// What a unit's schema says of a static slot holds of every value that a step gives it, in every variant of the
  /// flow's entity and whether written in the step or as a static of the entity: a number within its `range=`, and
  /// a row of the table that it names. A slot that a static of the entity fills is not looked up where the flow is
  /// written, so this is where such a value is checked.
  void CheckStaticValues(const Json& flow, const Json& step, int64_t unit) const {
    for (const NamedNumber* slot : StaticSlotsOf(unit)) {
      if (slot->range.empty() && slot->refers.empty()) continue;
      const std::optional<Range> range = slot->range.empty() ? std::nullopt : std::optional(Range::Of(slot->range));
      for (const std::string& text : StaticTextsOf(m_Entities, flow, step, slot->value)) {
        const std::optional<double> number = ParseDouble(text);
        std::string why;
        if (!number) {
          why = "which is no number";
        } else if (range && !range->Holds(*number)) {
          why = Format("and it is {0}", range->Said());
        } else if (!slot->refers.empty() && *number > 0 && !m_Rows.Of(slot->refers).Find(int64_t(*number))) {
          why = Format("and it names a row of {0}, which has no row {1}", slot->refers, text);
        } else {
          continue;
        }
        throw ContentError(Format("{0}: flow {1}: a step {2} gives {3}={4}, {5}", m_Flows.PlaceOf(TidOf(flow)),
                                  NameOf(flow), UnitName(unit), SlotName(*slot), text, why));
      }
    }
  }

  /// RESOURCE_TID, of the constant RESOURCE_CHECK_LIMIT_BY_TID_COUNT_RESOURCE_TID: the slot's own name, after the
  /// unit's.
  static std::string_view SlotName(const NamedNumber& slot) {
    const std::string_view unit = UnitName(slot.unit);
    if (!unit.empty() && slot.name.starts_with(unit) && slot.name.size() > unit.size() + 1) {
      return slot.name.substr(unit.size() + 1);
    }
    return slot.name;
  }

  /// The unit's constant, of whichever schema declares it; empty for a unit of none.
  static std::string_view UnitName(int64_t unit) {
    for (const CodeClass* codes : CodeClass::All()) {
      if (codes->name != "ComputeUnitCode") continue;
      for (const NamedNumber& each : codes->constants) {
        if (each.value == unit) return each.name;
      }
    }
    return {};
  }

  static std::vector<const NamedNumber*> StaticSlotsOf(int64_t unit) {
    std::vector<const NamedNumber*> slots;
    for (const CodeClass* codes : CodeClass::All()) {
      if (!codes->name.ends_with("ComputeUnitCode.PropertyCode")) continue;
      for (const NamedNumber& slot : codes->constants) {
        if (slot.unit == unit) slots.push_back(&slot);
      }
    }
    return slots;
  }

  /// How many values a step's static slot holds, by the texts that its entity keeps for it; none where it is not
  /// given. Of the first variant that gives it.
  std::optional<size_t> StaticCount(const Json& flow, const Json& step, int64_t slot) const {
    const Json* statics = step.Find("staticPropertyMap");
    const Json* property = statics && statics->IsObject() ? statics->Find(ToText(slot)) : nullptr;
    const Json* entity = m_Entities.Find(Number(&flow, "entityTid"));
    if (!property || !property->IsInteger() || !entity) return std::nullopt;
    const Json* groups = entity->Find("entities");
    for (const Json& group : groups && groups->IsArray() ? groups->Items() : std::span<const Json>()) {
      for (const Json& variant : group.IsArray() ? group.Items() : std::span<const Json>()) {
        const Json* values = variant.Find("staticPropertyMap");
        const Json* texts = values && values->IsObject() ? values->Find(ToText(property->Int64())) : nullptr;
        if (texts && texts->IsArray()) return texts->Items().size();
      }
    }
    return std::nullopt;
  }

  /// Whether the flow, or one that it runs, has a step of the unit.
  bool Runs(const Json& flow, int64_t unit, std::set<int64_t>& visited) const {
    if (!visited.insert(TidOf(flow)).second) return false;
    bool runs = false;
    EachStepOf(flow, [&](const Json& step) {
      const int64_t each = Number(&step, "computeUnitTid");
      runs |= each == unit;
      for (const FlowRunner& runner : kFlowRunners) {
        if (runner.unit != each) continue;
        for (const int64_t named : StaticNumbers(flow, step, runner.flowSlot)) {
          if (const Json* nested = m_Flows.Find(named); nested && !runs) runs = Runs(*nested, unit, visited);
        }
      }
    });
    return runs;
  }

  static bool Fed(const Json& step, int64_t slot) {
    const Json* inputs = step.Find("memoryPropertyMap");
    return inputs && inputs->IsObject() && inputs->Find(ToText(slot));
  }

  static bool MakesAnEntity(const Json& flow) {
    bool upgrades = false;
    EachStepOf(flow, [&](const Json& step) { upgrades |= Number(&step, "computeUnitTid") == Unit::UPGRADE; });
    return upgrades;
  }

  /// The numbers of a step's static slot, in every variant of the flow's entity, which holds them.
  std::vector<int64_t> StaticNumbers(const Json& flow, const Json& step, int64_t slot) const {
    std::vector<int64_t> numbers;
    for (const std::string& text : StaticTextsOf(m_Entities, flow, step, slot)) {
      const std::optional<int64_t> number = ParseInt64(text);
      if (number && std::ranges::find(numbers, *number) == numbers.end()) numbers.push_back(*number);
    }
    return numbers;
  }

  /// "Entity.Flow", as the content names it.
  std::string NameOf(const Json& flow) const {
    const Json* entity = m_Entities.Find(Number(&flow, "entityTid"));
    const Json* entityName = entity ? entity->Find("name") : nullptr;
    std::string flowName;
    const Json* groups = flow.Find("flows");
    if (groups && groups->IsArray() && !groups->Items().empty() && groups->Items().front().IsArray() &&
        !groups->Items().front().Items().empty()) {
      const Json* name = groups->Items().front().Items().front().Find("name");
      if (name && name->IsString()) flowName = name->String();
    }
    if (flowName.empty()) return ToText(TidOf(flow));
    return entityName && entityName->IsString() ? Format("{0}.{1}", entityName->String(), flowName) : flowName;
  }

  const ContentRows& m_Rows;
  const Path& m_Content;
  const TableRows& m_Flows;
  const TableRows& m_Entities;
  std::vector<SceneFlow> m_SceneFlows;
  std::map<std::string, std::set<int64_t>> m_SpritesInFile;  // scene file -> the sprites that it places
};

}  // namespace

void CheckFlowMeanings(const ContentRows& rows, const Path& content, std::span<const std::string> assets) {
  FlowRules rules(rows, content);
  rules.CheckSteps();
  rules.CheckErrorTexts();
  for (const std::string& file : assets) {
    if (!file.ends_with(".scene") && !file.ends_with(".template")) continue;
    std::optional<Json> root;
    try {
      root = Json::Parse(ReadFile(content / file));
    } catch (const ContentError&) {
      continue;  // the reading of the scenes says what is wrong with it
    }
    rules.CheckScene(file, *root);
  }
  rules.CheckReach();
}

}  // namespace pack
