#include "server/role/game_logic.h"

#include <future>

#include "base/system/clock.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/handle/task_handle_auto_start.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "rules/initialize/game_services.h"
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/interface_implement/logic/tarnwick_data_persistent_implement.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/interface_implement/task/task_implement.h"
#include "rules/protobuf/message.h"
#include "rules/table/container.schema.h"
#include "rules/talk/talk_manager.h"
#include "rules/task/task_handle_auto_complete_for_main_mission.h"
#include "server/role/sections.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

template <class... Managers>
void StartManagers() {
  (SingletonManager::CreateModule<Managers>(), ...);
  SingletonManager::Initialize();
}

/// One without a base capacity is left for a flow to unlock.
void OpenContainers() {
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  TransactionScope transaction;
  for (const ResourceContainerTable& row : ResourceContainerTable::Get()) {
    if (row.base_capacity <= 0) continue;
    if (ResourceManager::ExternalAction()->IsCurrencyContainer(row.tid)) {
      inventory->UnlockCurrencyContainer(row.tid, row.base_capacity, /*ignoreUnlocked=*/true);
    } else {
      inventory->UnlockContainer(row.tid, row.base_capacity, /*ignoreUnlocked=*/true);
    }
  }
  transaction.Commit(/*requireSync=*/false);
}

/// What the server changes in consequence of a commit, in a transaction of its own.
void FollowUp(const pb::data_sync& changes) {
  TransactionScope transaction;
  for (const Section& section : DataSyncSections()) {
    if (section.follow) section.follow(changes);
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace

GameLogic::GameLogic() {
  InstallGameServices(Authority::ThisProcess);
  StartManagers<ThreadManager, LocalizationManager, TransactionManager, ResourceManager, TaskCounterManager,
                TaskManager, TalkManager, TarnwickManager>();
  TaskManager::Instance()->RemoveTaskHandle<TaskHandleAutoStart>();
  TaskManager::Instance()->RemoveTaskHandle<TaskHandleAutoComplete>();
  TaskManager::Instance()->RemoveTaskHandle<TaskHandleAutoCompleteForMainMission>();
  ResourceManager::Instance()->SetUidSource([this] { return ++m_LastUid; });
  TransactionManager::Instance()->Register(this, Int64::New());
  TransactionManager::Instance()->Register(this, m_Letters);
  TransactionManager::Instance()->Register(this, m_RoleDetails);
  s_Current = this;
}

GameLogic::~GameLogic() {
  s_Current = nullptr;
  SingletonManager::ReleaseAll();
}

void GameLogic::Hold(const Path& folder, Uid roleId) {
  m_Folder = folder;
  m_RoleId = roleId;
}

void GameLogic::Send(const Letter& letter) {
  for (const int64_t value : {letter.to, static_cast<int64_t>(letter.kind), letter.time})
    m_Letters->AddItem(Int64::New(value));
}

GameLogic::Commits GameLogic::Load(RoleState& state, Uid lastUid) {
  m_LastUid = lastUid;
  Time::SetServerTime(Clock::WallMilliseconds(), 0);
  // What the managers let go of stays in memory until the end of a run, and reading a value lets go of a copy of it:
  // so a long one is read in a run of its own, and let go of here at once, or the role would be held three times
  // over. Not for a role without entities, whose start-up flows see all its properties.
  constexpr size_t kLongValueBytes = 1 << 20;
  std::vector<std::pair<Tid, pb::any_value>> longValues;
  auto& properties = *state.logic.mutable_dynamic_property_map();
  if (!state.logic.entity_map().empty()) {
    for (auto& [tid, value] : SortedByKey(properties)) {
      if (value.ByteSizeLong() <= kLongValueBytes) continue;
      longValues.emplace_back(tid, pb::any_value());
      longValues.back().second.Swap(&properties[tid]);
    }
    for (const auto& [tid, value] : longValues) properties.erase(tid);
  }
  Commits commits = Run([&] {
    ResourceImplement::Installed()->Login({});  // containers that stayed would keep their capacities
    ResourceImplement::Installed()->Login(state.resources);
    OpenContainers();
    TaskCounterImplement::Installed()->Login(state.tasks);
    TaskImplement::Installed()->Login(state.tasks);
    TarnwickDataPersistentImplement::Installed()->Login(state.logic);
  });
  for (auto& [tid, message] : longValues) {
    // As the login takes a value: outside a transaction, so that nothing is recorded as changed.
    Run([&] {
      const Ref<Object> value = ReadDynamicProperty(tid, message);
      if (value) ResetDynamicProperty(*TarnwickManager::Instance()->GetDynamicProperties(), tid, value);
    });
    message = {};
  }
  return commits;
}

GameLogic::Commits GameLogic::Apply(const pb::data_sync& changes) {
  return Run([&] {
    TransactionScope transaction;
    for (const Section& section : DataSyncSections()) {
      if (section.apply) section.apply(changes);
    }
    transaction.Commit(/*requireSync=*/false);
    // What the client did it has already, and saves as it sent it.
    m_Commits.clear();
    FollowUp(changes);
  });
}

GameLogic::Commits GameLogic::Run(const std::function<void()>& work) {
  const auto task = std::make_shared<std::packaged_task<Commits()>>([&] {
    m_Commits.clear();
    m_Letters->SetValue(std::vector<int64_t>{});
    m_RoleDetails->SetValue(std::vector<int64_t>{});
    m_LettersCommitted = m_RoleDetailsCommitted = 0;
    work();
    for (size_t i = 0, count = m_Commits.size(); i < count; ++i) FollowUp(pb::data_sync(m_Commits[i].state));
    if (m_RecordingError) std::rethrow_exception(std::exchange(m_RecordingError, nullptr));
    return std::exchange(m_Commits, {});
  });
  std::future<Commits> result = task->get_future();
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  threads->Do(nullptr, [task] { (*task)(); }, "GameLogic.Run");
  result.wait();

  // Nothing here listens to the change events, but they must not pile up.
  do threads->Update(0, 0);
  while (!threads->MainDoOver());
  return result.get();
}

void GameLogic::Commit() try {
  if (TransactionManager::Instance()->Layer() > 1) return;
  Changes changes;
  for (const Section& section : DataSyncSections()) {
    if (section.record) section.record(changes);
  }
  const std::vector<int64_t> letters = ToPlain(m_Letters);
  for (; m_LettersCommitted + 3 <= letters.size(); m_LettersCommitted += 3) {
    const int64_t* fields = &letters[m_LettersCommitted];
    changes.letters.push_back({.to = fields[0], .kind = static_cast<Letter::Kind>(fields[1]), .time = fields[2]});
  }
  const std::vector<int64_t> details = ToPlain(m_RoleDetails);
  changes.roleDetails.assign(details.begin() + static_cast<ptrdiff_t>(m_RoleDetailsCommitted), details.end());
  m_RoleDetailsCommitted = details.size();
  if (changes.state.ByteSizeLong() > 0 || !changes.letters.empty() || !changes.roleDetails.empty())
    m_Commits.push_back(std::move(changes));
} catch (...) {
  m_RecordingError = std::current_exception();
}

}  // namespace server
