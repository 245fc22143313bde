/*
 * Keeps the characters in view in one list per scene and notes in a global variable on which
 * islands the player met each of them. m_ListedScene links a character to its list: nonzero means
 * listed, and removal goes by that handle, not by the scene current at the time. Enabling and
 * disabling also start and stop the minimap tracking.
 */
#include "project/fight/sprite_kinds/sprite_npc.h"

#include "engine/frame/application.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/scene/scene_tid.h"
#include "rules/structure/records/extensions.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {

namespace {

/// Characters in view, per scene handle.
OrderedMap<int32_t, std::vector<Weak<SpriteNpc>>> s_InViewNpcSpritesMap;

}  // namespace

// The result is the live list, not a copy, so characters entering or leaving view change it while
// a caller iterates. A scene with nobody in view gives a shared empty list.
const std::vector<Weak<SpriteNpc>>& SpriteNpc::InViewNpcSpriteList() {
  Application::ExpectMainThread("SpriteNpc.InViewNpcSpriteList");
  static const std::vector<Weak<SpriteNpc>> kEmpty;
  const auto* list = s_InViewNpcSpritesMap.Find(CurrentSpriteScene());
  return list ? *list : kEmpty;
}

int64_t SpriteNpc::FightAttributeTid() const {
  const auto row = NpcSpriteTable::Get(spriteId);
  return row ? row->attribute : 0;
}

int64_t SpriteNpc::MapType() const { return MiniMapInfoTypeTableCode::NPC; }

void SpriteNpc::OnEnterView() {
  // Listed once, however often it comes into view: a check that finds it in view again adds nothing.
  if (m_ListedScene == 0) {
    m_ListedScene = SceneHandle();
    s_InViewNpcSpritesMap[m_ListedScene].emplace_back(this);
  }
  // Runs even when the character was listed already, so a repeated call still moves the island to
  // the end of its record.
  RecordMeet();
  SpriteAlive::OnEnterView();
}

// Gives up silently when the variables, the scene's row or its island are missing. Only the first
// island of a scene counts, and 0 stands for none.
void SpriteNpc::RecordMeet() {
  const Ptr<GlobalVariableSerialization> names = GlobalVariableSerialization::Instance();
  if (!GlobalVariable::Instance() || !names) return;
  const Ptr<SceneTid> marker = SceneTid::Of(Owner());
  const auto row = marker ? SceneTable::Get(marker->sceneTid) : nullptr;
  const int64_t island = row && !row->island.empty() ? row->island.front() : 0;
  if (island == 0) return;
  const Ref<Object> variable = GlobalVariable::GetVariable(names->npcMeetIslandListMap);
  // The variable may hold the dictionary itself or a wrapper around it; both are accepted, and
  // anything else leaves nothing to record in.
  Ptr<Dictionary<int64_t, List<Int64>>> met = As<Dictionary<int64_t, List<Int64>>>(variable);
  if (const Ptr<DSExtensionIntIntArrayMap> wrapped = As<DSExtensionIntIntArrayMap>(variable))
    met = As<Dictionary<int64_t, List<Int64>>>(wrapped->ExtensionValue());
  if (!met) return;
  Ref<List<Int64>> islands = met->GetItem(spriteId);
  if (!islands) {
    islands = List<Int64>::New();
    met->SetItem(spriteId, islands);
  }
  // Most recent last, each island once.
  if (const int index = islands->GetItemIndexByValue(Any(island)); index >= 0) islands->DelItem(index);
  // With 3, 5, 7 recorded, a meeting on 5 gives 3, 7, 5.
  islands->AddItem(Int64::New(island));
}

void SpriteNpc::OnExitView() {
  Unlist();
  SpriteAlive::OnExitView();
}

// Called on leaving view and on disabling; whichever comes second finds m_ListedScene at 0 and
// does nothing.
void SpriteNpc::Unlist() {
  if (m_ListedScene == 0) return;
  if (auto* list = s_InViewNpcSpritesMap.Find(m_ListedScene)) {
    if (const auto found =
            std::ranges::find_if(*list, [this](const Ptr<SpriteNpc>& each) { return each.Get() == this; });
        found != list->end())
      list->erase(found);
    // Empty lists are removed, so that scenes without characters in view do not pile up in the
    // map.
    if (list->empty()) s_InViewNpcSpritesMap.Remove(m_ListedScene);
  }
  m_ListedScene = 0;
}

void SpriteNpc::OnDisabled() {
  SpriteAlive::OnDisabled();
  // A disabled character is in no view.
  Unlist();
  m_Tracking.Stop();
}

void SpriteNpc::OnEnabled() {
  SpriteAlive::OnEnabled();
  m_Tracking.Start(this, MiniMapTracking::Measured::BeforeRegistering);
}

DESCRIBE(SpriteNpc, "Project.Fight.Sprite");

}  // namespace project
