#include "rules/base/data_sync_manager.h"

#include <google/protobuf/arena.h>

#include "base/system/fresh_start.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "orvanta/data_structure/object.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "rules/base/absence.h"
#include "rules/base/offline_calc.h"
#include "rules/base/player_role.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/message.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/structure.schema.h"
#include "rules/table/text.schema.h"

namespace rules {
namespace {

constexpr ProfilerTag kLoginTag = "DataSyncManager.Login";

const std::string& SectionBytes(const pb::net_login_back& login, int64_t id, std::string_view type) {
  auto found = std::ranges::find(login.data(), id, &pb::net_login_back_single::id);
  if (found == login.data().end()) {
    throw AbsentError(Format("The login reply lacks section {0}, {1}", id, type));
  }
  return found->data();
}

template <class Section>
Section LoginSection(const pb::net_login_back& login, int64_t id) {
  return ParseMessage<Section>(SectionBytes(login, id, Section::descriptor()->name()));
}

/// Decoded into `arena`, which frees the message with the arena's few blocks: a large login is tens of thousands of
/// small parts, which freed one by one cost more than their decoding, and more still at the allocator's next large
/// request, which sorts them all out.
template <class Section>
const Section& LoginSection(google::protobuf::Arena& arena, const pb::net_login_back& login, int64_t id) {
  auto& section = *google::protobuf::Arena::CreateMessage<Section>(&arena);
  MergeMessage(section, SectionBytes(login, id, Section::descriptor()->name()));
  return section;
}

/// Takes out the stacks beyond the capacity, last first. The server is not told.
ResourceArray RemoveSurplus(ResourceContainer& container) {
  TransactionScope transaction;
  ResourceArray removed;
  const Ref<List<Resource>>& stacks = container.Resources();
  while (stacks->Count() > std::max<int64_t>(container.Capacity(), 0)) {
    removed.push_back(stacks->DelItem(stacks->Count() - 1));
  }
  transaction.Commit(false);
  return removed;
}

}  // namespace

DESCRIBE(DataSyncManager, "Project.Base");

void DataSyncManager::Initialize() {
  s_Connection.listenForReplaceAccount({this, &Self::OnReplaceAccount});
  m_Subscriptions.push_back(TransactionManager::Instance()->OnStartBegin.Subscribe(this, &Self::OnStart));
  m_Subscriptions.push_back(TransactionManager::Instance()->OnCommitEnd.Subscribe(this, &Self::OnCommit));
  m_Subscriptions.push_back(orvanta::NetworkManager::Instance()->NetworkError.Subscribe(this, &Self::OnClose));
  m_Subscriptions.push_back(s_Connection.listenForRefusals({this, &Self::OnRefusal}));
  m_Subscriptions.push_back(OfflineCalc::StateChanged.Subscribe(this, &Self::OnOfflineCalcStateChanged));
}

void DataSyncManager::Shutdown() {
  m_Subscriptions.clear();
  m_Connected = m_EnterLogin = m_ReConnected = false;
  std::lock_guard lock(m_Mutex);
  TimerManager::Remove(std::exchange(m_ReConnectedTimer, 0));
}

// Logging in and out

bool DataSyncManager::HasDataLogin() const {
  std::lock_guard lock(m_Mutex);
  return m_DataLogin != nullptr;
}

pb::role_login DataSyncManager::DataLogin() const {
  std::lock_guard lock(m_Mutex);
  if (!m_DataLogin) ThrowAbsent("the role of a login");
  return *m_DataLogin;
}

namespace {

std::array<DataSyncManager::SectionTaker, static_cast<size_t>(DataSyncManager::SectionOwner::Count)>& SectionTakers() {
  static std::array<DataSyncManager::SectionTaker, static_cast<size_t>(DataSyncManager::SectionOwner::Count)> takers;
  return takers;
}

}  // namespace

bool DataSyncManager::TakeSections(SectionOwner owner, SectionTaker take) {
  SectionTakers().at(static_cast<size_t>(owner)) = std::move(take);
  return true;
}

uint64_t DataSyncManager::LoginTicket() const {
  std::lock_guard lock(m_Mutex);
  return m_Abandonments;
}

bool DataSyncManager::Login(const pb::net_login_back& login, std::optional<uint64_t> ticket) {
  {
    // In one hold with the abandonment's, so that one that comes meanwhile is either seen here or comes after.
    std::lock_guard lock(m_Mutex);
    if (ticket && *ticket != m_Abandonments)
      return false;  // its connection is gone, and the server may serve another device
    m_ErrorTimes = 0;
    if (m_DataLogin && !m_DataSyncQueue.empty()) {
      m_LoginPutOff = m_ReConnected = true;
      return true;
    }
    m_LoginSuccess = m_DataSyncComplete = m_LoginUnannounced = m_EnterLogin = false;
    m_Connected = true;
  }
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  try {
    ApplySections(login);
  } catch (...) {
    threads->DoInMainThread(this, [this] { EnterLoginWithError(table::ErrorCode::SERVER_ERROR); }, kLoginTag);
    throw;
  }
  threads->DoInMainThread(this, [this] { m_DataSyncComplete = !m_EnterLogin; }, kLoginTag);
  WatchCapacities();
  m_LoginUnannounced = true;
  CompleteLogin();
  return true;
}

void DataSyncManager::ApplySections(const pb::net_login_back& login) {
  using Code = table::DataStructureCode;
  // Not under ForbidFireMainThreadEvent: frames go on meanwhile, and a screen that missed a change would stay wrong.
  auto role = std::make_shared<const pb::role_login>(LoginSection<pb::role_login>(login, Code::ROLE_LOGIN));
  {
    std::lock_guard lock(m_Mutex);
    m_DataLogin = role;
  }
  Absence::s_Last = {role->logout_time(), role->login_time()};
  PlayerRole::SetName(role->name().empty() ? PlayerRole::DefaultName() : role->name());
  DoConnectedChanged();

  // All are decoded before any owner sees its own, so that a bad reply changes nothing.
  google::protobuf::Arena arena;
  const auto& resources = LoginSection<pb::resource_login>(arena, login, Code::RESOURCE_LOGIN);
  const auto& tasks = LoginSection<pb::task_login>(arena, login, Code::TASK_LOGIN);
  const auto& talks = LoginSection<pb::talk_login>(arena, login, Code::TALK_LOGIN);
  const auto& logic = LoginSection<pb::tarnwick_login>(arena, login, Code::TARNWICK_LOGIN);
  const auto& scene = LoginSection<pb::scene_login>(arena, login, Code::SCENE_LOGIN);

  const LoginSections sections{resources, tasks, talks, logic, scene, login.server_id(), login.role_id()};
  for (const SectionTaker& take : SectionTakers()) {
    if (take) take(sections);
  }
}

void DataSyncManager::OnOfflineCalcStateChanged(bool replaying) {
  m_OfflineCalcOver = !replaying;
  CompleteLogin();
}

bool DataSyncManager::IsOfflineCalcOver() const {
  // The scheduler's state reads true until it has bound it, and for good without an automation entity; its event
  // says when the login may go on. Without a scheduler there is only the state.
  return OfflineCalc::Scheduled() ? m_OfflineCalcOver.load() : !OfflineCalc::Replaying();
}

void DataSyncManager::CompleteLogin() {
  auto announce = [this] {
    if (m_EnterLogin || !IsOfflineCalcOver() || !m_LoginUnannounced.exchange(false)) return;
    m_LoginSuccess = true;
    s_LoginEndedBy = 0;
    LoginSuccessEvent();
  };
  ThreadManager::Instance()->DoInMainThread(this, announce, kLoginTag);
}

void DataSyncManager::EnterLogin() {
  // Once on the way, as when a scene that loads after a take-over finds no connection at each frame: again, it would
  // only start afresh at every frame and drop why the login was lost. A login given up for a lost connection is not
  // yet on the way: it still counts as logged in.
  if (m_EnterLogin && !m_LoginSuccess && !m_DataSyncComplete) return;
  s_LoginEndedBy = 0;
  m_LoginSuccess = m_DataSyncComplete = false;
  Abandon();
  LoginSuccessEvent();
  // The game starts afresh; after this call, since what it drops may be what called it.
  Frame::Post(&FreshStart::Raise);
}

void DataSyncManager::EnterLoginWithError(int64_t errorCode) {
  EnterLogin();
  s_LoginEndedBy = errorCode;
  s_Connection.showErrorCode(errorCode);
}

void DataSyncManager::OnReplaceAccount() { EnterLoginWithError(table::ErrorCode::LOGIN_OTHER); }

void DataSyncManager::Abandon() {
  std::deque<HeldRequest> held;
  {
    std::lock_guard lock(m_Mutex);
    m_EnterLogin = true;
    ++m_Abandonments;
    m_OfflineCalcOver = false;
    m_Connected = m_ReConnected = false;
    m_DataLogin.reset();
    m_DataSyncQueue.clear();
    m_SyncState = m_LoginPutOff = false;
    held.swap(m_HeldRequests);
  }
  for (const HeldRequest& request : held) Guarded(request.abandoned);
  s_Connection.enterLogin();
  DoConnectedChanged();
}

// Containers that shrink

void DataSyncManager::WatchCapacities() {
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  if (!inventory) return;
  for (const ResourceContainerTable& row : ResourceContainerTable::Get()) {
    if (row.type != ResourceContainerTypeCode::RESOURCE && row.type != ResourceContainerTypeCode::CABIN) continue;
    if (const Ref<ResourceContainer> container = inventory->GetResourceContainer(row.tid))
      container->Members().Capacity->OnValueChanged.AddUnique(this, &Self::OnCapacityChanged);
  }
}

void DataSyncManager::OnCapacityChanged(Ptr<Object> capacity, const int64_t&, const int64_t& value) {
  for (const auto& [tid, container] : ResourceManager::Instance()->GetAllResourceContainers()) {
    if (!Same(container->Members().Capacity, capacity) || container->Resources()->Count() <= value) continue;
    ThreadManager::Instance()->Do(
        this, [container] { return RemoveSurplus(*container); },
        [](ResourceArray removed) {
          if (s_SurplusDrop) s_SurplusDrop(removed);
        },
        kLoginTag);
  }
}

// Sending changes

Ptr<pb::data_sync> DataSyncManager::OutgoingSync(bool existServer) {
  if (existServer && !TransactionManager::Instance()->RequireSync()) return nullptr;
  return Instance() ? Instance()->DataSync() : nullptr;
}

void DataSyncManager::OnStart() {
  if (m_DataSync) return m_DataSync->Clear();
  m_DataSync = std::make_shared<pb::data_sync>();
}

void DataSyncManager::OnCommit() {
  if (!m_DataSync || m_DataSync->ByteSizeLong() == 0) return;
  {
    std::lock_guard lock(m_Mutex);
    if (m_EnterLogin) return;  // the next login replaces the state that this would change
    m_DataSyncQueue.push_back({std::move(m_DataSync), Time::NowMillisecond() + kDeadlineMilliseconds});
  }
  DoSync();
}

void DataSyncManager::DoSync() {
  m_ErrorTimes = 0;
  if (!m_Connected.exchange(true)) DoConnectedChanged();

  std::unique_lock lock(m_Mutex);
  if (m_SyncState) return;
  if (m_DataSyncQueue.empty() && std::exchange(m_LoginPutOff, false)) {
    lock.unlock();
    const auto logIn = [this] { s_Connection.logInAgain({this, &Self::DoSync}); };
    return ThreadManager::Instance()->DoInMainThread(this, logIn, kLoginTag);
  }
  if (m_DataSyncQueue.empty()) {
    m_ReConnected = false;
    lock.unlock();
    SendHeldRequests();
    return DoConnectedChanged();
  }
  m_SyncState = true;
  const auto head = m_DataSyncQueue.front().message;
  lock.unlock();
  const auto onReply = [this, head](std::string_view data) { OnSyncReply(head, data); };
  s_Connection.send(*head, {this, onReply});
}

void DataSyncManager::AfterSync(Action send, Action abandoned) {
  {
    std::unique_lock lock(m_Mutex);
    // What the abandoned login's state still asks, such as a task that it had found complete, waits for the next
    // login: sent now, it would only open a connection that logs in to nothing, which the server refuses and closes.
    if (m_EnterLogin) {
      lock.unlock();
      Guarded(abandoned);
      return;
    }
    m_HeldRequests.push_back({m_ConfirmedCount + m_DataSyncQueue.size(), std::move(send), std::move(abandoned)});
  }
  SendHeldRequests();
}

void DataSyncManager::SendHeldRequests() {
  std::unique_lock lock(m_Mutex);
  while (!m_ReConnected && !m_HeldRequests.empty() && m_HeldRequests.front().due <= m_ConfirmedCount) {
    const Action send = std::move(m_HeldRequests.front().send);
    m_HeldRequests.pop_front();
    lock.unlock();
    Guarded(send);
    lock.lock();
  }
}

void DataSyncManager::OnSyncReply(const std::shared_ptr<const pb::data_sync>& sent, std::string_view data) {
  bool confirmed = false;
  try {
    confirmed = ParseMessage<pb::data_sync_back>(data).state();
  } catch (...) {
    // No other reply will come, and nothing could be sent behind this message.
    if (ForgetMessageInFlight()) EnterLoginWithError(table::ErrorCode::SERVER_ERROR);
    throw;  // for the network manager, which logs the reply that it could not hand over
  }
  if (!m_ReConnected) return TakeSyncReply(sent, confirmed);
  // A login reply that came first may still wait for the worker, which must find this change unconfirmed.
  ThreadManager::Instance()->DoIdle(this, [=, this] { TakeSyncReply(sent, confirmed); }, kLoginTag);
}

void DataSyncManager::TakeSyncReply(const std::shared_ptr<const pb::data_sync>& sent, bool confirmed) {
  {
    std::lock_guard lock(m_Mutex);
    if (m_DataSyncQueue.empty() || m_DataSyncQueue.front().message != sent) return;  // of an abandoned login
    m_SyncState = false;
    if (confirmed) m_DataSyncQueue.pop_front();
    m_ConfirmedCount += confirmed;
  }
  SendHeldRequests();
  DoSync();
}

void DataSyncManager::OnRefusal() {
  // Every later change builds on the refused one, so playing on would only lose more. The client shows the reason.
  if (ForgetMessageInFlight()) EnterLogin();
}

bool DataSyncManager::ForgetMessageInFlight() {
  std::lock_guard lock(m_Mutex);
  return std::exchange(m_SyncState, false);
}

bool DataSyncManager::HasUnconfirmedChanges() const {
  std::lock_guard lock(m_Mutex);
  return !m_DataSyncQueue.empty();
}

bool DataSyncManager::IsLate() const {
  std::lock_guard lock(m_Mutex);
  return !m_DataSyncQueue.empty() && m_DataSyncQueue.front().deadline < Time::NowMillisecond();
}

// The state of the connection

void DataSyncManager::Update(float, float) {
  if (!IsLate() || m_EnterLogin || !m_Connected.exchange(false)) return;
  if (s_Connection.connected()) return DoConnectedChanged();  // only slow: the reply may yet come
  ForgetMessageInFlight();
  ReConnect();
}

void DataSyncManager::OnClose() {
  m_Connected = false;
  if (m_EnterLogin) return DoConnectedChanged();
  ForgetMessageInFlight();
  if (++m_ErrorTimes > kMaxErrorTimes) return Abandon();
  if (HasDataLogin()) return ReConnect();
  m_ReConnected = false;
  DoConnectedChanged();
}

void DataSyncManager::ReConnect() {
  m_ReConnected = true;
  DoConnectedChanged();
  s_Connection.reConnect({this, &Self::DoSync});
}

void DataSyncManager::DoConnectedChanged() {
  UpdateLossTimer();
  ConnectedChangedEvent();
}

void DataSyncManager::UpdateLossTimer() {
  std::lock_guard lock(m_Mutex);
  TimerManager::Remove(std::exchange(m_ReConnectedTimer, 0));
  if (IsConnected()) return;
  m_ReConnectedTimer =
      TimerManager::Add(this, kLossMilliseconds, 0, 1, &Self::OnLossTimer, "DataSyncManager.DoConnectedChanged");
}

void DataSyncManager::OnLossTimer() {
  if (IsConnected()) return;  // removed too late for this tick
  if (Time::NowMillisecond() - Application::FocusTime() < kFocusGraceMilliseconds) return UpdateLossTimer();
  Abandon();
}

}  // namespace rules
