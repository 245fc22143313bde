#include "project/scene/other_player_display_manager.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/dp_role_uid.h"
#include "project/network/commands.h"
#include "project/structure/resource_utility.h"
#include "project/structure/tarnwick_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

bool OtherPlayerDisplayManager::UidSet::Add(Uid uid) {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Add(uid);
}

bool OtherPlayerDisplayManager::UidSet::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

bool OtherPlayerDisplayManager::UidSet::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void OtherPlayerDisplayManager::UidSet::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

void OtherPlayerDisplayManager::UidMap::Set(Uid uid, Tid containerTid) {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Set(uid, containerTid);
}

bool OtherPlayerDisplayManager::UidMap::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

Tid OtherPlayerDisplayManager::UidMap::Get(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.GetOr(uid, 0);
}

bool OtherPlayerDisplayManager::UidMap::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void OtherPlayerDisplayManager::UidMap::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

}  // namespace project

// Showing another player's ship

namespace project {
namespace {

constexpr char kShowTag[] = "OtherPlayerDisplayManager.Show";
constexpr char kHideTag[] = "OtherPlayerDisplayManager.Hide";

bool IsDone(int64_t state) {
  return state == static_cast<int64_t>(Task::State::Complete) ||
         state == static_cast<int64_t>(Task::State::CompleteInput) || state == static_cast<int64_t>(Task::State::Over);
}

/// The first record that answers for that uid: one with the uid key for 0 or its own uid, one without for 0 only.
const pb::task* MatchingRecord(const pb::net_ship_base_info& ship, Tid taskTid, Uid taskUid) {
  const auto tasks = ship.task_map().find(taskTid);
  if (tasks == ship.task_map().end()) return nullptr;
  for (const pb::task& record : tasks->second.value()) {
    const auto uid = record.extra().find(Task::EXTRA_UID);
    if (uid == record.extra().end() ? taskUid == 0 : taskUid == 0 || taskUid == uid->second.int64_value()) {
      return &record;
    }
  }
  return nullptr;
}

}  // namespace

void OtherPlayerDisplayManager::Show(int64_t roleUid, bool force) {
  if (roleUid == DPRoleUid::RoleUid()) return;
  const int64_t now = Time::NowMillisecond();
  if (!force && now - s_LoadTime < kThrottleMilliseconds) return;
  s_LoadTime = now;
  // TODO(scene): without a live component, PreLoadShipScene and Show(roleUid, true) again in the next frame.
  if (!EntityUidSet.Empty() || !ResourceUidMap.Empty()) Hide();
  s_WaitLoading = true;
  pb::net_lookup_role_info request;
  request.set_role_id(roleUid);
  // A refusal, a close or a reply that cannot be read would leave IsLoading true for ever.
  Cmd::LookupShipBaseInfo.OrElse(
      request, [roleUid](const pb::net_ship_base_info& reply) { OnShipInfo(roleUid, reply); }, &ResetRequest);
}

void OtherPlayerDisplayManager::ResetRequest() {
  s_LoadTime = 0;
  s_WaitLoading = false;
}

bool OtherPlayerDisplayManager::IsLoading() {
  // TODO(scene): also while there is no live component, an asset loads, or one of its displays is loading.
  return s_WaitLoading;
}

void OtherPlayerDisplayManager::OnShipInfo(int64_t roleUid, const pb::net_ship_base_info& reply) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  for (const auto& [uid, entity] : reply.entity_map()) {
    if (logic && logic->GetEntity(uid)) {
      ResetRequest();
      Log::Error("无法查看复制角色的主船场景！");
      return;
    }
  }
  // TODO(scene): the binding hooks, the camera bounds and virtual camera, the form naming the player and the
  // displays, once the component and its displays exist.
  RoleUid = roleUid;
  s_Msg = reply;
  RoleChanged();

  ThreadManager::Instance()->DoEmergency(
      nullptr,
      [reply] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
        TransactionScope transaction;
        for (const auto& [containerTid, container] : SortedByKey(reply.container_map())) {
          const Ref<ResourceContainer> own = inventory ? inventory->GetResourceContainer(containerTid) : nullptr;
          if (!own) continue;
          for (const pb::resource& stack : container.resources()) {
            // Recorded first, so that whoever hears of the addition can tell whose it is.
            ResourceUidMap.Set(stack.uid(), containerTid);
            s_CopiedResources.emplace_back(stack.uid(), containerTid);
            own->Resources()->AddItem(ResourceUtility::NewResource(stack));
          }
        }
        for (const auto& [uid, message] : SortedByKey(reply.entity_map())) {
          EntityUidSet.Add(uid);
          if (logic) logic->GetEntities()->SetItem(uid, TarnwickUtility::ToEntity(DSEntity::New(message)));
        }
        transaction.Commit(/*requireSync=*/false);
      },
      [] { ResetRequest(); }, kShowTag);
}

void OtherPlayerDisplayManager::Hide() {
  RoleUid = 0;
  // TODO(scene): the hooks, the displays, the root's offset and the camera go back.
  RoleChanged();
  const auto thread = ThreadManager::Instance();
  if (!thread) return;
  thread->DoEmergency(
      nullptr,
      [] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
        TransactionScope transaction;
        if (logic) {
          for (const Uid uid : logic->GetEntities()->Keys()) {
            if (EntityUidSet.Contains(uid)) logic->GetEntities()->DelItem(uid);
          }
        }
        for (const auto& [uid, containerTid] : std::exchange(s_CopiedResources, {})) {
          const Ref<ResourceContainer> container = inventory ? inventory->GetResourceContainer(containerTid) : nullptr;
          if (!container) continue;
          const Ref<List<Resource>>& stacks = container->Resources();
          for (int64_t i = stacks->Count() - 1; i >= 0; --i) {
            if (stacks->GetItem(i)->Uid() == uid) {
              stacks->DelItem(static_cast<int>(i));
              break;
            }
          }
        }
        transaction.Commit(/*requireSync=*/false);
        EntityUidSet.Clear();
        ResourceUidMap.Clear();
      },
      // TODO(scene): the ship display's collider merge runs again.
      [] {}, kHideTag);
}

// The shown player's tasks and counters

bool OtherPlayerDisplayManager::IsShownComplete(Tid taskTid, Uid taskUid) {
  if (!s_Msg) return false;
  const auto tasks = TaskManager::ExternalAction();
  if (tasks && tasks->IsConditionTask(taskTid)) {
    return CheckReached(tasks->GetTaskCounterType(taskTid), tasks->GetTaskCounters(taskTid));
  }
  const pb::task* record = MatchingRecord(*s_Msg, taskTid, taskUid);
  return record && IsDone(record->state());
}

int64_t OtherPlayerDisplayManager::GetShownTaskState(Tid taskTid, Uid taskUid) {
  if (!s_Msg) return 0;
  const auto tasks = TaskManager::ExternalAction();
  if (tasks && tasks->IsConditionTask(taskTid)) {
    const bool reached = CheckReached(tasks->GetTaskCounterType(taskTid), tasks->GetTaskCounters(taskTid));
    return static_cast<int64_t>(reached ? Task::State::Over : Task::State::Start);
  }
  const pb::task* record = MatchingRecord(*s_Msg, taskTid, taskUid);
  return record ? record->state() : 0;
}

int64_t OtherPlayerDisplayManager::ShownCounter(Tid counterTid) {
  if (!s_Msg) return 0;
  const auto found = s_Msg->counter_map().find(counterTid);
  return found == s_Msg->counter_map().end() ? 0 : found->second;
}

bool OtherPlayerDisplayManager::CheckReached(Task::CounterType counterType, const TaskCounters& counterValueMap) {
  if (counterValueMap.Empty()) return true;
  switch (counterType) {
    case Task::CounterType::Total:
      return CheckReachedTotal(counterValueMap);
    case Task::CounterType::All:
      return CheckReachedAll(counterValueMap);
    case Task::CounterType::Any:
      return CheckReachedAny(counterValueMap);
  }
  throw std::out_of_range("counterType");
}

bool OtherPlayerDisplayManager::CheckReachedTotal(const TaskCounters& counterValueMap) {
  // Per counter, signed: the sums would then always agree.
  for (const auto& [tid, required] : counterValueMap) {
    if (ShownCounter(tid) < required) return false;
  }
  return true;
}

bool OtherPlayerDisplayManager::CheckReachedAll(const TaskCounters& counterValueMap) {
  for (const auto& [tid, required] : counterValueMap) {
    if (std::abs(ShownCounter(tid)) < required) return false;
  }
  return true;
}

bool OtherPlayerDisplayManager::CheckReachedAny(const TaskCounters& counterValueMap) {
  for (const auto& [tid, required] : counterValueMap) {
    if (std::abs(ShownCounter(tid)) >= required) return true;
  }
  return false;
}

}  // namespace project
