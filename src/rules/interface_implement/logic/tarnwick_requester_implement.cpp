#include "rules/interface_implement/logic/tarnwick_requester_implement.h"

#include "orvanta/thread/thread_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/base/own_scene_handle.h"
#include "rules/base/visited_entities.h"
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/network/commands.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/text.schema.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/server_entry.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace rules {
namespace {

constexpr ProfilerTag kLogicRequestTag = "TarnwickRequesterImplement.Request";

pb::net_tarnwick RequestMessageOf(std::span<const FlowRequest> flows, bool allowPartialFailure) {
  pb::net_tarnwick message;
  message.set_allow_partial_failure(allowPartialFailure);
  for (const FlowRequest& flow : flows) {
    pb::net_tarnwick_single& single = *message.add_requests();
    single.set_entity_uid(flow.entityUid);
    single.set_flow_id(flow.flowTid);
    for (const auto& [unitTid, queue] : flow.param) {
      auto& values = (*single.mutable_parameter())[unitTid];
      for (const std::string& encoded : queue) MergeMessage(*values.add_value(), encoded);
    }
  }
  return message;
}

TarnwickRequestBackMessage AnswerOf(bool state, std::vector<Uid> entityUids, TarnwickReceiveMessage changes = {}) {
  return {std::move(changes), state, std::move(entityUids)};
}

/// Applies a reply or a push to what the runtime holds, and gathers the new and the deleted entities, which the
/// runtime's callback adds and removes itself. Worker thread.
class ServerChanges {
 public:
  explicit ServerChanges(IRequester::DynamicChangedCallback onChanged) : m_OnChanged(std::move(onChanged)) {}

  /// For a net_tarnwick_back or a net_tarnwick_change.
  TarnwickReceiveMessage Apply(const auto& message) && {
    TransactionScope transaction;
    for (const auto& [uid, entity] : SortedByKey(message.entity_map())) {
      ApplyServerEntry("entity", uid, [&] { ApplyEntity(uid, entity); });
    }
    const auto globals = SortedByKey(message.dynamic_attribute());
    for (const auto& [tid, value] : globals)
      ApplyServerEntry("dynamic property", tid, [&] { ApplyGlobal(tid, value); });
    for (const auto& [tid, value] : globals) Announce(nullptr, tid, m_Logic.GetDynamicProperty(tid));
    for (const Uid uid : message.delete_entities()) m_Rest.deletedEntityUidList.push_back(uid);
    for (const Tid tid : message.delete_dynamic_properties()) DeleteGlobal(tid);
    transaction.Commit(/*requireSync=*/false);
    return std::move(m_Rest);
  }

 private:
  void ApplyEntity(Uid uid, const pb::entity& message) {
    const Ref<Entity> held = m_Logic.GetEntity(uid);
    // A flow that destroys one entity and creates another may give the second the uid of the first.
    const bool replaced = held && message.tid() != 0 && message.tid() != held->Tid();
    if (held && !replaced) return Merge(*held, message);
    m_Rest.entityMap.Add(uid, ReadEntity(message));
    if (replaced) m_Rest.deletedEntityUidList.push_back(uid);
  }

  void Merge(Entity& held, const pb::entity& message) {
    // Listeners hear of the properties before the flows, buffs and lists change.
    MergeEntity(held, message, [&](const std::vector<Tid>& deleted) {
      for (const Tid tid : deleted) Announce(&held, tid, nullptr);
      for (const auto& [tid, value] : SortedByKey(message.dynamic_property())) {
        Announce(&held, tid, held.GetDynamicProperty(tid));
      }
    });
    for (const Tid flowTid : held.FlowRunningMap()->Keys()) {
      const auto flow = tarnwick::table::EntityFlowTable::Get(flowTid);
      if (!flow) throw KeyError(Format("there is no flow [{0}]", flowTid));
      if (flow->autoFlush) m_Logic.AddToAutoFlush(held.Uid(), flowTid);
    }
  }

  void ApplyGlobal(Tid tid, const pb::any_value& message) {
    if (const Ref<Object> value = ReadDynamicProperty(tid, message)) {
      ResetDynamicProperty(*m_Logic.GetDynamicProperties(), tid, value);
    }
  }

  void DeleteGlobal(Tid tid) {
    if (m_Logic.GetDynamicProperty(tid)) Announce(nullptr, tid, nullptr);
    m_Logic.GetDynamicProperties()->DelItem(tid);
  }

  /// A listener's error must not undo what the server has done.
  void Announce(Ptr<Entity> entity, Tid tid, Ptr<Object> value) const {
    if (m_OnChanged) Guarded([&] { m_OnChanged(entity, tid, value ? value->GetValue() : Any()); });
  }

  TarnwickManager& m_Logic = *TarnwickManager::Instance();
  const IRequester::DynamicChangedCallback m_OnChanged;
  TarnwickReceiveMessage m_Rest;
};

/// Applies the message on the worker, and then calls `done` there with what is left for the runtime.
/// Past the thread manager's shutdown there is no worker to apply it on, and no runtime left to hear of it.
void DoBack(const auto& message, IRequester::DynamicChangedCallback onChanged, auto done) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads) return;
  threads->Do(nullptr, [=] { done(ServerChanges(onChanged).Apply(message)); }, OwnSceneHandle::Get(), kLogicRequestTag);
}

Any PlainErrorArgument(Ptr<Object> value) {
  const auto list = As<ICollectionList>(value);
  if (!list) return value ? value->GetValue() : Any();
  std::vector<Any> items;
  for (const Ref<Object>& item : list) items.push_back(PlainErrorArgument(item));
  return items;
}

void ShowFlowError(const pb::net_tarnwick_back& reply) {
  IErrorHandler* handler = GetExternalAction<IErrorHandler>();
  const std::string text = handler ? handler->GetText(reply.error_flow(), reply.error()) : "";
  if (text.empty()) return;
  std::vector<Any> arguments;
  for (const pb::any_value& value : reply.error_parameter()) {
    arguments.push_back(PlainErrorArgument(ProtobufUtility::Decode(value)));
  }
  handler->ShowText(tarnwick::TarnwickUtility::BuildErrorText(text, arguments));
}

}  // namespace

void TarnwickRequesterImplement::Request(std::span<const FlowRequest> flows, ReplyCallback callback, bool quite,
                                         DynamicChangedCallback dynamicChangedCallback, bool allowPartialFailure) {
  std::vector<Uid> requested;
  for (const FlowRequest& flow : flows) requested.push_back(flow.entityUid);
  // Another player's copies on display are never the server's business.
  const auto isCopy = [](Uid uid) { return VisitedEntities::EntityUids.Contains(uid); };
  if (requested.empty() || std::ranges::any_of(requested, isCopy)) return callback(AnswerOf(true, requested));

  const auto onReply = [=](const pb::net_tarnwick_back& reply) {
    const std::vector<Uid> uids(reply.entity_uid().begin(), reply.entity_uid().end());
    if (reply.status()) {
      return DoBack(reply, dynamicChangedCallback,
                    [=](TarnwickReceiveMessage rest) { callback(AnswerOf(true, uids, std::move(rest))); });
    }
    NetworkManager::Instance()->ReportFault(NetworkFault::EventType::Fail, reply.error_flow());
    callback(AnswerOf(false, uids));
    if (!quite) ShowFlowError(reply);
  };
  const auto fail = [=] { callback(AnswerOf(false, requested)); };
  // A refusal is shown as any other. A close leaves no reply to explain itself, and the player would be left with an
  // action that nothing came of: say that it may not have been done, since the server may have taken it all the same.
  const auto refused = [quite](const std::string& failure) {
    if (failure.empty()) {
      if (!quite) ShowErrorCode(table::ErrorCode::NET_NO_ANSWER);
      return;
    }
    NetworkManager::Instance()->ReceiveFailureEvent(Cmd::TarnwickDo.id, failure);
    ShowServerFailure(failure);
  };
  const auto send = [=, message = RequestMessageOf(flows, allowPartialFailure)] {
    Cmd::TarnwickDo.OrElse(message, onReply, fail, refused);
  };
  // Ahead of the client's own changes the flow would run on a state without them, and they would then undo it.
  ThreadManager::Instance()->DoInMainThread(
      nullptr, [=] { DataSyncManager::Instance()->AfterSync(send, fail); }, kLogicRequestTag);
}

void TarnwickRequesterImplement::OnPush(const pb::net_tarnwick_change& change) const {
  DoBack(change, nullptr, m_PushCallback);
}

}  // namespace rules
