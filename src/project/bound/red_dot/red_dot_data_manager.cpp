/*
 * Keeps sets of 64-bit ids in the device preferences, one JSON array of integers per key, and
 * caches each set in memory once read. Lookups and changes go through SetOf, which loads a key on
 * its first use, and a change writes the whole set back. Initialize ties the game's announcements
 * to the functions that mark a thing new, LateUpdate hands the frame to the controls' event
 * dispatch, and Shutdown drops hooks and cache before raising OnShutdown.
 */
#include "project/bound/red_dot/red_dot_data_manager.h"

#include <nlohmann/json.hpp>

#include "engine/device/preferences.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "project/singletons/crafting/soda_formula.h"
#include "project/singletons/island.h"
#include "project/singletons/player_resource.h"
#include "project/singletons/task_books/books.h"
#include "rules/table/books.schema.h"

namespace project {
namespace {

/// Anything but an array of integers reads as none.
std::optional<RedDotDataManager::IdSet> Parse(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    const nlohmann::json json = nlohmann::json::parse(text);
    if (!json.is_array()) return std::nullopt;
    RedDotDataManager::IdSet set;
    for (const nlohmann::json& each : json) {
      // One element of another type rejects the whole text: [1,"a",3] gives none, not {1,3}.
      if (!each.is_number_integer()) return std::nullopt;
      set.Add(each.get<int64_t>());
    }
    return set;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

RedDotDataManager& RedDotData() {
  if (const Ptr<RedDotDataManager> manager = RedDotDataManager::Instance()) return *manager;
  // A function static, so calls made without the singleton share one manager and its cached sets.
  static Ref<RedDotDataManager> own = Make<RedDotDataManager>();
  return *own;
}

RedDotDataManager::IdSet& RedDotDataManager::SetOf(std::string_view key) {
  const std::string name(key);
  if (IdSet* set = m_DataListMap.Find(name)) return *set;
  // Missing or unreadable text becomes an empty set that is cached as well, so a key is parsed
  // once until Shutdown clears the map.
  return m_DataListMap.Add(name, Parse(Preferences::GetString(key)).value_or(IdSet{}));
}

const RedDotDataManager::IdSet& RedDotDataManager::GetInt64List(std::string_view key) { return SetOf(key); }

void RedDotDataManager::Write(std::string_view key, const IdSet& set) {
  std::string text = "[";
  for (int64_t id : set) {
    // The size is 1 while only the bracket stands there, so no comma precedes the first id: 3 and
    // 7 give [3,7], an empty set [].
    if (text.size() > 1) text += ',';
    text += std::to_string(id);
  }
  text += ']';
  Preferences::SetString(key, text);
  // On the disk before the mark is taken for done: a mark only in memory is lost with the process.
  Preferences::Flush();
}

void RedDotDataManager::Change(std::string_view key, std::span<const int64_t> tides, bool add) {
  IdSet& set = SetOf(key);
  bool changed = false;
  // Unlike ||, |= does not short-circuit, so the remaining ids are still applied after the first
  // one that changes the set.
  for (int64_t tid : tides) changed |= add ? set.Add(tid) : set.Remove(tid);
  if (changed) Write(key, set);
}

void RedDotDataManager::ClearInt64List(std::string_view key) {
  IdSet& set = SetOf(key);
  if (set.Empty()) return;
  set.Clear();
  Write(key, set);
}

void RedDotDataManager::Initialize() {
  RedDotControlDataRenderingBase::InitializeRelyHandler();
  // The game's announcements of new things, recorded even where no node of the id lives yet.
  m_Hooks.push_back(SodaFormula::OnSodaFormulaStudied.Subscribe(this, &RedDotSodaFormulaIsNew::MarkFormulaNew));
  // A book that a task unlocks is not marked new, nor is a tid without a table row.
  m_Hooks.push_back(WorldBookManager::OnBookUnlocked.Subscribe(this, [](Tid bookTid) {
    const RowPtr<WorldBookTable> book = WorldBookTable::Get(bookTid);
    if (book && book->unlock_type != WorldBookUnlockTypeCode::UNLOCK_BY_TASK)
      RedDotWorldBookIsNew::MarkWorldBookNew(bookTid);
  }));
  m_Hooks.push_back(Skin::OnSkinAdded.Subscribe(this, &RedDotSkinIsNew::MarkSkinNew));
  m_Hooks.push_back(Facility::OnFacilityUnlocked.Subscribe(this, &RedDotFacilityIsNew::MarkFacilityNew));
  m_Hooks.push_back(Cultivation::OnNewGearGet.Subscribe(this, [](Ptr<Resource> gear) {
    if (gear) RedDotCultivateGearIsNew::MarkGearNew(gear->Uid());
  }));
  m_Hooks.push_back(Ship::OnNewShipGet.Subscribe(this, &RedDotShipIsNew::MarkShipNew));
}

void RedDotDataManager::LateUpdate(float, float) { RedDotControlDataRenderingBase::LateUpdateForDoEvent(); }

void RedDotDataManager::Shutdown() {
  // The hooks go first, so that no announcement marks an id through them while the sets are being
  // dropped. The sets need no saving here, because Write has flushed each change.
  m_Hooks.clear();
  m_DataListMap.Clear();
  OnShutdown.Raise();
}

DESCRIBE(RedDotDataManager, "Project.RedDot");

}  // namespace project
