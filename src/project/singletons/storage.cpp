/*
 * Derives which storages the player has and which are unlocked, and keeps the aliases in the
 * device preferences. Derive enters the warehouse, passes the ships through CheckShip and reads
 * the aliases last. After that, task, entity and property events lead back to CheckShip or Unlock,
 * which announce what changed. All state is class-wide, and Release must empty it before another
 * Derive, which appends to the lists.
 */
#include "project/singletons/storage.h"

#include <nlohmann/json.hpp>

#include "base/text/text.h"
#include "engine/device/preferences.h"
#include "orvanta/task/task_manager.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

using Prop = logic::DynamicPropertyCode;

// Writes a JSON string: quotes, backslashes and control characters are escaped, and other bytes,
// UTF-8 included, pass unchanged. The cast to unsigned matters where char is signed, since the
// bytes of an emoji would otherwise be negative and count as control characters.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      quoted += Format("\\u{0}", Format("{0:x4}", static_cast<int>(c)));
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

DESCRIBE(Storage, "Project.Singletons");

void Storage::Derive() {
  m_AllStorageList.push_back(ResourceContainerCode::WAREHOUSE);
  m_AllStorageHashSet.Add(ResourceContainerCode::WAREHOUSE);
  if (TaskCounts(TaskCounting::AtOver, TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE)) {
    m_UnlockedStorageList.push_back(ResourceContainerCode::WAREHOUSE);
  } else {
    // The handler is needed only while the warehouse is locked, and it detaches itself after the
    // unlock.
    AttachToTaskStateChange(&OnTaskStateChange);
  }
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (logic) {
    // The first pass is marked initial, so ships that are ready now are unlocked without an event.
    for (const auto& [uid, entity] : logic->GetEntities()) CheckShip(entity, true);
    s_EntityAdded = logic->GetEntities()->OnGenericItemAdd.Subscribe(
        [](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) {
          if (!OtherPlayerDisplayManager::EntityUidSet.Contains(uid)) CheckShip(entity, false);
        });
  }
  // The first pass only appends, so the order is made here. Later, Unlock sorts its list again,
  // while a new ship goes to the end of m_AllStorageList.
  std::ranges::stable_sort(m_UnlockedStorageList);
  std::ranges::stable_sort(m_AllStorageList);
  ReadAliases();
}

void Storage::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (task->Tid() != TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE || newState != TaskState::Over) return;
  DetachFromTaskStateChange(&OnTaskStateChange);
  Unlock(ResourceContainerCode::WAREHOUSE);
}

// Takes a ship as far as its properties allow: it may wait for a container, then for a repair, and
// is unlocked when neither is missing. It can run again for the same ship.
void Storage::CheckShip(Ptr<Entity> entity, bool initial) {
  if (!entity || entity->Tid() != EntityCodeCode::SHIP) return;
  const Ref<PropertyMap> properties = entity->DynamicPropertyMap();
  const Ref<Int64> ship = PropertyOf<Int64>(properties, Prop::F_SHIP_TID);
  // An entity without a property map also leaves here, because PropertyOf gives none for it; the
  // map can therefore be used below.
  if (!ship || !ShipModuleStorageTable::Get(ship->Value())) return;
  const Ref<Int64> container = As<Int64>(properties->GetItem(Prop::F_SHIP_RESOURCE_CONTAINER));
  if (!container) {
    // The weak reference keeps the wait from holding the entity alive; if it is gone by then,
    // CheckShip gets none and returns.
    const Weak<Entity> waiting = entity;
    m_DynamicPropAddCallbackMap.Set(
        properties.Get(),
        properties->OnGenericItemAdd.Subscribe(
            [waiting, properties = properties.Get()](Ptr<Object>, const int64_t& tid, const Ref<Object>&) {
              if (tid != Prop::F_SHIP_RESOURCE_CONTAINER) return;
              // The entity is taken into a local before the removal, which ends the subscription
              // that owns this closure.
              const Ref<Entity> entity = waiting;
              m_DynamicPropAddCallbackMap.Remove(properties);  // ends this handler's subscription
              CheckShip(entity, false);
            }));
    return;
  }
  const Tid containerTid = container->Value();
  if (!ResourceContainerTable::Get(containerTid)) return;
  const auto info = ShipInfoTable::Get(ship->Value());
  // A ship without an info row still becomes a storage, with an empty icon.
  const std::string icon = info ? info->icon : std::string();
  m_StorageIconMap.Set(containerTid, icon);
  OnIconChanged(containerTid, icon);
  // A container seen before has had its icon refreshed and announced above, but is not listed or
  // unlocked a second time.
  if (!m_AllStorageHashSet.Add(containerTid)) return;
  m_AllStorageList.push_back(containerTid);
  const Ref<Boolean> damaged = PropertyOf<Boolean>(properties, Prop::SHIP_DAMAGE_STATE);
  if (damaged && damaged->Value()) {
    if (m_DamageStateChangeCallbackMap.Contains(damaged.Get())) return;
    // A damaged ship is listed at once but stays locked until its damage state turns false.
    m_DamageStateChangeCallbackMap.Set(
        damaged.Get(), damaged->OnValueChanged.Subscribe([containerTid, state = damaged.Get()](Ptr<Object>, const bool&,
                                                                                               const bool& isDamaged) {
          if (isDamaged) return;
          if (std::ranges::find(m_UnlockedStorageList, containerTid) == m_UnlockedStorageList.end()) {
            Unlock(containerTid);
          }
          // One repair is enough, so the subscription goes; this comes last because the handler
          // runs from it.
          m_DamageStateChangeCallbackMap.Remove(state);
        }));
    return;
  }
  if (initial) {
    // Derive sorts the list after the pass, so neither a sort nor an event is needed here.
    m_UnlockedStorageList.push_back(containerTid);
  } else {
    Unlock(containerTid);
  }
}

// Does not look for duplicates, so callers must pass a container that is not yet unlocked. The
// list is sorted before the event, so handlers see it complete.
void Storage::Unlock(Tid containerTid) {
  m_UnlockedStorageList.push_back(containerTid);
  std::ranges::stable_sort(m_UnlockedStorageList);
  OnStorageUnlocked(containerTid);
}

bool Storage::CheckAlias(std::string_view alias) {
  if (!emojiStringList) {
    const auto row =
        PlayerCustomContentStringListConfigTable::Get(PlayerCustomContentStringListConfigCode::EMOJI_STRING);
    // The list is created even without a row, so the table is not asked again, and every alias but
    // the empty one is refused.
    emojiStringList.emplace();
    if (row) emojiStringList->assign(row->string_list.begin(), row->string_list.end());
  }
  if (!aliasMaxLength) {
    const auto row =
        PlayerCustomContentInt64ConfigTable::Get(PlayerCustomContentInt64ConfigCode::RES_CONTAINER_ALIAS_MAX_LENGTH);
    // Without a row the limit is 0, which leaves only the empty alias.
    aliasMaxLength = row ? row->int_value : 0;
  }
  const std::vector<std::string_view> elements = Graphemes(alias);
  // The limit counts text elements, not bytes: three emoji of four bytes each count as 3, not 12.
  if (std::ssize(elements) > *aliasMaxLength) return false;
  return std::ranges::all_of(elements, [](std::string_view element) {
    return std::ranges::find(*emojiStringList, element) != emojiStringList->end();
  });
}

bool Storage::SetAlias(Tid containerTid, std::string_view alias) {
  if (!ResourceContainerTable::Get(containerTid) || !CheckAlias(alias)) return false;
  // An empty alias removes the entry instead of storing an empty text.
  if (alias.empty()) {
    m_AliasMap.Remove(containerTid);
  } else {
    m_AliasMap.Set(containerTid, std::string(alias));
  }
  OnAliasChanged(containerTid, std::string(alias));
  WriteAliases();
  return true;
}

// Expects an empty alias map, since a tid that is already there ends the reading. Each callback
// that returns false stops the parser, and because parse_error does the same, malformed text ends
// the reading without an exception.
void Storage::ReadAliases() {
  // Members are taken as they are read: whatever came before a mistake stays, and the next write replaces the record.
  struct Reader : nlohmann::json_sax<nlohmann::json> {
    // 1 while inside the record's own object.
    int depth = 0;
    // The tid whose text comes next; taking the text clears it.
    std::optional<Tid> member;

    bool Stop() { return false; }
    bool null() override { return Stop(); }
    bool boolean(bool) override { return Stop(); }
    bool number_integer(number_integer_t) override { return Stop(); }
    bool number_unsigned(number_unsigned_t) override { return Stop(); }
    bool number_float(number_float_t, const string_t&) override { return Stop(); }
    bool binary(binary_t&) override { return Stop(); }
    bool start_array(std::size_t) override { return Stop(); }
    bool end_array() override { return Stop(); }
    // The record's object raises the depth to 1 and goes on; an object nested in it would make 2
    // and stops.
    bool start_object(std::size_t) override { return ++depth == 1; }
    bool end_object() override { return --depth == 0; }
    bool key(string_t& name) override {
      member = ParseBareInt64(name);
      // A name that is no integer, or a repeated one, stops here: {"12":"a","12":"b"} keeps "a"
      // for 12.
      return member && !m_AliasMap.Contains(*member);
    }
    bool string(string_t& value) override {
      // A bare string outside an object arrives at depth 0 and is refused.
      if (depth != 1 || !member) return Stop();
      m_AliasMap.Set(*std::exchange(member, std::nullopt), value);
      return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return Stop(); }
  };
  Reader reader;
  const std::string record = Preferences::GetString(kAliasMapPrefsKey);
  nlohmann::json::sax_parse(record, &reader, nlohmann::json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/false);
}

void Storage::WriteAliases() {
  std::string text = "{";
  for (const auto& [tid, alias] : m_AliasMap) {
    // The opening brace alone has size 1, so the first member gets no comma.
    if (text.size() > 1) text += ",";
    // JSON names must be strings, so the tid is quoted; the reader parses it back to a number.
    text += Quoted(ToText(tid)) + ":" + Quoted(alias);
  }
  Preferences::SetString(kAliasMapPrefsKey, text + "}");
  Preferences::Save();
}

// Leaves the saved record alone, so the next Derive reads the aliases back from it.
void Storage::Release() {
  DetachFromTaskStateChange(&OnTaskStateChange);
  s_EntityAdded = {};
  m_AliasMap.Clear();
  m_AllStorageList.clear();
  m_AllStorageHashSet.Clear();
  m_DamageStateChangeCallbackMap.Clear();
  m_DynamicPropAddCallbackMap.Clear();
  m_UnlockedStorageList.clear();
  m_StorageIconMap.Clear();
  // With the cached settings dropped, the next CheckAlias reads the tables again.
  emojiStringList.reset();
  aliasMaxLength.reset();
}

}  // namespace project
