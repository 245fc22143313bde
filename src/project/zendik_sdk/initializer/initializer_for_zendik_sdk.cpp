/*
 * Gathers the role's level, coins, island, comfort and open areas into one profile, sends it to
 * the store's event log and to Analytics, then stays subscribed to the sources. Initialize has to
 * come before Login, which does nothing until the flag is set. Login also notes which unlock tasks
 * are unfinished; both task events later lead to OnUnlockTask, which looks for the task in those
 * lists before it moves a top area. The followers of single numbers go through Followed, which
 * notices when a source has been replaced.
 */
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"

#include "engine/sdk/analytics.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/base/player_role.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/decoration.schema.h"
#include "rules/table/islands.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project::zendik_sdk {
namespace {

// The sources. Each is none where the login data lacks it.
Ref<Int64> LevelCounter() {
  const auto counters = TaskCounterManager::Instance();
  const Tid counter = CounterIndexTable::Get(CounterTypeCode::MANAGEMENT_SCALE_RANK, {});
  // A counter tid of 0 means that there is no such counter, which gives a null source just as a
  // missing manager does.
  return counters && counter != 0 ? counters->GetCounter(counter) : nullptr;
}
Ref<Int64> Coins() {
  const auto resources = ResourceManager::Instance();
  return resources ? resources->GetCurrency(ResourceContainerCode::CURRENCY) : nullptr;
}
Ref<Int64> Island() {
  const auto logic = TarnwickManager::Instance();
  return logic ? logic->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_ISLAND) : nullptr;
}
Ref<ResourceContainer> Decorations() { return FindResourceContainer(ResourceContainerCode::DECORATION); }
int64_t ValueOf(const Ref<Int64>& source) { return source ? source->Value() : 0; }

bool IsOver(int64_t taskTid) {
  const auto tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}
bool Contains(const TableArray<int64_t>& list, int64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

int64_t SeaAreaOf(int64_t island) {
  for (const SeaAreaTable& row : SeaAreaTable::Get()) {
    if (Contains(row.islands, island)) return row.tid;
  }
  return 0;
}
int64_t IslandAreaOf(int64_t island) {
  for (const IslandAreaTable& row : IslandAreaTable::Get()) {
    if (Contains(row.islands, island)) return row.tid;
  }
  return 0;
}
/// That of the sea area's transfer island, or 0.
int64_t UnlockConditionOf(int64_t seaArea) {
  // A result of 0 covers two cases, a sea area without a transfer island and a transfer island
  // without a condition; Login takes both as open.
  for (const IslandTable& row : IslandTable::Get()) {
    if (row.type == IslandTypeCode::TRANSFER && row.sea_area == seaArea) return row.unlock_condition;
  }
  return 0;
}
/// An open area is the top one unless the area after it is open too.
bool IsTopArea(const IslandAreaTable& area) {
  const RowPtr<IslandAreaTable> next = IslandAreaTable::Get(area.next);
  return !next || next->unlock_task == 0 || !IsOver(next->unlock_task);
}
/// Each decoration counts once, whatever its count.
int64_t Comforts() {
  int64_t sum = 0;
  if (const Ref<ResourceContainer> container = Decorations()) {
    for (const Ref<Resource>& resource : *container->Resources()) {
      if (const RowPtr<DecorationInfoTable> info = DecorationInfoTable::Get(resource->Tid()))
        sum += info->comfort_value;
    }
  }
  return sum;
}

/// One property, to both services.
void Send(const std::string& name, int64_t value) {
  const EventProperties properties{{name, value}};
  // The old value is cleared from the store's log before the new one is added; Analytics gets the
  // new one by a plain set.
  StoreEventLog::Get()->ClearCommonProperty(name);
  StoreEventLog::Get()->AddCommonProperties(ToJson(properties));
  Analytics::Get()->SetSuperProperties(properties);
}

/// The value to send: the event's when it came from the current source; else the source was replaced, and the
/// handler moves to the new one.
template <class Handler>
int64_t Followed(const Ref<Int64>& source, const Ptr<Object>& object, int64_t value, Handler handler) {
  // Identity decides here, not the value. If counter A raised the event but the current source is
  // B, A loses the handler, B gains it, and B's value is sent instead of the one in A's event.
  if (source.Get() == object.Get()) return value;
  if (const auto old = Cast<Int64>(object)) old->OnValueChanged.Remove(handler);
  // With the source gone there is nothing to follow, so 0 goes out and it takes another Login to
  // subscribe again.
  if (!source) return 0;
  source->OnValueChanged.AddUnique(handler);
  return source->Value();
}

}  // namespace

void InitializerForZendikSdk::Initialize() {
  if (m_Initialized) return Log::Info("SDK: SDK已经初始化!");
  m_Initialized = true;
  Log::Info("SDK: <color=#F8F8FF>初始化</color>");
}

void InitializerForZendikSdk::Login() {
  // The player's profile goes to no service before the user agreement is accepted, which is what m_Initialized says.
  if (!m_Initialized) return;
  // Held for the whole method, so that the values in the profile come from the same objects that
  // are subscribed to at the end.
  const Ref<Int64> coins = Coins();
  const Ref<Int64> island = Island();
  const Ref<Int64> level = LevelCounter();

  m_SeaAreaUnlockList.clear();
  m_SeaAreaTid = 0;
  for (const SeaAreaTable& row : SeaAreaTable::Get()) {
    const int64_t condition = UnlockConditionOf(row.tid);
    // A locked area leaves its condition in the list for OnUnlockTask. With conditions 0, 7 and 8,
    // of which only 7 is finished, the list becomes [8] and the first two areas count as open.
    if (condition != 0 && !IsOver(condition)) {
      m_SeaAreaUnlockList.push_back(condition);
    } else if (m_SeaAreaTid == 0) {
      m_SeaAreaTid = row.tid;
    }
  }
  m_IslandAreaUnlockList.clear();
  m_IslandAreaTid = 0;
  for (const IslandAreaTable& row : IslandAreaTable::Get()) {
    if (row.unlock_task != 0 && !IsOver(row.unlock_task)) {
      m_IslandAreaUnlockList.push_back(row.unlock_task);
    } else if (m_IslandAreaTid == 0 && IsTopArea(row)) {
      m_IslandAreaTid = row.tid;
    }
  }

  const int64_t roleUid = PlayerRole::Uid();
  const std::string accountId = DRLoginForZendikSdk::AccountId.value_or("");
  const int64_t currentIsland = ValueOf(island);
  const EventProperties profile{
      {"acc_id", accountId},
      {"uid", roleUid},
      {"lv", ValueOf(level)},
      {"top_ocean", m_SeaAreaTid},
      {"top_area", m_IslandAreaTid},
      {"cur_ocean", SeaAreaOf(currentIsland)},
      {"cur_area", IslandAreaOf(currentIsland)},
      {"cur_island", currentIsland},
      {"banlance_coins", ValueOf(coins)},
      {"comforts", Comforts()},
  };
  std::string line;
  for (const auto& [name, value] : profile) {
    if (!line.empty()) line += ", ";
    const std::string* text = std::get_if<std::string>(&value);
    // The profile holds only text and int64_t, so what is not text must be int64_t; std::get would
    // throw on another type.
    line += name + ": " + (text ? *text : ToText(std::get<int64_t>(value)));
  }
  Log::Info("[SDK]: 默认参数设置: {" + line + "}");

  StoreEventLog::Get()->SetUser(accountId, ToJson({{"role_id", roleUid}}));
  StoreEventLog::Get()->AddCommonProperties(ToJson(profile));
  Analytics::Get()->EnableAutoTrack();
  Analytics::Get()->SetSuperProperties(profile);

  // AddUnique keeps a second login with the same source from running the handler twice for each
  // change.
  if (level) level->OnValueChanged.AddUnique(&OnCounterChange);
  if (coins) coins->OnValueChanged.AddUnique(&OnCurrencyChange);
  if (island) island->OnValueChanged.AddUnique(&OnIslandChange);
  if (const Ref<ResourceContainer> decorations = Decorations()) {
    decorations->Resources()->OnItemAdd.AddUnique(&OnDecorationAdd);
    decorations->Resources()->OnItemDeleted.AddUnique(&OnDecorationDeleted);
  }
  TaskHandleAutoComplete::TaskCompleteEvent.AddUnique(&OnTaskCompleteChange);
  TaskHandleAutoComplete::TaskStateChangeEvent.AddUnique(&OnTaskStateChange);
}

void InitializerForZendikSdk::OnCounterChange(Ptr<Object> object, const int64_t&, const int64_t& value) {
  Send("lv", Followed(LevelCounter(), object, value, &OnCounterChange));
}

void InitializerForZendikSdk::OnCurrencyChange(Ptr<Object> object, const int64_t&, const int64_t& value) {
  // The name has to match the profile's key letter for letter, or the value sent at login would
  // stay beside the new one.
  Send("banlance_coins", Followed(Coins(), object, value, &OnCurrencyChange));
}

void InitializerForZendikSdk::OnIslandChange(Ptr<Object> object, const int64_t&, const int64_t& value) {
  const int64_t island = Followed(Island(), object, value, &OnIslandChange);
  const int64_t seaArea = SeaAreaOf(island);
  const int64_t islandArea = IslandAreaOf(island);
  const auto log = StoreEventLog::Get();
  // All three follow from the island, so they are replaced together; an island that is in no
  // area's list gives 0 for that area.
  for (const char* name : {"cur_ocean", "cur_area", "cur_island"}) log->ClearCommonProperty(name);
  log->AddCommonProperties(ToJson({{"cur_ocean", seaArea}}));
  log->AddCommonProperties(ToJson({{"cur_area", islandArea}}));
  log->AddCommonProperties(ToJson({{"cur_island", island}}));
  const auto analytics = Analytics::Get();
  analytics->SetSuperProperties({{"cur_ocean", seaArea}});
  analytics->SetSuperProperties({{"cur_area", islandArea}});
  analytics->SetSuperProperties({{"cur_island", island}});
}

void InitializerForZendikSdk::OnDecorationAdd(Ptr<Object>, const Reference&, const Reference&) {
  // The sum is counted anew from the container instead of being adjusted by the added item, so the
  // handler needs none of its arguments.
  Send("comforts", Comforts());
}

void InitializerForZendikSdk::OnDecorationDeleted(Ptr<Object>, const Reference&, const Reference&) {
  Send("comforts", Comforts());
}

void InitializerForZendikSdk::OnTaskCompleteChange(Ptr<Task> task) {
  const auto tasks = TaskManager::ExternalAction();
  // Completion counts as an unlock only for condition tasks; the others wait for the state Over. A
  // task that comes both ways reaches OnUnlockTask twice, where the second visit finds the tid
  // already stored and sends nothing.
  if (task && tasks && tasks->IsConditionTask(task->Tid())) OnUnlockTask(task->Tid());
}

void InitializerForZendikSdk::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState value) {
  if (task && value == TaskState::Over) OnUnlockTask(task->Tid());
}

void InitializerForZendikSdk::OnUnlockTask(int64_t taskTid) {
  // Tasks that locked no sea area at the last login skip the table scan. Entries stay in the list
  // after their task is done, so the comparison with the stored tid is what prevents a repeated
  // send.
  if (std::ranges::find(m_SeaAreaUnlockList, taskTid) != m_SeaAreaUnlockList.end()) {
    for (const SeaAreaTable& row : SeaAreaTable::Get()) {
      if (UnlockConditionOf(row.tid) != taskTid) continue;
      if (row.tid != m_SeaAreaTid) {
        m_SeaAreaTid = row.tid;
        Send("top_ocean", row.tid);
      }
      break;
    }
  }
  if (std::ranges::find(m_IslandAreaUnlockList, taskTid) != m_IslandAreaUnlockList.end()) {
    for (const IslandAreaTable& row : IslandAreaTable::Get()) {
      // The check asks about the next area's task, not about this one. Say area 1 opens with task
      // 10 and the area after it with task 20: finishing 10 makes area 1 the top one while 20 is
      // unfinished, but passes over it if 20 is already over.
      if (row.unlock_task != taskTid || !IsTopArea(row)) continue;
      if (row.tid != m_IslandAreaTid) {
        m_IslandAreaTid = row.tid;
        Send("top_area", row.tid);
      }
      break;
    }
  }
}

}  // namespace project::zendik_sdk
