#include "orvanta/network/network_encryptor_for_xor.h"
#include "rules/common.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/figure.h"
#include "support/rules/scripted_server.h"
#include "support/rules/socketless_client.h"

namespace rules {
namespace {

constexpr std::string_view kServerTime = "1700000000000";

std::string Framed(std::string_view payload) { return GenHeader(payload.size(), 4).append(payload); }

std::string OnTheWire(std::string payload) {
  NetworkEncryptorForXor scrambler;
  scrambler.SetKey(kServerTime);
  return Framed(scrambler.Xor(std::move(payload)));
}

void OpenAtServerTime(SocketlessClient& client) {
  client.Reopen();
  client.Receive(Framed(kServerTime));
}

/// About 1 MB, nearly all of it entities.
pb::net_login_back LargeLogin() {
  pb::tarnwick_login logic;
  for (int64_t uid = 1; uid <= 13'000; ++uid) {
    pb::entity& entity = (*logic.mutable_entity_map())[uid];
    entity.set_uid(uid);
    entity.set_tid(1'001'000 + uid % 50);
    for (int64_t property = 4097; property < 4101; ++property) {
      pb::any_value& value = (*entity.mutable_dynamic_property())[property];
      value.set_id(2);
      value.set_int64_value(1'700'000'000'000 + uid);
    }
  }
  pb::net_login_back login;
  login.add_data()->set_data(SerializeMessage(logic));
  return login;
}

FIGURE("network.receive", 1.5) {
  SocketlessClient client;
  OpenAtServerTime(client);
  const std::string envelope = ReplyPayload(Cmd::Login.id, 1, true, SerializeMessage(LargeLogin()));
  const std::string bytes = OnTheWire(envelope);

  auto receive = [&] {
    size_t received = 0;
    Cmd::Login({}, [&](const pb::net_login_back& reply) { received = reply.data(0).data().size(); });
    client.Receive(bytes);
    if (received < 1'000'000) throw Error(Format("The reply held {0} bytes", received));
  };
  auto parse = [&] {
    pb::s2c outer;
    pb::net_login_back reply;
    bench::Keep(outer.ParseFromString(envelope) && reply.ParseFromString(outer.data()));
  };
  return Ratio(receive, parse);
}

FIGURE("network.pending", 13) {
  SocketlessClient client;
  auto inFlight = [&client](int count) {
    std::string replies;
    for (int seq = 1; seq <= count; ++seq) replies += OnTheWire(ReplyPayload(Cmd::TalkOver.id, seq, true, ""));
    return [&client, count, replies] {
      OpenAtServerTime(client);
      int answered = 0;
      for (int i = 0; i < count; ++i) Cmd::TalkOver({}, [&] { ++answered; });
      client.Receive(replies);
      if (answered != count) throw Error(Format("{0} of {1} requests were answered", answered, count));
    };
  };
  return Ratio(inFlight(10'000), inFlight(1'000));
}

}  // namespace
}  // namespace rules
