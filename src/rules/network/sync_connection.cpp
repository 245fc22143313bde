// The connection through which the game state is kept with the server's.
#include "rules/base/data_sync_manager.h"
#include "rules/network/commands.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_login.pb.h"

namespace rules {

// Gives DataSyncManager, at load, the callbacks through which it sends, reconnects, logs in again
// and hears of refusals. Those that use NetworkManager fetch its instance when they are called, so
// registering them does not need the manager to exist yet.
ON_LOAD(SyncConnection) {
  DataSyncManager::SetConnection({
      .connected = [] { return NetworkManager::Instance()->Connected(); },
      .send =
          [](const pb::data_sync& message, Callback<void(std::string_view)> reply) {
            NetworkManager::Instance()->Send(Cmd::DataSync.id, message, std::move(reply));
          },
      .reConnect = [](Action done) { NetworkManager::Instance()->ReConnect(std::move(done)); },
      .logInAgain = [](Action done) { NetworkManager::Instance()->LogInAgain(std::move(done)); },
      .enterLogin = [] { NetworkManager::Instance()->EnterLogin(); },
      .listenForRefusals =
          [](Action refused) {
            // The subscription is handed back to the caller, who thereby decides how long the
            // listening lasts.
            return NetworkManager::Instance()->ReceiveFailureEvent.Subscribe(
                [refused](int64_t cmd, const std::string&) {
                  // The event reports failures by command, so those of other commands are filtered
                  // out here; the failure text is not passed on.
                  if (cmd == Cmd::DataSync.id) refused();
                });
          },
      .listenForReplaceAccount =
          [](Action replaced) { Port::ReplaceAccount([replaced](const pb::net_device&) { replaced(); }); },
      .showErrorCode = &ShowErrorCode,
  });
}

}  // namespace rules
