#pragma once

#include "tarnwick/data_structure/entity.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/runtime/flow_request.h"

namespace tarnwick {

/// What the server has changed. Entities are complete; the properties are the global ones.
struct TarnwickReceiveMessage {
  std::vector<Uid> deletedEntityUidList;
  std::vector<Tid> deletedDynamicPropertyList;
  OrderedMap<Uid, Ref<Entity>> entityMap;
  OrderedMap<Tid, Ref<Object>> dynamicPropertyMap;
};

/// The server's reply to a request. Its changes hold whatever its state.
struct TarnwickRequestBackMessage : TarnwickReceiveMessage {
  bool state = false;
  /// In the order of the request.
  std::vector<Uid> entityUid;
};

/// The link to the server. While one is registered, every flow that is not `clientExecute` runs there. The callbacks
/// may be called on any thread.
class IRequester : public virtual IExternalAction {
 public:
  using ReplyCallback = Callback<void(const TarnwickRequestBackMessage&)>;
  using PushCallback = Callback<void(const TarnwickReceiveMessage&)>;
  /// (entity, or none for a global property; property tid; value, or nothing for a deletion)
  using DynamicChangedCallback = Callback<void(Ptr<Entity>, Tid, const Any&)>;

  /// Sends the flows as one request. `callback` must be called exactly once, with a false state if no reply comes.
  /// `quite` keeps a failure from the player.
  virtual void Request(std::span<const FlowRequest> flows, ReplyCallback callback, bool quite,
                       DynamicChangedCallback dynamicChangedCallback, bool allowPartialFailure) = 0;
  /// Where the server's own changes go.
  virtual void Register(PushCallback callback, DynamicChangedCallback dynamicChangedCallback) = 0;
};

}  // namespace tarnwick
