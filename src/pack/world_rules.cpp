#include "pack/world_rules.h"

#include <set>

#include "base/text/text.h"
#include "project/bound/story/story_points.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace pack {
namespace {

/// A sprite that a scene's file places at a uid, where the scene loads it.
struct PlacedSprite {
  int64_t sprite = 0;
  int64_t uid = 0;
  std::optional<int64_t> resource;  // a pickup point's `resourceTid`
  std::string place;                // "file:line" of its component
  std::string component;
};

std::optional<int64_t> StoryParameter(const Json& node, std::string_view name) {
  const Json* parameters = node.Find("parameters");
  const Json* value = parameters && parameters->IsObject() ? parameters->Find(name) : nullptr;
  return value && value->IsString() ? ParseInt64(value->String()) : std::nullopt;
}

bool IsPoint(const Json& node, const TypeInfo& kind) {
  const Json* name = node.Find("customType");
  return name && name->IsString() && name->String() == kind.FullName();
}

class WorldRules {
 public:
  WorldRules(const ContentRows& rows, const Path& content, std::span<const std::string> assets)
      : m_Rows(rows),
        m_Content(content),
        m_Assets(assets.begin(), assets.end()),
        m_Scenes(rows.Of(SceneTable::s_Table.Name())),
        m_Islands(rows.Of(IslandTable::s_Table.Name())),
        m_Tasks(rows.Of(TaskTable::s_Table.Name())) {
    ReadSceneFiles();
  }

  /// The server knows a scene's sprites by the rows of SceneSpriteTable, the client by the objects of the scene's
  /// file: each uid is one sprite, the same in both.
  void CheckPlacedSprites() {
    const TableRows& rows = m_Rows.Of(SceneSpriteTable::s_Table.Name());
    std::set<std::pair<int64_t, int64_t>> listed;
    for (const auto& [key, row] : rows.All()) {
      const int64_t tid = TidOf(row), scene = Number(&row, "scene"), uid = Number(&row, "uid");
      listed.emplace(scene, uid);
      const auto file = m_FileOfScene.find(scene);
      if (uid < 1 || file == m_FileOfScene.end()) continue;
      const auto fail = [&](const std::string& why) {
        throw ContentError(Format("{0}: SceneSpriteTable row {1}: {2}", rows.PlaceOf(tid), tid, why));
      };
      const PlacedSprite* placed = Find(scene, uid);
      if (!placed) {
        fail(
            Format("uid={0}: the file of the scene {1}, \"{2}\", places no sprite of uidInScene {0}, so the server "
                   "would count a sprite there that no player meets",
                   uid, scene, file->second));
      }
      const int64_t sprite = Number(&row, "sprite"), resource = Number(&row, "resource");
      if (sprite > 0 && placed->sprite > 0 && sprite != placed->sprite) {
        fail(
            Format("sprite={0}: the scene {1} shows the sprite {2} at uid {3} ({4}, {5}), and the server would take "
                   "it for {0}",
                   sprite, scene, placed->sprite, uid, placed->place, placed->component));
      }
      if (resource > 0 && placed->resource && *placed->resource > 0 && *placed->resource != resource) {
        fail(Format("resource={0}: the pickup point of uid {1} shows the item {2} ({3}), and the server would pay {0}",
                    resource, uid, *placed->resource, placed->place));
      }
    }
    for (const auto& [scene, sprites] : m_Placed) {
      std::set<int64_t> seen;
      for (const PlacedSprite& placed : sprites) {
        if (!seen.insert(placed.uid).second) {
          throw ContentError(
              Format("{0}: {1} uidInScene={2}: another sprite of the scene {3} has that uid already, "
                     "and the server and the saves would take the two for one",
                     placed.place, placed.component, placed.uid, scene));
        }
        if (listed.contains({scene, placed.uid})) continue;
        throw ContentError(
            Format("{0}: {1} uidInScene={2}: no SceneSpriteTable row puts a sprite of uid {2} in the "
                   "scene {3}, so the server would not know what the player meets there: give it "
                   "the row  scene={3} sprite={4} uid={2}",
                   placed.place, placed.component, placed.uid, scene, placed.sprite));
      }
    }
  }

  /// An island opens once its `condition` task is done. A task that needs the island before it is over (its story
  /// waits there, or its character stands only there) would wait for ever where that condition comes only after it.
  void CheckIslandConditions() {
    const TableRows& stories = m_Rows.Of(StoryTable::s_Table.Name());
    for (const auto& [key, row] : stories.All()) {
      const Json* chains = row.Find("nodes");
      for (const Json& chain : chains && chains->IsArray() ? chains->Items() : std::span<const Json>()) {
        // A point tests the task of a task-child point just before it, else the story's.
        int64_t tested = TidOf(row);
        for (const Json& node : chain.IsArray() ? chain.Items() : std::span<const Json>()) {
          const int64_t own = std::exchange(tested, TidOf(row));
          if (IsPoint(node, TypeOf<StoryPointTaskChild>()) || IsPoint(node, TypeOf<StoryPointTaskStoragePoint>())) {
            tested = StoryParameter(node, "taskId").value_or(TidOf(row));
            continue;
          }
          const std::optional<int64_t> scene = StoryParameter(node, "scene");
          const int64_t state = StoryParameter(node, "taskState").value_or(0);
          const bool beforeOver = state == static_cast<int64_t>(StoryPointTaskState::TaskState::NotStart) ||
                                  state == static_cast<int64_t>(StoryPointTaskState::TaskState::Start);
          if (!IsPoint(node, TypeOf<StoryPointTaskState>()) || !scene || *scene <= 0 || !beforeOver) continue;
          if (const Json* island = ClosedFor(*scene, own)) {
            FailCondition(*island, own,
                          Format("whose story waits for the player in the scene {0} before it is over (StoryTable "
                                 "row {1}, {2})",
                                 *scene, TidOf(row), stories.PlaceOf(TidOf(row))));
          }
        }
      }
    }
    const TableRows& connected = m_Rows.Of(TaskConnectedSpriteTable::s_Table.Name());
    for (const auto& [key, row] : connected.All()) {
      for (const std::string_view column : {"sprite_client", "sprite_delivery"}) {
        const int64_t sprite = Number(&row, column), task = TidOf(row);
        const std::set<int64_t> scenes = ScenesOf(sprite);
        if (sprite <= 0 || scenes.empty()) continue;
        const Json* island = nullptr;
        for (const int64_t scene : scenes) {
          island = ClosedFor(scene, task);
          if (!island) break;
        }
        if (!island) continue;
        FailCondition(*island, task,
                      Format("whose character {0} ({1}, {2}) stands only there: the task could never be {3}", sprite,
                             column, connected.PlaceOf(task), column == "sprite_client" ? "given" : "handed in"));
      }
    }
  }

 private:
  void FailCondition(const Json& island, int64_t task, const std::string& need) const {
    const int64_t condition = Number(&island, "condition");
    throw ContentError(
        Format("{0}: IslandTable row {1}: condition={2}: the island opens once the task {2} is done, which comes "
               "only after the task {3} ({4}), {5}",
               m_Islands.PlaceOf(TidOf(island)), TidOf(island), condition, task, m_Tasks.PlaceOf(task), need));
  }

  /// The island that keeps the scene closed while the task is not over: one of the scene's islands, where all of them
  /// open only after it. None for a scene that is on no island, as the ship.
  const Json* ClosedFor(int64_t scene, int64_t task) {
    const auto islands = m_IslandsOfScene.find(scene);
    if (islands == m_IslandsOfScene.end() || islands->second.empty()) return nullptr;
    const Json* closed = nullptr;
    for (const int64_t tid : islands->second) {
      const Json* island = m_Islands.Find(tid);
      const int64_t condition = Number(island, "condition");
      if (!island || condition <= 0 || condition == task || !After(task).contains(condition)) return nullptr;
      closed = closed ? closed : island;
    }
    return closed;
  }

  /// The tasks that can start only once `task` is over: those that its `next` starts, those that wait for it in
  /// their `front`, or in their or their type's `limit` where the type does not force the start; and theirs in turn.
  const std::set<int64_t>& After(int64_t task) {
    if (m_Later.empty()) {
      const TableRows& types = m_Rows.Of(TaskTypeTable::s_Table.Name());
      for (const auto& [key, row] : m_Tasks.All()) {
        const Json* type = types.Find(Number(&row, "type"));
        const Json* forced = type ? type->Find("force_start") : nullptr;
        std::vector<int64_t> first = Numbers(row, "front");
        if (!forced || !forced->IsBool() || !forced->Bool()) {
          std::ranges::copy(Numbers(row, "limit"), std::back_inserter(first));
          if (type) std::ranges::copy(Numbers(*type, "limit"), std::back_inserter(first));
        }
        for (const int64_t each : first) m_Later[each].push_back(TidOf(row));
        for (const int64_t next : Numbers(row, "next")) m_Later[TidOf(row)].push_back(next);
      }
    }
    const auto [found, isNew] = m_After.try_emplace(task);
    if (!isNew) return found->second;
    std::vector<int64_t> next{task};
    while (!next.empty()) {
      const int64_t each = next.back();
      next.pop_back();
      for (const int64_t later : m_Later[each]) {
        if (found->second.insert(later).second) next.push_back(later);
      }
    }
    return found->second;
  }

  /// The scenes where a character stands: by its rows and by the scenes' files.
  std::set<int64_t> ScenesOf(int64_t sprite) const {
    std::set<int64_t> scenes;
    for (const auto& [key, row] : m_Rows.Of(SceneSpriteTable::s_Table.Name()).All()) {
      if (Number(&row, "sprite") == sprite) scenes.insert(Number(&row, "scene"));
    }
    for (const auto& [scene, placed] : m_Placed) {
      if (std::ranges::any_of(placed, [&](const PlacedSprite& each) { return each.sprite == sprite; })) {
        scenes.insert(scene);
      }
    }
    return scenes;
  }

  const PlacedSprite* Find(int64_t scene, int64_t uid) const {
    const auto placed = m_Placed.find(scene);
    if (placed == m_Placed.end()) return nullptr;
    const auto found = std::ranges::find(placed->second, uid, &PlacedSprite::uid);
    return found == placed->second.end() ? nullptr : &*found;
  }

  /// The sprites of each scene whose file is content of a scene, with the templates that its objects copy; the ship
  /// also shows the templates of the ships, which the ship's display loads. And the islands of each scene: those that
  /// its row lists, those whose row names it, and those of the scenes that hold it among their children.
  void ReadSceneFiles() {
    std::vector<std::string> shipTemplates;
    for (const ConfigTable* table : {&ShipMainInfoTable::s_Table, &ShipModuleInfoTable::s_Table}) {
      for (const auto& [key, row] : m_Rows.Of(table->Name()).All()) {
        if (const Json* name = row.Find("template"); name && name->IsString()) shipTemplates.push_back(name->String());
      }
    }
    for (const auto& [key, scene] : m_Scenes.All()) {
      const Json* engine = scene.Find("engine");
      if (!engine || !engine->IsString() || !engine->String().ends_with(".scene")) continue;
      if (!m_Assets.contains(engine->String())) continue;
      const int64_t tid = TidOf(scene);
      std::set<std::string> read;
      if (!Walk(engine->String(), tid, read)) continue;
      m_FileOfScene.emplace(tid, engine->String());
      if (tid != SceneCode::SHIP) continue;
      for (const std::string& name : shipTemplates) Walk(name + ".template", tid, read);
    }
    for (const auto& [key, island] : m_Islands.All()) {
      std::vector<int64_t> next{Number(&island, "scene")};
      for (const auto& [sceneKey, scene] : m_Scenes.All()) {
        const std::vector<int64_t> own = Numbers(scene, "island");
        if (std::ranges::find(own, TidOf(island)) != own.end()) next.push_back(TidOf(scene));
      }
      std::set<int64_t> seen;
      while (!next.empty()) {
        const int64_t scene = next.back();
        next.pop_back();
        if (scene <= 0 || !seen.insert(scene).second) continue;
        m_IslandsOfScene[scene].insert(TidOf(island));
        if (const Json* row = m_Scenes.Find(scene))
          std::ranges::copy(Numbers(*row, "children"), std::back_inserter(next));
      }
    }
  }

  /// False for a file that cannot be read, which the reading of the scenes tells of.
  bool Walk(const std::string& file, int64_t scene, std::set<std::string>& read) {
    if (!m_Assets.contains(file) || !read.insert(file).second) return false;
    std::optional<Json> root;
    try {
      root = Json::Parse(ReadFile(m_Content / file));
    } catch (const ContentError&) {
      return false;
    }
    std::vector<PlacedSprite>& placed = m_Placed[scene];
    const std::function<void(const Json&)> walk = [&](const Json& value) {
      if (value.IsArray()) {
        for (const Json& item : value.Items()) walk(item);
      }
      if (!value.IsObject()) return;
      for (const auto& [key, member] : value.Members()) {
        if (key == "template" && member.IsString()) Walk(member.String() + ".template", scene, read);
        const Json* uid = member.IsObject() ? member.Find("uidInScene") : nullptr;
        if (uid && uid->IsInteger() && uid->Int64() >= 1) {
          const Json* resource = member.Find("resourceTid");
          placed.push_back({Named(member.Find("spriteId")).value_or(0), uid->Int64(),
                            resource ? Named(resource) : std::nullopt,
                            Format("{0}:{1}", m_Content / file, member.Line()), key});
        }
        walk(member);
      }
    };
    walk(*root);
    return true;
  }

  std::optional<int64_t> Named(const Json* named) const {
    if (!named) return std::nullopt;
    if (named->IsInteger()) return named->Int64();
    if (!named->IsString()) return std::nullopt;
    const auto found = m_Rows.Compiled().names.find(named->String());
    return found == m_Rows.Compiled().names.end() ? ParseInt64(named->String()) : std::optional(found->second);
  }

  const ContentRows& m_Rows;
  const Path& m_Content;
  const std::set<std::string, std::less<>> m_Assets;
  const TableRows& m_Scenes;
  const TableRows& m_Islands;
  const TableRows& m_Tasks;
  std::map<int64_t, std::string> m_FileOfScene;
  std::map<int64_t, std::vector<PlacedSprite>> m_Placed;  // by scene
  std::map<int64_t, std::set<int64_t>> m_IslandsOfScene;
  std::map<int64_t, std::vector<int64_t>> m_Later;  // task -> those that wait for it
  std::map<int64_t, std::set<int64_t>> m_After;
};

}  // namespace

void CheckWorldMeanings(const ContentRows& rows, const Path& content, std::span<const std::string> assets) {
  WorldRules rules(rows, content, assets);
  rules.CheckPlacedSprites();
  rules.CheckIslandConditions();
}

}  // namespace pack
