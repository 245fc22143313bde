#include "pack/world_rules.h"

#include <set>

#include "base/text/text.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/ships.schema.h"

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

class WorldRules {
 public:
  WorldRules(const ContentRows& rows, const Path& content, std::span<const std::string> assets)
      : m_Rows(rows),
        m_Content(content),
        m_Assets(assets.begin(), assets.end()),
        m_Scenes(rows.Of(SceneTable::s_Table.Name())) {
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

 private:
  const PlacedSprite* Find(int64_t scene, int64_t uid) const {
    const auto placed = m_Placed.find(scene);
    if (placed == m_Placed.end()) return nullptr;
    const auto found = std::ranges::find(placed->second, uid, &PlacedSprite::uid);
    return found == placed->second.end() ? nullptr : &*found;
  }

  /// The sprites of each scene whose file is content of a scene, with the templates that its objects copy; the ship
  /// also shows the templates of the ships, which the ship's display loads.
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
  std::map<int64_t, std::string> m_FileOfScene;
  std::map<int64_t, std::vector<PlacedSprite>> m_Placed;  // by scene
};

}  // namespace

void CheckWorldMeanings(const ContentRows& rows, const Path& content, std::span<const std::string> assets) {
  WorldRules rules(rows, content, assets);
  rules.CheckPlacedSprites();
}

}  // namespace pack
