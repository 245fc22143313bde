#pragma once

#include "rules/common.h"
#include "tarnwick/runtime/requester.h"

namespace rules {

namespace pb {
class net_tarnwick_change;
}

/// The logic runtime's road to the game server: command 1003, and what its replies and push 2008 change. See
/// docs/logic/game_services.md.
class TarnwickRequesterImplement final : public IRequester {
 public:
  /// Any thread. `callback` runs on the worker after a success, on the main thread after a failure, and at once when
  /// there is nothing to send.
  void Request(std::span<const FlowRequest> flows, ReplyCallback callback, bool quite,
               DynamicChangedCallback dynamicChangedCallback, bool allowPartialFailure) override;
  /// Keeps `callback` for the entities that a push creates and deletes. A push announces no properties.
  void Register(PushCallback callback, DynamicChangedCallback) override { m_PushCallback = std::move(callback); }

  /// Main thread.
  void OnPush(const pb::net_tarnwick_change& change) const;

 private:
  PushCallback m_PushCallback;
};

}  // namespace rules
