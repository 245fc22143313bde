// What a server sends on one connection, from the handshake's answer on, to a client that has a request of each kind
// pending and a handler for every push.
#include <google/protobuf/stubs/logging.h>

#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/fuzz.h"
#include "support/rules/error_texts.h"
#include "support/rules/socketless_client.h"

using namespace rules;

FUZZ(std::string_view input) {
  static SocketlessClient& client = *[] {
    google::protobuf::SetLogHandler(nullptr);
    auto* started = new SocketlessClient();
    InstallErrorTexts();
#define HANDLE(id, name, message) Port::name([] {});
    PROTOCOL_PUSHES(HANDLE)
    return started;
  }();

  client.Reopen();
#define ASK(id, name, request, reply) Cmd::name({}, [] {});
#define SKIP(id, name, request)
  PROTOCOL_COMMANDS(ASK, SKIP)
  client.Receive(input);
}
