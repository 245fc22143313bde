// The inventory's exchange with the server: login, pushes and write-back.
#include "orvanta/data_structure/id_list.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/resource/resource_changes.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/interface_implement/resource/resource_push.h"
#include "rules/network/commands.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/resource/dropped_resources.h"
#include "rules/resource/insect.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/resource.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"

namespace rules {
namespace {

constexpr ProfilerTag kResourcePushTag = "ResourceImplement.RegisterResourceChange";

Ref<ResourceContainerMap> ReadLoginContainers(const pb::resource_login& login) {
  const auto containers = ResourceContainerMap::New();
  // A protobuf map has no fixed iteration order; going by key makes the containers enter in the
  // same order at each login.
  for (const auto& [tid, message] : SortedByKey(login.resource_container_map())) {
    const Ref<ResourceContainer> container = ResourceContainer::New(message.capacity());
    container->Resources()->SetValue(message.resources(), &ResourceUtility::NewResource);
    containers->SetItem(tid, container);
  }
  return containers;
}

Ref<CurrencyContainerMap> ReadLoginCurrencies(const pb::resource_login& login) {
  const auto currencies = CurrencyContainerMap::New();
  for (const auto& [tid, message] : SortedByKey(login.currency_container_map())) {
    currencies->SetItem(tid, ResourceCurrencyContainer::New(message.capacity(), message.value()));
  }
  return currencies;
}

// Ties the reporters to the events that PostPushAnalytics raises, so that the push code needn't
// know who listens.
ON_LOAD(ResourcePushReports) {
  ResourceImplement::OnResourceEvent.Add(
      [](const ResourceEventInfo& event) { ResourceImplement::Reporter().ReportEvent(event); });
  ResourceImplement::OnInsectGained.Add([](Tid tid) {
    InsectEventReporter::Reporter.ReportEvent({.eventType = InsectEventReporter::EventType::Get, .resourceTid = tid});
  });
}

void PostPushAnalytics(const ResourcePush& push) {
  // What is posted runs later on the main thread, when `push` may be gone. Each lambda therefore
  // has to hold copies of its data, as the captures below do.
  const auto post = [](auto raise) { ThreadManager::Instance()->DoInMainThread(nullptr, raise, kResourcePushTag); };
  for (const ResourceEventInfo& event : push.stackEvents) post([event] { ResourceImplement::OnResourceEvent(event); });
  for (const auto& gain : push.summary.AddList()) {
    const auto row = ResourceTable::Get(gain.ResTid);
    if (!row || !row->type.Contains(ResourceTypeCode::INSECT)) continue;
    // One that the player dropped and has picked up again is no gain.
    if (DroppedResources::ByPlayer(gain.ResUid)) continue;
    // One coming back from the recycling machine is no catch either.
    const auto insects = Insect::Instance();
    // Without an Insect instance the recycling check is passed over and the gain counts as a
    // catch.
    if (insects && insects->IsInsectRecycled(gain.ResUid)) continue;
    post([tid = gain.ResTid] { ResourceImplement::OnInsectGained(tid); });
  }
  for (const ResourceEventInfo& event : push.currencyEvents) {
    post([event] { ResourceImplement::OnResourceEvent(event); });
  }
}

/// There is no summary when the push could not be read.
void AnnouncePushSummary(const std::optional<BatchResourceChangeInfo>& summary) {
  // An exception from a listener ends here in the log and doesn't reach the thread code that
  // called this.
  try {
    if (summary) BatchResourceChangeInfo::Pushed(*summary);
  } catch (const std::exception& exception) {
    Log::Error("{0}", exception.what());
  }
}

/// `apply` posts to the emergency lane, so each push is applied before the next is read.
void OnResourcePush(const pb::net_res_change& message, const IResourceExternalAction::ChangeCallback& apply) {
  // The task outlives this call, so it takes the message and the callback by value.
  const auto read = [message, apply]() -> std::optional<BatchResourceChangeInfo> {
    // An entry without its stack would read as uid 0 and count 0: half a batch is worse than none.
    const auto& entries = message.resources();
    if (const auto bare = std::ranges::find_if(entries, [](const auto& entry) { return !entry.has_value(); });
        bare != entries.end()) {
      // The logged position counts from 0: a bare third entry is reported as 2.
      Log::Error("资源变更推送的第{0}条缺少value，整批丢弃！", bare - entries.begin());
      return std::nullopt;
    }
    // Has to come before `apply`, as it compares the push with what is held now. Once applied, a
    // stack going from 5 to 8 would read as a growth of 0 and not 3.
    ResourcePush push = ResourcePush::Read(message);
    PostPushAnalytics(push);
    apply(push.message);
    // Moved out last, because PostPushAnalytics still reads the summary's gains.
    return std::optional(std::move(push.summary));
  };
  // The result of `read` is handed on to AnnouncePushSummary. Without a ThreadManager the push is
  // neither read nor applied.
  if (const auto threads = ThreadManager::Instance())
    threads->Do(nullptr, read, &AnnouncePushSummary, kResourcePushTag);
}

void OnUnlockPush(const pb::net_unlock_res_change& message) {
  const auto unlock = [message] {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    // By the time the task runs the inventory may be gone; the push is then dropped.
    if (!inventory) return;
    // One transaction spans the whole loop, so the tids of a push are committed together.
    TransactionScope transaction;
    const Ref<List<Int64>>& unlocked = inventory->GetUnlockResourceList();
    for (const Tid tid : message.resources()) {
      AddIfAbsent(*unlocked, tid);
    }
    transaction.Commit(false);
  };
  // An empty push starts no task and hence no transaction.
  if (!message.resources().empty()) ThreadManager::Instance()->Do(nullptr, unlock, kResourcePushTag);
}

}  // namespace

void ResourceImplement::Login(const pb::resource_login& login) {
  // The new collections have to be handed over before the loop below, which sorts the containers
  // that ResourceManager has by then.
  if (m_LoginCallback)
    m_LoginCallback(ReadLoginContainers(login), ReadLoginCurrencies(login), List<Int64>::New(login.unlocks()));
  for (const auto& [tid, container] : ResourceManager::Instance()->GetAllResourceContainers()) Sorting(container);
}

void ResourceImplement::RegisterResourceChange(ChangeCallback callback) {
  // The callback is copied into the handler, which is called long after this method has returned.
  Port::ResChange([callback](const pb::net_res_change& message) { OnResourcePush(message, callback); });
  Port::UnlockResChange(&OnUnlockPush);
}

void ResourceImplement::DataPersistentWriteResource(const ResourceContainerMap& data) {
  // OutgoingSync may give nothing, and then the commit leaves no trace in a message. The two
  // methods below treat it alike.
  if (const auto sync = DataSyncManager::OutgoingSync(ExistServer())) WriteCommittedResources(data, *sync);
}

void ResourceImplement::DataPersistentWriteCurrency(const CurrencyContainerMap& data) {
  if (const auto sync = DataSyncManager::OutgoingSync(ExistServer())) WriteCommittedCurrencies(data, *sync);
}

void ResourceImplement::DataPersistentWriteUnlock(const List<Int64>& data) {
  if (const auto sync = DataSyncManager::OutgoingSync(ExistServer())) WriteCommittedUnlocks(data, *sync);
}

// The initializer is there for its side effect: it registers the login handler during static
// initialization. The external action is looked up when the sections arrive, so it needn't be
// installed yet at this point.
[[maybe_unused]] static const bool s_TakesLoginResources = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Resources, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = ResourceImplement::Installed()) owner->Login(login.resources);
    });

}  // namespace rules
